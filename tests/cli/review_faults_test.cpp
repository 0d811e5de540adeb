// talevar-cli behaviour around faults found in review: numbers out of range in content, and
// a character file played over a saved character of the same name.
#include "cli/cli_runner.h"

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// 1e400 made the JSON library throw its own error, and check stopped with status 2.
TEST(CheckCommand, ANumberOutOfRangeIsAFinding) {
    TempDocuments documents;
    const QString story = documents.path() + QStringLiteral("/story.json");
    ASSERT_TRUE(writeFile(story, R"({"starting_node":"a","nodes":{"a":{"choices":[{"id":"x","roll_details":{"dc":1e400}}]}}})"));
    const CliRun run = runCli({QStringLiteral("check"), story}, documents);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("story.json: line 1, column 78: a number too large to be read")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("1 error, 0 warnings\n"))) << run.out.toStdString();
}

QStringList playWith(const QStringList& extra) {
    QStringList args{QStringLiteral("play"), QStringLiteral("play/crypt"), QStringLiteral("--json"),
                     QStringLiteral("--seed"), QStringLiteral("3")};
    return args + extra;
}

// Playing a character file used to replace the saved character of that name, and with it
// its progress in every other campaign.
TEST(PlayCommand, ACharacterFileDoesNotReplaceASavedCharacterWithoutOverwrite) {
    TempDocuments documents;
    const QString saved = documents.charactersDir() + QStringLiteral("/iselle_marr.json");
    ASSERT_TRUE(writeFile(saved, R"({"name":"Iselle Marr","campaign_progress":{"vault":{"moves":12}}})"));
    const QString file = documents.path() + QStringLiteral("/iselle.json");
    ASSERT_TRUE(writeFile(file, R"({"name":"iselle marr","class":"Rogue"})"));

    const CliRun refused = runCli(playWith({QStringLiteral("--character"), file}), documents);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("a saved character named \"iselle marr\" exists with progress "
                                                    "in 1 campaign")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--overwrite"))) << refused.err.toStdString();
    EXPECT_EQ(readFile(saved), R"({"name":"Iselle Marr","campaign_progress":{"vault":{"moves":12}}})");

    // The saved character's own file may be played as a file.
    const CliRun itself = runCli(playWith({QStringLiteral("--character"), saved, QStringLiteral("--choose"),
                                           QStringLiteral("enter")}),
                                 documents);
    EXPECT_EQ(itself.exitCode, 0) << itself.err.toStdString();

    const CliRun overwritten = runCli(playWith({QStringLiteral("--character"), file, QStringLiteral("--overwrite"),
                                                QStringLiteral("--choose"), QStringLiteral("enter")}),
                                      documents);
    EXPECT_EQ(overwritten.exitCode, 0) << overwritten.err.toStdString();
    const Json replaced = Json::parse(readFile(saved).toStdString());
    EXPECT_EQ(replaced["class"], "Rogue");
    EXPECT_FALSE(replaced["campaign_progress"].contains("vault"));
}

} // namespace
} // namespace talevar::test
