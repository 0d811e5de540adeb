/*
 * Checks the plain functions that turn a choice into what the reader sees: why it is locked, what
 * its check asks for and whether it is enabled. No widget is created; the inputs are built by hand
 * and the returned text or bool is compared. The lock reasons share one story with a titled
 * milestone and one player who holds a named and an unnamed item, so that the fallbacks from title
 * or name to id can be told apart.
 */
#include "core/models/game_state.h"
#include "support/test_support.h"
#include "ui/views/choice_presentation.h"

#include <gtest/gtest.h>

using namespace talevar;

namespace {

// Without a second argument the reason is absent, which differs from an empty string. The cases
// cover both, and both fall through to the text made from the conditions.
Choice lockedChoice(QStringList conditions, std::optional<QString> lockReason = std::nullopt) {
    Choice c;
    c.id = QStringLiteral("door");
    c.conditions = std::move(conditions);
    c.lockReason = std::move(lockReason);
    return c;
}

TEST(ChoicePresentationTest, LockReasonFollowsTheConditions) {
    StoryCampaign story;
    MilestoneMetadata map;
    map.title = QStringLiteral("Find the Map");
    // The key is the flag's name: "flags.found_map" therefore reads "Find the Map", while
    // "flags.gate_open" has no milestone and becomes "Gate Open".
    story.milestones.insert(QStringLiteral("found_map"), map);
    PlayerState player;
    InventoryItem lamp;
    lamp.id = QStringLiteral("lamp");
    lamp.name = QStringLiteral("Brass Lamp");
    InventoryItem key;
    key.id = QStringLiteral("rusty_key");
    // Left empty so that a held item has to fall back on its id, turning rusty_key into "Rusty
    // Key".
    key.name = QString();
    player.inventory = {lamp, key};

    // An item that is not held depends on the player: old_key stays as it is when a player is
    // given, but reads "Old Key" when the player is null. Several reasons keep the order of their
    // conditions and are joined by a bullet.
    const struct {
        const char* name;
        Choice choice;
        const PlayerState* player;
        QString reason;
    } cases[] = {
        {"author's reason wins", lockedChoice({QStringLiteral("flags.x")}, QStringLiteral("The door is barred.")),
         &player, QStringLiteral("The door is barred.")},
        {"empty author's reason is ignored", lockedChoice({}, QString()), &player,
         QStringLiteral("Currently unavailable")},
        {"no conditions", lockedChoice({}), &player, QStringLiteral("Currently unavailable")},
        {"milestone title and an item not held",
         lockedChoice({QStringLiteral("flags.found_map"), QStringLiteral("inventory.items.includes('old_key')")}),
         &player, QStringLiteral("Requires: Find the Map \u2022 Requires: old_key")},
        {"repeated condition shown once", lockedChoice({QStringLiteral("flags.gate_open"), QStringLiteral("flags.gate_open")}),
         &player, QStringLiteral("Requires: Gate Open")},
        {"negated flag", lockedChoice({QStringLiteral("!flags.alarm")}), &player,
         QStringLiteral("Prerequisite already resolved")},
        {"whole condition after flags. is title-cased", lockedChoice({QStringLiteral("flags.a && flags.b")}), &player,
         QStringLiteral("Requires: A && flags.b")},
        {"anything else", lockedChoice({QStringLiteral("always")}), &player, QStringLiteral("Prerequisites not yet met")},
        {"held item shows its name", lockedChoice({QStringLiteral("inventory.items.includes(\"lamp\")")}), &player,
         QStringLiteral("Requires: Brass Lamp")},
        {"held item without a name", lockedChoice({QStringLiteral("inventory.items.includes('rusty_key')")}), &player,
         QStringLiteral("Requires: Rusty Key")},
        {"no player state", lockedChoice({QStringLiteral("inventory.items.includes('old_key')")}), nullptr,
         QStringLiteral("Requires: Old Key")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lockReasonText(c.choice, c.player, &story), c.reason);
    }
}

TEST(ChoicePresentationTest, CheckLineNamesAttributeSkillAndDc) {
    // The attribute is put in capitals but the skill is kept as written, and its brackets vanish
    // when there is none. An empty object falls back on dexterity and DC 10.
    const struct {
        const char* json;
        QString line;
    } cases[] = {
        {R"({"attribute": "dexterity", "skill": "stealth", "dc": 12})", QStringLiteral("Check: DEXTERITY (stealth) (DC 12)")},
        {R"({"attribute": "str", "dc": 9})", QStringLiteral("Check: STR (DC 9)")},
        {R"({})", QStringLiteral("Check: DEXTERITY (DC 10)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(checkLineText(RollDetails::fromJson(test::parse(c.json))), c.line);
    }
}

TEST(ChoicePresentationTest, EnabledMeansAnAvailableChoiceWithTheSameId) {
    Choice a;
    a.id = QStringLiteral("a");
    a.text = QStringLiteral("first");
    Choice twin = a;
    twin.text = QStringLiteral("second, same id");
    Choice b;
    b.id = QStringLiteral("b");
    // The twin differs from the listed choice in its text and still counts as enabled, because the
    // id alone decides. With an empty list nothing is enabled.
    EXPECT_TRUE(isChoiceEnabled(twin, {a}));
    EXPECT_FALSE(isChoiceEnabled(b, {a}));
    EXPECT_FALSE(isChoiceEnabled(a, {}));
}

} // namespace
