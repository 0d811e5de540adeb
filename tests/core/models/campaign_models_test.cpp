/*
 * Checks how campaign JSON turns into CampaignManifest, ChapterManifest, CampaignItem and
 * CampaignRegistry values and how the first three are written back. Literal JSON goes through
 * test::parse into a fromJson, and the result is compared by field, by dumped text or by the
 * message of the FormatError, so key order and error wording count as behaviour. The chapter tests
 * write story files into a temporary folder before reading the manifest, because
 * installedChapters() and resolvedCoverPath() depend on what the folder or the given bundle holds.
 * The tests share no state and can run in any order.
 */
#include "core/models/campaign_models.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talevar;

namespace {

TEST(CampaignManifestReading, EmptyObjectDefaults) {
    const CampaignManifest m = CampaignManifest::fromJson(test::parse("{}"), "/camp", false);
    EXPECT_EQ(m.id, "");
    EXPECT_EQ(m.slug, "");
    EXPECT_EQ(m.title, "Untitled");
    EXPECT_EQ(m.author, "Anonymous");
    EXPECT_EQ(m.description, "");
    EXPECT_FALSE(m.overview.has_value());
    EXPECT_EQ(m.coverAsset, "cover.jpg");
    EXPECT_FALSE(m.defaultCharacter.has_value());
    EXPECT_TRUE(m.chapters.isEmpty());
    EXPECT_TRUE(m.items.isEmpty());
    // The folder comes from the second argument of fromJson, so the default cover name is joined
    // to /camp.
    EXPECT_EQ(m.resolvedCoverPath(), "/camp/cover.jpg");
    EXPECT_TRUE(m.installedChapters().isEmpty());
}

TEST(CampaignManifestReading, DescriptionOverviewAndOutput) {
    const CampaignManifest a = CampaignManifest::fromJson(test::parse(R"({"overview":"A"})"), "p", false);
    // A missing description borrows the overview's text, while the overview itself stays set.
    EXPECT_EQ(a.description, "A");
    EXPECT_EQ(a.overview.value_or("-"), "A");
    const CampaignManifest b =
        CampaignManifest::fromJson(test::parse(R"({"description":"B","overview":"A","path":"ignored"})"), "p", false);
    EXPECT_EQ(b.description, "B");
    // The caller's folder wins over a "path" key in the JSON, so a manifest that was moved does
    // not keep its old location.
    EXPECT_EQ(b.path, "p");
    const CampaignManifest c = CampaignManifest::fromJson(
        test::parse(R"({"id":"i","items":{"a":{"name":"Rope"},"b":7},"chapters":[{"number":2}]})"), "/c", false);
    // Comparing the whole text also pins what is left out: items, an unset overview and an unset
    // version have no key, while an unset default character is written as null.
    EXPECT_EQ(json::dump(c.toJson()),
              R"({"id":"i","slug":"","title":"Untitled","author":"Anonymous","description":"","cover_asset":"cover.jpg",)"
              R"("default_character":null,"path":"/c","chapters":[{"id":"chapter_02","number":2,"title":"Chapter 2","path":"chapter_02"}]})");
    EXPECT_EQ(json::dump(a.toJson()).count("\"overview\":\"A\""), 1);
    // Entry "b" is 7, not an object, and is dropped without an error. A wrong type inside an item
    // that is an object does throw, as the items.a.weight case below shows.
    ASSERT_EQ(c.items.size(), 1u);
    EXPECT_EQ(c.items.find("a")->name, "Rope");
    // The slug is empty and the folder is /c, so the key "i" can only come from the id.
    EXPECT_EQ(c.campaignKey(), "i");
}

// One bad member at any depth rejects the manifest. The message starts with the way to it from the
// root, with list positions counted from 0 in brackets, as in chapters[0].number.
TEST(CampaignManifestReading, WrongTypesFailWholeManifest) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"title":5})", "title: expected text, found 5"},
        {R"({"chapters":[3]})", "chapters[0]: expected an object, found 3"},
        {R"({"chapters":{}})", "chapters: expected a list, found an object"},
        {R"({"items":[]})", "items: expected an object, found a list"},
        {R"({"items":{"a":{"weight":"heavy"}}})", "items.a.weight: expected a number, found the text \"heavy\""},
        {R"({"chapters":[{"number":"2"}]})", "chapters[0].number: expected a number, found the text \"2\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            CampaignManifest::fromJson(test::parse(c.json), "p", false);
            // Reached only if fromJson returned normally. ADD_FAILURE records the failure without
            // leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "expected a FormatError";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(ChapterManifest, FallbackIdsTitlesAndTruncation) {
    // The number is padded to two digits for a missing id, so 3 gives chapter_03 and 123 stays
    // chapter_123, but the title uses it unpadded. A missing path copies the id unless that is
    // empty, and then it takes the chapter_NN form. Fractions are cut towards zero: -1.5 becomes
    // -1, where rounding down would give -2.
    const struct {
        const char* json;
        const char* id;
        int number;
        const char* title;
        const char* path;
    } table[] = {
        {"{}", "chapter_01", 1, "Chapter 1", "chapter_01"},
        {R"({"number":3})", "chapter_03", 3, "Chapter 3", "chapter_03"},
        {R"({"number":12,"id":"intro"})", "intro", 12, "Chapter 12", "intro"},
        {R"({"number":123})", "chapter_123", 123, "Chapter 123", "chapter_123"},
        {R"({"id":""})", "", 1, "Chapter 1", "chapter_01"},
        {R"({"number":2.9})", "chapter_02", 2, "Chapter 2", "chapter_02"},
        {R"({"number":-1.5})", "chapter_-1", -1, "Chapter -1", "chapter_-1"},
        {R"({"id":"a","path":"b","title":"T"})", "a", 1, "T", "b"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.json);
        const ChapterManifest c = ChapterManifest::fromJson(test::parse(row.json));
        EXPECT_EQ(c.id, QString::fromUtf8(row.id));
        EXPECT_EQ(c.number, row.number);
        EXPECT_EQ(c.title, QString::fromUtf8(row.title));
        EXPECT_EQ(c.path, QString::fromUtf8(row.path));
    }
}

TEST(CampaignItem, DefaultsAndTruncatedValue) {
    const CampaignItem d = CampaignItem::fromJson(test::parse("{}"));
    // Reading an empty object must match a default-constructed item, which keeps the defaults of
    // the reader and of the struct in step.
    EXPECT_EQ(d, CampaignItem{});
    EXPECT_EQ(d.category, "quest");
    EXPECT_DOUBLE_EQ(d.weight, 1.0);
    // The value 9.7 is cut to 9. The weight stays a floating-point number, so an input of 3 is
    // written as 3.0.
    const CampaignItem v = CampaignItem::fromJson(test::parse(R"({"value":9.7,"weight":3})"));
    EXPECT_EQ(v.value, 9);
    EXPECT_EQ(json::dump(v.toJson()),
              R"({"name":"","category":"quest","weight":3.0,"value":9,"description":"","asset":""})");
}

TEST(CampaignManifestChapters, InstalledChaptersAndCoverFollowStoryFilesOnDisk) {
    QTemporaryDir dir;
    const QString root = dir.path();
    // An empty cover_asset makes the cover depend on the installed chapters instead of a named
    // picture.
    const Json manifest = test::parse(R"({"cover_asset":"","chapters":[
        {"id":"one","path":"c1"},{"id":"two","path":"c2"},{"id":"three","path":"c3"}]})");

    // Nothing is on disk yet, so the first listed chapter stands in as the only installed one and
    // supplies the cover path, although c1/cover.jpg does not exist either.
    CampaignManifest none = CampaignManifest::fromJson(manifest, root, false);
    ASSERT_EQ(none.installedChapters().size(), 1);
    EXPECT_EQ(none.installedChapters()[0].id, "one");
    EXPECT_EQ(none.resolvedCoverPath(), root + "/c1/cover.jpg");

    // These are assertions because the counts below mean nothing if a file could not be written.
    ASSERT_TRUE(test::writeFile(root + "/c1/story.json", "{}"));
    ASSERT_TRUE(test::writeFile(root + "/c2/story.json", "{}"));
    ASSERT_TRUE(test::writeFile(root + "/c3/chapter.json", "{}")); // only story.json counts here
    const CampaignManifest two = CampaignManifest::fromJson(manifest, root, false);
    ASSERT_EQ(two.installedChapters().size(), 2);
    EXPECT_EQ(two.installedChapters()[1].id, "two");
    // With chapters one and two installed, the cover comes from the later one, c2.
    EXPECT_EQ(two.resolvedCoverPath(), root + "/c2/cover.jpg");

    const CampaignManifest assetCover =
        CampaignManifest::fromJson(test::parse(R"({"cover_asset":"assets/x/cover.jpg"})"), root, false);
    // A reference starting with assets/ is returned as it is, while the relative one below is
    // joined to the campaign folder.
    EXPECT_EQ(assetCover.resolvedCoverPath(), "assets/x/cover.jpg");
    const CampaignManifest relCover = CampaignManifest::fromJson(test::parse(R"({"cover_asset":"art/c.jpg"})"), root, false);
    EXPECT_EQ(relCover.resolvedCoverPath(), root + "/art/c.jpg");
}

TEST(CampaignManifestChapters, ShippedCampaignTestsTheBundleNotTheWorkingFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeFile(dir.path() + "/assets/campaigns/demo/c1/story.json", "{}"));
    ASSERT_TRUE(test::writeFile(dir.path() + "/assets/campaigns/demo/c2/story.json", "{}"));
    // The bundle is rooted at the temporary folder, so assets/campaigns/demo/c1/story.json is
    // found through it and not relative to the process's working folder.
    auto bundle = std::make_shared<FolderAssetBundle>(dir.path());
    const Json manifest = test::parse(R"({"chapters":[{"path":"c1"},{"path":"c2"},{"path":"c3"}]})");

    const CampaignManifest shipped = CampaignManifest::fromJson(manifest, "assets/campaigns/demo", true, bundle);
    // Chapter c3 has no story file in the bundle and is left out.
    EXPECT_EQ(shipped.installedChapters().size(), 2);
    // Without its bundle a shipped campaign still lists its first chapter.
    const CampaignManifest orphan = CampaignManifest::fromJson(manifest, "assets/campaigns/demo", true);
    EXPECT_EQ(orphan.installedChapters().size(), 1);
}

TEST(CampaignRegistry, PathsAreTextForms) {
    // A number inside the list becomes its text form, 7 to "7", but a value that is not a list at
    // all throws.
    EXPECT_EQ(CampaignRegistry::fromJson(test::parse(R"({"installed_campaign_paths":["assets/campaigns/a",7]})"))
                  .installedCampaignPaths,
              QStringList({"assets/campaigns/a", "7"}));
    EXPECT_TRUE(CampaignRegistry::fromJson(test::parse("{}")).installedCampaignPaths.isEmpty());
    EXPECT_THROW(CampaignRegistry::fromJson(test::parse(R"({"installed_campaign_paths":"x"})")), FormatError);
}

} // namespace
