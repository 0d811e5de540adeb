#pragma once

#include "core/models/story_models.h"

#include <QString>

#include <memory>

namespace talevar::bench {

// Builds a chapter of `nodeCount` nodes (node_0 ... node_<n-1>, starting at node_0) shaped
// like authored content: conditional description segments, navigate choices with flag and
// item conditions, and a skill check with branch actions and dice. Targets are scattered over
// the whole chapter so a walk touches distant nodes, as a reader's path through a big chapter
// would. Flags and items come from small fixed pools, so the player state stays the same size
// whatever the chapter size and only the chapter itself grows.
inline std::shared_ptr<const StoryCampaign> makeSyntheticChapter(int nodeCount) {
    constexpr int kFlagPool = 32;
    constexpr int kItemPool = 8;
    const auto nodeId = [nodeCount](long long index) {
        return QStringLiteral("node_%1").arg(((index % nodeCount) + nodeCount) % nodeCount);
    };
    const auto flag = [](long long index) { return QStringLiteral("flag_%1").arg(index % kFlagPool); };
    const auto itemId = [](long long index) { return QStringLiteral("item_%1").arg(index % kItemPool); };
    const auto action = [](const char* type, const QString& key = {}, Json value = {}, const QString& formula = {}) {
        GameAction a;
        a.type = QString::fromLatin1(type);
        if (!key.isEmpty())
            a.key = key;
        a.value = std::move(value);
        if (!formula.isEmpty())
            a.formula = formula;
        return a;
    };

    auto story = std::make_shared<StoryCampaign>();
    story->title = QStringLiteral("Synthetic chapter of %1 nodes").arg(nodeCount);
    story->startingNode = nodeId(0);
    for (long long i = 0; i < nodeCount; ++i) {
        StoryNode node;
        node.id = nodeId(i);
        node.title = QStringLiteral("Room %1").arg(i);
        node.text = QStringLiteral("A plain room.");
        node.assets.insert(QStringLiteral("location"), QStringLiteral("room_%1").arg(i % 50));
        node.descriptionSegments = {
            {QStringLiteral("You stand in room %1. ").arg(i), QStringLiteral("always")},
            {QStringLiteral("A torch burns on the wall. "), QStringLiteral("flags.") + flag(i)},
            {QStringLiteral("Something glints in the dust. "),
             QStringLiteral("!flags.%1 && inventory.items.includes('%2')").arg(flag(i + 1), itemId(i))},
            {QStringLiteral("You hear water."),
             QStringLiteral("flags.%1 || flags.%2").arg(flag(i + 2), flag(i + 3))},
        };

        Choice onward;
        onward.id = QStringLiteral("onward");
        onward.text = QStringLiteral("Go on");
        onward.targetNode = nodeId(i * 7919 + 1);
        onward.actions = {action("SET_FLAG", flag(i), i % 2 == 0), action("ADD_WEALTH", {}, 3)};

        Choice side;
        side.id = QStringLiteral("side_passage");
        side.text = QStringLiteral("Take the side passage");
        side.conditions = {QStringLiteral("flags.") + flag(i + 4)};
        side.targetNode = nodeId(i * 104729 + 17);
        side.actions = {action("ADD_INVENTORY", itemId(i), "Trinket"), action("SPEND_ENERGY", {}, 1)};

        Choice search;
        search.id = QStringLiteral("search");
        search.text = QStringLiteral("Search the room");
        search.type = QStringLiteral("roll");
        RollDetails check;
        check.attribute = QStringLiteral("wisdom");
        check.skill = QStringLiteral("perception");
        check.dc = 12;
        check.successNode = nodeId(i + 1);
        check.failureNode = nodeId(i - 1);
        check.successActions = {action("HEAL", {}, {}, QStringLiteral("1d4")),
                                action("RESTORE_ENERGY", {}, 2)};
        check.failureActions = {action("DEAL_DAMAGE", {}, {}, QStringLiteral("1d6+1")),
                                action("REMOVE_INVENTORY", itemId(i + 3))};
        search.rollDetails = check;

        Choice locked;
        locked.id = QStringLiteral("locked_door");
        locked.text = QStringLiteral("Unlock the door");
        locked.conditions = {QStringLiteral("inventory.items.includes('%1')").arg(itemId(i)),
                             QStringLiteral("!flags.") + flag(i + 5)};
        locked.targetNode = nodeId(i * 31 + 7);
        locked.actions = {action("REMOVE_WEALTH", {}, 1), action("LOG_EVENT")};
        locked.lockReason = QStringLiteral("The door is locked.");

        node.choices = {onward, side, search, locked};
        const QString key = node.id;
        story->nodes.insert(key, std::move(node));
    }
    return story;
}

} // namespace talevar::bench
