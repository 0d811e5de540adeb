// talevar-cli pack: a campaign folder becomes a store package that is the same, byte for byte,
// each time, and that the store's own installer takes.
#include "cli/cli_runner.h"

#include "core/services/campaign_installer.h"
#include "core/services/campaign_package.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Each test gets its own documents folder with a freshly made first-steps campaign in it, so it
// may edit, move or break that campaign without touching another test. Packages are written beside
// the campaign folder, since the command refuses an output path inside it.
class PackCommand : public ::testing::Test {
protected:
    void SetUp() override {
        work = documents.path() + QStringLiteral("/work");
        ASSERT_TRUE(QDir().mkpath(work));
        // The scaffold written by new serves as the campaign under test. A fatal failure in SetUp
        // makes googletest skip the test body, so no test runs on a half-made folder.
        const CliRun made = runCli({QStringLiteral("new"), QStringLiteral("first-steps")}, documents, work);
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        folder = work + QStringLiteral("/first-steps");
        // What an author's folder holds besides the campaign: none of it goes into the package.
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/.notes.txt"), "to do"));
        // Hidden names are placed at three levels: a file at the top, a file in a hidden folder,
        // and a hidden file in a folder that is itself packed.
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/.git/HEAD"), "ref: refs/heads/main\n"));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/chapter_01/.story.json.swp"), "swap"));
    }

    // The campaign folder is passed as a full path while the command runs in work. Further options
    // go after the output path.
    CliRun pack(const QString& output, const QStringList& more = {}) const {
        return runCli(QStringList{QStringLiteral("pack"), folder, QStringLiteral("-o"), output} + more, documents, work);
    }

    // The names keep the order in which validateCampaignPackage lists the entries; the sorting
    // test depends on that.
    QStringList entryNames(const QString& zip) const {
        QStringList names;
        for (const PackageEntry& entry : validateCampaignPackage(zip).entries)
            names.append(entry.name);
        return names;
    }

    TempDocuments documents;
    // Both paths are built from documents in SetUp and are empty before it.
    QString work;
    QString folder;
};

TEST_F(PackCommand, TheSameFolderGivesTheSameBytesWhateverItsFilesTimesAndPermissions) {
    const QString first = work + QStringLiteral("/first.zip");
    const CliRun packed = pack(first);
    ASSERT_EQ(packed.exitCode, 0) << packed.err.toStdString() << packed.out.toStdString();
    // Only the last line is looked at, so other output may come before it.
    EXPECT_TRUE(packed.outLines().last().startsWith(QStringLiteral("Packed "))) << packed.out.toStdString();

    const QString second = work + QStringLiteral("/second.zip");
    ASSERT_EQ(pack(second).exitCode, 0);
    EXPECT_EQ(readFile(first), readFile(second));

    // Every file touched (a new time, as an editor's save or a checkout gives) and one made
    // executable: still the same package.
    const QDateTime later = QDateTime::currentDateTimeUtc().addDays(3);
    // Without QDir::Hidden the iterator would pass over the dot files and not enter .git, and
    // their times would stay as they were.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // setFileTime needs an open file, and ReadWrite opens it without emptying it, as WriteOnly
        // alone would. The content must stay the same for the packages to be comparable.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Three days is far more than the two-second steps of a zip's time field, so a package
        // that stored modification times would come out different.
        ASSERT_TRUE(file.setFileTime(later, QFileDevice::FileModificationTime));
    }
    QFile manifest(folder + QStringLiteral("/campaign.json"));
    // The execute bits are added to the permissions already there, so the file stays readable for
    // pack.
    ASSERT_TRUE(manifest.setPermissions(manifest.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup));
    const QString touched = work + QStringLiteral("/touched.zip");
    ASSERT_EQ(pack(touched).exitCode, 0);
    EXPECT_EQ(readFile(first), readFile(touched));

    // A change of content is a new package.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/chapter_01/notes.txt"), "new"));
    // Unlike .notes.txt, this notes.txt has no leading dot, so it counts as content and must
    // change the bytes.
    const QString changed = work + QStringLiteral("/changed.zip");
    ASSERT_EQ(pack(changed).exitCode, 0);
    EXPECT_NE(readFile(first), readFile(changed));
}

TEST_F(PackCommand, EntriesAreSortedWithTheManifestFirstAndHiddenFilesLeftOut) {
    // This name sorts before campaign.json, so a plain alphabetical order would put it first. It
    // makes the test tell "manifest first" from "sorted".
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/a_first.txt"), "a"));
    const QString zip = work + QStringLiteral("/tale.zip");
    ASSERT_EQ(pack(zip).exitCode, 0);
    const QStringList names = entryNames(zip);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("campaign.json"));
    QStringList rest = names.mid(1);
    QStringList sorted = rest;
    // QString's own comparison goes by code unit and not by locale, so the expected order is the
    // same on each machine.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(rest, sorted);
    EXPECT_TRUE(names.contains(QStringLiteral("a_first.txt")));
    EXPECT_TRUE(names.contains(QStringLiteral("chapter_01/story.json")));
    // The first condition catches a hidden name at the top, the second one further down, such as
    // chapter_01/.story.json.swp.
    for (const QString& name : names)
        EXPECT_FALSE(name.startsWith(QLatin1Char('.')) || name.contains(QStringLiteral("/."))) << name.toStdString();
}

TEST_F(PackCommand, ThePackageInstallsThroughTheStoresInstallerAndPlays) {
    const QString zip = work + QStringLiteral("/tale.zip");
    ASSERT_EQ(pack(zip).exitCode, 0);
    ASSERT_TRUE(QDir().mkpath(documents.campaignsDir()));
    // Nothing is read back from install here; its result is judged by the play and check runs that
    // follow.
    CampaignInstaller(documents.campaignsDir()).install(zip, QStringLiteral("first-steps"));

    // Played by slug from elsewhere, so it is the installed copy that plays.
    QFile::rename(folder, work + QStringLiteral("/moved-away"));
    const CliRun play = runCli({QStringLiteral("play"), QStringLiteral("first-steps"), QStringLiteral("--json"),
                                QStringLiteral("--choose"), QStringLiteral("take_lantern"), QStringLiteral("--choose"),
                                QStringLiteral("enter_tunnel"), QStringLiteral("--choose"), QStringLiteral("ring_bell")},
                               documents, documents.path());
    EXPECT_EQ(play.exitCode, 0) << play.err.toStdString();
    EXPECT_TRUE(play.outLines().last().contains(QStringLiteral(R"("milestones":[{"id":"rang_bell")")))
        << play.out.toStdString();
    // check gets the full path of the installed copy, which shows that the campaign also passes
    // after the trip through the package.
    const CliRun check = runCli({QStringLiteral("check"), documents.campaignsDir() + QStringLiteral("/first-steps")},
                                documents, documents.path());
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(documents.campaignsDir() + QStringLiteral("/first-steps/.notes.txt")));
}

TEST_F(PackCommand, CheckErrorsStopThePackageUnlessForced) {
    const QString story = folder + QStringLiteral("/chapter_01/story.json");
    QByteArray text = readFile(story);
    // Guards the replacement below: if the scaffold no longer held this text, replace would change
    // nothing and the test would pack a valid campaign.
    ASSERT_TRUE(text.contains("\"target_node\": \"courtyard\"")) << text.toStdString();
    text.replace("\"target_node\": \"courtyard\"", "\"target_node\": \"nowhere\"");
    ASSERT_TRUE(writeFile(story, text));

    const QString zip = work + QStringLiteral("/tale.zip");
    const CliRun refused = pack(zip);
    // Exit code 1 stands for a campaign that did not pass its check; an output path that is not
    // accepted gives 2, as in the next test.
    EXPECT_EQ(refused.exitCode, 1);
    // The finding that names the bad target goes to standard output, the refusal itself to
    // standard error.
    EXPECT_TRUE(refused.out.contains(QStringLiteral("nowhere"))) << refused.out.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("not packed"))) << refused.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(zip));

    // The same path is used again. It did not exist after the refusal, so its existence now shows
    // that the forced run wrote it.
    const CliRun forced = pack(zip, {QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(zip));
}

TEST_F(PackCommand, TheDefaultNameIsTheSlugAndAPackageNeverGoesIntoItsOwnFolder) {
    // Called directly and not through pack(), because that helper always gives -o. The package
    // then lands in the working folder under the campaign's name.
    const CliRun packed = runCli({QStringLiteral("pack"), QStringLiteral("first-steps")}, documents, work);
    EXPECT_EQ(packed.exitCode, 0) << packed.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/first-steps.zip")));

    // A package inside the campaign folder would become content of the next package, and packing
    // twice would no longer give the same bytes. The path is one folder down, so the refusal must
    // cover subfolders too.
    const CliRun inside = pack(folder + QStringLiteral("/chapter_01/self.zip"));
    EXPECT_EQ(inside.exitCode, 2);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/chapter_01/self.zip")));
}

#ifdef TALEVAR_SERVER_PATH
// The campaign server's export and pack share one packer: the same folder gives the same file.
// (The server is built on Linux only; elsewhere there is nothing to compare with.)
TEST_F(PackCommand, TheCampaignServerExportsTheSamePackageAsPack) {
    // The export goes beside work and not into it, which keeps it outside the root that the server
    // reads.
    const QString site = documents.path() + QStringLiteral("/site");
    // The server is given the parent folder as its root and names the package after the campaign,
    // whereas pack is handed the campaign folder itself.
    const ProgramRun exported = runProgram(QStringLiteral(TALEVAR_SERVER_PATH),
                                           {QStringLiteral("--root"), work, QStringLiteral("--export"), site},
                                           QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(exported.exitCode, 0) << exported.out.toStdString();
    const QString zip = work + QStringLiteral("/../tale.zip");
    ASSERT_EQ(pack(zip).exitCode, 0);
    EXPECT_EQ(readFile(site + QStringLiteral("/packages/first-steps.zip")), readFile(zip));
}
#endif

} // namespace
} // namespace talevar::test
