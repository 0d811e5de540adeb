#pragma once

#include "core/models/game_state.h"

#include <QList>
#include <QString>

// What the quest map shows, computed from the session snapshot: the chapter bar, the
// required-milestone progress and one card per milestone or flag. The sheet only draws it.
namespace talevar {

inline constexpr int kQuestChapterCount = 12;

// How a segment of the twelve-chapter bar looks.
enum class ChapterSegment { Finished, Current, Ahead };

struct QuestFigures {
    int chapterNumber = 1;
    int required = 0;     // R: required milestones of the chapter
    int accomplished = 0; // D: required milestones whose flag is true
    double progress = 0;  // D / R, 0 without required milestones
    int percent = 0;      // progress x 100, truncated
    QString campaignLine; // upper-case campaign title, or THE SUNKEN VAULT
    QString chapterLine;  // story title, else "Chapter N: title"
    QString progressText; // "D / R Required (P%)"
    QList<ChapterSegment> segments; // always kQuestChapterCount
};
QuestFigures questFigures(const GameState& state);

// The five looks of a milestone card.
enum class MilestoneCardKind {
    Accomplished,
    PendingRequired, // not yet accomplished, required (or a plain flag that is false)
    PendingOptional,
    Hidden,          // a secret not yet revealed
};

struct MilestoneCard {
    QString key;
    MilestoneCardKind kind = MilestoneCardKind::PendingRequired;
    QString title;
    QString text;
    QString badge;
    bool hasMetadata = false;
    bool secret = false; // italic title and padlock while not accomplished
};

// Milestones of the story in chapter order, then every held flag that is not one of them.
QList<MilestoneCard> milestoneCards(const GameState& state);

} // namespace talevar
