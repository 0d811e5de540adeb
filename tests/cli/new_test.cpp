/*
 * Runs the command-line tool's new command in a temporary documents folder and holds what it
 * writes, or declines to write, against exact text. The first test keeps one work folder for a
 * whole chain: new creates first-steps there, and check, randomtest and play then read that same
 * folder, so the chain stops at once if new fails. The second test takes a table of refused
 * arguments, each with fresh documents, and looks at the exit code, the error text and what is on
 * disk afterwards.
 */
#include "cli/cli_runner.h"

#include <QDir>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

TEST(NewCommand, TheScaffoldPassesCheckAndRandomtestAsWritten) {
    TempDocuments documents;
    const QString folder = documents.path() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(folder));
    const CliRun made = runCli({QStringLiteral("new"), QStringLiteral("first-steps")}, documents, folder);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    const CliRun check = runCli({QStringLiteral("check"), QStringLiteral("first-steps")}, documents, folder);
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    // The whole output is compared, so a single warning or an extra line fails the test as surely
    // as an error does.
    EXPECT_EQ(check.out.toStdString(), "0 errors, 0 warnings\n");

    // The seed is fixed so that a failure can be produced again with the same choices.
    const CliRun random = runCli({QStringLiteral("randomtest"), QStringLiteral("first-steps"), QStringLiteral("--runs"),
                                  QStringLiteral("300"), QStringLiteral("--seed"), QStringLiteral("4")},
                                 documents, folder);
    EXPECT_EQ(random.exitCode, 0) << random.out.toStdString();
    EXPECT_TRUE(random.out.endsWith(QStringLiteral("0 errors, 0 stuck nodes\n"))) << random.out.toStdString();
    EXPECT_FALSE(random.out.contains(QStringLiteral("never reached"))) << random.out.toStdString();
    EXPECT_FALSE(random.out.contains(QStringLiteral("at 0 hit points"))) << random.out.toStdString();

    // It is a campaign the player opens like any other.
    const CliRun play = runCli({QStringLiteral("play"), QStringLiteral("first-steps"), QStringLiteral("--json"),
                                QStringLiteral("--choose"), QStringLiteral("take_lantern"), QStringLiteral("--choose"),
                                QStringLiteral("enter_tunnel"), QStringLiteral("--choose"), QStringLiteral("ring_bell")},
                               documents, folder);
    EXPECT_EQ(play.exitCode, 0) << play.err.toStdString();
    // The raw text is matched from the start of the list, so rang_bell must be the first milestone
    // in the last state printed.
    EXPECT_TRUE(play.outLines().last().contains(QStringLiteral(R"("milestones":[{"id":"rang_bell")")))
        << play.out.toStdString();
}

struct RefusedNew {
    const char* name;
    QStringList args;
    const char* error;
};

TEST(NewCommand, RefusesUnsafeSlugsAndFoldersInUse) {
    const RefusedNew cases[] = {
        {"a slug that leaves the folder", {QStringLiteral("new"), QStringLiteral("../up")},
         "error: slug \"../up\": use lower-case letters, digits, \"_\" and \"-\", starting with a letter or digit\n"},
        {"capitals", {QStringLiteral("new"), QStringLiteral("Tale")},
         "error: slug \"Tale\": use lower-case letters, digits, \"_\" and \"-\", starting with a letter or digit\n"},
        {"a folder with files", {QStringLiteral("new"), QStringLiteral("tale"), QStringLiteral("busy")},
         "error: busy exists and is not an empty folder; nothing was written\n"},
    };
    for (const RefusedNew& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments documents;
        const QString folder = documents.path() + QStringLiteral("/work");
        // The busy folder is there in all three cases, not only the last, so the slug cases also
        // show that nothing appears beside it. The test relies on writeFile to create the missing
        // parent folders.
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/busy/notes.txt"), "mine"));
        const CliRun run = runCli(c.args, documents, folder);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.toStdString(), c.error);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("busy")});
        EXPECT_EQ(readFile(folder + QStringLiteral("/busy/notes.txt")), QByteArray("mine"));
    }
}

} // namespace
} // namespace talevar::test
