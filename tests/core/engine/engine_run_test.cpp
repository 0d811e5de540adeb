/*
 * Pins down how an engine takes up a RunState, changes it and hands it back: node, visits, move
 * count and dice position. The dice position pairs a seed with the number of generators made so
 * far, and that pair lets a run be put back midway and go on with the same rolls. The replay tests
 * turn a run into a list of steps that can be compared, while the counting test uses queued draws
 * to tie each action to an exact number of generators.
 */
#include "core/engine/engine_errors.h"
#include "engine_test_support.h"

#include <algorithm>

#include <limits>

namespace talevar::test {
namespace {

const char* const kCaveStory = R"({
  "starting_node": "mouth",
  "nodes": {"mouth": {}, "hall": {}, "ledge": {}, "pit": {}}})";

// A check against DC 11 whose success branch rolls a formula, so a step rolls once or twice.
const char* const kLeap = R"({"id": "leap", "type": "roll", "roll_details": {"dc": 11,
    "success_node": "ledge", "failure_node": "pit",
    "success_actions": [{"type": "DEAL_DAMAGE", "formula": "2d6"}]}})";

TEST(EngineRun, ContinuesTheRunsNodeOrEntersTheStartingNode) {
    const struct {
        const char* name;
        const char* node;
        QStringList visited;
        const char* expectedNode;
        QStringList expectedVisited;
    } cases[] = {
        {"no node: the starting node, alone", "", {"hall", "pit"}, "mouth", {"mouth"}},
        {"a node: kept with its visits, repeats dropped", "hall", {"mouth", "hall", "mouth"}, "hall", {"mouth", "hall"}},
        {"the visits are taken as they are", "pit", {}, "pit", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunState run;
        run.currentNodeId = QString::fromUtf8(c.node);
        run.visitedNodeIds = c.visited;
        // A count other than zero shows that moves survive construction, even in the row where the
        // visits are replaced by the starting node.
        run.moves = 3;
        const UltimateGameEngine engine(run, storyFromJson(kCaveStory));
        EXPECT_EQ(engine.currentNodeId(), QString::fromUtf8(c.expectedNode));
        EXPECT_EQ(engine.visitedNodeIds(), c.expectedVisited);
        EXPECT_EQ(engine.run().moves, 3);
    }
}

TEST(EngineRun, ThePositionCountsEveryGeneratorMade) {
    // The count is of generators, not dice: "2d6" takes two draws from one generator, so the
    // position goes from 40 to 41. "0d6+2" has no die to roll and leaves it at 40.
    const struct {
        const char* action;
        std::vector<std::uint64_t> draws;
        std::uint64_t generators;
    } cases[] = {
        {R"({"type": "HEAL", "formula": "2d6"})", {1, 2}, 1},
        {R"({"type": "HEAL", "formula": "d8"})", {4}, 1},
        {R"({"type": "HEAL", "formula": "0d6+2"})", {}, 0},
        {R"({"type": "HEAL", "formula": "5"})", {}, 0},
        {R"({"type": "HEAL", "value": 5})", {}, 0},
        {R"({"type": "SET_FLAG", "key": "a", "value": true})", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        QueuedDraws draws(c.draws);
        RunState run;
        run.dice = {7, 40};
        UltimateGameEngine engine(run, singleNodeStory(), draws.factory());
        engine.processAction(actionFromJson(c.action));
        EXPECT_EQ(engine.run().dice, (DicePosition{7, 40 + c.generators}));
        // An empty queue proves that the dice were really drawn, not just that a generator was
        // made.
        EXPECT_EQ(draws.remaining(), 0u);
    }
    // A formula refused before rolling makes no generator.
    UltimateGameEngine engine(RunState{}, singleNodeStory());
    EXPECT_THROW(engine.processAction(actionFromJson(R"({"type": "HEAL", "formula": "1d0"})")), RangeError);
    EXPECT_EQ(engine.run().dice.draws, 0u);
    QueuedDraws d20({12});
    UltimateGameEngine checking(RunState{}, storyFromJson(kCaveStory), d20.factory());
    // Neither branch has actions, so the one generator counted is the d20's, whichever way the
    // check goes.
    checking.executeChoice(choiceFromJson(R"({"id": "x", "type": "roll", "roll_details": {"dc": 20,
        "success_node": "ledge", "failure_node": "pit"}})"));
    EXPECT_EQ(checking.run().dice.draws, 1u);
}

// What one step rolled and where it led.
struct Step {
    int natural = 0;
    int hp = 0;
    QString node;
    bool operator==(const Step&) const = default;
};

// Each leap starts from "mouth" again, but health carries over from the last one. hp is read after
// the whole choice, so it includes the damage of a successful branch.
Step leap(UltimateGameEngine& engine) {
    Step step;
    engine.setCurrentNodeId(QStringLiteral("mouth"));
    engine.executeChoice(choiceFromJson(kLeap), [&step](const RollOutcome& o) { step.natural = o.naturalRoll; });
    step.hp = engine.playerState().protagonist.health.current;
    step.node = engine.currentNodeId();
    return step;
}

// Steps run on the caller's engine, so a second call goes on from where the first stopped.
std::vector<Step> leaps(UltimateGameEngine& engine, int count) {
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(leap(engine));
    return steps;
}

// The longest run here is 30 leaps of at most 12 damage, 360 in all, so 1000 health stays well
// above zero and damage keeps showing in hp.
RunState freshRun(std::uint64_t seed) {
    RunState run;
    run.player.protagonist.health = {1000, 1000};
    run.dice = {seed, 0};
    return run;
}

TEST(EngineRun, ARunPutBackRollsWhatItWouldHaveRolledNext) {
    // The largest 64-bit seed checks the JSON round trip: a double cannot hold that number
    // exactly, so a reader going through one would change the rolls.
    for (const std::uint64_t seed : {std::uint64_t(1), std::uint64_t(2024), std::numeric_limits<std::uint64_t>::max()}) {
        SCOPED_TRACE(seed);
        UltimateGameEngine whole(freshRun(seed), storyFromJson(kCaveStory));
        const std::vector<Step> first = leaps(whole, 10);
        // A copy taken between the two batches; the twenty leaps that follow move the engine's own
        // run on.
        const RunState midway = whole.run();
        const std::vector<Step> rest = leaps(whole, 20);

        // Put back from the value, and from its JSON text.
        UltimateGameEngine putBack(midway, storyFromJson(kCaveStory));
        EXPECT_EQ(leaps(putBack, 20), rest);
        UltimateGameEngine readBack(RunState::fromJson(json::parse(json::dump(midway.toJson()))),
                                    storyFromJson(kCaveStory));
        EXPECT_EQ(leaps(readBack, 20), rest);
        EXPECT_EQ(readBack.run(), whole.run());
        // Rolls did happen: some first steps differ from each other.
        EXPECT_NE(std::count(first.begin(), first.end(), first.front()), 10);
    }
}

// play --seed N and randomtest replays keep rolling what a seeded factory rolled.
TEST(EngineRun, ARunsOwnDiceRollAsTheSeededFactoryOfItsSeed) {
    UltimateGameEngine own(freshRun(42), storyFromJson(kCaveStory));
    // The run's seed is 0 and the factory's is 42, so matching steps show that a factory passed in
    // takes the place of the run's own dice.
    UltimateGameEngine factory(freshRun(0), storyFromJson(kCaveStory), seededRandomSourceFactory(42));
    EXPECT_EQ(leaps(own, 25), leaps(factory, 25));
    UltimateGameEngine otherSeed(freshRun(43), storyFromJson(kCaveStory));
    UltimateGameEngine again(freshRun(42), storyFromJson(kCaveStory));
    EXPECT_NE(leaps(otherSeed, 25), leaps(again, 25));
}

// Starts one below the limit: the first move reaches it and the second leaves it there. A plain
// increment would overflow a signed int, which is undefined in C++.
TEST(EngineRun, MovesStopAtTheLargestCount) {
    RunState run;
    run.moves = std::numeric_limits<int>::max() - 1;
    UltimateGameEngine engine(run, singleNodeStory());
    engine.countMove();
    EXPECT_EQ(engine.run().moves, std::numeric_limits<int>::max());
    engine.countMove();
    EXPECT_EQ(engine.run().moves, std::numeric_limits<int>::max());
}

} // namespace
} // namespace talevar::test
