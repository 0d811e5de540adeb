// Picture references of a campaign on disk that climb out of its folder count as missing.
#include "core/models/campaign_models.h"
#include "core/models/game_state.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace talevar {
namespace {

// Builds the state in memory, and none of these tests write files, so the expected paths come from
// the text of the references. The bundled flag decides whether climbing out is checked at all.
GameState inCampaign(bool bundled, const QString& cover = QStringLiteral("cover.jpg")) {
    CampaignManifest c;
    c.path = QStringLiteral("/docs/Talevar/campaigns/crypt");
    c.isBundled = bundled;
    c.coverAsset = cover;
    ChapterManifest ch;
    ch.path = QStringLiteral("chapter_01");
    GameState s;
    s.activeCampaign = c;
    s.activeChapter = ch;
    return s;
}

TEST(ContentPaths, AnIllustrationThatClimbsOutShowsTheCoverInstead) {
    // Backslashes do not hide a climb. art\..\..\x.jpg is refused even though, joined to
    // chapter_01, it would still end in the campaign folder. Accepted pictures are looked up in
    // the chapter folder, except default_hall.jpg, which resolves to the campaign folder.
    const struct {
        const char* asset;
        const char* expected;
    } cases[] = {
        {"../../../Pictures/x.jpg", "/docs/Talevar/campaigns/crypt/cover.jpg"},
        {"/../../x.jpg", "/docs/Talevar/campaigns/crypt/cover.jpg"},
        {"art\\..\\..\\x.jpg", "/docs/Talevar/campaigns/crypt/cover.jpg"},
        {"C:/Users/x.jpg", "/docs/Talevar/campaigns/crypt/cover.jpg"},
        {"art/hall.jpg", "/docs/Talevar/campaigns/crypt/chapter_01/art/hall.jpg"},
        {"default_hall.jpg", "/docs/Talevar/campaigns/crypt/default_hall.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset);
        EXPECT_EQ(inCampaign(false).resolveAsset(QString::fromUtf8(c.asset)), QString::fromUtf8(c.expected));
    }
    // A cover that climbs out falls back to the campaign's cover.jpg as well.
    EXPECT_EQ(inCampaign(false, "../../../Pictures/x.jpg").resolveAsset(""), "/docs/Talevar/campaigns/crypt/cover.jpg");
    // Shipped campaigns live in the bundle, where nothing lies outside.
    EXPECT_EQ(inCampaign(true).resolveAsset("../x.jpg"), "/docs/Talevar/campaigns/crypt/chapter_01/../x.jpg");
}

TEST(ContentPaths, ACoverThatClimbsOutIsTheDefaultCover) {
    const CampaignManifest onDisk = CampaignManifest::fromJson(
        test::parse(R"({"cover_asset":"../../../Pictures/x.jpg"})"), "/docs/Talevar/campaigns/crypt", false);
    // The manifest applies the same rule by itself, without a GameState, and falls back to
    // cover.jpg in its own folder.
    EXPECT_EQ(onDisk.resolvedCoverPath(), "/docs/Talevar/campaigns/crypt/cover.jpg");
    const CampaignManifest inside =
        CampaignManifest::fromJson(test::parse(R"({"cover_asset":"art/cover.png"})"), "/c", false);
    // A subfolder inside the campaign is allowed, so the fallback does not replace every cover
    // with a folder in it.
    EXPECT_EQ(inside.resolvedCoverPath(), "/c/art/cover.png");
    const CampaignManifest absolute =
        CampaignManifest::fromJson(test::parse(R"({"cover_asset":"/../x.jpg"})"), "/c", false);
    // A leading slash does not make the reference absolute; the step up after it still leads to
    // the default cover.
    EXPECT_EQ(absolute.resolvedCoverPath(), "/c/cover.jpg");
}

} // namespace
} // namespace talevar
