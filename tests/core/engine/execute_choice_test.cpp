/*
 * Drives executeChoice through plain moves, checks against a DC, choices that cannot be carried
 * out and formulas refused partway. Together the tests fix the order of a step: the choice's own
 * actions, then the check with the actions of its branch, and after those the callback and the
 * move. An error leaves in place what was done before it, but the engine does not move. Queued
 * draws make the rolls exact, except in the last test, which compares whole seeded runs.
 */
#include "core/engine/engine_errors.h"
#include "engine_test_support.h"

namespace talevar::test {
namespace {

// The modifiers round down: 7 is 3 below 10, and half of that, -1.5, becomes -2, where integer
// division would give -1. The two skills cover both places a bonus is looked up, a field of its
// own and the otherSkills map.
PlayerState hero() {
    PlayerState player;
    player.protagonist.attributes.strength = 14;  // +2
    player.protagonist.attributes.dexterity = 7;  // -2
    player.protagonist.skills.athletics = 3;
    player.protagonist.skills.otherSkills.insert(QStringLiteral("arcana"), 4);
    return player;
}

// The engine enters "ledge" when it is built from a player alone, which is why that node stands
// first in the visit lists expected below.
const char* const kVaultStory = R"({
  "starting_node": "ledge",
  "nodes": {"ledge": {}, "far_side": {}, "pit": {}, "hall": {}}})";

TEST(ExecuteChoice, NavigateMovesAndRecordsTheVisit) {
    auto player = hero();
    // The queue is left empty, so any draw would itself be reported as a failure.
    QueuedDraws draws;
    UltimateGameEngine engine(player, storyFromJson(kVaultStory), draws.factory());
    int outcomes = 0;
    const auto count = [&](const RollOutcome&) { ++outcomes; };

    // This choice names no type and is still carried out as a navigate, with its actions applied
    // on the way.
    EXPECT_EQ(engine.executeChoice(choiceFromJson(R"({"id": "walk", "target_node": "hall",
        "actions": [{"type": "ADD_WEALTH", "value": 2}]})"), count), QStringLiteral("hall"));
    EXPECT_EQ(engine.currentNodeId(), QStringLiteral("hall"));
    EXPECT_EQ(engine.playerState().wealth, 2);
    EXPECT_EQ(engine.executeChoice(choiceFromJson(R"({"id": "back", "type": "navigate", "target_node": "ledge"})")),
              QStringLiteral("ledge"));
    // A node already visited keeps its first position.
    EXPECT_EQ(engine.visitedNodeIds(), (QStringList{QStringLiteral("ledge"), QStringLiteral("hall")}));
    // A target that does not exist is accepted here; the next node lookup reports it.
    EXPECT_EQ(engine.executeChoice(choiceFromJson(R"({"id": "fall", "target_node": "nowhere"})")),
              QStringLiteral("nowhere"));
    EXPECT_THROW(engine.getCurrentNode(), StateError);
    EXPECT_EQ(outcomes, 0);
    EXPECT_EQ(draws.generatorsCreated(), 0);
}

// expected lists the natural roll, the attribute modifier, the skill bonus, the total and whether
// the check succeeded. {10, 2, 3, 15, true} reads as 10 + 2 + 3 = 15.
struct CheckCase {
    const char* name;
    const char* rollDetails;
    std::uint64_t naturalRoll;
    RollOutcome expected;
    const char* expectedNode;
    qint64 expectedWealth;
};

TEST(ExecuteChoice, SkillCheckTable) {
    // The choice's own action sets wealth to 10 before the check; success adds 5 and
    // failure removes 3 after it, so the final wealth also shows the order.
    const char* const branches = R"("success_node": "far_side", "failure_node": "pit",
        "success_actions": [{"type": "ADD_WEALTH", "value": 5}],
        "failure_actions": [{"type": "REMOVE_WEALTH", "value": 3}])";
    // Reaching the DC exactly is a success, as 15 against 15 shows. Wealth then ends at 10 + 5 =
    // 15, or at 10 - 3 = 7 after a failure. Attributes are found by short name and in any case
    // used here ("str", "DEX"), while the skill "Arcana" does not match "arcana" and adds 0.
    const CheckCase cases[] = {
        {"natural 10 reaches dc 15", R"("attribute": "strength", "skill": "athletics", "dc": 15)", 10,
         {10, 2, 3, 15, true}, "far_side", 15},
        {"natural 9 misses dc 15", R"("attribute": "strength", "skill": "athletics", "dc": 15)", 9,
         {9, 2, 3, 14, false}, "pit", 7},
        {"absent skill adds 0", R"("attribute": "str", "dc": 12)", 10, {10, 2, 0, 12, true}, "far_side", 15},
        {"unknown attribute adds 0", R"("attribute": "luck", "skill": "athletics", "dc": 12)", 8,
         {8, 0, 3, 11, false}, "pit", 7},
        {"negative modifier", R"("attribute": "DEX", "dc": 10)", 11, {11, -2, 0, 9, false}, "pit", 7},
        {"other skill", R"("attribute": "wis", "skill": "arcana", "dc": 5)", 1, {1, 0, 4, 5, true}, "far_side", 15},
        {"other skills are case-sensitive", R"("attribute": "wis", "skill": "Arcana", "dc": 5)", 4,
         {4, 0, 0, 4, false}, "pit", 7},
        {"natural 20 is not an automatic success", R"("attribute": "dex", "dc": 19)", 20, {20, -2, 0, 18, false},
         "pit", 7},
        {"natural 1 is not an automatic failure", R"("attribute": "strength", "dc": 3)", 1, {1, 2, 0, 3, true},
         "far_side", 15},
        {"default dc 10 and attribute dexterity", "", 12, {12, -2, 0, 10, true}, "far_side", 15},
    };
    // "Navigate" with a capital is not the navigate type, so with roll_details present it runs as
    // a check like the other two.
    for (const char* type : {"roll", "skill_check", "Navigate"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << type << ": " << c.name);
            auto player = hero();
            QueuedDraws draws({c.naturalRoll});
            UltimateGameEngine engine(player, storyFromJson(kVaultStory), draws.factory());
            // The comma is added just when the row has details of its own. In the row that relies
            // on the defaults, a leading comma would make the JSON invalid.
            const std::string details = std::string(c.rollDetails) + (*c.rollDetails ? ", " : "") + branches;
            const std::string choice = std::string(R"({"id": "jump", "type": ")") + type +
                                       R"(", "actions": [{"type": "SET_WEALTH", "value": 10}], "roll_details": {)" +
                                       details + "}}";
            std::vector<RollOutcome> outcomes;

            const QString node = engine.executeChoice(choiceFromJson(choice.c_str()),
                                                      [&](const RollOutcome& o) { outcomes.push_back(o); });

            EXPECT_EQ(node, QString::fromUtf8(c.expectedNode));
            EXPECT_EQ(engine.currentNodeId(), node);
            EXPECT_EQ(engine.visitedNodeIds(), (QStringList{QStringLiteral("ledge"), node}));
            // An ASSERT, because the next line reads outcomes[0] and must not run on an empty
            // list.
            ASSERT_EQ(outcomes.size(), 1u);
            EXPECT_EQ(outcomes[0], c.expected);
            EXPECT_EQ(engine.playerState().wealth, c.expectedWealth);
            // One fresh generator per check, asked for a d20.
            EXPECT_EQ(draws.generatorsCreated(), 1);
            EXPECT_EQ(draws.ranges(), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 20}}));
        }
    }
}

// The callback may be left out. A natural 3 with dexterity -2 totals 1, far below 20, so the move
// goes to the failure node.
TEST(ExecuteChoice, SkillCheckWithoutCallbackStillMoves) {
    QueuedDraws draws({3});
    UltimateGameEngine engine(hero(), storyFromJson(kVaultStory), draws.factory());
    EXPECT_EQ(engine.executeChoice(choiceFromJson(R"({"id": "jump", "type": "roll",
        "roll_details": {"dc": 20, "success_node": "far_side", "failure_node": "pit"}})")),
              QStringLiteral("pit"));
    EXPECT_EQ(engine.visitedNodeIds(), (QStringList{QStringLiteral("ledge"), QStringLiteral("pit")}));
}

TEST(ExecuteChoice, ContentErrorsKeepTheChoicesActionsAndDoNotMove) {
    // Each row sets the flag "tried" first, so finding it afterwards shows that the actions ran
    // before the choice was refused. The last row has a target node and is refused all the same: a
    // type other than navigate needs a check, and the target does not stand in for one.
    const struct {
        const char* name;
        const char* choice;
        const char* messagePart;
    } cases[] = {
        {"navigate without target",
         R"({"id": "open_gate", "actions": [{"type": "SET_FLAG", "key": "tried", "value": true}]})",
         "Choice \"open_gate\" in node \"hall\" is a navigate choice without a target node"},
        {"roll without details",
         R"({"id": "climb", "type": "roll", "actions": [{"type": "SET_FLAG", "key": "tried", "value": true}]})",
         "Choice \"climb\" in node \"hall\" has type \"roll\" but no skill check: add \"roll_details\""},
        {"any other type without details",
         R"({"id": "again", "type": "restart", "actions": [{"type": "SET_FLAG", "key": "tried", "value": true}],
             "target_node": "ledge"})",
         "Choice \"again\" in node \"hall\" has type \"restart\" but no skill check"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = hero();
        QueuedDraws draws;
        UltimateGameEngine engine(player, storyFromJson(kVaultStory), draws.factory());
        engine.setVisitedNodeIds({QStringLiteral("ledge"), QStringLiteral("hall")});
        // Standing in "hall" rather than the starting node shows that the message names the node
        // the player is in.
        engine.setCurrentNodeId(QStringLiteral("hall"));
        bool called = false;
        // The message has to be examined, so the exception is caught by hand. The line after the
        // call is reached just when nothing was thrown.
        try {
            engine.executeChoice(choiceFromJson(c.choice), [&](const RollOutcome&) { called = true; });
            ADD_FAILURE() << "no ContentError";
        } catch (const ContentError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart))) << e.what();
        }
        EXPECT_EQ(engine.playerState().flags.value(QStringLiteral("tried")), true);
        EXPECT_EQ(engine.currentNodeId(), QStringLiteral("hall"));
        EXPECT_EQ(engine.visitedNodeIds(), (QStringList{QStringLiteral("ledge"), QStringLiteral("hall")}));
        EXPECT_FALSE(called);
        EXPECT_EQ(draws.generatorsCreated(), 0);
    }
}

TEST(ExecuteChoice, RangeErrorStopsTheStepWhereItHappens) {
    // In the first row wealth gets 1, the formula "1d0" is refused and the 10 is never added. In
    // the second, 15 - 2 = 13 passes DC 1, so wealth reaches 1 + 2 = 3 before the huge heal is
    // refused. The queue holds the d20 alone, so drawing even one die for that heal would be
    // reported.
    const struct {
        const char* name;
        const char* choice;
        std::vector<std::uint64_t> draws;
        qint64 expectedWealth;
    } cases[] = {
        {"in the choice's own actions",
         R"({"id": "x", "target_node": "hall", "actions": [{"type": "ADD_WEALTH", "value": 1},
             {"type": "DEAL_DAMAGE", "formula": "1d0"}, {"type": "ADD_WEALTH", "value": 10}]})",
         {}, 1},
        {"in a branch action after the check",
         R"({"id": "x", "type": "roll", "actions": [{"type": "ADD_WEALTH", "value": 1}],
             "roll_details": {"dc": 1, "success_node": "far_side", "failure_node": "pit",
               "success_actions": [{"type": "ADD_WEALTH", "value": 2}, {"type": "HEAL", "formula": "1000000000d6"},
                                   {"type": "ADD_WEALTH", "value": 10}]}})",
         {15}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = hero();
        QueuedDraws draws(c.draws);
        UltimateGameEngine engine(player, storyFromJson(kVaultStory), draws.factory());
        bool called = false;
        EXPECT_THROW(engine.executeChoice(choiceFromJson(c.choice), [&](const RollOutcome&) { called = true; }),
                     RangeError);
        EXPECT_EQ(engine.playerState().wealth, c.expectedWealth);
        EXPECT_EQ(engine.currentNodeId(), QStringLiteral("ledge"));
        EXPECT_EQ(engine.visitedNodeIds(), QStringList{QStringLiteral("ledge")});
        // In the second row the check had already succeeded, yet the callback was not called: an
        // outcome is reported after the branch actions have gone through.
        EXPECT_FALSE(called);
    }
}

TEST(ExecuteChoice, SeededRunsRepeat) {
    // With dexterity -2 a natural 13 is the lowest success. A success rolls damage and healing as
    // well as the d20, a failure the d20 alone, so the seed also decides how many rolls a step
    // makes.
    const char* const check = R"({"id": "x", "type": "roll",
        "roll_details": {"dc": 11, "success_node": "far_side", "failure_node": "pit",
          "success_actions": [{"type": "DEAL_DAMAGE", "formula": "1d8"}, {"type": "HEAL", "formula": "1d6"}]}})";
    // Each call builds a new engine and a new factory, so equal results come from the seed and not
    // from shared state. The list alternates the natural roll with the health after that step,
    // which brings the damage and healing dice into the comparison too.
    const auto run = [&](std::uint64_t seed) {
        UltimateGameEngine engine(hero(), storyFromJson(kVaultStory), seededRandomSourceFactory(seed));
        std::vector<int> rolls;
        for (int i = 0; i < 30; ++i) {
            // Puts the player back on "ledge", since the step before ended on one of the branch
            // nodes. Health is not reset and carries through all 30 steps.
            engine.setCurrentNodeId(QStringLiteral("ledge"));
            engine.executeChoice(choiceFromJson(check), [&](const RollOutcome& o) { rolls.push_back(o.naturalRoll); });
            rolls.push_back(engine.playerState().protagonist.health.current);
        }
        return rolls;
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
}

} // namespace
} // namespace talevar::test
