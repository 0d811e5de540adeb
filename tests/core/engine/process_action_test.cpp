/*
 * Checks what single actions do to the player: wealth, energy and health, then flags, then
 * inventory. The tests build a player, hand it to an engine, run one or more actions parsed from
 * JSON and read the outcome back through playerState(). Scripted draws stand in for dice where a
 * formula is rolled. The last test shows that a formula error reaches the caller before health has
 * changed.
 */
#include "core/engine/engine_errors.h"
#include "engine_test_support.h"

#include <limits>

namespace talevar::test {
namespace {

// Wealth is held in 64 bits, so amounts that would pass this limit stop here.
constexpr qint64 kWealthMax = std::numeric_limits<qint64>::max();
// Health and energy are plain ints although their actions accept 64-bit amounts, so results have
// to be brought back into the int range.
constexpr int kIntMax = std::numeric_limits<int>::max();

// Amounts and bounds of the wealth, energy, damage and healing actions.
struct MeterCase {
    // Rows name only the fields that matter. Designated initializers must follow the order of
    // declaration, so a new field has to be placed with the existing rows in mind.
    const char* name = "";
    const char* action = "";
    // Adding has no floor, so 30 with -50 gives -20, while removing and setting stop at 0.
    // Fractions lose their decimals before the sum: 1 with -2.9 becomes 1 - 2 = -1. Removing a
    // negative amount adds it, and taking the most negative 64-bit number from 10 therefore ends
    // at the upper limit.
    qint64 wealth = 0;
    // Healing stops at the maximum, 5 + 20 giving 12, but has no floor, so 5 - 30 gives -25.
    // Unlike wealth and energy, healing and damage do not read numeric text or truncate fractions
    // in "value": both count as 0.
    int hp = 10;
    int hpMax = 12;
    // Spending stops at 0 and restoring stops at the maximum, but neither checks the other end: 8
    // restored by -20 is -12, and a huge negative spend climbs past energyMax up to the int limit.
    int energy = 8;
    int energyMax = 10;
    // The default of 10 takes 2 off a hit, so a row that leaves it out still has armour. Class 13
    // takes off 2: 8 - 2 = 6 leaves 4 of 10 health. Class -7 gives -1, so 3 becomes 4 and leaves
    // 6. With class 15 the dice 4 and 5 make 9 - 3 = 6, again leaving 4.
    int armorClass = 10;
    // Filled only in rows that roll. When an action has both "formula" and "value", the formula
    // decides: a draw of 2 at class 0 costs 2, not 9.
    std::vector<std::uint64_t> draws = {};
    // The expected values default to the same numbers as the starting values, so a row that leaves
    // them out demands no change. A row that sets hp, energy or wealth must therefore set the
    // matching expectation as well, even for an action without effect.
    qint64 expectWealth = 0;
    int expectHp = 10;
    int expectEnergy = 8;
};

TEST(ProcessAction, MetersTable) {
    const MeterCase cases[] = {
        // Wealth: lenient amounts, truncated numbers, numeric text.
        {.name = "add wealth", .action = R"({"type": "ADD_WEALTH", "value": 5})", .wealth = 30, .expectWealth = 35},
        {.name = "add wealth from text", .action = R"({"type": "ADD_WEALTH", "value": "12"})", .wealth = 1,
         .expectWealth = 13},
        {.name = "add wealth from signed text", .action = R"({"type": "ADD_WEALTH", "value": "+7"})",
         .expectWealth = 7},
        {.name = "unreadable text adds 0", .action = R"({"type": "ADD_WEALTH", "value": "abc"})", .wealth = 4,
         .expectWealth = 4},
        {.name = "text with a fraction adds 0", .action = R"({"type": "ADD_WEALTH", "value": "2.5"})", .wealth = 4,
         .expectWealth = 4},
        {.name = "absent value adds 0", .action = R"({"type": "ADD_WEALTH"})", .wealth = 4, .expectWealth = 4},
        {.name = "boolean adds 0", .action = R"({"type": "ADD_WEALTH", "value": true})", .wealth = 4,
         .expectWealth = 4},
        {.name = "fraction truncated", .action = R"({"type": "ADD_WEALTH", "value": 2.9})", .expectWealth = 2},
        {.name = "negative fraction truncated toward zero", .action = R"({"type": "ADD_WEALTH", "value": -2.9})",
         .wealth = 1, .expectWealth = -1},
        {.name = "add wealth has no lower bound", .action = R"({"type": "ADD_WEALTH", "value": -50})", .wealth = 30,
         .expectWealth = -20},
        {.name = "remove more than held", .action = R"({"type": "REMOVE_WEALTH", "value": 50})", .wealth = 30,
         .expectWealth = 0},
        {.name = "remove some", .action = R"({"type": "REMOVE_WEALTH", "value": "10"})", .wealth = 30,
         .expectWealth = 20},
        {.name = "set negative", .action = R"({"type": "SET_WEALTH", "value": -5})", .wealth = 30, .expectWealth = 0},
        {.name = "set", .action = R"({"type": "SET_WEALTH", "value": 7.8})", .wealth = 30, .expectWealth = 7},
        // Amounts beyond 64 bits are pinned instead of wrapping.
        {.name = "add beyond 64 bits", .action = R"({"type": "ADD_WEALTH", "value": 9223372036854775807})",
         .wealth = 10, .expectWealth = kWealthMax},
        {.name = "unsigned value beyond 64-bit signed", .action = R"({"type": "ADD_WEALTH", "value": 18446744073709551615})",
         .expectWealth = kWealthMax},
        {.name = "huge fraction", .action = R"({"type": "SET_WEALTH", "value": 1e30})", .expectWealth = kWealthMax},
        {.name = "huge numeric text", .action = R"({"type": "ADD_WEALTH", "value": "99999999999999999999"})",
         .wealth = 1, .expectWealth = kWealthMax},
        {.name = "remove the most negative amount", .action = R"({"type": "REMOVE_WEALTH", "value": -9223372036854775808})",
         .wealth = 10, .expectWealth = kWealthMax},
        // Energy.
        {.name = "spend more than held", .action = R"({"type": "SPEND_ENERGY", "value": 5})", .energy = 3,
         .expectEnergy = 0},
        {.name = "spend from text", .action = R"({"type": "SPEND_ENERGY", "value": "2"})", .expectEnergy = 6},
        {.name = "restore up to max", .action = R"({"type": "RESTORE_ENERGY", "value": 5})", .expectEnergy = 10},
        {.name = "restore has no lower bound", .action = R"({"type": "RESTORE_ENERGY", "value": -20})",
         .expectEnergy = -12},
        {.name = "negative spend beyond int stays at the int limit",
         .action = R"({"type": "SPEND_ENERGY", "value": -99999999999})", .energy = 3, .expectEnergy = kIntMax},
        // Damage: armour takes off a fifth of its class, truncated toward zero; at least 1 per hit.
        {.name = "armour reduction, minimum 1", .action = R"({"type": "DEAL_DAMAGE", "value": 3})", .armorClass = 15,
         .expectHp = 9},
        {.name = "armour 13 takes off 2", .action = R"({"type": "DEAL_DAMAGE", "value": 8})", .armorClass = 13,
         .expectHp = 4},
        {.name = "negative armour adds damage", .action = R"({"type": "DEAL_DAMAGE", "value": 3})", .armorClass = -7,
         .expectHp = 6},
        {.name = "rolled damage is reduced too", .action = R"({"type": "DEAL_DAMAGE", "formula": "2d6"})",
         .armorClass = 15, .draws = {4, 5}, .expectHp = 4},
        {.name = "formula wins over value", .action = R"({"type": "DEAL_DAMAGE", "value": 9, "formula": "1d4"})",
         .armorClass = 0, .draws = {2}, .expectHp = 8},
        {.name = "fraction without formula counts 0", .action = R"({"type": "DEAL_DAMAGE", "value": 3.5})",
         .expectHp = 9},
        {.name = "text without formula counts 0", .action = R"({"type": "DEAL_DAMAGE", "value": "5"})",
         .armorClass = 0, .expectHp = 9},
        {.name = "never below 0", .action = R"({"type": "DEAL_DAMAGE", "value": 50})", .expectHp = 0},
        {.name = "damage beyond 64 bits", .action = R"({"type": "DEAL_DAMAGE", "value": 9223372036854775807})",
         .armorClass = -20, .expectHp = 0},
        {.name = "negative damage still costs 1",
         .action = R"({"type": "DEAL_DAMAGE", "value": -9223372036854775808})", .expectHp = 9},
        // Healing.
        {.name = "heal up to max", .action = R"({"type": "HEAL", "value": 20})", .hp = 5, .expectHp = 12},
        {.name = "heal by formula", .action = R"({"type": "HEAL", "formula": "1d4+1"})", .hp = 5, .draws = {3},
         .expectHp = 9},
        {.name = "heal has no lower bound", .action = R"({"type": "HEAL", "value": -30})", .hp = 5, .expectHp = -25},
        {.name = "heal fraction counts 0", .action = R"({"type": "HEAL", "value": 2.5})", .hp = 5, .expectHp = 5},
        {.name = "heal text counts 0", .action = R"({"type": "HEAL", "value": "4"})", .hp = 5, .expectHp = 5},
        {.name = "heal below the int limit stays there",
         .action = R"({"type": "HEAL", "value": -9223372036854775807})", .hp = 5,
         .expectHp = std::numeric_limits<int>::min()},
        // Types are case-insensitive; unknown types and LOG_EVENT do nothing.
        {.name = "lower-case type", .action = R"({"type": "heal", "value": 1})", .hp = 5, .expectHp = 6},
        {.name = "mixed-case type", .action = R"({"type": "Add_Wealth", "value": 3})", .expectWealth = 3},
        {.name = "log event", .action = R"({"type": "LOG_EVENT", "value": 3})", .wealth = 2, .expectWealth = 2},
        {.name = "default type", .action = R"({"value": 3})", .wealth = 2, .expectWealth = 2},
        {.name = "unknown type", .action = R"({"type": "DANCE", "value": 3})", .wealth = 2, .expectWealth = 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerState player;
        player.wealth = c.wealth;
        player.protagonist.health = Health{c.hp, c.hpMax};
        player.protagonist.energy = EnergyMeter{c.energy, c.energyMax};
        player.protagonist.baseArmorClass = c.armorClass;
        QueuedDraws draws(c.draws);
        UltimateGameEngine engine(player, singleNodeStory(), draws.factory());

        // The amount is worked out and applied within this one call. The result is read from the
        // engine, not from the local player, which only supplied the starting values.
        engine.processAction(actionFromJson(c.action));

        // All three meters are compared in each row, so an action that also touched a meter it
        // should leave alone would be noticed.
        EXPECT_EQ(engine.playerState().wealth, c.expectWealth);
        EXPECT_EQ(engine.playerState().protagonist.health.current, c.expectHp);
        EXPECT_EQ(engine.playerState().protagonist.energy.current, c.expectEnergy);
        // The maximum is a limit for healing and restoring and must not move, not even when the
        // current value goes beyond it.
        EXPECT_EQ(engine.playerState().protagonist.health.max, c.hpMax);
        EXPECT_EQ(engine.playerState().protagonist.energy.max, c.energyMax);
        // Shows that the queued rolls were really used. Without it, a row could reach the right
        // number while its formula was skipped.
        EXPECT_EQ(draws.remaining(), 0u);
    }
}

// Only the boolean true and the text "true" in any letter case switch a flag on. Other values,
// such as "yes", the number 1 or no value at all, write false instead of leaving the flag alone.
// Without a key nothing is written.
TEST(ProcessAction, SetFlagTable) {
    const struct {
        const char* action;
        std::optional<bool> expected; // absent: no flag "door" written
    } cases[] = {
        {R"({"type": "SET_FLAG", "key": "door", "value": true})", true},
        {R"({"type": "set_flag", "key": "door", "value": true})", true},
        {R"({"type": "SET_FLAG", "key": "door", "value": false})", false},
        {R"({"type": "SET_FLAG", "key": "door", "value": "false"})", false},
        {R"({"type": "SET_FLAG", "key": "door", "value": "True"})", true},
        {R"({"type": "SET_FLAG", "key": "door", "value": "TRUE"})", true},
        {R"({"type": "SET_FLAG", "key": "door", "value": "yes"})", false},
        {R"({"type": "SET_FLAG", "key": "door", "value": 1})", false},
        {R"({"type": "SET_FLAG", "key": "door"})", false},
        {R"({"type": "SET_FLAG", "value": true})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        PlayerState player;
        UltimateGameEngine engine(player, singleNodeStory());
        engine.processAction(actionFromJson(c.action));
        // This tests whether an expectation is present, not its value: a row expecting false also
        // enters the first branch.
        if (c.expected) {
            // Checked before the value, because a row expecting false must prove that an entry was
            // written, and exactly one.
            ASSERT_EQ(engine.playerState().flags.size(), 1u);
            EXPECT_EQ(engine.playerState().flags.value(QStringLiteral("door")), *c.expected);
        } else {
            EXPECT_TRUE(engine.playerState().flags.isEmpty());
        }
    }
}

// Overwriting "a" leaves it ahead of "b", and the new flag "c" goes to the end. An update done by
// removing and adding again would put "a" behind "b".
TEST(ProcessAction, SetFlagKeepsThePositionOfAnExistingFlag) {
    PlayerState player;
    player.flags = {{QStringLiteral("a"), true}, {QStringLiteral("b"), true}};
    UltimateGameEngine engine(player, singleNodeStory());
    engine.processAction(actionFromJson(R"({"type": "SET_FLAG", "key": "a", "value": false})"));
    engine.processAction(actionFromJson(R"({"type": "SET_FLAG", "key": "c", "value": true})"));
    const OrderedMap<QString, bool> expected{
        {QStringLiteral("a"), false}, {QStringLiteral("b"), true}, {QStringLiteral("c"), true}};
    EXPECT_EQ(engine.playerState().flags, expected);
}

// Builds starting and expected items alike. Category, weight and value are not parameters and keep
// the defaults of InventoryItem; a test that needs them sets them afterwards.
InventoryItem item(const QString& id, const QString& name, int qty = 1, const QString& description = {},
                   const QString& asset = {}) {
    InventoryItem i;
    i.id = id;
    i.name = name;
    i.qty = qty;
    i.description = description;
    i.asset = asset;
    return i;
}

// A key that is already held raises the quantity instead of adding an entry. Such a repeat ignores
// the action's "value", which names new items only. Removing works on whole entries, whatever
// their quantity. An absent key and an empty one differ: without a key nothing happens, while an
// empty key adds a fresh entry each time.
TEST(ProcessAction, InventoryTable) {
    InventoryItem rope = item(QStringLiteral("rope"), QStringLiteral("Rope"), 1, QStringLiteral("Hemp."));
    rope.category = QStringLiteral("gear");
    rope.weight = 4.5;
    rope.value = 3;
    // Copied only after category, weight and value are set, so the expected item carries them and
    // the row shows that adding another rope leaves them alone.
    InventoryItem ropeBumped = rope;
    ropeBumped.qty = 2;
    // Starts from the bumped rope, so this expectation has quantity 2 as well as the new
    // description and asset.
    InventoryItem ropeRedescribed = ropeBumped;
    ropeRedescribed.description = QStringLiteral("Frayed.");
    ropeRedescribed.asset = QStringLiteral("item_rope.png");
    // A neighbour with a quantity of its own: it shows whether positions hold and whether other
    // stacks stay untouched.
    const InventoryItem coin = item(QStringLiteral("coin"), QStringLiteral("Coin"), 3);
    // Has an empty id and the same name as the item its row adds, so neither may cause the two to
    // merge.
    const InventoryItem unnamed = item(QString(), QStringLiteral("Blank"));

    const struct {
        const char* name;
        QList<InventoryItem> initial;
        // Applied in order to the same player, so a row can describe a short history: adding
        // "torch" twice takes the quantity from 1 to 2, and a removal after that leaves nothing.
        std::vector<const char*> actions;
        QList<InventoryItem> expected;
    } cases[] = {
        {"same key twice gives one item of qty 2 named after the first value",
         {},
         {R"({"type": "ADD_INVENTORY", "key": "torch", "value": "Torch"})",
          R"({"type": "ADD_INVENTORY", "key": "torch", "value": "Lamp"})"},
         {item(QStringLiteral("torch"), QStringLiteral("Torch"), 2)}},
        {"remove takes the whole stack",
         {},
         {R"({"type": "ADD_INVENTORY", "key": "torch", "value": "Torch"})",
          R"({"type": "ADD_INVENTORY", "key": "torch"})", R"({"type": "REMOVE_INVENTORY", "key": "torch"})"},
         {}},
        {"no value gives a Quest Item",
         {},
         {R"({"type": "ADD_INVENTORY", "key": "torch"})"},
         {item(QStringLiteral("torch"), QStringLiteral("Quest Item"))}},
        {"a number value names the item by its text",
         {},
         {R"({"type": "ADD_INVENTORY", "key": "rune", "value": 3, "description": "Old.", "asset": "item_rune.png"})"},
         {item(QStringLiteral("rune"), QStringLiteral("3"), 1, QStringLiteral("Old."), QStringLiteral("item_rune.png"))}},
        {"a held item keeps name, category, weight, value and position; description kept when absent",
         {rope, coin},
         {R"({"type": "ADD_INVENTORY", "key": "rope", "value": "Ignored"})"},
         {ropeBumped, coin}},
        {"a held item takes the action's description and asset",
         {rope, coin},
         {R"({"type": "add_inventory", "key": "rope", "description": "Frayed.", "asset": "item_rope.png"})"},
         {ropeRedescribed, coin}},
        {"new items go to the end",
         {coin},
         {R"({"type": "ADD_INVENTORY", "key": "torch", "value": "Torch"})"},
         {coin, item(QStringLiteral("torch"), QStringLiteral("Torch"))}},
        {"remove drops every entry with the id",
         {coin, rope, coin},
         {R"({"type": "REMOVE_INVENTORY", "key": "coin"})"},
         {rope}},
        {"remove of an absent id changes nothing",
         {coin},
         {R"({"type": "REMOVE_INVENTORY", "key": "torch"})"},
         {coin}},
        {"an empty id is never stacked",
         {unnamed},
         {R"({"type": "ADD_INVENTORY", "key": "", "value": "Blank"})"},
         {unnamed, item(QString(), QStringLiteral("Blank"))}},
        {"actions without a key do nothing",
         {coin},
         {R"({"type": "ADD_INVENTORY", "value": "Torch"})", R"({"type": "REMOVE_INVENTORY"})"},
         {coin}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerState player;
        player.inventory = c.initial;
        // A new engine for each row keeps items from leaking into the next one, while the actions
        // inside a row build on each other.
        UltimateGameEngine engine(player, singleNodeStory());
        for (const char* action : c.actions)
            engine.processAction(actionFromJson(action));
        // Compares the lists entry by entry, so order and number of entries count as well as the
        // items.
        EXPECT_EQ(engine.playerState().inventory, c.expected);
    }
}

TEST(ProcessAction, FormulaErrorLeavesTheTargetUnchanged) {
    PlayerState player;
    // Below the maximum and above 0, so damage and healing would both have room to show. Were the
    // bad damage formula counted as 0, the minimum of 1 per hit would still bring health down to
    // 6.
    player.protagonist.health = Health{7, 10};
    QueuedDraws draws;
    UltimateGameEngine engine(player, singleNodeStory(), draws.factory());
    // The first formula has a die without sides, the second more dice than the limit of 10000.
    // Both run on one engine, so it must still work after the first error.
    for (const char* action : {R"({"type": "DEAL_DAMAGE", "formula": "1d0"})", R"({"type": "HEAL", "formula": "20000d6"})"}) {
        SCOPED_TRACE(action);
        // The throw has to be checked separately for healing, since a formula silently read as 0
        // would also leave health at 7.
        EXPECT_THROW(engine.processAction(actionFromJson(action)), RangeError);
        EXPECT_EQ(engine.playerState().protagonist.health.current, 7);
    }
    // Covers both actions: the formulas are refused before a generator is made, so failed actions
    // do not shift later rolls.
    EXPECT_EQ(draws.generatorsCreated(), 0);
}

} // namespace
} // namespace talevar::test
