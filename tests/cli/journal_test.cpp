/*
 * Plays scripted sessions through `talevar-cli play` and reads them back with `talevar-cli
 * journal`, comparing the two texts. The commands share nothing but the documents folder, so each
 * journal call must follow a play call made with the same TempDocuments. The tests cover equality
 * across formats, a run continued in a second session, and the errors for requests that cannot be
 * met.
 */
#include "cli/cli_runner.h"
#include "support/test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

const QString kVigil = fixturePath(QStringLiteral("journal/vigil"));

// A scripted session of the character file's Ada Vigil, or of the saved one once she is saved.
QStringList played(const QString& transcript, const QStringList& choices, bool saved = false) {
    // With `saved` the character is looked up by name, which needs an earlier session in the same
    // documents folder. The fixed seed below is there to make the rolls repeatable.
    const QString character = saved ? QStringLiteral("Ada Vigil") : fixturePath(QStringLiteral("journal/ada_vigil.json"));
    QStringList args{QStringLiteral("play"), kVigil, QStringLiteral("--character"), character,
                     QStringLiteral("--seed"), QStringLiteral("9")};
    // One --choose per choice, in the order they are to be played.
    for (const QString& id : choices)
        args << QStringLiteral("--choose") << id;
    return args << QStringLiteral("--transcript") << transcript;
}

// `play --transcript` and `journal` print the same journal through the same code, in each format.
TEST(CliJournal, PlayAndJournalWriteTheSameTranscriptInEveryFormat) {
    // `mustHold` lists fragments typical of the format, not the whole text; equality between the
    // two commands is checked separately.
    struct Case {
        const char* file;
        const char* format;
        QStringList mustHold;
    };
    const Case cases[] = {
        {"run.md", "md", {"# The Long Vigil", "*Ada Vigil*", "## The Watch", "### Hall", "> **Go in**",
                          "> *Gained Lamp · Wealth +3*"}},
        {"run.txt", "txt", {"The Long Vigil\n==============", "The Watch\n---------", "> Go in", "Rain on the gate."}},
        {"run.html", "html", {"<!DOCTYPE html>", "<h2>The Watch</h2>", "<p class=\"choice\">Go in</p>", "</html>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Fresh for each format: a shared folder would carry the journal of the previous case into
        // this one.
        TempDocuments docs;
        QTemporaryDir out;
        const QString file = out.filePath(QString::fromLatin1(c.file));
        const CliRun play = runCli(played(file, {"enter", "search", "search", "walk"}), docs);
        ASSERT_EQ(play.exitCode, 0) << play.err.toStdString();
        const QString written = QString::fromUtf8(readFile(file));
        for (const QString& part : c.mustHold)
            EXPECT_TRUE(written.contains(part)) << part.toStdString() << "\n" << written.toStdString();
        // The die and the total stay open while the bonuses 2 and 1 and the DC 11 are fixed, as in
        // "d20 9 + 2 + 1 = 12 against DC 11: success". The pattern does not check the sum itself.
        // The script chooses "search" twice, hence two matches.
        static const QRegularExpression roll(QStringLiteral("d20 \\d+ \\+ 2 \\+ 1 = \\d+ against DC 11: (success|failure)"));
        EXPECT_EQ(written.count(roll), 2) << written.toStdString();

        const CliRun printed = runCli({QStringLiteral("journal"), QStringLiteral("Ada Vigil"), kVigil,
                                       QStringLiteral("--format"), QString::fromLatin1(c.format)},
                                      docs);
        ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
        EXPECT_EQ(printed.out, written);
        // No --format is given here, so the suffix of the output file has to select it: copy.html
        // must come out as HTML to equal the transcript. The lower-case name also shows that the
        // lookup of a character ignores case.
        const QString copy = out.filePath(QStringLiteral("copy.") + QString::fromLatin1(c.format));
        const CliRun saved = runCli({QStringLiteral("journal"), QStringLiteral("ada vigil"), kVigil, QStringLiteral("-o"), copy}, docs);
        ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(readFile(copy)), written);
    }
}

// A second session continues the run; its transcript begins where the run stood.
TEST(CliJournal, ASessionsTranscriptBeginsWhereTheRunStood) {
    TempDocuments docs;
    QTemporaryDir out;
    ASSERT_EQ(runCli(played(out.filePath("first.txt"), {"enter", "walk"}), docs).exitCode, 0);
    // The same documents folder and `saved` set to true make this a continuation. Loading the
    // character from the file again would not test that.
    const CliRun again = runCli(played(out.filePath("second.txt"), {"back"}, true), docs);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    const QString second = QString::fromUtf8(readFile(out.filePath("second.txt")));
    // The opening text belongs to the first session and must not return. The second transcript
    // starts at the yard, where "walk" ended, and goes on with the choice made there.
    EXPECT_FALSE(second.contains(QStringLiteral("Rain on the gate."))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("A wet yard."))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("> Back inside"))) << second.toStdString();
    // The journal command, unlike a session's transcript, prints the run from its beginning, so
    // both the opening text and the last choice appear.
    const CliRun whole = runCli({QStringLiteral("journal"), QStringLiteral("Ada Vigil"), kVigil, QStringLiteral("--format"), QStringLiteral("txt")}, docs);
    EXPECT_TRUE(whole.out.contains(QStringLiteral("Rain on the gate.")));
    EXPECT_TRUE(whole.out.contains(QStringLiteral("> Back inside")));
}

TEST(CliJournal, WrongRequestsSayWhatIsWrong) {
    TempDocuments docs;
    QTemporaryDir out;
    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
        const char* message;
    };
    // These run while the documents folder is still empty; the first case depends on that, so they
    // must stay ahead of the play call below. The unknown format is reported although no character
    // is saved, which means the format is judged before the character is looked up.
    const Case cases[] = {
        {"no saved character", {"journal", "Ada Vigil", kVigil}, 2, "no saved character"},
        {"unknown format", {"journal", "Ada Vigil", kVigil, "--format", "pdf"}, 2, "--format takes md, txt or html"},
        {"missing campaign", {"journal", "Ada Vigil"}, 2, "journal CHARACTER CAMPAIGN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = runCli(c.args, docs);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
    // A character who never played the campaign has no journal in it.
    ASSERT_EQ(runCli(played(out.filePath("t.md"), {"enter"}), docs).exitCode, 0);
    // Ada is saved by now, but only with a journal for the other campaign. The request is well
    // formed and merely finds nothing, so the code is 1 rather than the 2 of the wrong requests
    // above.
    const CliRun strict = runCli({QStringLiteral("journal"), QStringLiteral("Ada Vigil"),
                                  fixturePath(QStringLiteral("journal/strict"))}, docs);
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_TRUE(strict.err.contains(QStringLiteral("has no journal in The Strict Vigil"))) << strict.err.toStdString();
}

} // namespace
} // namespace talevar::test
