// Every command that reads content names the file it could not read and says why in plain words.
#include "cli/cli_runner.h"

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Two good files and two broken ones: each broken file has a comma too many, so a run that fails
// does so for that comma.
const QByteArray kCampaign =
    R"({"id":"c","slug":"c","title":"C","chapters":[{"id":"one","number":1,"title":"One","path":"chapter_01"}]})";
const QByteArray kStory = "{\"starting_node\":\"a\",\n \"nodes\":{\"a\":{\"text\":\"x\"}}}";
const QByteArray kStoryWithTrailingComma = "{\"starting_node\":\"a\",\n \"nodes\":{\"a\":{\"text\":\"x\",}}}";
const QByteArray kCampaignWithTrailingComma = R"({"id":"c",})";

struct UnreadableCase {
    const char* name;
    QStringList args;
    bool brokenCampaign; // else the story is broken
    const char* message; // what standard error must hold
};

TEST(UnreadableFiles, PlayMapAndRandomtestNameTheFileAndTheFault) {
    const QString storyFault =
        QStringLiteral("c/chapter_01/story.json: line 2, column 26: a comma before a closing brace \"}\"");
    const QString campaignFault = QStringLiteral("c/campaign.json: line 1, column 10: a comma before a closing brace");
    const UnreadableCase cases[] = {
        {"play, story", {QStringLiteral("play"), QStringLiteral("c")}, false, "story"},
        {"map, story", {QStringLiteral("map"), QStringLiteral("c"), QStringLiteral("--json")}, false, "story"},
        {"randomtest, story", {QStringLiteral("randomtest"), QStringLiteral("c")}, false, "story"},
        {"play, campaign", {QStringLiteral("play"), QStringLiteral("c")}, true, "campaign"},
        {"map, campaign", {QStringLiteral("map"), QStringLiteral("c"), QStringLiteral("--json")}, true, "campaign"},
        {"randomtest, campaign", {QStringLiteral("randomtest"), QStringLiteral("c")}, true, "campaign"},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments documents;
        // The commands name the campaign just as "c", which is found in this folder.
        const QString folder = documents.path() + QStringLiteral("/work");
        // One of the two files is broken and the other good, so the message has to name the right
        // one.
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/c/campaign.json"),
                              c.brokenCampaign ? kCampaignWithTrailingComma : kCampaign));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/c/chapter_01/story.json"),
                              c.brokenCampaign ? kStory : kStoryWithTrailingComma));
        const CliRun run = runCli(c.args, documents, folder);
        EXPECT_EQ(run.exitCode, 2);
        // The field holds a key, "story" or "campaign", that picks the expected text. Wrapping it
        // in QByteArray compares the characters; two plain const char pointers would be compared
        // by address.
        const QString& expected = QByteArray(c.message) == "story" ? storyFault : campaignFault;
        EXPECT_TRUE(run.err.contains(expected)) << run.err.toStdString();
    }
}

TEST(UnreadableFiles, PlayNamesABrokenCharacterFile) {
    TempDocuments documents;
    // The name ends at column 13 and the comma after it is column 14.
    ASSERT_TRUE(writeFile(documents.path() + QStringLiteral("/bob.json"), R"({"name":"Bob",})"));
    // This campaign is a fixture outside the documents folder, which leaves the character file as
    // the one with the fault.
    const CliRun run = runCli({QStringLiteral("play"), cliFixture(QStringLiteral("play/crypt")),
                               QStringLiteral("--character"), documents.path() + QStringLiteral("/bob.json")},
                              documents);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("bob.json: line 1, column 14: a comma before a closing brace")))
        << run.err.toStdString();
}

} // namespace
} // namespace talevar::test
