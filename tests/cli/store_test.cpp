// talevar-cli store list|install against a campaign server on 127.0.0.1.
#include "cli/cli_runner.h"
#include "support/store_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

class CliStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.server().started());
        store.setCatalog(QStringLiteral(R"([{"slug":"road","id":"road_id","title":"The Road","author":"Ann","size":"2 KB",)"
                                        R"("download_url":"/packages/road.zip"},)"
                                        R"({"slug":"gone","title":"Gone","download_url":"/packages/gone.zip"}])")
                             .toUtf8());
        store.put(QStringLiteral("road.zip"), campaignPackage(QStringLiteral("road"), QStringLiteral("The Road")));
    }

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
    EXPECT_EQ(r.outLines(), (QStringList{QStringLiteral("road\tThe Road\tBy Ann \u2022 2 KB"),
                                         QStringLiteral("gone\tGone\tBy Unknown \u2022 ")}));
}

TEST_F(CliStoreTest, InstallPutsTheCampaignIntoTheDocumentsFolder) {
    const CliRun r = run({QStringLiteral("store"), QStringLiteral("install"), QStringLiteral("road")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.outLines(),
              QStringList{QStringLiteral("Installed \"The Road\" into %1/road").arg(docs.campaignsDir())});
    EXPECT_TRUE(QFileInfo(docs.campaignsDir() + QStringLiteral("/road/chapter_01/story.json")).isFile());
}

TEST_F(CliStoreTest, FailuresEndInOneErrorLineAndStatusTwo) {
    const QString down = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    struct Case {
        const char* name;
        QStringList args;
        QString error;
    };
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
        const CliRun r = runCli(args, docs);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.trimmed().endsWith(c.error)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(docs.campaignsDir() + QStringLiteral("/gone")));
}

TEST_F(CliStoreTest, ServerDownAlsoLogsTheCatalogueLine) {
    const QString down = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    const CliRun r = runCli({QStringLiteral("store"), QStringLiteral("list"), QStringLiteral("--server"), down}, docs);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Failed to fetch remote catalog from %1: Connection refused").arg(down)));
}

} // namespace
} // namespace talevar::test
