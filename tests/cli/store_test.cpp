// talevar-cli store list|install against a campaign server on 127.0.0.1.
#include "cli/cli_runner.h"
#include "core/services/campaign_installer.h"
#include "support/store_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace talevar::test {
namespace {

// Fixture for the store commands: gtest builds a new one for each test, so every test starts with
// its own documents folder and its own campaign server. SetUp fills the server with a catalogue
// and a package, run() starts the command against both, and the tests then look at the exit code,
// the two output streams and the folders on disk.
class CliStoreTest : public ::testing::Test {
protected:
    // The catalogue lists two campaigns but only road gets a package. The entry for gone has no
    // author, no size and no file behind its address, so it serves both as the sparse line of a
    // listing and as a download that ends in a 404.
    void SetUp() override {
        ASSERT_TRUE(store.server().started());
        store.setCatalog(QStringLiteral(R"([{"slug":"road","id":"road_id","title":"The Road","author":"Ann","size":"2 KB",)"
                                        R"("download_url":"/packages/road.zip"},)"
                                        R"({"slug":"gone","title":"Gone","download_url":"/packages/gone.zip"}])")
                             .toUtf8());
        // The name has to match the last part of download_url in the catalogue, or the install of
        // road would get a 404 as well.
        store.put(QStringLiteral("road.zip"), campaignPackage(QStringLiteral("road"), QStringLiteral("The Road")));
    }

    // Takes the arguments by value because it appends to them. The server goes last, and the last
    // --server wins, so a test that wants another server has to call runCli itself.
    CliRun run(QStringList args) {
        args << QStringLiteral("--server") << store.url();
        return runCli(args, docs);
    }

    TempDocuments docs;
    StoreTestServer store;
};

TEST_F(CliStoreTest, ListPrintsOneLinePerCampaign) {
    const CliRun r = run({QStringLiteral("store"), QStringLiteral("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The entry for gone shows the fallbacks: a missing author becomes "Unknown", while a missing
    // size leaves nothing after the bullet, so the line ends in a space that has to stay in the
    // expected text.
    EXPECT_EQ(r.outLines(), (QStringList{QStringLiteral("road\tThe Road\tBy Ann \u2022 2 KB"),
                                         QStringLiteral("gone\tGone\tBy Unknown \u2022 ")}));
}

TEST_F(CliStoreTest, InstallPutsTheCampaignIntoTheDocumentsFolder) {
    const CliRun r = run({QStringLiteral("store"), QStringLiteral("install"), QStringLiteral("road")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.outLines(),
              QStringList{QStringLiteral("Installed \"The Road\" into %1/road").arg(docs.campaignsDir())});
    // A file from inside a chapter shows that the package was really unpacked, which the printed
    // message alone would not.
    EXPECT_TRUE(QFileInfo(docs.campaignsDir() + QStringLiteral("/road/chapter_01/story.json")).isFile());
}

TEST_F(CliStoreTest, FailuresEndInOneErrorLineAndStatusTwo) {
    // Nothing listens on this port, so the connection is refused at once instead of running into a
    // timeout.
    const QString down = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    struct Case {
        const char* name;
        QStringList args;
        QString error;
    };
    // The expected texts contain addresses known only at run time, so the table is built inside
    // the test.
    const QList<Case> cases = {
        {"unknown slug", {QStringLiteral("store"), QStringLiteral("install"), QStringLiteral("nowhere")},
         QStringLiteral("error: no campaign with the slug \"nowhere\" at %1").arg(store.url())},
        {"package missing on the server", {QStringLiteral("store"), QStringLiteral("install"), QStringLiteral("gone")},
         QStringLiteral("error: Failed to download campaign package from %1 (Status 404)")
             .arg(store.packageUrl(QStringLiteral("gone.zip")))},
        {"server down", {QStringLiteral("store"), QStringLiteral("list"), QStringLiteral("--server"), down},
         QStringLiteral("error: No campaigns found at %1").arg(down)},
        {"not a server address", {QStringLiteral("store"), QStringLiteral("list"), QStringLiteral("--server"),
                                  QStringLiteral("ftp://x")},
         QStringLiteral("error: --server ftp://x: expected an http:// or https:// address")},
        {"no action", {QStringLiteral("store")},
         QStringLiteral("error: store: expected list or install (see talevar-cli store --help)")},
        {"no slug", {QStringLiteral("store"), QStringLiteral("install")},
         QStringLiteral("error: missing argument: store install SLUG [--server URL]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test server comes first; a case that names its own server names it later, and the
        // last --server wins.
        const QStringList args =
            QStringList{QStringLiteral("store"), QStringLiteral("--server"), store.url()} + c.args.mid(1);
        // The fixture's server is put right after "store". The case {store, list, --server, down}
        // becomes store --server URL list --server down, while the case {store} has nothing left
        // after mid(1) and so reaches the command without an action.
        const CliRun r = runCli(args, docs);
        EXPECT_EQ(r.exitCode, 2);
        // Only the end is compared, because log lines may stand before the error on standard
        // error.
        EXPECT_TRUE(r.err.trimmed().endsWith(c.error)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // One documents folder serves all the cases, so this check after the loop covers the failed
    // download of gone.
    EXPECT_FALSE(QFileInfo::exists(docs.campaignsDir() + QStringLiteral("/gone")));
}

// Every install leaves the temporary folder as it found it: the command ends without an event
// loop, so nothing may wait for a deferred delete.
TEST_F(CliStoreTest, NoInstallLeavesAnythingInTheTemporaryFolder) {
    // Takes the place of the catalogue from SetUp, while road.zip stays on the server. The forged
    // entry points at that same good package, so it can fail only over the digest it declares.
    store.setCatalog(QStringLiteral(R"([{"slug":"road","title":"The Road","download_url":"/packages/road.zip"},)"
                                    R"({"slug":"gone","title":"Gone","download_url":"/packages/gone.zip"},)"
                                    R"({"slug":"junk","title":"Junk","download_url":"/packages/junk.zip"},)"
                                    R"({"slug":"forged","title":"Forged","download_url":"/packages/road.zip",)"
                                    R"("package_sha256":"%1"}])")
                         .arg(QString(64, QLatin1Char('0')))
                         .toUtf8());
    // This file is served like any other, so the download succeeds and the failure comes when the
    // package is opened.
    store.put(QStringLiteral("junk.zip"), "not a zip file");
    struct Case {
        const char* slug;
        int exitCode;
    };
    // road comes twice on purpose: the first pass installs into an empty library, the second over
    // the copy that the first one left.
    for (const Case& c : {Case{"road", 0}, Case{"road", 0}, Case{"gone", 2}, Case{"junk", 2}, Case{"forged", 2}}) {
        SCOPED_TRACE(c.slug);
        // Made anew for each case and before the command starts, so that leftovers are counted
        // against the case that made them.
        TempFolderScope temp;
        const CliRun r = run({QStringLiteral("store"), QStringLiteral("install"), QString::fromUtf8(c.slug)});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(temp.entries(), QStringList());
    }
}

TEST_F(CliStoreTest, APackageThatIsNotTheOneTheCatalogueListsIsRefused) {
    const QByteArray zip = campaignPackage(QStringLiteral("road"), QStringLiteral("The Road"));
    // The server still sends the package stored by SetUp, not this one. The digest fits only
    // because campaignPackage gives the same bytes for the same two arguments, and the test would
    // break if a package held, say, the current time.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex());
    // A SHA-256 digest has 64 hex digits, so this one is well formed and merely belongs to another
    // file.
    const QString forged(64, QLatin1Char('f'));
    // Each arg() call fills the lowest marker left, everywhere it occurs: the digest goes to %1,
    // the size to both %2, the forged digest to %3. The order of the three calls must follow the
    // numbers.
    store.setCatalog(QStringLiteral(R"([{"slug":"road","title":"The Road","download_url":"/packages/road.zip",)"
                                    R"("package_sha256":"%1","package_size":%2},)"
                                    R"({"slug":"forged","title":"Forged","download_url":"/packages/road.zip",)"
                                    R"("package_sha256":"%3","package_size":%2}])")
                         .arg(digest)
                         .arg(zip.size())
                         .arg(forged)
                         .toUtf8());
    // The forged entry goes first, while the library is still empty. The install of road
    // afterwards shows that the same package is accepted under the right digest.
    const CliRun forgedRun = run({QStringLiteral("store"), QStringLiteral("install"), QStringLiteral("forged")});
    EXPECT_EQ(forgedRun.exitCode, 2);
    EXPECT_EQ(forgedRun.err.trimmed().split(QLatin1Char('\n')).last(),
              QStringLiteral("error: The package from %1 is not the one the catalogue lists: its SHA-256 is %2, the "
                             "catalogue says %3.")
                  .arg(store.packageUrl(QStringLiteral("road.zip")), digest, forged));
    EXPECT_FALSE(QFileInfo::exists(docs.campaignsDir() + QStringLiteral("/forged")));

    const CliRun matching = run({QStringLiteral("store"), QStringLiteral("install"), QStringLiteral("road")});
    EXPECT_EQ(matching.exitCode, 0) << matching.err.toStdString();
    EXPECT_TRUE(QFileInfo(docs.campaignsDir() + QStringLiteral("/road/campaign.json")).isFile());
}

// Ctrl+C during the download cancels the install: the campaigns folder and the temporary folder
// are as they were.
TEST_F(CliStoreTest, CtrlCCancelsTheInstallAndLeavesNothingBehind) {
    // Has to come before the command starts: the held package keeps the download open until the
    // signal arrives.
    store.holdPackages();
    TempFolderScope temp;
    // The test needs the process id of a command that is still running, so it starts the process
    // itself instead of going through run().
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALEVAR_DOCUMENTS_DIR"), docs.path());
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(TALEVAR_CLI_PATH),
              {QStringLiteral("--assets"), cliFixture(QStringLiteral("bundle")), QStringLiteral("store"),
               QStringLiteral("install"), QStringLiteral("road"), QStringLiteral("--server"), store.url()});
    ASSERT_TRUE(cli.waitForStarted());
    // Waiting for the package request places the signal inside the download, not in the start-up
    // or the reading of the catalogue. qWaitFor keeps processing events while it waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.packageRequests() > 0; }, 20000));
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(20000));
    // Released only after the command has ended. Earlier, the download could complete and the
    // install win the race against the signal.
    store.release();
    // The command must end by itself: a process killed by the signal would report CrashExit.
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    // 130 is the shell convention for an interrupted command: 128 plus 2, the number of SIGINT.
    EXPECT_EQ(cli.exitCode(), 130);
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardError()).trimmed(), QStringLiteral("error: The install was cancelled."));
    EXPECT_EQ(temp.entries(), QStringList());
    // Hidden entries count too, so a working folder whose name starts with a dot would be found.
    // The list is also empty if the campaigns folder was never made.
    EXPECT_EQ(QDir(docs.campaignsDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// A crash stands in for the cut: the hook throws what no install code catches.
struct SimulatedCrash {};

// An install cut between its two renames left no campaign folder; the next command that
// touches the library puts the new one in place.
TEST_F(CliStoreTest, ACommandFinishesAnInstallThatACrashCutShort) {
    // The packages lie outside the library, so the listing at the end shows nothing but what the
    // installs left.
    QTemporaryDir packages;
    const QString v1 = packages.filePath(QStringLiteral("v1.zip"));
    const QString v2 = packages.filePath(QStringLiteral("v2.zip"));
    ASSERT_TRUE(writeFile(v1, campaignPackage(QStringLiteral("road"), QStringLiteral("Road One"))));
    ASSERT_TRUE(writeFile(v2, campaignPackage(QStringLiteral("road"), QStringLiteral("Road Two"))));
    const QString dir = docs.campaignsDir();
    ASSERT_TRUE(QDir().mkpath(dir));
    // The first install gives the second one an old folder to set aside; without it the step that
    // the hook waits for would have nothing to move.
    CampaignInstaller(dir).install(v1, QStringLiteral("road"));
    CampaignInstaller crashing(dir);
    crashing.setStepHook([](InstallStep step) {
        if (step == InstallStep::OldSetAside)
            throw SimulatedCrash{};
    });
    EXPECT_THROW(crashing.install(v2, QStringLiteral("road")), SimulatedCrash);
    // Confirms that the cut fell between the renames: the old folder has gone from its place and
    // the new one is not there yet.
    ASSERT_FALSE(QFileInfo::exists(dir + QStringLiteral("/road")));

    // Listing installs nothing itself, so whatever appears in the library now comes from the
    // repair.
    const CliRun r = run({QStringLiteral("store"), QStringLiteral("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("[CampaignStorage] Finished the interrupted install of road")));
    // The repair goes forward to the new version, not back to "Road One".
    EXPECT_TRUE(readFile(dir + QStringLiteral("/road/campaign.json")).contains("Road Two"));
    // Neither the old copy nor a working folder may remain beside the campaign, hidden or not.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"road"});
}

TEST_F(CliStoreTest, ServerDownAlsoLogsTheCatalogueLine) {
    const QString down = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    const CliRun r = runCli({QStringLiteral("store"), QStringLiteral("list"), QStringLiteral("--server"), down}, docs);
    // This line is searched for anywhere in the output because the closing error line comes after
    // it.
    EXPECT_TRUE(r.err.contains(QStringLiteral("Failed to fetch remote catalog from %1: Connection refused").arg(down)));
}

} // namespace
} // namespace talevar::test
