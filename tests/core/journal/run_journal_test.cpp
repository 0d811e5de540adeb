/*
 * Tests RunJournal directly, without a controller, on hand-made runs and entries. The helpers
 * runAt and entryAt build the data, which is appended under a key of character id and campaign and
 * read back by its position. The tests check that the runs return whole although the visited list
 * is stored in parts, that entries survive the conversion to JSON and back, and that the cost of a
 * step does not grow with the run.
 */
#include "core/journal/run_journal.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talevar {
namespace {

// Wealth and dice position are derived from moves, so runs with different move counts differ in
// more than their node, and a mixed-up row shows in the comparison.
RunState runAt(const QString& chapter, const QString& node, const QStringList& visited, int moves) {
    RunState run;
    run.player.protagonist.name = QStringLiteral("Ada");
    run.player.wealth = moves * 3;
    run.chapter = chapter;
    run.currentNodeId = node;
    run.visitedNodeIds = visited;
    run.moves = moves;
    run.dice = DicePosition{42, std::uint64_t(moves)};
    return run;
}

JournalEntry entryAt(const QString& node) {
    JournalEntry e;
    e.kind = JournalEntry::Kind::Choice;
    e.nodeId = node;
    e.passage = QStringLiteral("At ") + node;
    return e;
}

// The visited nodes are stored as what each step added; whatever the run did to its list
// (grew it, kept it, began it afresh on a restart or a new chapter), every point reads back whole.
TEST(RunJournalStore, EveryPointReadsBackTheRunItWasGiven) {
    QTemporaryDir dir;
    RunJournal journal(dir.filePath(QStringLiteral("journal.sqlite")));
    const JournalKey key{QStringLiteral("id-1"), QStringLiteral("vigil")};
    struct Step {
        const char* what;
        RunState run;
    };
    const QList<Step> steps = {
        {"start", runAt("c1", "a", {"a"}, 0)},
        {"grows", runAt("c1", "b", {"a", "b"}, 1)},
        {"stays", runAt("c1", "a", {"a", "b"}, 2)},
        {"grows by two", runAt("c1", "d", {"a", "b", "c", "d"}, 3)},
        {"restart", runAt("c1", "a", {"a"}, 0)},
        {"next chapter", runAt("c2", "x", {"x"}, 5)},
        {"grows again", runAt("c2", "y", {"x", "y"}, 6)},
    };
    // Order matters here, since each run's visited list is stored relative to the one before. The
    // restart goes from a, b, c, d back to a alone, which cannot be expressed as an addition.
    for (const Step& s : steps)
        ASSERT_TRUE(journal.append(key, entryAt(s.run.currentNodeId), s.run)) << s.what;
    // A second character's journal in between changes nothing of the first one.
    ASSERT_TRUE(journal.append({QStringLiteral("id-2"), QStringLiteral("vigil")}, entryAt("z"), runAt("c1", "z", {"z"}, 0)));
    ASSERT_EQ(journal.count(key), steps.size());
    const QList<JournalEntry> entries = journal.entries(key);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].what);
        EXPECT_EQ(entries[i].sequence, i);
        EXPECT_EQ(entries[i].nodeId, steps[i].run.currentNodeId);
        EXPECT_EQ(journal.runAt(key, i), steps[i].run);
    }
    // Taking entries back and appending again stores a whole list where the chain broke.
    ASSERT_TRUE(journal.truncateAfter(key, 2));
    // Entries 0, 1 and 2 remain, so the branch appended next gets position 3 and follows the run
    // that had visited a and b.
    EXPECT_EQ(journal.count(key), 3);
    const RunState branch = runAt("c1", "e", {"a", "b", "e"}, 3);
    ASSERT_TRUE(journal.append(key, entryAt("e"), branch));
    EXPECT_EQ(journal.runAt(key, 3), branch);
    EXPECT_EQ(journal.runAt(key, 2), steps[2].run);
    // Position 4 existed before the cut. It must now read as empty and not return a leftover of
    // the old branch.
    EXPECT_FALSE(journal.runAt(key, 4));
    EXPECT_EQ(journal.count({QStringLiteral("id-2"), QStringLiteral("vigil")}), 1);
}

TEST(RunJournalStore, EntriesRoundTripThroughTheirStoredForm) {
    JournalEntry full;
    full.sequence = 0;
    full.kind = JournalEntry::Kind::Roll;
    full.chapter = QStringLiteral("chapter_01");
    full.chapterTitle = QStringLiteral("The Watch");
    full.nodeId = QStringLiteral("hall");
    full.roomName = QStringLiteral("Hall");
    full.passage = QStringLiteral("A long hall.\nSomeone has seen you.");
    full.choiceId = QStringLiteral("search");
    full.choiceText = QStringLiteral("Search «the» shelves");
    // The numbers are consistent: 14 + 2 + 1 = 17, which passes the difficulty of 15.
    full.roll = JournalRoll{14, 2, 1, 17, 15, true};
    full.changes = JournalChanges{{"Lamp", "Lamp"}, {"Rope"}, -4, -2, 3};
    full.death = true;
    full.noReturn = true;
    full.completed = true;
    full.time = QStringLiteral("2026-03-04T05:06:07.089");
    const JournalEntry bare = [] {
        JournalEntry e;
        e.nodeId = QStringLiteral("gate");
        return e;
    }();
    for (const JournalEntry& e : {full, bare})
        EXPECT_EQ(JournalEntry::fromJson(e.toJson()), e) << e.toJson().dump();
}

// Appending stays as cheap late in a long run as early on: the visited list is not rewritten.
TEST(RunJournalStore, AStepCostsTheSameLateInALongRun) {
    QTemporaryDir dir;
    RunJournal journal(dir.filePath(QStringLiteral("journal.sqlite")));
    const JournalKey key{QStringLiteral("id"), QStringLiteral("c")};
    QStringList visited;
    auto stepBytes = [&](int from, int to) {
        // Returns the average growth in stored bytes per step. The visited list is shared between
        // calls, so the ranges must follow each other without a gap.
        const qint64 before = journal.storedBytes(key);
        for (int i = from; i < to; ++i) {
            visited.append(QStringLiteral("node_%1").arg(i));
            journal.append(key, entryAt(visited.last()), runAt("c1", visited.last(), visited, i));
        }
        return double(journal.storedBytes(key) - before) / (to - from);
    };
    const double early = stepBytes(0, 100);
    stepBytes(100, 3000);
    const double late = stepBytes(3000, 3100);
    // The factor leaves room for longer node names and numbers. Writing the whole list would break
    // both limits: 3000 names of up to nine characters are about 27,000 bytes per step.
    EXPECT_LT(late, early * 1.6) << "early " << early << " late " << late;
    EXPECT_LT(late, 2048);
}

} // namespace
} // namespace talevar
