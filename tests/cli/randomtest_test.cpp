/*
 * Checks the randomtest command by its exit status and its printed report, over campaigns and over
 * small stories written for a single test. Helpers pick lines out of that report and turn a
 * printed replay into arguments, so one test can feed a finding back into the play command. A seed
 * is passed to each randomtest run, which keeps the counts that depend on dice repeatable. Errors
 * and chapters without an ending give status 1, while a run that goes on at 0 hit points is
 * reported but leaves the status at 0.
 */
#include "cli/cli_runner.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

const QString kGamble = QStringLiteral("randomtest/gamble");
const QString kGambleStory = QStringLiteral("randomtest/gamble/chapter_01/story.json");

// The numbers are passed as text, as on a command line. Tests that need --max-steps or a content
// folder of their own build their argument lists by hand.
QStringList randomtestArgs(const QString& path, const QString& runs, const QString& seed) {
    return {QStringLiteral("randomtest"), path, QStringLiteral("--runs"), runs, QStringLiteral("--seed"), seed};
}

// Gives the first match, or a null string when there is none, so a caller can test for absence
// with isEmpty(). A prefix such as "reached: door: " includes the second colon so that a node
// whose id merely begins with door is not taken.
QString lineStartingWith(const QStringList& lines, const QString& prefix) {
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            return line;
    return {};
}

// The "--choose" replay that randomtest prints after "replay:".
QStringList replayArguments(const QString& line) {
    const qsizetype at = line.indexOf(QStringLiteral("; replay: "));
    if (at < 0)
        return {};
    // The marker "; replay: " is 10 characters long, so at + 10 is where the arguments begin. The
    // split is at plain spaces and knows no quoting.
    return line.mid(at + 10).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(RandomTestCommand, FindsTheErrorOnlyOneBranchOfACheckReachesAndItsReplayMeetsItInPlay) {
    TempDocuments documents;
    // The number of runs has to be large enough for both outcomes of the check to come up, since
    // the test later looks for runs that ended on each side of it.
    const CliRun run = runCli(randomtestArgs(kGamble, QStringLiteral("400"), QStringLiteral("5")), documents);
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    const QStringList lines = run.outLines();
    // first() and last() below need a line to work on, so an empty report has to stop the test
    // here.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().toStdString(),
              "randomtest: randomtest/gamble/chapter_01/story.json: 400 runs, seed 5, at most 1000 steps, "
              "character Tamsin Reed");
    EXPECT_EQ(lineStartingWith(lines, QStringLiteral("reached: door: ")), QStringLiteral("reached: door: 400"));

    const QString error = lineStartingWith(lines, QStringLiteral("error: "));
    // The comparison stops at the opening bracket, so the text inside it may change with the dice.
    // The place names the choice by its index, while play names the same choice by its id,
    // "force".
    EXPECT_TRUE(error.startsWith(QStringLiteral("error: ") + kGambleStory +
                                 QStringLiteral(": nodes.door.choices[0]: StoryNode collapse not found inside story "
                                                "campaign. (")))
        << error.toStdString();
    const QString stuck = lineStartingWith(lines, QStringLiteral("stuck: "));
    EXPECT_TRUE(stuck.startsWith(QStringLiteral("stuck: ") + kGambleStory +
                                 QStringLiteral(": nodes.cell: none of the 1 choices is available (")))
        << stuck.toStdString();
    // The stuck line ends with its replay, so this also pins the last choice that leads into the
    // cell.
    EXPECT_TRUE(stuck.endsWith(QStringLiteral("--choose wait"))) << stuck.toStdString();
    EXPECT_EQ(lines.last().toStdString(), "1 error, 1 stuck node");

    // Every run ends exactly one way; the counts add up to the runs.
    static const QRegularExpression counts(QStringLiteral("^runs: (\\d+) endings, (\\d+) restarts, (\\d+) next "
                                                          "chapter, (\\d+) step limit, (\\d+) stuck, (\\d+) errors$"));
    // If the report has no such line, the helper returns a null string, the match fails and the
    // assertion below prints the whole report.
    const QRegularExpressionMatch ends = counts.match(lineStartingWith(lines, QStringLiteral("runs: ")));
    ASSERT_TRUE(ends.hasMatch()) << run.out.toStdString();
    int total = 0;
    // Group 0 is the whole match, so the six counts are groups 1 to 6, in the order of the
    // pattern: endings, restarts, next chapter, step limit, stuck, errors.
    for (int i = 1; i <= 6; ++i)
        total += ends.captured(i).toInt();
    EXPECT_EQ(total, 400);
    EXPECT_GT(ends.captured(6).toInt(), 0);
    EXPECT_GT(ends.captured(2).toInt() + ends.captured(3).toInt(), 0); // the other branch of the check

    // Nothing is saved by random runs.
    EXPECT_TRUE(QDir(documents.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // The replay meets the same error through the application's controller.
    const QStringList replay = replayArguments(error);
    // value(0) gives an empty string for an empty list, so an error line without a replay fails
    // here instead of reading past the end.
    ASSERT_EQ(replay.value(0), QStringLiteral("--chapter")) << error.toStdString();
    // The replay uses the same documents folder, so it has to come after the check that the folder
    // is empty: play, unlike randomtest, may write there.
    const CliRun replayed =
        runCli(QStringList{QStringLiteral("play"), kGamble, QStringLiteral("--json")} + replay, documents);
    EXPECT_EQ(replayed.exitCode, 1);
    EXPECT_EQ(replayed.err.toStdString(),
              "error: choice \"force\" failed: StoryNode collapse not found inside story campaign.\n");
}

TEST(RandomTestCommand, ASeedRepeatsTheWholeTest) {
    TempDocuments documents;
    // All three runs share one folder, so a run that left something behind to influence the next
    // would show up as a difference too.
    const CliRun first = runCli(randomtestArgs(kGamble, QStringLiteral("300"), QStringLiteral("11")), documents);
    const CliRun second = runCli(randomtestArgs(kGamble, QStringLiteral("300"), QStringLiteral("11")), documents);
    const CliRun other = runCli(randomtestArgs(kGamble, QStringLiteral("300"), QStringLiteral("12")), documents);
    // The whole output is compared, so the order of the lines and the printed replays must repeat
    // as well as the counts.
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out, other.out);
}

TEST(RandomTestCommand, SoundCampaignEndsRunsAtRestartsAndChapterChanges) {
    TempDocuments documents;
    const CliRun run =
        runCli(randomtestArgs(QStringLiteral("play/crypt"), QStringLiteral("500"), QStringLiteral("3")), documents);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    const QStringList lines = run.outLines();
    // Chapter 1: the forced checks split the runs between the ledge and the pit; every run ends at
    // a restart or at next_chapter. Chapter 2 always leaves through next_chapter.
    EXPECT_EQ(lineStartingWith(lines, QStringLiteral("reached: gate: ")), QStringLiteral("reached: gate: 500"));
    EXPECT_EQ(lineStartingWith(lines, QStringLiteral("reached: shrine: ")), QStringLiteral("reached: shrine: 500"));
    EXPECT_TRUE(lineStartingWith(lines, QStringLiteral("never reached: ")).isEmpty());
    // There is one "runs: " line for each of the two chapters and lineStartingWith would give just
    // the first, so they are collected here.
    QStringList ends;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("runs: ")))
            ends.append(line);
    ASSERT_EQ(ends.size(), 2);
    // The leading space keeps a count such as "10 endings," from passing as 0. Restarts and next
    // chapter are left open for this chapter because the dice decide between them.
    EXPECT_TRUE(ends[0].contains(QStringLiteral(" 0 endings,"))) << ends[0].toStdString();
    EXPECT_TRUE(ends[0].endsWith(QStringLiteral("0 step limit, 0 stuck, 0 errors"))) << ends[0].toStdString();
    // The second chapter gets 500 runs of its own, however many runs of the first ended at a
    // restart.
    EXPECT_EQ(ends[1].toStdString(), "runs: 0 endings, 0 restarts, 500 next chapter, 0 step limit, 0 stuck, 0 errors");
    EXPECT_EQ(lines.last().toStdString(), "0 errors, 0 stuck nodes");
}

// Runs that only ever stop at the step limit reach no ending: the chapter cannot be finished.
TEST(RandomTestCommand, AChapterNoRunCanFinishFailsAfterTheStepLimit) {
    TempDocuments documents;
    const QString folder = documents.path() + QStringLiteral("/content");
    // Nodes a and b lead only to each other, and nothing leads to c. Since c has no choices it
    // would be an ending, but no run can get there.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/story.json"), R"({
        "starting_node": "a",
        "nodes": {"a": {"choices": [{"id": "b", "text": "B", "target_node": "b"}]},
                  "b": {"choices": [{"id": "a", "text": "A", "target_node": "a"}]},
                  "c": {}}})"));
    const CliRun run = runCli({QStringLiteral("randomtest"), QStringLiteral("story.json"), QStringLiteral("--runs"),
                               QStringLiteral("20"), QStringLiteral("--max-steps"), QStringLiteral("7"),
                               QStringLiteral("--seed"), QStringLiteral("1")},
                              documents, folder);
    // A chapter without an ending is enough for status 1, even with 0 errors and 0 stuck nodes.
    EXPECT_EQ(run.exitCode, 1);
    // The full report can be compared because each node on the way has a single choice, which
    // leaves nothing to chance. Within 7 steps a run enters a and b several times, yet both show
    // 20: "reached" counts runs, not visits.
    EXPECT_EQ(run.out.toStdString(),
              "randomtest: story.json: 20 runs, seed 1, at most 7 steps, character Brannoc Vale\n"
              "reached: a: 20\n"
              "reached: b: 20\n"
              "reached: c: 0\n"
              "never reached: c\n"
              "no ending: story.json: none of the 20 runs reached an ending or the next chapter\n"
              "runs: 0 endings, 0 restarts, 0 next chapter, 20 step limit, 0 stuck, 0 errors\n"
              "0 errors, 0 stuck nodes, 1 chapter without an ending\n");
}

// One small story with the status and report line it should give. Since nodes is only the inner
// object, the test wraps it with the starting node before writing it.
struct EndCase {
    const char* name;
    const char* nodes;  // the "nodes" of a story starting at "a"
    int exitCode;
    const char* line;   // a line the report must hold, or "" for none of the lines below
};

// The fixture character has 14 hit points and armour class 10 (2 off each hit).
TEST(RandomTestCommand, ReportsRunsGoingOnAtZeroHitPointsAndChaptersWithoutAnEnding) {
    // A hit of 20 loses 2 to armour and takes 18, more than the 14 hit points, so the first run
    // walks on from b with none left. The same hit is not reported when it leads straight to a
    // node without choices, because the run ends there. A hit of 5 takes 3 and leaves 11. The last
    // two cases show that next_chapter counts as an ending and restart_chapter does not.
    const EndCase cases[] = {
        {"a run that falls and walks on at 0 hit points",
         R"({"a": {"choices": [{"id": "fall", "text": "Fall", "target_node": "b",
                                "actions": [{"type": "DEAL_DAMAGE", "value": 20}]}]},
             "b": {"choices": [{"id": "walk", "text": "Walk", "target_node": "c"}]},
             "c": {}})",
         0, "at 0 hit points: story.json: 20 runs went on at 0 hit points or less, first at: b (20)"},
        {"a fall routed to an ending", R"({"a": {"choices": [{"id": "fall", "text": "Fall", "target_node": "dead",
                                "actions": [{"type": "DEAL_DAMAGE", "value": 20}]}]},
             "dead": {}})",
         0, ""},
        {"a scratch that leaves hit points", R"({"a": {"choices": [{"id": "trip", "text": "Trip", "target_node": "b",
                                "actions": [{"type": "DEAL_DAMAGE", "value": 5}]}]},
             "b": {"choices": [{"id": "walk", "text": "Walk", "target_node": "c"}]},
             "c": {}})",
         0, ""},
        {"only restarts", R"({"a": {"choices": [{"id": "restart_chapter", "text": "Again"}]}})", 1,
         "no ending: story.json: none of the 20 runs reached an ending or the next chapter"},
        {"next chapter counts as an ending", R"({"a": {"choices": [{"id": "next_chapter", "text": "On"}]}})", 0, ""},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments documents;
        const QString folder = documents.path() + QStringLiteral("/content");
        // Starting from a QByteArray makes each + join bytes; two plain string literals could not
        // be added this way.
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/story.json"),
                              QByteArray(R"({"starting_node": "a", "nodes": )") + c.nodes + "}"));
        const CliRun run = runCli({QStringLiteral("randomtest"), QStringLiteral("story.json"), QStringLiteral("--runs"),
                                   QStringLiteral("20"), QStringLiteral("--seed"), QStringLiteral("2")},
                                  documents, folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString();
        // An empty line selects the negative checks. Here contains() works on a list and needs a
        // whole line to be equal, while below it searches the text for a fragment anywhere.
        if (*c.line) {
            EXPECT_TRUE(run.outLines().contains(QString::fromUtf8(c.line))) << run.out.toStdString();
        } else {
            EXPECT_FALSE(run.out.contains(QStringLiteral("at 0 hit points"))) << run.out.toStdString();
            EXPECT_FALSE(run.out.contains(QStringLiteral("no ending"))) << run.out.toStdString();
        }
    }
}

} // namespace
} // namespace talevar::test
