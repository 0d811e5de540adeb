/*
 * Turns a chapter run into its saved forms and derives new runs from it for a restart, a chapter
 * change or a reader without need of the player. Each operation returns a new value and leaves the
 * receiver alone, so the caller must store the result. chapterStart links them: enteringChapter
 * records it and restarted goes back to it.
 */
#include "core/models/run_state.h"

namespace talevar {

// An absent flag counts as false. Since a restart restores the flags but keeps campaignFinished, a
// finished campaign still counts as completed afterwards.
bool RunState::isCompleted() const {
    return player.flags.value(QStringLiteral("escaped_vault"), false) ||
           player.flags.value(QStringLiteral("completed"), false) || campaignFinished;
}

CampaignProgressRecord RunState::toProgressRecord(const QString& lastPlayed) const {
    CampaignProgressRecord record;
    record.currentChapter = chapter;
    record.currentNodeId = currentNodeId;
    record.visitedNodeIds = visitedNodeIds;
    record.wealth = player.wealth;
    // Only the current health is taken from the character; current energy reaches the record just
    // as part of chapterStart.
    record.currentHp = player.protagonist.health.current;
    record.moves = moves;
    record.score = score();
    record.inventory = player.inventory;
    record.flags = player.flags;
    record.isCompleted = isCompleted();
    record.lastPlayed = lastPlayed;
    record.chapterStart = chapterStart;
    record.dice = dice;
    record.debug = debug;
    return record;
}

ChapterStart chapterStartOf(const PlayerState& player) {
    const Protagonist& p = player.protagonist;
    return ChapterStart{player.wealth, p.health.current, p.energy.current, player.inventory, player.flags};
}

// If the chapter began with 20 health and 5 wealth, a run now at 3 health and 40 wealth returns to
// 20 and 5. The dice are not rewound, so later rolls continue the sequence instead of repeating
// it.
RunState RunState::restarted() const {
    const Protagonist& p = player.protagonist;
    // Energy is rebuilt from the saved current value and the character's present maximum, as
    // ChapterStart carries no maximum.
    const Protagonist atStart =
        p.copyWith(p.health.copyWith(chapterStart.currentHp), EnergyMeter{chapterStart.currentEnergy, p.energy.max});
    const PlayerState start(atStart, chapterStart.wealth, chapterStart.inventory, chapterStart.flags);
    RunState run = *this;
    run.player = PlayerState::fromJson(start.toJson());
    // An empty node id tells the engine to enter the chapter's starting node.
    run.currentNodeId.clear();
    run.visitedNodeIds.clear();
    run.moves = 0;
    return run;
}

RunState RunState::enteringChapter(const QString& chapterPath) const {
    RunState run = *this;
    run.chapter = chapterPath;
    run.currentNodeId.clear();
    run.visitedNodeIds.clear();
    // Must be taken from the player as it is now, or a restart in the new chapter would go back to
    // the values of the previous one.
    run.chapterStart = chapterStartOf(player);
    return run;
}

RunState RunState::withoutPlayer() const {
    // Built from an empty run, not by copying and clearing, so the player is never copied. A field
    // added to RunState must be added here too.
    RunState run;
    run.chapter = chapter;
    run.currentNodeId = currentNodeId;
    run.visitedNodeIds = visitedNodeIds;
    run.moves = moves;
    run.chapterStart = chapterStart;
    run.campaignFinished = campaignFinished;
    run.dice = dice;
    run.debug = debug;
    return run;
}

Json RunState::toJson() const {
    return toJson(player);
}

// Lets a caller save the run with a player state held elsewhere, without first copying it into the
// run.
Json RunState::toJson(const PlayerState& runPlayer) const {
    Json j = Json::object();
    j["chapter"] = json::str(chapter);
    j["current_node_id"] = json::str(currentNodeId);
    Json visited = Json::array();
    for (const QString& id : visitedNodeIds)
        visited.push_back(json::str(id));
    j["visited_node_ids"] = std::move(visited);
    j["moves"] = moves;
    j["player"] = runPlayer.toJson();
    j["chapter_start"] = chapterStart.toJson();
    j["campaign_finished"] = campaignFinished;
    dice.writeTo(j);
    if (debug)
        j["debug"] = true;
    return j;
}

RunState RunState::fromJson(const Json& j, const QString& path) {
    json::ObjectReader r(j, path);
    RunState run;
    run.chapter = r.string("chapter", QString());
    run.currentNodeId = r.string("current_node_id", QString());
    if (const Json* visited = r.array("visited_node_ids")) {
        const QString base = r.pathOf("visited_node_ids");
        for (std::size_t i = 0; i < visited->size(); ++i) {
            const Json& id = (*visited)[i];
            // Checked before conversion so that the error names the element, for example the third
            // id by its index 2.
            if (!id.is_string())
                json::fail(json::indexPath(base, i), "a text", id);
            run.visitedNodeIds.append(json::qstr(id.get<std::string>()));
        }
    }
    run.moves = r.whole("moves", 0);
    const Json* player = r.object("player");
    if (!player)
        throw FormatError(r.pathOf("player") + QStringLiteral(": required"));
    run.player = PlayerState::fromJson(*player, r.pathOf("player"));
    if (const Json* start = r.object("chapter_start"))
        run.chapterStart = ChapterStart::fromJson(*start, r.pathOf("chapter_start"));
    run.campaignFinished = r.boolean("campaign_finished", false);
    run.debug = r.boolean("debug", false);
    // Without a complete dice position, only the draw count is read and the seed stays the one a
    // fresh RunState holds.
    if (const std::optional<DicePosition> dice = DicePosition::read(r))
        run.dice = *dice;
    else
        run.dice.draws = DicePosition::readDraws(r);
    return run;
}

} // namespace talevar
