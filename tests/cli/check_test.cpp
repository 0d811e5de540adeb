#include "cli/cli_runner.h"

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// The fixture holds one of each finding: an unreadable default character, a story failing the
// reading rules, a chapter without story, a missing starting node, a target and a branch naming
// no node, a check without roll details, a formula with zero sides, an unreachable node, a flag
// never set, an item never given, a required and an optional milestone never completed and a
// missing picture.
// It also holds what must not be reported: a restart with a stale target, next_chapter without
// a target, pictures that exist in the campaign and in the bundle, a flag and an item that actions give.
TEST(CheckCommand, ReportsEveryFindingOfTheCampaignInOnePass) {
    TempDocuments documents;
    const CliRun run =
        runCli({QStringLiteral("check"), QStringLiteral("broken")}, documents, cliFixture(QStringLiteral("check")));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.toStdString(), readFile(cliFixture(QStringLiteral("check/broken.expected.txt"))).toStdString());
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

struct CleanCase {
    const char* name;
    const char* path;
};

TEST(CheckCommand, SoundContentPassesWithNoFinding) {
    const CleanCase cases[] = {
        {"one story file", "play/crypt/chapter_02/story.json"},
    };
    for (const CleanCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments documents;
        const CliRun run = runCli({QStringLiteral("check"), QString::fromUtf8(c.path)}, documents);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_EQ(run.out.toStdString(), "0 errors, 0 warnings\n");
    }
}

TEST(CheckCommand, AStoryFileAloneIsCheckedWithItsOwnActionsOnly) {
    TempDocuments documents;
    // The flag has_map comes from the campaign's default character; alone, chapter 1 never sets it.
    const CliRun run = runCli({QStringLiteral("check"), QStringLiteral("play/crypt/chapter_01/story.json")}, documents);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.toStdString(),
              "warning: play/crypt/chapter_01/story.json: nodes.hall.description_segments[1].condition: flag "
              "\"has_map\" is tested but no action sets it\n"
              // The play tests force both rolls of the crypt with difficulties out of any reach.
              "warning: play/crypt/chapter_01/story.json: nodes.hall.choices[0].roll_details.dc: DC -100 can never "
              "be missed: the lowest total of any character is 1 + 4 = 5, so the check always succeeds\n"
              "warning: play/crypt/chapter_01/story.json: nodes.hall.choices[1].roll_details.dc: DC 100 can never "
              "be made: the best total of any character is 20 + 1 = 21, so the check always fails\n"
              "0 errors, 3 warnings\n");
}

TEST(CheckCommand, WarningsAreProblemsToo) {
    TempDocuments documents;
    const QString folder = documents.path() + QStringLiteral("/content");
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/story.json"), R"({
        "starting_node": "a",
        "nodes": {"a": {"choices": [{"id": "go", "text": "Go", "target_node": "a",
                                     "conditions": ["flags.never"]}]},
                  "b": {}}})"));
    const CliRun run = runCli({QStringLiteral("check"), QStringLiteral("story.json")}, documents, folder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.toStdString(),
              "warning: story.json: nodes.a.choices[0].conditions[0]: flag \"never\" is tested but no action sets it\n"
              "warning: story.json: nodes.b: no path from the starting node reaches this node\n"
              "0 errors, 2 warnings\n");
}

} // namespace
} // namespace talevar::test
