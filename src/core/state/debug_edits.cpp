/*
 * Lists the items and flags a debug edit can pick from, and builds the edited runs. Both lists
 * walk the story's actions through one shared visitor, keep the first action for each key, then
 * add what the campaign or the player has beyond those. Each edit changes its own copy of the run
 * and returns it, so the caller's run stays as it was. Giving an item goes through a temporary
 * engine; the other edits write the fields directly.
 */
#include "core/state/debug_edits.h"

#include "core/engine/ultimate_game_engine.h"

#include <QSet>

#include <algorithm>

namespace talevar {

namespace {

// Every action of the chapter, in story order.
template <typename Visit>
void forEachAction(const StoryCampaign& story, Visit visit) {
    // Both outcomes of a roll are visited, so an item given only on failure is listed too.
    for (const auto& [key, node] : story.nodes) {
        for (const Choice& choice : node.choices) {
            for (const GameAction& action : choice.actions)
                visit(action);
            if (choice.rollDetails) {
                for (const GameAction& action : choice.rollDetails->successActions)
                    visit(action);
                for (const GameAction& action : choice.rollDetails->failureActions)
                    visit(action);
            }
        }
    }
}

bool isType(const GameAction& action, const char* type) {
    // Only the action's side is uppercased, so callers must pass the type in capitals.
    return action.type.toUpper() == QLatin1String(type);
}

} // namespace

QList<DebugItem> chapterItems(const StoryCampaign& story, const CampaignManifest& campaign) {
    QList<DebugItem> items;
    QSet<QString> seen;
    forEachAction(story, [&](const GameAction& action) {
        if (isType(action, "ADD_INVENTORY") && action.key && !seen.contains(*action.key)) {
            seen.insert(*action.key);
            items.append({*action.key, action});
        }
    });
    for (const auto& [id, item] : campaign.items) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // No action of the story gives this item, so one is built from the campaign's id and name
        // for withItemAdded to process.
        GameAction give;
        give.type = QStringLiteral("ADD_INVENTORY");
        give.key = id;
        give.value = item.name.toStdString();
        items.append({id, give});
    }
    return items;
}

QStringList chapterFlags(const StoryCampaign& story, const PlayerState& player) {
    QStringList flags;
    forEachAction(story, [&](const GameAction& action) {
        if (isType(action, "SET_FLAG") && action.key && !flags.contains(*action.key))
            flags.append(*action.key);
    });
    for (const auto& [flag, value] : player.flags)
        if (!flags.contains(flag))
            flags.append(flag);
    return flags;
}

RunState withFlag(RunState run, const QString& flag, bool value) {
    run.player.flags.insert(flag, value);
    return run;
}

RunState withItemAdded(RunState run, const DebugItem& item, std::shared_ptr<const StoryCampaign> story) {
    // The engine gives it, so a debug gift is exactly what the story's own action would give.
    UltimateGameEngine engine(std::move(run), std::move(story));
    engine.processAction(item.give);
    return engine.run();
}

RunState withItemRemoved(RunState run, const QString& id) {
    // An id that is not held leaves the inventory unchanged.
    run.player.inventory.removeIf([&](const InventoryItem& held) { return held.id == id; });
    return run;
}

RunState withWealth(RunState run, qint64 wealth) {
    run.player.wealth = std::max<qint64>(0, wealth);
    return run;
}

RunState withHitPoints(RunState run, int hitPoints) {
    Health& health = run.player.protagonist.health;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With a maximum of 12, 15 becomes 12 and -3 becomes 0.
    health.current = std::clamp(hitPoints, 0, std::max(0, health.max));
    return run;
}

RunState withEnergy(RunState run, int energy) {
    EnergyMeter& meter = run.player.protagonist.energy;
    meter.current = std::clamp(energy, 0, std::max(0, meter.max));
    return run;
}

RunState atNode(RunState run, const QString& nodeId) {
    run.currentNodeId = nodeId;
    // Returning to a node already visited adds no second entry and keeps the order of the list.
    if (!run.visitedNodeIds.contains(nodeId))
        run.visitedNodeIds.append(nodeId);
    return run;
}

} // namespace talevar
