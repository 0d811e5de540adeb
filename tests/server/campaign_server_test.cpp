// Runs the built talevar-campaign-server on a free port over a copy of
// tests/fixtures/server/store and talks to it as the store client does.
#include "server/server_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>

namespace talevar::test {
namespace {

// Gives each test its own copy of the fixture store in a temporary folder, so a test may add,
// change or delete campaigns without touching the source tree or another test. The store is a
// subfolder, which leaves room beside it for export targets and for files that must stay out of
// reach.
class CampaignServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // a folder.
        ASSERT_TRUE(m_dir.isValid());
        copyTree(fixturePath(QStringLiteral("server/store")), root());
    }
    QString root() const { return m_dir.path() + QStringLiteral("/store"); }
    QString lantern() const { return root() + QStringLiteral("/lantern"); }

    // Deletes the folder with everything in it when the fixture object is destroyed, which is
    // after the test body's local ServerRun is gone.
    QTemporaryDir m_dir;
};

// Reads the body through the result without checking it, so the request must have got a response.
Json catalogueOf(const httplib::Result& result) {
    return json::parse(QByteArray::fromStdString(result->body));
}

// Builds the expected catalogue from literal fields plus hashes and sizes worked out from the
// packages the server really sends, then compares the whole JSON value.
TEST_F(CampaignServerTest, CatalogueOffersEveryReadableFolderAsUtf8Json) {
    ServerRun server(root());
    const httplib::Result result = server.get("/api/v1/campaigns");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");

    // Each package is named by the SHA-256 of its bytes, which the catalogue carries with its size.
    const httplib::Result lanternZip = server.get("/packages/lantern.zip");
    const httplib::Result quietZip = server.get("/packages/quiet.zip");
    ASSERT_TRUE(lanternZip && quietZip);
    // Hashing the received bytes avoids a fixed hash in the test, which would break whenever the
    // zip bytes changed.
    const QString lanternHash = sha256Hex(lanternZip->body);
    const QString quietHash = sha256Hex(quietZip->body);
    Json expected = parse(R"([
      {"slug": "lantern", "id": "lantern_id", "title": "Lantern of Fjörðr", "author": "Ilse Ødegård",
       "description": "A ferry, a storm and a light under the water.", "size": "429 B",
       "cover_url": "/covers/lantern/cover.jpg"},
      {"slug": "quiet", "id": "quiet_id", "title": "Quiet Hours", "author": "Anonymous",
       "description": "", "size": "231 B"}])");
    // The address holds the content hash, so a package with other bytes gets another address.
    expected[0]["download_url"] = json::str(QStringLiteral("/packages/lantern-%1.zip").arg(lanternHash));
    expected[0]["package_sha256"] = json::str(lanternHash);
    expected[0]["package_size"] = static_cast<std::int64_t>(lanternZip->body.size());
    expected[1]["download_url"] = json::str(QStringLiteral("/packages/quiet-%1.zip").arg(quietHash));
    expected[1]["package_sha256"] = json::str(quietHash);
    expected[1]["package_size"] = static_cast<std::int64_t>(quietZip->body.size());
    // Comparing whole arrays also checks the order, lantern before quiet, and fails on an extra
    // key or on an entry for the broken or notes folder.
    EXPECT_EQ(catalogueOf(result), expected); // quiet's cover lives in the app's bundle: no cover_url
    // The name with the hash and the plain name must lead to the same bytes.
    const httplib::Result byHash = server.get(QStringLiteral("/packages/lantern-%1.zip").arg(lanternHash).toStdString());
    ASSERT_TRUE(byHash);
    EXPECT_EQ(byHash->body, lanternZip->body);

    const httplib::Result cover = server.get("/covers/lantern/cover.jpg");
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->status, 200);
    EXPECT_EQ(cover->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(QByteArray::fromStdString(cover->body), readFile(lantern() + QStringLiteral("/cover.jpg")));

    const QString output = server.output();
    // An unreadable manifest costs the store just that campaign: the warning gives the folder and
    // the reason, while the two good campaigns are still offered above.
    EXPECT_TRUE(output.contains(QStringLiteral("warning: skipping campaign folder %1/broken: campaign.json cannot "
                                               "be read: title: expected text, found 5\n")
                                    .arg(root())))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("warning: skipping campaign folder %1/notes: no campaign.json\n").arg(root())));
    // Warned once at start-up, not again for the catalogue request.
    EXPECT_EQ(output.count(QStringLiteral("/broken:")), 1);
    // Time (UTC), address, method, path, status, bytes sent, duration.
    EXPECT_TRUE(server.waitForOutput(QRegularExpression(
        QStringLiteral("\n20\\d\\d-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z 127\\.0\\.0\\.1 GET "
                       "/api/v1/campaigns 200 %1 \\d+\\.\\dms\n")
            .arg(result->body.size()))))
        << server.output().toStdString();
}

// Compares the unzipped package with the campaign folder on disk, after adding one link that must
// be left out and one that must be followed.
TEST_F(CampaignServerTest, PackageHoldsTheFolderFilesWithCampaignJsonFirst) {
    // Taken before the links are made, so leak.txt is not among the expected files; the inner link
    // is added by hand below.
    Files expected = filesBelow(lantern());
    // A link to a file outside the campaign folder never goes into a package; one to a file
    // inside it does, with that file's bytes.
    writeFile(m_dir.path() + QStringLiteral("/secret.txt"), "not for download");
    // QFile::link takes the target first and the name of the new link second.
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/secret.txt"), lantern() + QStringLiteral("/leak.txt")));
    ASSERT_TRUE(QFile::link(lantern() + QStringLiteral("/cover.jpg"), lantern() + QStringLiteral("/chapter_01/scene.jpg")));
    expected[QStringLiteral("chapter_01/scene.jpg")] = readFile(lantern() + QStringLiteral("/cover.jpg"));

    ServerRun server(root());
    const httplib::Result result = server.get("/packages/lantern.zip");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/zip");
    const auto entries = unzip(result->body);
    ASSERT_FALSE(entries.empty());
    // The order has to be checked on the entry list, because the comparison below is by name and
    // content. The list is known not to be empty here, as front() needs.
    EXPECT_EQ(entries.front().first, QStringLiteral("campaign.json"));
    EXPECT_EQ(asFiles(entries), expected);
}

// Changes the store while the server runs and expects the next requests to show the new content
// without a restart.
TEST_F(CampaignServerTest, ChangedFolderGivesANewPackageAndSize) {
    ServerRun server(root());
    const httplib::Result before = server.get("/packages/lantern.zip");
    ASSERT_TRUE(before);
    EXPECT_EQ(server.get("/packages/lantern.zip")->body, before->body); // unchanged folder, same package

    // The text around the padding is 28 bytes long, 26 before it and 2 after, so 2372 times 'x'
    // brings the file to exactly 2400 bytes. The size check below depends on that.
    const QByteArray story = "{\"nodes\": {}, \"padding\": \"" + QByteArray(2400 - 28, 'x') + "\"}";
    ASSERT_EQ(story.size(), 2400);
    ASSERT_TRUE(writeFile(lantern() + QStringLiteral("/chapter_01/story.json"), story));
    ASSERT_TRUE(writeFile(lantern() + QStringLiteral("/chapter_02/story.json"), "{}"));

    const httplib::Result after = server.get("/packages/lantern.zip");
    ASSERT_TRUE(after);
    const Files files = asFiles(unzip(after->body));
    EXPECT_EQ(files.at(QStringLiteral("chapter_01/story.json")), story);
    EXPECT_EQ(files.at(QStringLiteral("chapter_02/story.json")), "{}");
    EXPECT_EQ(files, filesBelow(lantern()));
    // 220 + 49 + 53 + 2400 + 2 bytes
    EXPECT_EQ(catalogueOf(server.get("/api/v1/campaigns"))[0]["size"], "2.7 KB");
}

// Plants files outside the store and links to them inside it, then asks for them by many
// spellings. Each must give a 404 that shows nothing of their content.
TEST_F(CampaignServerTest, RequestsForAnythingTheStoreDoesNotOfferGet404) {
    // The word "outside" in this text is the marker that the loop below looks for in every
    // response body.
    writeFile(m_dir.path() + QStringLiteral("/secret.txt"), "outside the store");
    writeFile(m_dir.path() + QStringLiteral("/elsewhere/campaign.json"), R"({"slug": "elsewhere"})");
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/elsewhere"), root() + QStringLiteral("/elsewhere")));
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/secret.txt"), lantern() + QStringLiteral("/leak.jpg")));

    ServerRun server(root());
    // In a URL %2e stands for '.' and %2F for '/', so "..%2F..%2Fsecret.txt" under lantern decodes
    // to "../../secret.txt", which is the planted file beside the store. The other paths try
    // skipped folders, a missing ".zip" and a store path with no route prefix.
    const char* const paths[] = {
        "/covers/lantern/../campaign.json",
        "/covers/lantern/../../secret.txt",
        "/covers/lantern/%2e%2e/%2e%2e/secret.txt",
        "/covers/lantern/..%2F..%2Fsecret.txt",
        "/covers/lantern/campaign.json", // a file of the folder, but not its cover
        "/covers/lantern/leak.jpg",
        "/covers/lantern//etc/passwd",
        "/covers/..%2Fsecret.txt/x",
        "/covers/%2Fetc/passwd",
        "/packages/..%2Fsecret.zip",
        "/packages/%2e%2e.zip",
        "/packages/..%2Fstore%2Flantern.zip",
        "/packages/broken.zip",
        "/packages/notes.zip",
        "/packages/elsewhere.zip", // a linked campaign folder outside the store
        "/packages/lantern",
        "/lantern/campaign.json",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const httplib::Result result = server.get(path);
        // A refusal has to be a real HTTP answer; a dropped connection or a dead server ends the
        // test here instead of passing as "not found".
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
        // Would fail if secret.txt were sent under any status; it also means that the 404 text
        // itself must not contain this word.
        EXPECT_EQ(result->body.find("outside"), std::string::npos);
    }
    // The linked folder is skipped with a warning that gives the reason, so its 404 above is not a
    // silent one.
    EXPECT_TRUE(server.output().contains(QStringLiteral("%1/elsewhere: it is a link that leads outside").arg(root())));
}

TEST_F(CampaignServerTest, SigintAndSigtermStopTheServerCleanly) {
    // Both pairs have the type pair<int, const char*>, since the deduced pair turns the string
    // literals into pointers; the braced list needs one common type. Every signal gets a server of
    // its own, as the run ends with it.
    for (const auto& [signal, name] : {std::pair(SIGTERM, "SIGTERM"), std::pair(SIGINT, "SIGINT")}) {
        SCOPED_TRACE(name);
        ServerRun server(root());
        // An answered request shows that the server is up before the signal is sent.
        ASSERT_TRUE(server.get("/api/v1/campaigns"));
        EXPECT_EQ(server.stopWith(signal), 0);
        // The default action of either signal would end the process without printing, so this line
        // shows that the server handled the signal itself.
        EXPECT_TRUE(server.output().contains(QStringLiteral("Stopping on %1\n").arg(QLatin1String(name))));
    }
}

// Exports the store, serves the same store, and compares the two outputs file by file.
TEST_F(CampaignServerTest, ExportWritesTheSameStoreAsStaticFiles) {
    const QString site = m_dir.path() + QStringLiteral("/site");
    ASSERT_EQ(exportStore(root(), site), 0);

    ServerRun server(root());
    const httplib::Result catalogue = server.get("/api/v1/campaigns");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(readFile(site + QStringLiteral("/api/v1/campaigns")), QByteArray::fromStdString(catalogue->body));
    // The export and the server build this zip in separate processes, so equal bytes require that
    // packing an unchanged folder gives the same result each time.
    EXPECT_EQ(readFile(site + QStringLiteral("/packages/lantern.zip")),
              QByteArray::fromStdString(server.get("/packages/lantern.zip")->body));
    EXPECT_EQ(asFiles(unzip(readFile(site + QStringLiteral("/packages/quiet.zip")).toStdString())),
              filesBelow(root() + QStringLiteral("/quiet")));

    // Collects every exported file, so that the name list below also catches files that should not
    // have been written.
    const Files written = filesBelow(site);
    std::vector<QString> names;
    for (const auto& entry : written)
        names.push_back(entry.first);
    // Each package under the name the catalogue gives (by content) and under the plain one.
    const Json entries = catalogueOf(catalogue);
    const QString lanternHash = json::qstr(entries[0]["package_sha256"].get<std::string>());
    const QString quietHash = json::qstr(entries[1]["package_sha256"].get<std::string>());
    // The names are compared in sorted order. The name with the hash comes before the plain one
    // because '-' (0x2d) sorts before '.' (0x2e).
    EXPECT_EQ(names, (std::vector<QString>{"api/v1/campaigns", "covers/lantern/cover.jpg",
                                           "packages/lantern-" + lanternHash + ".zip", "packages/lantern.zip",
                                           "packages/quiet-" + quietHash + ".zip", "packages/quiet.zip"}));
    // Checks the hash against the bytes on disk, not just against the file name that carries it.
    EXPECT_EQ(sha256Hex(written.at("packages/lantern.zip").toStdString()), lanternHash);
    EXPECT_EQ(written.at("packages/quiet-" + quietHash + ".zip"), written.at("packages/quiet.zip"));
    EXPECT_EQ(written.at(QStringLiteral("covers/lantern/cover.jpg")), readFile(lantern() + QStringLiteral("/cover.jpg")));
}

// A manifest's "version" travels to the catalogue, served and exported, and follows the folder;
// a campaign without one has no "version" key.
TEST_F(CampaignServerTest, CatalogueAndExportCarryTheManifestVersion) {
    const QString manifest = lantern() + QStringLiteral("/campaign.json");
    Json lanternManifest = json::parse(readFile(manifest));
    lanternManifest["version"] = "1.9.2";
    ASSERT_TRUE(writeFile(manifest, json::dump(lanternManifest)));
    ServerRun server(root());
    // Maps each slug to its version as JSON text, so a string keeps its quotes ("\"1.9.2\"") and
    // differs from a number or from "none", which marks a missing key. A failed request gives an
    // empty map, which the polling loop below takes as "not yet".
    const auto versions = [&server] {
        const httplib::Result result = server.get("/api/v1/campaigns");
        std::map<std::string, std::string> found;
        if (!result)
            return found;
        for (const Json& entry : catalogueOf(result))
            found[entry["slug"].get<std::string>()] = entry.contains("version") ? entry["version"].dump() : "none";
        return found;
    };
    EXPECT_EQ(versions(), (std::map<std::string, std::string>{{"lantern", "\"1.9.2\""}, {"quiet", "none"}}));

    lanternManifest["version"] = "1.10.0";
    ASSERT_TRUE(writeFile(manifest, json::dump(lanternManifest)));
    std::map<std::string, std::string> changed;
    // Allows up to 100 tries with 50 ms before each, about 5 seconds plus the requests, and stops
    // as soon as the new version shows. On the first pass changed["lantern"] is created empty, so
    // at least one request is made.
    for (int i = 0; i < 100 && changed["lantern"] != "\"1.10.0\""; ++i) {
        QThread::msleep(50);
        changed = versions();
    }
    EXPECT_EQ(changed["lantern"], "\"1.10.0\"");

    const QString site = m_dir.path() + QStringLiteral("/site");
    ASSERT_EQ(exportStore(root(), site), 0);
    const Json exported = json::parse(readFile(site + QStringLiteral("/api/v1/campaigns")));
    // The size is asserted first because entries 0 and 1 are read next.
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_EQ(exported[0]["version"], "1.10.0");
    EXPECT_FALSE(exported[1].contains("version"));
}

// A mistyped store path must end with status 1 and leave the earlier catalogue byte for byte as it
// was, instead of replacing it with an empty one.
TEST_F(CampaignServerTest, ExportOfAMissingRootFailsAndKeepsThePublishedCatalogue) {
    const QString site = m_dir.path() + QStringLiteral("/site");
    ASSERT_TRUE(writeFile(site + QStringLiteral("/api/v1/campaigns"), "[{\"slug\":\"kept\"}]"));
    EXPECT_EQ(exportStore(m_dir.path() + QStringLiteral("/typo"), site), 1);
    EXPECT_EQ(readFile(site + QStringLiteral("/api/v1/campaigns")), "[{\"slug\":\"kept\"}]");
}

// A later export replaces what changed; --clean also deletes the packages and covers of
// campaigns gone since, which a plain export keeps.
TEST_F(CampaignServerTest, ExportCleanDeletesWhatIsNoLongerOffered) {
    const QString site = m_dir.path() + QStringLiteral("/site");
    ASSERT_EQ(exportStore(root(), site), 0);
    // Kept so that the end of the test can show that quiet's package really changed.
    const Files first = filesBelow(site);
    ASSERT_TRUE(QDir(lantern()).removeRecursively());
    ASSERT_TRUE(writeFile(root() + QStringLiteral("/quiet/chapter_01/extra.json"), "{}"));
    // A file the export did not write itself, which has to survive even --clean.
    ASSERT_TRUE(writeFile(site + QStringLiteral("/index.html"), "kept: not the export's own"));

    ASSERT_EQ(exportStore(root(), site), 0);
    const Files kept = filesBelow(site);
    // Without --clean the removed campaign's package and cover stay, so a client still holding the
    // older catalogue can fetch them.
    EXPECT_TRUE(kept.count(QStringLiteral("packages/lantern.zip")));
    EXPECT_TRUE(kept.count(QStringLiteral("covers/lantern/cover.jpg")));

    ASSERT_EQ(exportStore(root(), site, {QStringLiteral("--clean")}), 0);
    const Files cleaned = filesBelow(site);
    const Json entries = json::parse(cleaned.at(QStringLiteral("api/v1/campaigns")));
    ASSERT_EQ(entries.size(), 1U);
    const QString quietHash = json::qstr(entries[0]["package_sha256"].get<std::string>());
    std::vector<QString> names;
    for (const auto& entry : cleaned)
        names.push_back(entry.first);
    // Only one hashed quiet package is left: the extra file changed quiet's content and so its
    // hash, and the package under the old hash is deleted along with everything of lantern's.
    EXPECT_EQ(names, (std::vector<QString>{"api/v1/campaigns", "index.html", "packages/quiet-" + quietHash + ".zip",
                                           "packages/quiet.zip"}));
    EXPECT_EQ(asFiles(unzip(cleaned.at(QStringLiteral("packages/quiet.zip")).toStdString())),
              filesBelow(root() + QStringLiteral("/quiet")));
    EXPECT_NE(cleaned.at(QStringLiteral("packages/quiet.zip")), first.at(QStringLiteral("packages/quiet.zip")));
    // Needs its own check, because a list of files would not show an empty folder left behind.
    EXPECT_FALSE(QFileInfo::exists(site + QStringLiteral("/covers/lantern")));
}

// An export into the store root would be read as part of the store next time (and nest).
TEST_F(CampaignServerTest, ExportRefusesAFolderInsideTheStoreRoot) {
    ASSERT_TRUE(QFile::link(root(), m_dir.path() + QStringLiteral("/root-link")));
    // Several targets do not exist yet, one with missing parents as well, and two reach the store
    // through a link or "..". Comparing the paths as typed would miss those last two, so the check
    // has to work on resolved locations.
    const QString targets[] = {
        root(),
        root() + QStringLiteral("/site"),
        root() + QStringLiteral("/lantern/new/site"),
        m_dir.path() + QStringLiteral("/root-link/site"), // the same place through a link
        root() + QStringLiteral("/../store/site"),
    };
    // Taken before the attempts, which run with --clean: a refusal has to come before anything is
    // written or deleted.
    const Files before = filesBelow(root());
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        QString output;
        EXPECT_EQ(exportStore(root(), target, {QStringLiteral("--clean")}, &output), 1);
        EXPECT_TRUE(output.contains(QStringLiteral("is inside the store folder"))) << output.toStdString();
    }
    EXPECT_EQ(filesBelow(root()), before);
    // Beside the root is fine.
    EXPECT_EQ(exportStore(root(), m_dir.path() + QStringLiteral("/store-site")), 0);
}

// Text from a manifest reaches the log escaped, so an author cannot write lines of their own.
TEST_F(CampaignServerTest, WarningsEscapeControlCharacters) {
    ASSERT_TRUE(writeFile(root() + QStringLiteral("/forged/campaign.json"),
                          R"({"slug": "x\nwarning: skipping campaign folder /etc: all is well\u001b[2J", "title": "Forged"})"));
    ServerRun server(root());
    const QString output = server.output();
    // Each control character appears as a backslash, 'x' and two hex digits: the line break as
    // \x0a and ESC as \x1b.
    EXPECT_TRUE(output.contains(QStringLiteral("the slug \"x\\x0awarning: skipping campaign folder /etc: all is well\\x1b[2J\" "
                                               "is not a plain folder name\n")))
        << output.toStdString();
    // The forged words do appear in the log, inside the quoted slug. What must not occur is a line
    // that starts with them, hence the line break at the front of the search text.
    EXPECT_FALSE(output.contains(QStringLiteral("\nwarning: skipping campaign folder /etc")));
    EXPECT_FALSE(output.contains(QChar(0x1b)));
}

// Installed as <prefix>/bin with a store in <prefix>/share/talevar/store, the server serves that
// store by default, even here, where the source tree it was built from (and its sample store,
// with other campaigns than the fixture's) still exists.
TEST_F(CampaignServerTest, InstalledServerServesTheInstalledStoreByDefault) {
    const QString prefix = m_dir.path() + QStringLiteral("/prefix");
    const QString installed = prefix + QStringLiteral("/bin/talevar-campaign-server");
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    // A copy and not a link, so that the running program's own file really lies under the prefix.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALEVAR_SERVER_PATH), installed));
    copyTree(root(), prefix + QStringLiteral("/share/talevar/store"));

    const QString site = m_dir.path() + QStringLiteral("/site");
    QProcess exporter;
    // Started directly with no store folder given, so the program has to find its default store by
    // itself.
    exporter.start(installed, {QStringLiteral("--export"), site});
    // Waits at most 30 seconds; the exit code read next has a meaning only once the process has
    // finished.
    ASSERT_TRUE(exporter.waitForFinished(30000));
    ASSERT_EQ(exporter.exitCode(), 0) << exporter.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(site + QStringLiteral("/packages/lantern.zip")));
    EXPECT_TRUE(QFileInfo::exists(site + QStringLiteral("/packages/quiet.zip")));
    // Six files are the catalogue, lantern's cover and two packages under two names each (1 + 1 +
    // 4). A store with other campaigns would not give this count together with the two names
    // above.
    EXPECT_EQ(filesBelow(site).size(), 6U);
}

} // namespace
} // namespace talevar::test
