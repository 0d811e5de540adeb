// Runs the built talevar-campaign-server on a free port over a copy of
// tests/fixtures/server/store and talks to it as the store client does.
#include "support/campaign_server_process.h"
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>
#include <zip.h>

#include <csignal>
#include <map>

namespace talevar::test {
namespace {

using Files = std::map<QString, QByteArray>;

// Regular files below `folder` by "/"-separated relative name.
Files filesBelow(const QString& folder) {
    Files files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = readFile(path);
    }
    return files;
}

void copyTree(const QString& from, const QString& to) {
    for (const auto& [name, bytes] : filesBelow(from))
        ASSERT_TRUE(writeFile(to + QLatin1Char('/') + name, bytes)) << name.toStdString();
}

// The entries of a zip file in stored order, with their contents.
std::vector<std::pair<QString, QByteArray>> unzip(const std::string& bytes) {
    std::vector<std::pair<QString, QByteArray>> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        ADD_FAILURE() << "not a zip file: " << zip_error_strerror(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        QByteArray content(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(file, content.data(), stat.size), static_cast<zip_int64_t>(stat.size));
        zip_fclose(file);
        entries.emplace_back(QString::fromUtf8(stat.name), content);
    }
    zip_close(archive);
    return entries;
}

Files asFiles(const std::vector<std::pair<QString, QByteArray>>& entries) {
    return Files(entries.begin(), entries.end());
}

// One run of the built talevar-campaign-server over root.
class ServerRun : public CampaignServerProcess {
public:
    explicit ServerRun(const QString& root, const QStringList& extra = {})
        : CampaignServerProcess(QStringLiteral(TALEVAR_SERVER_PATH), root, extra) {}
};

// Runs --export; the exit code, or -1 for a crash or no exit within 30 s.
int exportStore(const QString& root, const QString& site) {
    QProcess exporter;
    exporter.start(QStringLiteral(TALEVAR_SERVER_PATH), {QStringLiteral("--root"), root, QStringLiteral("--export"), site});
    if (!exporter.waitForFinished(30000) || exporter.exitStatus() != QProcess::NormalExit)
        return -1;
    return exporter.exitCode();
}

class CampaignServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        copyTree(fixturePath(QStringLiteral("server/store")), root());
    }
    QString root() const { return m_dir.path() + QStringLiteral("/store"); }
    QString lantern() const { return root() + QStringLiteral("/lantern"); }

    QTemporaryDir m_dir;
};

Json catalogueOf(const httplib::Result& result) {
    return json::parse(QByteArray::fromStdString(result->body));
}

TEST_F(CampaignServerTest, CatalogueOffersEveryReadableFolderAsUtf8Json) {
    ServerRun server(root());
    const httplib::Result result = server.get("/api/v1/campaigns");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");

    const Json expected = parse(R"([
      {"slug": "lantern", "id": "lantern_id", "title": "Lantern of Fjörðr", "author": "Ilse Ødegård",
       "description": "A ferry, a storm and a light under the water.", "size": "429 B",
       "cover_url": "/covers/lantern/cover.jpg", "download_url": "/packages/lantern.zip"},
      {"slug": "quiet", "id": "quiet_id", "title": "Quiet Hours", "author": "Anonymous",
       "description": "", "size": "231 B", "download_url": "/packages/quiet.zip"}])");
    EXPECT_EQ(catalogueOf(result), expected); // quiet's cover lives in the app's bundle: no cover_url

    const httplib::Result cover = server.get("/covers/lantern/cover.jpg");
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->status, 200);
    EXPECT_EQ(cover->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(QByteArray::fromStdString(cover->body), readFile(lantern() + QStringLiteral("/cover.jpg")));

    const QString output = server.output();
    EXPECT_TRUE(output.contains(QStringLiteral("warning: skipping campaign folder %1/broken: campaign.json cannot "
                                               "be read: title: expected text, found 5\n")
                                    .arg(root())))
        << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("warning: skipping campaign folder %1/notes: no campaign.json\n").arg(root())));
    // Warned once at start-up, not again for the catalogue request.
    EXPECT_EQ(output.count(QStringLiteral("/broken:")), 1);
    EXPECT_TRUE(server.waitForOutput(QRegularExpression(
        QStringLiteral("\n127\\.0\\.0\\.1 GET /api/v1/campaigns 200 %1 \\d+\\.\\dms\n").arg(result->body.size()))))
        << server.output().toStdString();
}

TEST_F(CampaignServerTest, PackageHoldsTheFolderFilesWithCampaignJsonFirst) {
    const Files expected = filesBelow(lantern());
    // A link to a file outside the campaign folder never goes into a package.
    writeFile(m_dir.path() + QStringLiteral("/secret.txt"), "not for download");
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/secret.txt"), lantern() + QStringLiteral("/leak.txt")));

    ServerRun server(root());
    const httplib::Result result = server.get("/packages/lantern.zip");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/zip");
    const auto entries = unzip(result->body);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().first, QStringLiteral("campaign.json"));
    EXPECT_EQ(asFiles(entries), expected);
}

TEST_F(CampaignServerTest, ChangedFolderGivesANewPackageAndSize) {
    ServerRun server(root());
    const httplib::Result before = server.get("/packages/lantern.zip");
    ASSERT_TRUE(before);
    EXPECT_EQ(server.get("/packages/lantern.zip")->body, before->body); // unchanged folder, same package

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

TEST_F(CampaignServerTest, RequestsForAnythingTheStoreDoesNotOfferGet404) {
    writeFile(m_dir.path() + QStringLiteral("/secret.txt"), "outside the store");
    writeFile(m_dir.path() + QStringLiteral("/elsewhere/campaign.json"), R"({"slug": "elsewhere"})");
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/elsewhere"), root() + QStringLiteral("/elsewhere")));
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/secret.txt"), lantern() + QStringLiteral("/leak.jpg")));

    ServerRun server(root());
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
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
        EXPECT_EQ(result->body.find("outside"), std::string::npos);
    }
    EXPECT_TRUE(server.output().contains(QStringLiteral("%1/elsewhere: it is a link that leads outside").arg(root())));
}

TEST_F(CampaignServerTest, SigintAndSigtermStopTheServerCleanly) {
    for (const auto& [signal, name] : {std::pair(SIGTERM, "SIGTERM"), std::pair(SIGINT, "SIGINT")}) {
        SCOPED_TRACE(name);
        ServerRun server(root());
        ASSERT_TRUE(server.get("/api/v1/campaigns"));
        EXPECT_EQ(server.stopWith(signal), 0);
        EXPECT_TRUE(server.output().contains(QStringLiteral("Stopping on %1\n").arg(QLatin1String(name))));
    }
}

TEST_F(CampaignServerTest, ExportWritesTheSameStoreAsStaticFiles) {
    const QString site = m_dir.path() + QStringLiteral("/site");
    ASSERT_EQ(exportStore(root(), site), 0);

    ServerRun server(root());
    const httplib::Result catalogue = server.get("/api/v1/campaigns");
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(readFile(site + QStringLiteral("/api/v1/campaigns")), QByteArray::fromStdString(catalogue->body));
    EXPECT_EQ(readFile(site + QStringLiteral("/packages/lantern.zip")),
              QByteArray::fromStdString(server.get("/packages/lantern.zip")->body));
    EXPECT_EQ(asFiles(unzip(readFile(site + QStringLiteral("/packages/quiet.zip")).toStdString())),
              filesBelow(root() + QStringLiteral("/quiet")));

    const Files written = filesBelow(site);
    std::vector<QString> names;
    for (const auto& entry : written)
        names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<QString>{"api/v1/campaigns", "covers/lantern/cover.jpg", "packages/lantern.zip",
                                           "packages/quiet.zip"}));
    EXPECT_EQ(written.at(QStringLiteral("covers/lantern/cover.jpg")), readFile(lantern() + QStringLiteral("/cover.jpg")));
}

TEST_F(CampaignServerTest, ExportOfAMissingRootFailsAndKeepsThePublishedCatalogue) {
    const QString site = m_dir.path() + QStringLiteral("/site");
    ASSERT_TRUE(writeFile(site + QStringLiteral("/api/v1/campaigns"), "[{\"slug\":\"kept\"}]"));
    EXPECT_EQ(exportStore(m_dir.path() + QStringLiteral("/typo"), site), 1);
    EXPECT_EQ(readFile(site + QStringLiteral("/api/v1/campaigns")), "[{\"slug\":\"kept\"}]");
}

// Installed as <prefix>/bin with a store in <prefix>/share/talevar/store, the server serves that
// store by default, even here, where the source tree it was built from (and its sample store,
// with other campaigns than the fixture's) still exists.
TEST_F(CampaignServerTest, InstalledServerServesTheInstalledStoreByDefault) {
    const QString prefix = m_dir.path() + QStringLiteral("/prefix");
    const QString installed = prefix + QStringLiteral("/bin/talevar-campaign-server");
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALEVAR_SERVER_PATH), installed));
    copyTree(root(), prefix + QStringLiteral("/share/talevar/store"));

    const QString site = m_dir.path() + QStringLiteral("/site");
    QProcess exporter;
    exporter.start(installed, {QStringLiteral("--export"), site});
    ASSERT_TRUE(exporter.waitForFinished(30000));
    ASSERT_EQ(exporter.exitCode(), 0) << exporter.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(site + QStringLiteral("/packages/lantern.zip")));
    EXPECT_TRUE(QFileInfo::exists(site + QStringLiteral("/packages/quiet.zip")));
    EXPECT_EQ(filesBelow(site).size(), 4U);
}

} // namespace
} // namespace talevar::test
