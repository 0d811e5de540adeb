// talevar-cli install FILE: a campaign package file installed as the store installs one.
#include "cli/cli_runner.h"
#include "support/store_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Both runs share one documents folder: the second must find what the first installed, which turns
// "Installed" into "Updated" for the same file and the same target folder.
TEST(CliInstall, APackageFileInstallsThenUpdates) {
    TempDocuments docs;
    QTemporaryDir downloads;
    const QString path = downloads.path() + QStringLiteral("/road.talevar");
    ASSERT_TRUE(writeFile(path, campaignPackage(QStringLiteral("road"), QStringLiteral("The Road"))));
    const QString folder = docs.campaignsDir() + QStringLiteral("/road");

    const CliRun first = runCli({QStringLiteral("install"), path}, docs);
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.out.trimmed(), QStringLiteral("Installed \"The Road\" into %1").arg(folder));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/chapter_01/story.json")));

    const CliRun again = runCli({QStringLiteral("install"), path}, docs);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.trimmed(), QStringLiteral("Updated \"The Road\" into %1").arg(folder));
}

// Each case fails for a different reason: content that is no archive, an archive that lies about a
// size, and a wrong file name. notes.txt holds the same package that installs in the test above,
// so its name is the only thing left to refuse.
TEST(CliInstall, ARefusedFileFailsWithTheReasonAndWritesNothing) {
    TempDocuments docs;
    QTemporaryDir downloads;
    const struct {
        const char* file;
        QByteArray content;
        const char* error;
    } cases[] = {
        {"garbage.talevar", "not a zip", "error: Not a zip archive"},
        {"bomb.zip", lyingZipBomb(), "error: The package is damaged: bomb.bin holds more data than its declared size."},
        {"notes.txt", campaignPackage(QStringLiteral("road"), QStringLiteral("The Road")),
         "error: notes.txt is not a campaign package: a package's name ends in .talevar or .zip."},
    };
    // The documents folder is shared by the cases, so anything a refused file leaves behind also
    // fails the cases after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = downloads.path() + QLatin1Char('/') + QString::fromUtf8(c.file);
        ASSERT_TRUE(writeFile(path, c.content));
        const CliRun r = runCli({QStringLiteral("install"), path}, docs);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.trimmed(), QString::fromUtf8(c.error));
        // Hidden entries count too, so a leftover dot folder is noticed. Without NoDotAndDotDot
        // the entries "." and ".." would keep the list from being empty. A campaigns folder that
        // was never created also lists as empty and passes.
        EXPECT_TRUE(QDir(docs.campaignsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
    EXPECT_EQ(runCli({QStringLiteral("install")}, docs).exitCode, 2);
}

} // namespace
} // namespace talevar::test
