/*
 * Checks a run through its whole life: written to JSON and read back, turned into a progress
 * record, completed, restarted, moved to the next chapter and split from its player. Nearly all
 * tests start from midRun, whose fields hold values that differ from the defaults and from the
 * chapter's start, so a field that is lost or mixed up shows. Runs are compared whole where
 * possible, and the calls under test return new values that are set against the run they came
 * from.
 */
#include "core/models/run_state.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace talevar {
// Readable failures: the run in its JSON form.
void PrintTo(const RunState& run, std::ostream* os) {
    *os << json::dump(run.toJson()).toStdString();
}
} // namespace talevar

using namespace talevar;

namespace {

InventoryItem item(const char* id, const char* category = "quest") {
    // Items keep only what their JSON form carries (no category, weight or value) through a
    // run's JSON form, as through a saved record; the fixture uses the defaults there.
    InventoryItem i;
    i.id = QString::fromUtf8(id);
    i.name = QString::fromUtf8(id).toUpper();
    i.category = QString::fromUtf8(category);
    i.qty = 2;
    return i;
}

// A run in the middle of its second chapter, with something in every field.
RunState midRun() {
    RunState run;
    Protagonist p;
    p.name = QStringLiteral("Kael Dawn");
    p.health = {7, 12};
    p.energy = {3, 6};
    CampaignProgressRecord other;
    other.currentNodeId = QStringLiteral("gate");
    p.campaignProgress.insert(QStringLiteral("other"), other);
    run.player = PlayerState(p, 19, {item("rope"), item("torch")},
                             {{QStringLiteral("lamp_lit"), true}, {QStringLiteral("soaked"), false},
                              {QStringLiteral("found_cache"), true}});
    run.chapter = QStringLiteral("chapter_02");
    run.currentNodeId = QStringLiteral("bank");
    run.visitedNodeIds = {QStringLiteral("ford"), QStringLiteral("bank")};
    run.moves = 5;
    // Wealth 12, health 9 and energy 5 at the chapter's start, against 19, 7 and 3 now. The
    // differences let the restart and chapter tests tell which set was used.
    run.chapterStart = ChapterStart{12, 9, 5, {item("rope")}, {{QStringLiteral("lamp_lit"), true}}};
    // The seed is 2^64 - 59, too large for a signed 64-bit integer and not exact as a double, so
    // any detour through either type would change it.
    run.dice = DicePosition{18446744073709551557ULL, 12};
    return run;
}

// Keys come out in the order the object iterates them, so comparing the list checks order as well
// as presence. Sorted keys would put campaign_finished first.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

TEST(RunState, RoundTripsThroughItsJsonTextInTheDocumentedKeyOrder) {
    // Both values are tried because a flag left at false could be lost on the way without the
    // comparison noticing.
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished);
        RunState run = midRun();
        run.campaignFinished = finished;
        const QByteArray text = json::dump(run.toJson());
        const Json decoded = json::parse(text);
        EXPECT_EQ(keysOf(decoded),
                  (std::vector<std::string>{"chapter", "current_node_id", "visited_node_ids", "moves", "player",
                                            "chapter_start", "campaign_finished", "run_seed", "run_draws"}));
        // The seed is written as text, which keeps all its digits for readers that hold numbers as
        // doubles.
        EXPECT_EQ(decoded["run_seed"], "18446744073709551557");
        const RunState back = RunState::fromJson(decoded);
        EXPECT_EQ(back, run);
        // Writing the decoded run again must give the same bytes, so repeated saving and loading
        // does not drift.
        EXPECT_EQ(json::dump(back.toJson()), text);
    }
}

// Just the player and its protagonist are required. Other keys may be missing, but a key that is
// present with the wrong type fails with its path, such as visited_node_ids[1] for the second
// entry. A null player counts as missing, and 1.0 is refused for moves although its value is
// whole.
TEST(RunState, MissingKeysTakeDefaultsAndWrongTypesNameTheirPath) {
    const RunState sparse = RunState::fromJson(test::parse(R"({"player":{"protagonist":{"name":"Wren"}}})"));
    EXPECT_EQ(sparse.player.protagonist.name, "Wren");
    EXPECT_TRUE(sparse.chapter.isEmpty());
    EXPECT_TRUE(sparse.currentNodeId.isEmpty());
    EXPECT_TRUE(sparse.visitedNodeIds.isEmpty());
    EXPECT_EQ(sparse.moves, 0);
    EXPECT_EQ(sparse.chapterStart, ChapterStart{});
    EXPECT_FALSE(sparse.campaignFinished);
    EXPECT_EQ(sparse.dice, (DicePosition{0, 0}));
    // The seed and the number of draws are read separately: draws without a seed keep the 4 and
    // take seed 0.
    EXPECT_EQ(RunState::fromJson(test::parse(R"({"player":{"protagonist":{}},"run_draws":4})")).dice,
              (DicePosition{0, 4}));

    const struct {
        const char* json;
        const char* message;
    } wrong[] = {
        {R"({})", "player: required"},
        {R"({"player":null})", "player: required"},
        {R"({"player":{}})", "player.protagonist: required"},
        {R"({"player":{"protagonist":{"level":"3"}}})", "player.protagonist.level: expected a whole number"},
        {R"({"player":{"protagonist":{}},"visited_node_ids":["a",3]})",
         "visited_node_ids[1]: expected a text, found 3"},
        {R"({"player":{"protagonist":{}},"moves":1.0})", "moves: expected a whole number"},
        {R"({"player":{"protagonist":{}},"campaign_finished":"yes"})", "campaign_finished: expected true or false"},
        {R"({"player":{"protagonist":{}},"chapter_start":[]})", "chapter_start: expected"},
        {R"({"player":{"protagonist":{}},"run_seed":12})", "run_seed: expected a whole number"},
        {R"({"player":{"protagonist":{}},"run_draws":-2})", "run_draws: expected a whole number from 0"},
        {R"([])", "(document): expected"},
    };
    for (const auto& row : wrong) {
        SCOPED_TRACE(row.json);
        try {
            RunState::fromJson(test::parse(row.json));
            // Reached when nothing was thrown; without it a wrongly accepted document would pass
            // unnoticed.
            ADD_FAILURE() << "read without an error";
        } catch (const FormatError& e) {
            // Compares the beginning only, so a row can stop before the part of the message that
            // describes the value found.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(row.message))) << e.what();
        }
    }
}

TEST(RunState, ProgressRecordHoldsEveryFieldOfTheRun) {
    const RunState run = midRun();
    // The caller supplies the time as text and it lands in lastPlayed unchanged, which keeps the
    // test independent of the clock.
    const CampaignProgressRecord r = run.toProgressRecord(QStringLiteral("2026-03-04T05:06:07.089"));
    EXPECT_EQ(r.currentChapter, "chapter_02");
    EXPECT_EQ(r.currentNodeId, "bank");
    EXPECT_EQ(r.visitedNodeIds, run.visitedNodeIds);
    EXPECT_EQ(r.wealth, 19);
    EXPECT_EQ(r.currentHp, 7);
    EXPECT_EQ(r.moves, 5);
    // Two of the three flags are true, giving 100; soaked is false and adds nothing.
    EXPECT_EQ(r.score, 100);
    EXPECT_EQ(r.inventory, run.player.inventory);
    EXPECT_EQ(r.flags, run.player.flags);
    EXPECT_FALSE(r.isCompleted);
    EXPECT_EQ(r.lastPlayed, "2026-03-04T05:06:07.089");
    EXPECT_EQ(r.chapterStart, run.chapterStart);
    EXPECT_EQ(r.dice, run.dice);
}

// Either of two flag names or the finished mark is enough. Names are matched by case, so
// "Completed" does not count. The record must give the same answer as the run.
TEST(RunState, CompletedByEitherFlagOrByFinishingTheCampaign) {
    const struct {
        const char* flag; // set true when not null
        bool finished;
        bool completed;
    } table[] = {
        {nullptr, false, false}, {"escaped_vault", false, true}, {"completed", false, true},
        {"Completed", false, false}, {nullptr, true, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << (row.flag ? row.flag : "no flag") << ", finished " << row.finished);
        // A fresh run for each row, so a flag set by one row cannot complete the next.
        RunState run = midRun();
        if (row.flag)
            run.player.flags.insert(QString::fromUtf8(row.flag), true);
        run.campaignFinished = row.finished;
        EXPECT_EQ(run.isCompleted(), row.completed);
        EXPECT_EQ(run.toProgressRecord(QString()).isCompleted, row.completed);
    }
}

TEST(RunState, ARestartGoesBackToTheChaptersStartAndKeepsTheDice) {
    RunState run = midRun();
    // Uses a category other than the default, so that its loss on the way through JSON can be seen
    // below.
    run.chapterStart.inventory = {item("rope", "gear")};
    const RunState restarted = run.restarted();
    EXPECT_EQ(restarted.player.wealth, 12);
    // Only the current value goes back, from 7 to 9; the maximum of 12 stays. Energy follows the
    // same rule, from 3 to 5 of 6.
    EXPECT_EQ(restarted.player.protagonist.health, (Health{9, 12}));
    EXPECT_EQ(restarted.player.protagonist.energy, (EnergyMeter{5, 6}));
    EXPECT_EQ(restarted.player.flags, run.chapterStart.flags);
    ASSERT_EQ(restarted.player.inventory.size(), 1);
    EXPECT_EQ(restarted.player.inventory[0].id, "rope");
    // Read back through the JSON form: the category is not part of it.
    EXPECT_EQ(restarted.player.inventory[0].category, "quest");
    EXPECT_EQ(restarted.player.inventory[0].qty, 2);
    // Progress in other campaigns belongs to the protagonist and must survive a restart of this
    // one.
    EXPECT_EQ(restarted.player.protagonist.campaignProgress, run.player.protagonist.campaignProgress);
    EXPECT_TRUE(restarted.currentNodeId.isEmpty());
    EXPECT_TRUE(restarted.visitedNodeIds.isEmpty());
    EXPECT_EQ(restarted.moves, 0);
    EXPECT_EQ(restarted.chapter, run.chapter);
    EXPECT_EQ(restarted.chapterStart, run.chapterStart);
    // The dice go on from draw 12 and are not wound back with the rest.
    EXPECT_EQ(restarted.dice, run.dice);
}

TEST(RunState, EnteringAChapterMakesTheCurrentValuesItsStart) {
    const RunState run = midRun();
    const RunState entered = run.enteringChapter(QStringLiteral("chapter_03"));
    EXPECT_EQ(entered.chapter, "chapter_03");
    // The new start is a snapshot of the player now: wealth 19, health 7, energy 3, with the
    // present items and flags. A later restart returns to these.
    EXPECT_EQ(entered.chapterStart, (ChapterStart{19, 7, 3, run.player.inventory, run.player.flags}));
    EXPECT_EQ(entered.player, run.player);
    EXPECT_TRUE(entered.currentNodeId.isEmpty());
    EXPECT_TRUE(entered.visitedNodeIds.isEmpty());
    // Moves carry on across chapters, whereas a restart sets them to 0.
    EXPECT_EQ(entered.moves, 5);
    EXPECT_EQ(entered.dice, run.dice);
}

} // namespace

TEST(RunState, WithoutThePlayerKeepsEveryOtherField) {
    for (const bool finishedInDebug : {false, true}) {
        SCOPED_TRACE(finishedInDebug);
        RunState run = midRun();
        run.campaignFinished = finishedInDebug;
        run.debug = finishedInDebug;
        // The player is replaced by a default one. The toJson overload that takes a player writes
        // that one in its place, so the original text can be rebuilt from the two parts.
        const RunState rest = run.withoutPlayer();
        EXPECT_EQ(rest.player.toJson(), PlayerState().toJson());
        // Put the player back and nothing tells the two apart, in every field the JSON form has.
        EXPECT_EQ(rest.toJson(run.player).dump(), run.toJson().dump());
    }
}
