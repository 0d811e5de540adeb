/*
 * Runs complete campaign installs against a local HTTP server and checks the files that end up on
 * disk, the progress reported on the way and the message of a failure. The usual path is that a
 * test puts a zip on the fixture's server, runInstall starts the install and spins the event loop
 * until it ends, and the test then compares single files or a snapshot of the folder tree. The
 * package has to be on the server before runInstall is called, since that call returns only when
 * the install is over. Two tests need no server: one checks the rule for entry names, the other
 * which folders the library lists.
 */
#include "core/services/api_config.h"
#include "core/services/campaign_folder_name.h"
#include "core/services/campaign_package.h"
#include "core/services/campaign_storage_service.h"

#include "support/store_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>


#include <gtest/gtest.h>

namespace talevar::test {
namespace {

using namespace std::chrono_literals;
using Phase = CampaignInstall::Phase;

// The install tests' server: packages only, its catalogue stays empty.
class PackageServer : public StoreTestServer {
public:
    // Gives the address under which a file handed to put() with the same name is served.
    QString url(const QString& name) const { return packageUrl(name); }
};

// What is left of an install once it has ended. A run that times out keeps the defaults, so
// succeeded is false and error stays empty; a failure reported by the install carries its message.
struct InstallResult {
    bool succeeded = false;
    QString error;
    // One item per progressChanged signal, in the order of arrival. The fraction is optional
    // because an install may have no share to report.
    QList<std::pair<Phase, std::optional<double>>> progress;
};

// Turns the asynchronous install into a plain call: it starts the install, collects the signals
// and processes events until succeeded or failed arrives. Progress is recorded in the same result,
// so a test can look at the order of steps afterwards.
InstallResult runInstall(const QString& slug, const QString& url, const PackageLimits& limits = {}) {
    QNetworkAccessManager network;
    const CampaignStorageService storage(nullptr);
    // The signals are connected only after this call has returned, so an early failure, such as a
    // refused slug, must still be reported through the event loop and not from inside the call.
    CampaignInstall* install = storage.downloadAndInstallCampaign(network, slug, url, limits);
    InstallResult result;
    bool done = false;
    // Declared after result and done, so it is destroyed before them. Its end cuts the
    // connections, and no late signal can write to variables that are already gone.
    QObject context;
    // Phase and fraction are read inside the handler because the signal does not carry them; read
    // later, they would show the install's last state for every step.
    QObject::connect(install, &CampaignInstall::progressChanged, &context,
                     [&] { result.progress.append({install->phase(), install->fraction()}); });
    QObject::connect(install, &CampaignInstall::succeeded, &context, [&] {
        result.succeeded = true;
        done = true;
    });
    QObject::connect(install, &CampaignInstall::failed, &context, [&](const QString& message) {
        result.error = message;
        done = true;
    });
    // Waits up to 60 seconds. It is an EXPECT because ASSERT macros return without a value and
    // cannot be used in a function that returns a result.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    return result;
}

// Lists the staging folders still present in the campaigns folder. The Hidden filter is needed
// because names that start with a dot count as hidden on Unix and would otherwise be left out.
QStringList stagingFolders(const QString& campaignsDir) {
    return QDir(campaignsDir).entryList({QStringLiteral(".talevar-staging-*")}, QDir::AllEntries | QDir::Hidden);
}

// Builds the campaign.json of a campaign with one chapter. The slug fills both id and slug, as %1
// occurs twice. The texts go in without JSON escaping, so callers must pass none with quotes or
// backslashes.
QByteArray manifest(const QString& slug, const QString& title) {
    return QStringLiteral(R"({"id":"%1","slug":"%1","title":"%2","chapters":[{"id":"c1","number":1,"title":"One"}]})")
        .arg(slug, title)
        .toUtf8();
}

class PackageInstallTest : public ::testing::Test {
protected:
    // Creates the campaigns folder up front, so that a snapshot taken after a failed install can
    // be compared with an empty folder. If the server did not start, the ASSERT keeps the test
    // body from running.
    void SetUp() override {
        ASSERT_TRUE(packages.server().started());
        campaignsDir = docs.campaignsDir();
        QDir().mkpath(campaignsDir);
    }

    // An installed "keep" campaign with a file of the user's own, which failed installs must not touch.
    void installSomethingFirst() {
        packages.put(QStringLiteral("keep.zip"), campaignPackage(QStringLiteral("keep"), QStringLiteral("Keep")));
        ASSERT_TRUE(runInstall(QStringLiteral("keep"), packages.url(QStringLiteral("keep.zip"))).succeeded);
        // Written after the install and not part of any package, so its survival shows that a
        // later install leaves files alone that it did not bring.
        ASSERT_TRUE(writeFile(campaignsDir + QStringLiteral("/keep/notes.txt"), "mine"));
    }

    // gtest builds a new fixture object for each test, so the documents folder and the server
    // start afresh and no test sees the campaigns of another.
    TempDocuments docs;
    PackageServer packages;
    QString campaignsDir;
};

TEST_F(PackageInstallTest, PackageWithoutFolderEntriesInstallsAndIsListed) {
    packages.put(QStringLiteral("road.zip"), campaignPackage(QStringLiteral("road"), QStringLiteral("The Road")));
    const InstallResult result = runInstall(QStringLiteral("road"), packages.url(QStringLiteral("road.zip")));
    ASSERT_TRUE(result.succeeded) << result.error.toStdString();

    EXPECT_TRUE(QFileInfo(campaignsDir + QStringLiteral("/road/campaign.json")).isFile());
    EXPECT_TRUE(QFileInfo(campaignsDir + QStringLiteral("/road/chapter_01/story.json")).isFile());
    EXPECT_TRUE(stagingFolders(campaignsDir).isEmpty());
    // A new service object does the listing, not the one that ran the install.
    const QList<CampaignManifest> listed = CampaignStorageService(nullptr).loadAllInstalledCampaigns();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().title, QStringLiteral("The Road"));
    EXPECT_EQ(listed.first().installedChapters().size(), 1);
}

TEST_F(PackageInstallTest, ProgressShowsTheDownloadShareThenTheUnpacking) {
    QByteArray big(3 << 20, '\0');
    // Each byte follows from its index alone, so every run serves the same package: indexes 0 to 3
    // give 0, 138, 25 and 163.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7919) % 251); // does not compress much, so the download has a length worth showing
    packages.put(QStringLiteral("big.zip"),
                 makeZip({{QStringLiteral("campaign.json"), manifest(QStringLiteral("big"), QStringLiteral("Big"))},
                          {QStringLiteral("cover.jpg"), big}}));
    const InstallResult result = runInstall(QStringLiteral("big"), packages.url(QStringLiteral("big.zip")));
    ASSERT_TRUE(result.succeeded) << result.error.toStdString();

    ASSERT_FALSE(result.progress.isEmpty());
    // Starts at the size of the list and keeps that value when no Unpacking step is found, so the
    // index firstUnpacking - 1 used below stays in range.
    qsizetype firstUnpacking = result.progress.size();
    for (qsizetype i = 0; i < result.progress.size(); ++i)
        if (result.progress.at(i).first == Phase::Unpacking) {
            firstUnpacking = i;
            break;
        }
    ASSERT_GT(firstUnpacking, 0) << "no download progress before the unpacking";
    for (qsizetype i = 0; i < result.progress.size(); ++i) {
        // The server sends a length, so every download step has a share; the phases never interleave.
        ASSERT_TRUE(result.progress.at(i).second.has_value());
        // With the steps Downloading, Downloading, Unpacking, Unpacking, firstUnpacking is 2:
        // indexes 0 and 1 must be downloads and the rest unpacking. A download step reported after
        // index 2 fails here.
        EXPECT_EQ(result.progress.at(i).first, i < firstUnpacking ? Phase::Downloading : Phase::Unpacking);
    }
    // The fraction counts within its phase, not over the whole install, so the last download step
    // and the last unpacking step both have to reach 1.0.
    EXPECT_DOUBLE_EQ(*result.progress.at(firstUnpacking - 1).second, 1.0);
    EXPECT_DOUBLE_EQ(*result.progress.last().second, 1.0);
}

TEST_F(PackageInstallTest, InstallingTwiceReplacesThePackagesFilesAndKeepsTheOthers) {
    installSomethingFirst();
    // Holds neither chapter_01 nor notes.txt. Whatever remains of those afterwards was left in
    // place by the second install.
    packages.put(QStringLiteral("keep2.zip"),
                 makeZip({{QStringLiteral("campaign.json"), manifest(QStringLiteral("keep"), QStringLiteral("Keep Two"))},
                          {QStringLiteral("extra/new.txt"), "new"}}));
    const InstallResult result = runInstall(QStringLiteral("keep"), packages.url(QStringLiteral("keep2.zip")));
    ASSERT_TRUE(result.succeeded) << result.error.toStdString();

    EXPECT_TRUE(readFile(campaignsDir + QStringLiteral("/keep/campaign.json")).contains("Keep Two"));
    EXPECT_EQ(readFile(campaignsDir + QStringLiteral("/keep/notes.txt")), QByteArray("mine"));
    // This file came with the first package and is missing from the second: a reinstall overwrites
    // and adds, but does not delete what the new package lacks.
    EXPECT_TRUE(QFileInfo(campaignsDir + QStringLiteral("/keep/chapter_01/story.json")).isFile());
    EXPECT_EQ(readFile(campaignsDir + QStringLiteral("/keep/extra/new.txt")), QByteArray("new"));
    EXPECT_TRUE(stagingFolders(campaignsDir).isEmpty());
}

TEST_F(PackageInstallTest, UnsafeEntriesAndLinksAreNeverWrittenTheOthersAre) {
    // A folder apart from the documents, used as the target of the absolute entry and of the link.
    // It must still be empty at the end.
    QTemporaryDir outside;
    // Each bad entry tries another way out. For example, chapter_01/../../escaped2.txt goes up
    // from chapter_01 to the campaign's folder and from there to the campaigns folder. The two
    // good entries stand first and last, so the install has to go on past the bad ones.
    const QByteArray zip =
        makeZip({{QStringLiteral("campaign.json"), manifest(QStringLiteral("slip"), QStringLiteral("Slip"))},
                 {QStringLiteral("../escaped.txt"), "x"},
                 {QStringLiteral("chapter_01/../../escaped2.txt"), "x"},
                 {outside.filePath(QStringLiteral("absolute.txt")), "x"},
                 {QStringLiteral("C:/drive.txt"), "x"},
                 {QStringLiteral("chapter_01\\..\\..\\backslash.txt"), "x"},
                 {QStringLiteral("chapter_01/link"), outside.path().toUtf8(), true},
                 {QStringLiteral("chapter_01/story.json"), "{}"}});
    packages.put(QStringLiteral("slip.zip"), zip);
    const InstallResult result = runInstall(QStringLiteral("slip"), packages.url(QStringLiteral("slip.zip")));
    ASSERT_TRUE(result.succeeded) << result.error.toStdString();

    // Takes the whole documents folder, not just the campaign, so that a file which climbed out of
    // the campaign shows up too. QMap returns its keys sorted, so the expected list must be in
    // sorted order.
    const QMap<QString, QByteArray> written = folderSnapshot(docs.path());
    EXPECT_EQ(written.keys(), (QStringList{QStringLiteral("Talevar"), QStringLiteral("Talevar/campaigns"),
                                           QStringLiteral("Talevar/campaigns/slip"),
                                           QStringLiteral("Talevar/campaigns/slip/campaign.json"),
                                           QStringLiteral("Talevar/campaigns/slip/chapter_01"),
                                           QStringLiteral("Talevar/campaigns/slip/chapter_01/story.json")}));
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

TEST(PackageEntryNameTest, OnlyNamesThatStayInsideAreSafe) {
    struct Case {
        const char* name;
        bool safe;
    };
    // The same answers hold on each platform, so backslashes and drive letters are refused on
    // Linux as well. A single dot part is accepted, while "a/.." is refused although it only leads
    // back to the package's root.
    const Case cases[] = {
        {"campaign.json", true},    {"chapter_01/story.json", true}, {"a/./b.jpg", true},
        {"", false},                {"/etc/passwd", false},          {"../x", false},
        {"a/../../x", false},       {"a/..", false},                 {"a\\b", false},
        {"C:/x", false},            {"c:x", false},                  {"..", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSafePackageEntryName(QString::fromUtf8(c.name)), c.safe);
    }
}

TEST_F(PackageInstallTest, FaultyPackagesFailWithAReasonAndLeaveTheFolderAsItWas) {
    installSomethingFirst();
    // Maps paths to contents, so a changed file is noticed as well as a new or lost one. It is
    // taken once, after the first install, and includes the user's notes.txt.
    const QMap<QString, QByteArray> before = folderSnapshot(campaignsDir);

    for (const HostilePackage& c : hostilePackages()) {
        SCOPED_TRACE(c.name);
        packages.put(QStringLiteral("faulty.zip"), c.zip);
        // Installs under the slug of the existing campaign, so that each failure has something it
        // could damage.
        const InstallResult result = runInstall(QStringLiteral("keep"), packages.url(QStringLiteral("faulty.zip")));
        EXPECT_FALSE(result.succeeded);
        EXPECT_FALSE(result.error.isEmpty());
        // A message that ends in three dots is compared as a beginning: "abc..." accepts an error
        // that starts with "abc". Others must match in full.
        const QString expected = QString::fromUtf8(c.message);
        if (expected.endsWith(QLatin1String("...")))
            EXPECT_TRUE(result.error.startsWith(expected.chopped(3))) << result.error.toStdString();
        else
            EXPECT_EQ(result.error, expected);
        EXPECT_EQ(folderSnapshot(campaignsDir), before);
    }
}

TEST_F(PackageInstallTest, ZipBombOfANewCampaignLeavesNothingBehind) {
    packages.put(QStringLiteral("bomb.zip"), lyingZipBomb());
    const InstallResult result = runInstall(QStringLiteral("bomb"), packages.url(QStringLiteral("bomb.zip")));
    EXPECT_FALSE(result.succeeded);
    // Snapshots list folders as well as files, so an empty one means that not even an empty
    // campaign folder was left.
    EXPECT_TRUE(folderSnapshot(campaignsDir).isEmpty()) << result.error.toStdString();
}

TEST_F(PackageInstallTest, SlugMustNameOneFolder) {
    packages.put(QStringLiteral("ok.zip"), campaignPackage(QStringLiteral("ok"), QStringLiteral("Ok")));
    // A staging folder's name installed "successfully" once, into a folder the library never lists.
    for (const char* slug : {"", ".", "..", "a/b", "a\\b", "../up", ".talevar-staging-Ab12Cd", ".hidden", "CON",
                             "what?", "line\nbreak"}) {
        SCOPED_TRACE(slug);
        // The package itself is valid and on the server, so the slug is the only reason to refuse
        // the install.
        const InstallResult result = runInstall(QString::fromUtf8(slug), packages.url(QStringLiteral("ok.zip")));
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.error, invalidSlugMessage(QString::fromUtf8(slug)));
        // Looks at the whole documents folder because a slug such as "../up" would create its
        // folder beside the campaigns folder, not in it.
        EXPECT_TRUE(folderSnapshot(docs.path()).keys() ==
                    (QStringList{QStringLiteral("Talevar"), QStringLiteral("Talevar/campaigns")}));
    }
}

TEST_F(PackageInstallTest, DownloadUrlsResolveAgainstTheSelectedServer) {
    const DevelopmentServerScope dev(packages.server().url());
    packages.put(QStringLiteral("road.zip"), campaignPackage(QStringLiteral("road"), QStringLiteral("Road")));

    // No download_url: the base address + "/", which this server does not serve.
    InstallResult result = runInstall(QStringLiteral("road"), QString());
    EXPECT_EQ(result.error, QStringLiteral("Failed to download campaign package from %1/ (Status 404)")
                                .arg(packages.server().url()));
    // A reference without a leading slash resolves to the same packages folder as "/packages/..."
    // further down.
    result = runInstall(QStringLiteral("road"), QStringLiteral("packages/missing.zip"));
    EXPECT_EQ(result.error, QStringLiteral("Failed to download campaign package from %1 (Status 404)")
                                .arg(packages.url(QStringLiteral("missing.zip"))));

    // Relative references follow the switch; absolute ones go where they say.
    PackageServer production;
    // The same file name as on the first server but another title, so the installed title tells
    // which of the two servers answered.
    production.put(QStringLiteral("road.zip"), campaignPackage(QStringLiteral("road"), QStringLiteral("From Production")));
    const StoreUrlScope storeUrl(production.server().url());
    // Switched only after the scope has set the store address, so that the production choice leads
    // to the test's own second server.
    ApiConfig::setUseProductionServer(true);
    ASSERT_TRUE(runInstall(QStringLiteral("road"), QStringLiteral("/packages/road.zip")).succeeded);
    EXPECT_TRUE(readFile(campaignsDir + QStringLiteral("/road/campaign.json")).contains("From Production"));
    // An absolute address of the first server while the other one is selected. It installs over
    // the same campaign, so the title has to change back.
    ASSERT_TRUE(runInstall(QStringLiteral("road"), packages.url(QStringLiteral("road.zip"))).succeeded);
    // The quotes make this match the complete title; the lower-case slug "road" does not match, as
    // contains() is case-sensitive.
    EXPECT_TRUE(readFile(campaignsDir + QStringLiteral("/road/campaign.json")).contains("\"Road\""));
}

TEST_F(PackageInstallTest, ServerDownAndServerErrorsFailWithTheirMessages) {
    const QString down = QStringLiteral("http://127.0.0.1:%1/packages/x.zip").arg(closedPort());
    // A connection that is never made gives the bare network error, without the address and status
    // that the HTTP failures below carry.
    EXPECT_EQ(runInstall(QStringLiteral("x"), down).error, QStringLiteral("Connection refused"));

    TestHttpServer failing([](httplib::Server& s, const TestHttpServer&) {
        s.Get("/x.zip", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
    });
    EXPECT_EQ(runInstall(QStringLiteral("x"), failing.url(QStringLiteral("/x.zip"))).error,
              QStringLiteral("Failed to download campaign package from %1 (Status 500)")
                  .arg(failing.url(QStringLiteral("/x.zip"))));
    EXPECT_TRUE(folderSnapshot(campaignsDir).isEmpty());
}

TEST_F(PackageInstallTest, StalledDownloadFailsAfterTheQuietPeriod) {
    // Sends a few bytes of a long package, then nothing until released.
    TestHttpServer stalling([](httplib::Server& s, const TestHttpServer& self) {
        s.Get("/stall.zip", [&self](const httplib::Request&, httplib::Response& res) {
            // Announces 100000 bytes, so the client keeps expecting more after the first four.
            // httplib calls the provider again with the offset reached: at 0 it sends the four
            // bytes, at 4 it waits, and returning false then breaks off the transfer.
            res.set_content_provider(100000, "application/zip",
                                     [&self](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) {
                                             sink.write("PK\x03\x04", 4);
                                             return true;
                                         }
                                         self.waitFor(30000);
                                         return false;
                                     });
        });
    });
    PackageLimits limits;
    limits.stallTimeout = 500ms;
    QElapsedTimer clock;
    clock.start();
    const InstallResult result = runInstall(QStringLiteral("stall"), stalling.url(QStringLiteral("/stall.zip")), limits);
    // The limit lies well above the 500 ms timeout and well below the 30 seconds the server would
    // wait, so passing shows that the client itself gave up.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(result.error, QStringLiteral("The download from %1 stalled: no data arrived for 500 milliseconds.")
                                .arg(stalling.url(QStringLiteral("/stall.zip"))));
    EXPECT_TRUE(folderSnapshot(campaignsDir).isEmpty());
    // Ends the handler's wait, so that it does not sit out the rest of its 30 seconds.
    stalling.release();
}

TEST_F(PackageInstallTest, SlowButSteadyDownloadIsNotAStall) {
    TestHttpServer trickling([](httplib::Server& s, const TestHttpServer& self) {
        s.Get("/slow.zip", [&self](const httplib::Request&, httplib::Response& res) {
            // The provider runs after this handler has returned, so it captures its own copy of
            // the package.
            const std::string zip = campaignPackage(QStringLiteral("slow"), QStringLiteral("Slow")).toStdString();
            res.set_content_provider(zip.size(), "application/zip",
                                     [&self, zip](size_t offset, size_t, httplib::DataSink& sink) {
                                         // Each pause of 150 ms is shorter than the 500 ms
                                         // timeout, but the pauses add up: a package of 601 bytes
                                         // goes out in four pieces and takes at least 600 ms. The
                                         // timeout must therefore count the silence since the last
                                         // data, not the whole download.
                                         self.waitFor(150);
                                         sink.write(zip.data() + offset, std::min<size_t>(200, zip.size() - offset));
                                         return true;
                                     });
        });
    });
    PackageLimits limits;
    limits.stallTimeout = 500ms;
    const InstallResult result = runInstall(QStringLiteral("slow"), trickling.url(QStringLiteral("/slow.zip")), limits);
    EXPECT_TRUE(result.succeeded) << result.error.toStdString();
}

TEST_F(PackageInstallTest, NoDocumentsFolderFailsWithTheStorageMessage) {
    packages.put(QStringLiteral("ok.zip"), campaignPackage(QStringLiteral("ok"), QStringLiteral("Ok")));
    // A file where the Talevar folder should be: the campaigns folder cannot be made.
    QDir(docs.path() + QStringLiteral("/Talevar")).removeRecursively();
    // SetUp has already created the Talevar folder, so it has to be removed before a file can take
    // its name.
    ASSERT_TRUE(writeFile(docs.path() + QStringLiteral("/Talevar"), "in the way"));
    EXPECT_EQ(runInstall(QStringLiteral("ok"), packages.url(QStringLiteral("ok.zip"))).error,
              QStringLiteral("Local document storage unavailable on this platform."));
}

TEST(StagingFolderTest, LibraryNeverListsAStagingFolder) {
    TempDocuments docs;
    ASSERT_TRUE(writeFile(docs.campaignsDir() + QStringLiteral("/.talevar-staging-Ab12Cd/campaign.json"),
                          manifest(QStringLiteral("half"), QStringLiteral("Half"))));
    // The counterpart: this folder's name starts with a dot too, yet it is listed. So the library
    // leaves out staging folders by their name and not everything hidden.
    ASSERT_TRUE(writeFile(docs.campaignsDir() + QStringLiteral("/.hidden_slug/campaign.json"),
                          manifest(QStringLiteral("hidden"), QStringLiteral("Hidden"))));
    const QList<CampaignManifest> listed = CampaignStorageService(nullptr).loadAllInstalledCampaigns();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().slug, QStringLiteral("hidden"));
}

} // namespace
} // namespace talevar::test
