/*
 * Feeds a coverage collector the events of scripted runs through a small chapter and checks the
 * report it makes of them. A run is told in order: the node reached, the choices offered there,
 * the one taken with its roll if it had one, and finally the ending with its length. Nodes and
 * choices are given by index. Nothing is played here, so the test has to keep the events
 * consistent with the chapter text. result() then sets what happened against what the chapter
 * could have given.
 */
#include "core/coverage/coverage_collector.h"

#include <gtest/gtest.h>

#include <climits>

using namespace talevar;

namespace {

// A check whose branches give different things, a locked choice, and an ending.
const char* const kChapter = R"({
  "chapter_title": "Bridge",
  "starting_node": "bank",
  "nodes": {
    "bank": {
      "assets": {"location": "River Bank"},
      "text": "A  rope bridge\n sways.",
      "description_segments": [{"text": "It creaks.", "condition": "flags.heard"}],
      "choices": [
        {"id": "cross", "text": "Cross it", "type": "roll",
         "actions": [{"type": "SET_FLAG", "key": "tried", "value": true}],
         "roll_details": {"attribute": "dexterity", "skill": "athletics", "dc": 12,
                          "success_node": "far", "failure_node": "bank",
                          "success_actions": [{"type": "ADD_INVENTORY", "key": "plank", "value": "Plank"}],
                          "failure_actions": [{"type": "ADD_INVENTORY", "key": "bruise", "value": "Bruise"},
                                              {"type": "SET_FLAG", "key": "fell", "value": "true"}]}},
        {"id": "swim", "text": "Swim", "target_node": "far", "conditions": ["always", "flags.can_swim"]},
        {"id": "wait", "text": "Wait", "target_node": "bank", "conditions": ["always"],
         "actions": [{"type": "SET_FLAG", "key": "bored", "value": false}]}
      ]
    },
    "far": {"text": "The far side."}
  }
})";

TEST(CoverageCollector, CountsChecksBranchGainsLockedChoicesEndingsAndRunLengths) {
    const StoryCampaign story = StoryCampaign::fromText(kChapter);
    // The flag says that this is the last chapter of its campaign.
    CoverageCollector collector(story, true);
    // Natural roll, two bonuses, total and verdict: 15 + 2 + 1 = 18 beats the difficulty of 12,
    // while 3 + 2 + 1 = 6 does not.
    const RollOutcome pass{15, 2, 1, 18, true};
    const RollOutcome fail{3, 2, 1, 6, false};

    // Run 1: wait, fail the check, pass it.
    collector.atNode(0);
    // The indexes of the open choices. Index 1, the swim, is left out in both runs, which is what
    // makes it a choice never unlocked.
    collector.offered(0, {0, 2});
    // Waiting has no roll, so no outcome is given and it must not count as an attempt.
    collector.taken(0, 2, std::nullopt);
    collector.atNode(0);
    collector.offered(0, {0, 2});
    // The failure node is the bank itself, so the run arrives at node 0 again.
    collector.taken(0, 0, fail);
    collector.atNode(0);
    collector.offered(0, {0, 2});
    collector.taken(0, 0, pass);
    collector.atNode(1);
    // Three choices were taken, so the run length is 3. The far side has no choices and 7 hit
    // points are left, which makes it a completion.
    collector.ended(collector.endingKind(true, false, 7), 1, 3);
    // Run 2: passes at once.
    collector.atNode(0);
    collector.offered(0, {0, 2});
    collector.taken(0, 0, pass);
    collector.atNode(1);
    collector.ended(collector.endingKind(true, false, 0), 1, 1);

    const ChapterCoverage c = collector.result(QStringLiteral("bridge.json"), {2, 2});
    EXPECT_EQ(c.runs, 2);
    ASSERT_EQ(c.nodes.size(), 2);
    EXPECT_EQ(c.nodes.at(0).room, QStringLiteral("River Bank"));
    // Three arrivals in the first run and one in the second; coming back to the same node counts
    // again.
    EXPECT_EQ(c.nodes.at(0).visits, 4);
    EXPECT_EQ(c.nodes.at(1).visits, 2);

    ASSERT_EQ(c.checks.size(), 1);
    const CheckCoverage& check = c.checks.at(0);
    EXPECT_EQ(check.choiceId, QStringLiteral("cross"));
    EXPECT_EQ(check.dc, 12);
    // The sum of both bonuses of the rolls, 2 + 1.
    EXPECT_EQ(check.bonus, 3);
    EXPECT_EQ(check.attempts, 3);
    EXPECT_EQ(check.passes, 2);

    // Only the choice with a real condition counts as locked; "always" does not lock.
    ASSERT_EQ(c.neverUnlocked.size(), 1);
    EXPECT_EQ(c.neverUnlocked.at(0).choiceId, QStringLiteral("swim"));
    // Tells a choice that stayed locked in a visited node from one whose node was never visited.
    EXPECT_TRUE(c.neverUnlocked.at(0).nodeReached);
    // Both branches ran, so every item and every flag made true was gained; false never sets.
    EXPECT_TRUE(c.itemsNeverObtained.isEmpty());
    // The flag "fell" is set with the text "true" and not the boolean, and still counts as a flag
    // made true.
    EXPECT_TRUE(c.flagsNeverSet.isEmpty());

    // One completion (hit points left) and one death (none), both at the far side.
    ASSERT_EQ(c.endings.size(), 2);
    // Death comes first although the completion happened earlier, so the list does not follow the
    // order of the runs.
    EXPECT_EQ(c.endings.at(0).kind, RunEndKind::Death);
    EXPECT_EQ(c.endings.at(1).kind, RunEndKind::Completion);
    EXPECT_EQ(c.ends[std::size_t(RunEndKind::Death)], 1);
    EXPECT_EQ(c.ends[std::size_t(RunEndKind::Completion)], 1);
    EXPECT_EQ(c.longestRun, 3);
    // (3 + 1) / 2, the mean over both runs.
    EXPECT_DOUBLE_EQ(c.meanRunLength(), 2.0);
    EXPECT_EQ(c.runLengths, (std::map<int, int>{{1, 1}, {3, 1}}));
    // "A rope bridge sways." "It creaks." "Cross it" "Swim" "Wait" "The far side."
    EXPECT_EQ(c.words, 4 + 2 + 2 + 1 + 1 + 3);
}

// Only the passing branch is taken. It brings the plank, and choosing "cross" sets "tried"; what
// remains is the bruise and "fell" of the failing branch. "bored" is not reported, since the
// chapter only ever sets it to false.
TEST(CoverageCollector, ABranchNeverTakenLeavesItsGainsUnobtained) {
    const StoryCampaign story = StoryCampaign::fromText(kChapter);
    CoverageCollector collector(story, true);
    collector.atNode(0);
    collector.offered(0, {0});
    collector.taken(0, 0, RollOutcome{20, 0, 0, 20, true});
    // The kind is handed over directly, because the run was cut off and reached no ending.
    collector.ended(RunEndKind::StepLimit, 1, 1);
    const ChapterCoverage c = collector.result(QStringLiteral("bridge.json"), {1, 1});
    EXPECT_EQ(c.itemsNeverObtained, QStringList{QStringLiteral("bruise")});
    EXPECT_EQ(c.flagsNeverSet, QStringList{QStringLiteral("fell")});
    EXPECT_EQ(c.ends[std::size_t(RunEndKind::StepLimit)], 1);
}

TEST(CoverageCollector, EndingKinds) {
    const StoryCampaign story = StoryCampaign::fromText(kChapter);
    // The two collectors differ only in the last-chapter flag, which matters only when a run moves
    // on to a next chapter.
    const CoverageCollector middle(story, false);
    const CoverageCollector last(story, true);
    struct Case {
        const CoverageCollector* collector;
        bool noChoices;
        bool restart;
        int hitPoints;
        RunEndKind expected;
    } cases[] = {
        {&middle, false, true, 9, RunEndKind::Death},       // restart_chapter taken
        {&middle, true, false, 0, RunEndKind::Death},       // an ending reached at 0 hit points
        {&middle, true, false, -4, RunEndKind::Death},
        {&middle, true, false, 1, RunEndKind::Completion},  // an ending with hit points left
        {&middle, false, false, 0, RunEndKind::ChapterEnd}, // next_chapter
        {&last, false, false, 5, RunEndKind::Completion},   // next_chapter in the last chapter
    };
    // A restart means death even with 9 hit points left. Hit points decide only at a node without
    // choices, where 0 or less is death; moving on at 0 in a middle chapter is still a chapter
    // end.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.noChoices << c.restart << c.hitPoints);
        EXPECT_EQ(c.collector->endingKind(c.noChoices, c.restart, c.hitPoints), c.expected);
    }
}

// Counts the faces n of a d20 with n + bonus >= dc, which is 21 - (dc - bonus) held between 0 and
// 20. For 13 and 5 that is 21 - 8 = 13; for 30 and 5 it is -4, so 0. A natural 20 does not pass by
// itself, as dc 21 gives 0, nor does a 1 fail, as dc 1 gives 20. The INT_MAX and INT_MIN cases
// need a wider type, since dc - bonus overflows an int.
TEST(CheckCoverage, PassingNaturalsOfAD20) {
    struct Case {
        int dc;
        int bonus;
        int naturals;
    } cases[] = {
        {13, 5, 13}, {10, 0, 11}, {10, -3, 8}, {1, 0, 20}, {-5, 0, 20}, {20, 0, 1},
        {21, 0, 0},  {30, 5, 0},  {INT_MAX, INT_MIN, 0}, {INT_MIN, INT_MAX, 20},
    };
    for (const Case& c : cases) {
        CheckCoverage check;
        check.dc = c.dc;
        check.bonus = c.bonus;
        EXPECT_EQ(check.passingNaturals(), c.naturals) << c.dc << " " << c.bonus;
    }
}

} // namespace
