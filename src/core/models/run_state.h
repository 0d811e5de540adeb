#pragma once

#include "core/models/character_models.h"
#include "core/models/game_state.h"

#include <QString>
#include <QStringList>

namespace talevar {

// One chapter run as a value: everything needed to continue it exactly, including its dice.
// The engine holds the running one; the controller builds the progress record from it, and a
// copy put back (GameController::restore) continues with the same next step and the same roll.
struct RunState {
    PlayerState player;
    QString chapter;           // path of the chapter being played
    QString currentNodeId;     // empty: the chapter's starting node, which the engine enters
    QStringList visitedNodeIds; // first-visit order, no repeats
    int moves = 0;
    ChapterStart chapterStart; // the player values a restart goes back to
    bool campaignFinished = false; // the run left the campaign's last chapter
    DicePosition dice;
    bool debug = false; // changed through the debug panel at some point; never cleared

    // 50 points for every true flag; derived, so it never disagrees with the flags.
    int score() const { return player.score(); }
    // The flag "escaped_vault" or "completed" is true, or the campaign was finished.
    bool isCompleted() const;

    // The saved form of the run under its campaign's key: every field of the record comes from here.
    CampaignProgressRecord toProgressRecord(const QString& lastPlayed) const;

    // The run as a restart begins it: the chapter's start values on the same character (read
    // back through the JSON form, so items keep only what that form carries), at the starting
    // node, with no moves. Chapter, chapter start and dice go on.
    RunState restarted() const;
    // The run as it enters another chapter: the current values become that chapter's start, at
    // its starting node; moves and dice go on.
    RunState enteringChapter(const QString& chapterPath) const;
    // Everything but the player, which is left empty: for a reader that has the player at hand
    // and would otherwise copy every campaign's progress with it.
    RunState withoutPlayer() const;

    // Keys in this order: "chapter", "current_node_id", "visited_node_ids", "moves", "player"
    // (the player state's form), "chapter_start", "campaign_finished", "run_seed", "run_draws", then "debug" only when true.
    Json toJson() const;
    // The same form with `runPlayer` in place of `player`.
    Json toJson(const PlayerState& runPlayer) const;
    // Strict: "player" is required; missing or null keys take the defaults above; a value of
    // the wrong type is a FormatError naming its path.
    static RunState fromJson(const Json& json, const QString& path = {});

    bool operator==(const RunState&) const = default;
};

// The values a run holds when it begins a chapter, to come back to on a restart.
ChapterStart chapterStartOf(const PlayerState& player);

} // namespace talevar
