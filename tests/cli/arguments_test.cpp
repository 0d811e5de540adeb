/*
 * Feeds wrong argument lists to the command line through runCli and fixes the exit code, the exact
 * standard error and an empty standard output for each. A second test asks for help with and
 * without a command and expects the opposite: success, usage on standard output and no error text.
 */
#include "cli/cli_runner.h"

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// One wrong call. The error is compared as a whole, final newline included, so a second message or
// a stray log line fails the case.
struct BadArguments {
    const char* name;
    QStringList args;
    const char* error; // the whole standard error
};

// Two kinds of mistake share exit code 2: arguments that do not parse, and well-formed ones naming
// a file, campaign, chapter or character that cannot be used. The last case has log lines ahead of
// its error, so rewording those messages breaks this test too.
TEST(CliArguments, WrongArgumentsExitTwoWithOneErrorLine) {
    // Relative, like the other paths in the table. Path errors repeat what was typed (checking
    // "play" gives "error: play: ..."), so an absolute path would put a folder of the local
    // machine into the expected text.
    const QString campaign = QStringLiteral("play/crypt");
    // The bad seed is joined to its option with "=": in "--seed=-1" the leading dash of the value
    // cannot be taken for the start of another option. The upper limit in that message,
    // 18446744073709551615, is 2^64 - 1, the largest unsigned 64-bit number.
    const BadArguments cases[] = {
        {"no command", {}, "error: no command given (see talevar-cli --help)\n"},
        {"unknown command", {QStringLiteral("fly")}, "error: unknown command \"fly\" (see talevar-cli --help)\n"},
        {"unknown option",
         {QStringLiteral("check"), campaign, QStringLiteral("--fast")},
         "error: unknown option --fast\n"},
        {"missing argument", {QStringLiteral("check")}, "error: missing argument: check CAMPAIGN_DIR|STORY_FILE\n"},
        {"extra argument",
         {QStringLiteral("roll"), QStringLiteral("d6"), QStringLiteral("d8")},
         "error: unexpected argument \"d8\" (usage: roll FORMULA)\n"},
        {"option without value",
         {QStringLiteral("roll"), QStringLiteral("d6"), QStringLiteral("--seed")},
         "error: --seed needs a value\n"},
        {"bad seed",
         {QStringLiteral("roll"), QStringLiteral("d6"), QStringLiteral("--seed=-1")},
         "error: --seed needs a whole number from 0 to 18446744073709551615, got \"-1\"\n"},
        {"bad flag",
         {QStringLiteral("eval"), QStringLiteral("flags.a"), QStringLiteral("--flag"), QStringLiteral("a=yes")},
         "error: --flag needs NAME=true or NAME=false, got \"a=yes\"\n"},
        {"bad runs",
         {QStringLiteral("randomtest"), campaign, QStringLiteral("--runs"), QStringLiteral("0")},
         "error: --runs needs a whole number of at least 1, got \"0\"\n"},
        {"bad steps",
         {QStringLiteral("randomtest"), campaign, QStringLiteral("--max-steps"), QStringLiteral("many")},
         "error: --max-steps needs a whole number of at least 1, got \"many\"\n"},
        {"check of a missing path",
         {QStringLiteral("check"), QStringLiteral("nowhere.json")},
         "error: nowhere.json: no such file\n"},
        {"check of a folder without campaign",
         {QStringLiteral("check"), QStringLiteral("play")},
         "error: play: the folder holds no campaign.json\n"},
        {"randomtest of an unreadable story",
         {QStringLiteral("randomtest"), QStringLiteral("check/broken/chapter_03/story.json")},
         "error: check/broken/chapter_03/story.json: nodes.cellar.choices[0].roll_details.dc: expected a whole number, "
         "found 15.0 (run check for every finding)\n"},
        {"play of an unknown campaign",
         {QStringLiteral("play"), QStringLiteral("no_such_campaign")},
         "error: no campaign folder, slug or id \"no_such_campaign\"\n"},
        {"play of an unknown chapter",
         {QStringLiteral("play"), campaign, QStringLiteral("--chapter"), QStringLiteral("9")},
         "error: campaign \"Crypt of Ash\" has no chapter \"9\"; its chapters: descent (1), depths (2)\n"},
        {"play with an unknown character",
         {QStringLiteral("play"), campaign, QStringLiteral("--character"), QStringLiteral("Nobody")},
         "error: no character file or known character named \"Nobody\" (known: Iselle Marr, Brannoc Vale)\n"},
        {"play of a chapter without story",
         {QStringLiteral("play"), QStringLiteral("check/broken"), QStringLiteral("--chapter"), QStringLiteral("roof")},
         // The application's own log lines come first: the unreadable default character, the missing story.
         "[CharacterStorage] Error loading default hero for broken: level: expected a whole number, found the text "
         "\"3\"\n"
         "[GameController] Could not find story content for chapter Chapter 4\n"
         "error: chapter \"Chapter 4\" has no story content\n"},
    };
    for (const BadArguments& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so nothing one command leaves behind can change the message
        // of the next.
        TempDocuments documents;
        const CliRun run = runCli(c.args, documents);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.toStdString(), c.error);
        // Errors belong on standard error alone; a caller that pipes the output on must not
        // receive part of a failure as a result.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

TEST(CliArguments, HelpPrintsUsageAndSucceeds) {
    TempDocuments documents;
    // The empty entry stands for no command: the loop leaves it out and runs "--help" alone, while
    // "roll" becomes "roll --help". Passing it on would send an empty argument instead.
    const QStringList commands = {QString(),
                                  QStringLiteral("inspect"),
                                  QStringLiteral("eval"),
                                  QStringLiteral("roll"),
                                  QStringLiteral("play"),
                                  QStringLiteral("check"),
                                  QStringLiteral("randomtest")};
    for (const QString& command : commands) {
        SCOPED_TRACE(command.toStdString());
        QStringList args;
        if (!command.isEmpty())
            args.append(command);
        args.append(QStringLiteral("--help"));
        const CliRun run = runCli(args, documents);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: talevar-cli "))) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty());
    }
}

} // namespace
} // namespace talevar::test
