/*
 * Runs the campaign service against a temporary documents folder and a fixture bundle, and checks
 * what it lists, finds and deletes together with the lines it logs. The table-driven cases put
 * files on disk, start a log capture and then call the service, in that order, so that setup does
 * not show up among the captured lines. Listing yields manifests which the static finders search
 * and which deletion takes as its argument; the deletion test goes through that whole chain.
 * Shared constants hold the log starts for the two fixture campaigns that fail to parse and for a
 * registry that fails to load.
 */
#include "core/services/campaign_storage_service.h"
#include "core/util/log.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace talevar {
namespace {

using test::TempDocuments;
using test::writeFile;

struct InstalledFolder {
    enum Kind { Campaign, NoManifest, LooseFile } kind;
    const char* name;
    const char* manifest = "";
};

void install(const TempDocuments& docs, const QList<InstalledFolder>& folders) {
    for (const InstalledFolder& f : folders) {
        const QString path = docs.campaignsDir() + "/" + f.name;
        switch (f.kind) {
        case InstalledFolder::Campaign:
            writeFile(path + "/campaign.json", f.manifest);
            break;
        case InstalledFolder::NoManifest:
            // Some other file makes the folder exist while campaign.json is still missing from it.
            writeFile(path + "/cover.jpg", "jpg");
            break;
        case InstalledFolder::LooseFile:
            writeFile(path, f.manifest);
            break;
        }
    }
}

// The slug is printed untrimmed: "SUNKEN_vault " keeps its trailing space, hence the two spaces
// before "installed" in the expected text. This shows that trimming serves the comparison and
// leaves the listed manifest as written.
QStringList describe(const QList<CampaignManifest>& campaigns) {
    QStringList out;
    for (const CampaignManifest& c : campaigns)
        out.append(c.slug + (c.isBundled ? " shipped" : " installed"));
    return out;
}

// Each logged line must start with the expected text ("<campaigns>" stands for the folder) and
// carry an error text after it.
void expectLogLines(const QStringList& logged, const QStringList& expectedStarts, const QString& campaigns) {
    // ASSERT leaves this helper but not the calling test. It keeps the loop from indexing past the
    // end of the expected list.
    ASSERT_EQ(logged.size(), expectedStarts.size()) << logged.join('\n').toStdString();
    for (qsizetype i = 0; i < logged.size(); ++i) {
        // replace() changes a string in place, so it needs a copy of the const list's element.
        const QString start = QString(expectedStarts[i]).replace("<campaigns>", campaigns);
        // The size check fails a line that ends right after the expected start, because the reason
        // would be missing.
        EXPECT_TRUE(logged[i].startsWith(start) && logged[i].size() > start.size())
            << logged[i].toStdString() << "\n  expected to start with " << start.toStdString();
    }
}

// Both shipped failures show up in each case that reads "bundle", this one first and after lines
// about installed campaigns.
const QString kBrokenShipped = "[CampaignStorage] Failed parsing bundled campaign at assets/campaigns/broken: ";
const QString kAbsentShipped = "[CampaignStorage] Failed parsing bundled campaign at assets/campaigns/absent: ";
const QString kRegistryFailed = "[CampaignStorage] Failed loading assets/registry.json: ";

// An installed campaign hides a shipped one when either its id or its slug equals either key of
// the shipped one, trimmed and without regard to case. For example, the installed id " Demo"
// becomes "demo" and hides the campaign whose slug is demo although that one's id is demo-id. The
// rule works across the two groups only: two installed campaigns with the slug "twin" both stay. A
// failure in one campaign is logged and does not stop the others from being listed.
TEST(CampaignStorageService, LoadsInstalledThenShippedCampaignsAndMergesByIdAndSlug) {
    const struct {
        const char* name;
        QList<InstalledFolder> installed;
        const char* bundle;
        bool documentsUsable;
        QStringList expected;
        QStringList logStarts;
    } cases[] = {
        {"no documents folder: shipped campaigns only, no user failure",
         {}, "bundle", false,
         {"demo shipped", "vault shipped", "plain shipped"},
         {kBrokenShipped, kAbsentShipped}},
        {"a folder without manifest is skipped silently, a broken one is logged, loose files ignored",
         {{InstalledFolder::NoManifest, "a_empty"},
          {InstalledFolder::Campaign, "b_broken", R"({"title": 5})"},
          {InstalledFolder::Campaign, "c_good", R"({"id": "good-id", "slug": "good"})"},
          {InstalledFolder::LooseFile, "loose.json", R"({"id": "loose", "slug": "loose"})"}},
         "bundle", true,
         {"good installed", "demo shipped", "vault shipped", "plain shipped"},
         {"[CampaignStorage] Failed loading user campaign from <campaigns>/b_broken: ", kBrokenShipped,
          kAbsentShipped}},
        {"an installed slug hides a shipped id and an installed id a shipped slug, whatever the case",
         {{InstalledFolder::Campaign, "a", R"({"id": "a-id", "slug": "SUNKEN_vault "})"},
          {InstalledFolder::Campaign, "b", R"({"id": " Demo", "slug": "b"})"}},
         "bundle", true,
         {"SUNKEN_vault  installed", "b installed", "plain shipped"},
         {kBrokenShipped, kAbsentShipped}},
        {"an installed campaign with an empty id hides shipped campaigns without id",
         {{InstalledFolder::Campaign, "own", R"({"slug": "own"})"}},
         "bundle", true,
         {"own installed", "demo shipped", "vault shipped"},
         {kBrokenShipped, kAbsentShipped}},
        {"duplicates within the installed campaigns are kept",
         {{InstalledFolder::Campaign, "a", R"({"id": "x", "slug": "twin"})"},
          {InstalledFolder::Campaign, "b", R"({"id": "y", "slug": "twin"})"}},
         "bundle", true,
         {"twin installed", "twin installed", "demo shipped", "vault shipped", "plain shipped"},
         {kBrokenShipped, kAbsentShipped}},
        {"a registry that is not an object lists installed campaigns only",
         {{InstalledFolder::Campaign, "own", R"({"id": "own-id", "slug": "own"})"}},
         "bad_registry", true,
         {"own installed"},
         {kRegistryFailed}},
        {"a bundle without registry lists installed campaigns only",
         {{InstalledFolder::Campaign, "own", R"({"id": "own-id", "slug": "own"})"}},
         "no_such_bundle", true,
         {"own installed"},
         {kRegistryFailed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments docs;
        install(docs, c.installed);
        if (!c.documentsUsable)
            test::makeDocumentsUnusable(docs);
        LogCapture log;
        const QList<CampaignManifest> campaigns =
            CampaignStorageService(test::storageBundle(c.bundle)).loadAllInstalledCampaigns();
        // Compares the order as well: installed campaigns by folder name, then the shipped ones.
        // EXPECT lets the log check below still run on a mismatch.
        EXPECT_EQ(describe(campaigns), c.expected);
        expectLogLines(log.lines(), c.logStarts, docs.campaignsDir());
    }
}

TEST(CampaignStorageService, ManifestsCarryTheirFolderAndOrigin) {
    TempDocuments docs;
    const CampaignStorageService service(test::storageBundle());
    // Without this precondition the check for the created folder below would prove nothing.
    ASSERT_FALSE(QFileInfo::exists(docs.campaignsDir()));
    // This call is what creates the folder, so it has to come before the isDir check.
    EXPECT_EQ(service._userCampaignsDir(), docs.campaignsDir());
    EXPECT_TRUE(QFileInfo(docs.campaignsDir()).isDir()) << "the campaigns folder is created on lookup";

    writeFile(docs.campaignsDir() + "/quest/campaign.json", R"({"id": "q", "slug": "quest"})");
    const QList<CampaignManifest> campaigns = service.loadAllInstalledCampaigns();
    // One installed campaign plus the three readable shipped ones. The count is asserted because
    // fixed indexes follow, with the installed campaign first.
    ASSERT_EQ(campaigns.size(), 4);
    EXPECT_EQ(campaigns[0].path, docs.campaignsDir() + "/quest");
    EXPECT_FALSE(campaigns[0].isBundled);
    EXPECT_EQ(campaigns[1].path, "assets/campaigns/demo");
    EXPECT_TRUE(campaigns[1].isBundled);
    // The path of a shipped campaign is relative to the bundle and means nothing on disk, so the
    // manifest has to carry the bundle with it.
    EXPECT_NE(campaigns[1].bundle, nullptr);
}

CampaignManifest manifest(const char* json, const QString& path) {
    return CampaignManifest::fromJson(test::parse(json), path, false);
}

// A key matches an exact id or a piece of the path: "campaigns/bet" occurs in
// "assets/campaigns/beta" but not in the alpha path. "Beta" fits neither, since path pieces are
// case-sensitive too. An unmatched key yields the first campaign, so a caller that needs an exact
// hit must compare the id itself; only an empty list gives no result.
TEST(CampaignStorageService, FindCampaignMatchesIdOrPathPieceElseTheFirst) {
    const QList<CampaignManifest> campaigns = {
        manifest(R"({"id": "alpha"})", "/docs/Talevar/campaigns/alpha_folder"),
        manifest(R"({"id": "beta"})", "assets/campaigns/beta"),
    };
    const struct {
        const char* key;
        QString expectedId;
    } cases[] = {
        {"beta", "beta"},
        {"campaigns/bet", "beta"},
        {"Beta", "alpha"}, // ids compare exactly
        {"nothing", "alpha"},
        {"", "alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<CampaignManifest> found = CampaignStorageService::findCampaign(campaigns, c.key);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->id, c.expectedId);
    }
    EXPECT_FALSE(CampaignStorageService::findCampaign({}, "alpha").has_value());
}

// "finale" finds the second chapter through its path. "chapter_02" does not find it although its
// number is 2, so no file name is derived from the number, and the first chapter is returned
// instead.
TEST(CampaignStorageService, FindChapterMatchesIdOrPathElseTheFirst) {
    const CampaignManifest campaign = manifest(
        R"({"chapters": [{"id": "intro", "number": 1}, {"id": "two", "number": 2, "path": "finale"}]})", "/c");
    const struct {
        const char* key;
        QString expectedId;
    } cases[] = {
        {"two", "two"},
        {"finale", "two"},
        {"intro", "intro"},
        {"Two", "intro"},
        {"chapter_02", "intro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<ChapterManifest> found = CampaignStorageService::findChapter(campaign, c.key);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->id, c.expectedId);
    }
    // With no chapters there is no first one to fall back on.
    EXPECT_FALSE(CampaignStorageService::findChapter(manifest("{}", "/c"), "intro").has_value());
}

// An untouched saved character of the campaign: the clean-up deletes it, which shows it ran.
const char* kUntouchedWalker =
    R"({"name": "Walker", "campaign_progress": {"%1": {"moves": 0, "visited_node_ids": ["start"]}}})";

TEST(CampaignStorageService, DeleteCampaignRefusesShippedOnesAndCleansUpBeforeDeleting) {
    // AlreadyRemoved loses its folder after the manifest was loaded, so the service is handed a
    // manifest whose folder no longer exists. LinkedFolder puts a symbolic link where the campaign
    // folder would be.
    enum Setup { Shipped, Installed, AlreadyRemoved, LinkedFolder };
    const struct {
        const char* name;
        Setup setup;
        bool expectedResult;
        bool expectedCleanUp;
        QString expectedLog;
    } cases[] = {
        {"shipped campaign", Shipped, false, false, "[CampaignStorage] Cannot delete bundled campaign: demo"},
        {"installed campaign", Installed, true, true, "[CampaignStorage] Successfully uninstalled campaign: quest"},
        {"installed campaign whose folder is already gone", AlreadyRemoved, true, true,
         "[CampaignStorage] Successfully uninstalled campaign: quest"},
        {"installed campaign folder that is a link", LinkedFolder, true, true,
         "[CampaignStorage] Successfully uninstalled campaign: quest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments docs;
        const QString folder = docs.campaignsDir() + "/quest";
        const QString linkTarget = docs.path() + "/elsewhere/quest";
        const QString manifestJson = R"({"id": "quest-id", "slug": "quest"})";
        if (c.setup == LinkedFolder) {
            writeFile(linkTarget + "/campaign.json", manifestJson.toUtf8());
            // QFile::link does not create parent folders, so the campaigns folder must exist
            // first.
            QDir().mkpath(docs.campaignsDir());
            ASSERT_TRUE(QFile::link(linkTarget, folder));
        } else if (c.setup != Shipped) {
            writeFile(folder + "/campaign.json", manifestJson.toUtf8());
        }
        const CampaignStorageService service(test::storageBundle());
        // The manifest comes from a real listing, so its origin flag and path are those the
        // service sets itself.
        const std::optional<CampaignManifest> campaign =
            CampaignStorageService::findCampaign(service.loadAllInstalledCampaigns(), c.setup == Shipped ? "demo-id" : "quest-id");
        ASSERT_TRUE(campaign.has_value());
        const QString walker = docs.charactersDir() + "/walker.json";
        // The progress record is keyed by the campaign's slug, which ties this character to the
        // campaign being deleted.
        writeFile(walker, QString(kUntouchedWalker).arg(campaign->slug).toUtf8());
        if (c.setup == AlreadyRemoved)
            QDir(folder).removeRecursively();

        // Starts after the listing, whose own failure lines would otherwise join the single line
        // expected from the deletion.
        LogCapture log;
        EXPECT_EQ(service.deleteCampaign(*campaign), c.expectedResult);
        EXPECT_EQ(log.lines(), QStringList{c.expectedLog});
        EXPECT_EQ(QFileInfo::exists(walker), !c.expectedCleanUp);
        if (c.setup != Shipped) {
            // exists() follows links and is false for a dangling one, so isSymLink() is needed to
            // notice a link left behind.
            EXPECT_FALSE(QFileInfo(folder).exists() || QFileInfo(folder).isSymLink());
        }
        if (c.setup == LinkedFolder) {
            EXPECT_TRUE(QFileInfo::exists(linkTarget + "/campaign.json")) << "the link's target is not emptied";
        }
    }
}

} // namespace
} // namespace talevar
