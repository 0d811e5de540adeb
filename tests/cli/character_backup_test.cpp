// talevar-cli character export and import: a played character moves to another documents
// folder with its journal; a taken name needs --replace or --keep-both.
#include "cli/cli_runner.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Worked out during static initialisation, so fixturePath must not depend on anything main sets
// up.
const QString kVigil = fixturePath(QStringLiteral("journal/vigil"));

// Prints a character's journal of the vigil campaign as text. It returns the whole run, not just
// the text, so that a caller can check the exit code first; two failed runs might otherwise
// compare as equal.
CliRun transcript(const QString& character, const TempDocuments& docs) {
    return runCli({"journal", character, kVigil, "--format", "txt"}, docs);
}

// The steps build on each other: play and export in the first folder, import into the second, then
// the three answers to a taken name (none, --keep-both, --replace). Each works on the files the
// earlier ones left, so their order matters.
TEST(CharacterBackupCommands, APlayedCharacterGoesToAnotherFolderWithItsJournal) {
    TempDocuments first;
    QTemporaryDir out;
    // Two choices make the two moves that the resumed run reports further down.
    const CliRun play = runCli({"play", kVigil, "--character", fixturePath("journal/ada_vigil.json"), "--seed", "9",
                                "--choose", "enter", "--choose", "search"},
                               first);
    ASSERT_EQ(play.exitCode, 0) << play.err.toStdString();
    const QString file = out.filePath("ada.talevar-character");
    // The name is typed in lower case with a leading space and must still find Ada Vigil.
    const CliRun exported = runCli({"character", "export", " ada vigil", "-o", file}, first);
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.outLines(), QStringList{"Exported Ada Vigil to " + file + ", no portrait file, 3 journal entries in 1 campaign"});
    const CliRun original = transcript("Ada Vigil", first);
    ASSERT_EQ(original.exitCode, 0) << original.err.toStdString();

    // This folder has never seen the character, so what it shows after the import comes from the
    // backup file.
    TempDocuments second;
    const CliRun imported = runCli({"character", "import", file}, second);
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.outLines(), QStringList{"Imported Ada Vigil, no portrait file, 3 journal entries in 1 campaign"});
    EXPECT_EQ(transcript("Ada Vigil", second).out.toStdString(), original.out.toStdString());
    // Play goes on where the backup left it.
    const CliRun resumed = runCli({"play", kVigil, "--character", "Ada Vigil", "--seed", "9", "--json"}, second);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    EXPECT_TRUE(resumed.out.contains("\"moves\":2")) << resumed.out.toStdString();

    // The name is taken now: nothing happens without an answer.
    const QStringList before = QDir(second.charactersDir()).entryList(QDir::Files, QDir::Name);
    const CliRun refused = runCli({"character", "import", file}, second);
    // Exit code 1, unlike the 2 for mistakes below: the command is well formed but needs a
    // decision first.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("error: This would replace the character \"Ada Vigil\". Nothing was imported: "
                                       "run again with --replace to replace it, or with --keep-both to import the "
                                       "backup as \"Ada Vigil (2)\"."))
        << refused.err.toStdString();
    // Compares file names, not contents: it shows that the refusal added and removed no file.
    EXPECT_EQ(QDir(second.charactersDir()).entryList(QDir::Files, QDir::Name), before);

    const CliRun kept = runCli({"character", "import", file, "--keep-both"}, second);
    ASSERT_EQ(kept.exitCode, 0) << kept.err.toStdString();
    EXPECT_TRUE(kept.out.startsWith("Imported Ada Vigil (2), ")) << kept.out.toStdString();
    // Sorted by name, "." comes before "_", which puts the original ahead of the copy.
    EXPECT_EQ(QDir(second.charactersDir()).entryList(QDir::Files, QDir::Name),
              (QStringList{"ada_vigil.json", "ada_vigil_(2).json"}));
    const CliRun keptJournal = transcript("Ada Vigil (2)", second);
    ASSERT_EQ(keptJournal.exitCode, 0) << keptJournal.err.toStdString();
    // The same journal, told of the character under its new name.
    EXPECT_EQ(keptJournal.out.toStdString(), QString(original.out).replace("Ada Vigil", "Ada Vigil (2)").toStdString());

    const CliRun replaced = runCli({"character", "import", file, "--replace"}, second);
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
    EXPECT_TRUE(replaced.out.startsWith("Replaced Ada Vigil, ")) << replaced.out.toStdString();
    EXPECT_EQ(transcript("Ada Vigil", second).out.toStdString(), original.out.toStdString());
}

TEST(CharacterBackupCommands, MistakesAndBrokenFilesSayWhatIsWrong) {
    TempDocuments docs;
    QTemporaryDir dir;
    const QString notZip = dir.filePath("broken.talevar-character");
    // The file exists but holds plain text, so the import fails on its contents and not for want
    // of a file.
    writeFile(notZip, "not a zip file");
    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
        const char* error;
    };
    // Both answers are given together with the same unreadable file as in the broken backup case,
    // yet the expected message is about the options: that conflict has to be found before the file
    // is opened.
    const QList<Case> cases = {
        {"unknown character", {"character", "export", "Nobody"}, 2, "error: no character is named \"Nobody\""},
        {"broken backup", {"character", "import", notZip}, 2, "error: This is not a character backup: "},
        {"missing backup", {"character", "import", dir.filePath("none.talevar-character")}, 2, "error: There is no file "},
        {"both answers", {"character", "import", notZip, "--replace", "--keep-both"}, 2,
         "error: give either --replace or --keep-both, not both"},
        {"unknown subcommand", {"character", "copy"}, 2, "error: unknown character command \"copy\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = runCli(c.args, docs);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Only the beginning is compared, which leaves room for details such as a temporary path
        // that differs from run to run.
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.error))) << run.err.toStdString();
    }
    // The cases share one folder, so a single look at the end shows that none of them left a
    // character file.
    EXPECT_TRUE(QDir(docs.charactersDir()).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace talevar::test
