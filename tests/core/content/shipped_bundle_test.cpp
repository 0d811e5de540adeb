/*
 * Reads the resources compiled into the program through the campaign and character storage
 * services and checks that what they refer to is there. The fixture offers two helpers: one finds
 * the bundled campaign, the other tells whether a key leads to a picture that decodes. The tests
 * follow references from the manifest to items, chapters and story nodes, and from characters to
 * portraits, so a renamed or forgotten file fails here. The keys are resolved by the models' own
 * methods where they have one, which puts those path rules under test too.
 */
#include "core/models/game_models.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/story_loader.h"
#include "support/test_support.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace talevar;

namespace {

// The compiled-in bundle is what a reader sees on the first start.
class ShippedBundle : public ::testing::Test {
protected:
    // False both for a key the bundle does not know and for bytes that QImage cannot decode, so a
    // damaged or misnamed file counts as absent.
    bool isPicture(const QString& key) const {
        const auto bytes = bundle->loadBytes(key);
        return bytes && !QImage::fromData(*bytes).isNull();
    }
    // Loads the campaigns anew on each call and returns a copy. If the campaign is missing, the
    // failure is recorded but the test runs on with an empty manifest, so the first failure
    // reported is the one to read.
    CampaignManifest sunkenVault() const {
        for (const CampaignManifest& c : CampaignStorageService(bundle).loadAllInstalledCampaigns())
            if (c.slug == "sunken_vault")
                return c;
        ADD_FAILURE() << "The Sunken Vault is not listed";
        return {};
    }

    // Not used by name in the tests; it is held as a member so that a temporary documents folder
    // exists for as long as each test runs.
    test::TempDocuments docs;
    AssetBundlePtr bundle = std::make_shared<ResourceAssetBundle>();
};

TEST_F(ShippedBundle, TheSunkenVaultIsListedWithAllItsChaptersAndPictures) {
    const CampaignManifest vault = sunkenVault();
    EXPECT_TRUE(vault.isBundled);
    EXPECT_EQ(vault.title, "The Sunken Vault");
    // Has to stop the test, since first() on an empty list is not allowed.
    ASSERT_GE(vault.chapters.size(), 2);
    EXPECT_EQ(vault.chapters.first().title, "The Warded Threshold");
    // No chapter may be listed whose content is not in the bundle.
    EXPECT_EQ(vault.installedChapters(), vault.chapters);
    EXPECT_TRUE(isPicture(vault.resolvedCoverPath()));
    EXPECT_TRUE(isPicture("assets/campaigns/sunken_vault/default_scene.jpg"));
    EXPECT_TRUE(isPicture("assets/characters/character.jpg"));
    for (const auto& [id, item] : vault.items) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(item.name.isEmpty());
        EXPECT_TRUE(isPicture(vault.path + "/" + item.asset));
    }
}

TEST_F(ShippedBundle, EveryScenePictureOfEveryChapterExists) {
    const CampaignManifest vault = sunkenVault();
    for (const ChapterManifest& chapter : vault.chapters) {
        SCOPED_TRACE(chapter.path.toStdString());
        const StoryCampaign story = StoryCampaign::fromText(loadChapterStoryText(vault, chapter));
        EXPECT_TRUE(isPicture(vault.path + "/" + chapter.path + "/cover.jpg"));
        // resolveAsset works from the active campaign and chapter, so both are set before any node
        // is looked at.
        GameState state;
        state.activeCampaign = vault;
        state.activeChapter = chapter;
        for (const auto& [id, node] : story.nodes) {
            SCOPED_TRACE(id.toStdString());
            // The illustration takes precedence over the background. A node with neither passes an
            // empty name on, and that too has to resolve to a picture.
            QString scene = node.asset("illustration");
            if (scene.isEmpty())
                scene = node.asset("background");
            EXPECT_TRUE(isPicture(state.resolveAsset(scene).trimmed()));
        }
    }
}

TEST_F(ShippedBundle, StockAndDefaultCharactersHavePortraitsInTheBundle) {
    const CharacterStorageService characters(bundle);
    const QList<Protagonist> stock = characters.loadBundledStockCharacters();
    ASSERT_GE(stock.size(), 3);
    QStringList classes;
    for (const Protagonist& p : stock) {
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_TRUE(isPicture(p.effectivePortraitPath()));
        classes.append(p.characterClass);
    }
    // The sizes only stay equal if no two stock characters share a class.
    classes.removeDuplicates();
    EXPECT_EQ(classes.size(), stock.size());
    EXPECT_TRUE(std::any_of(stock.begin(), stock.end(), [](const Protagonist& p) {
        return p.portraitAsset.startsWith("assets/characters/kaleen_shadowmend");
    }));

    const std::optional<Protagonist> hero = characters.loadCampaignDefaultCharacter(sunkenVault());
    ASSERT_TRUE(hero.has_value());
    EXPECT_TRUE(isPicture(hero->effectivePortraitPath()));
    // Points into hero, so hero has to outlive it. The starting inventory and wealth are part of
    // this progress record, not of the character itself.
    const CampaignProgressRecord* start = hero->progressFor("sunken_vault", "sunken_vault");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(start->inventory.isEmpty());
    EXPECT_GT(start->wealth, 0);
}

} // namespace
