/*
 * Checks how the game's state is copied, resolved to asset paths and stored. Copies are made by
 * naming just the fields to change, so the tests look both at what changed and at what stayed.
 * Asset paths are checked through a table fed to stateWith, which builds a state with or without a
 * campaign and a chapter. The player tests go from JSON text to a value and back to text.
 */
#include "core/models/game_state.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace talevar;

namespace {

TEST(GameStateCopy, UnsetAndNullArgumentsKeepValues) {
    const GameState initial;
    const GameState rolling = initial.copyWith({.isRolling = true});
    EXPECT_TRUE(rolling.isRolling);
    EXPECT_FALSE(rolling.isInGame);
    EXPECT_EQ(rolling.currentNodeId, "");
    EXPECT_FALSE(rolling.lastRollOutcome.has_value());

    const GameState withRoll = rolling.copyWith({.lastRollOutcome = RollOutcome{14, -1, 2, 15, true}});
    // An empty optional means "keep", the same as a field left out, so copyWith cannot be used to
    // clear an earlier roll.
    const GameState after = withRoll.copyWith({.currentNodeId = QStringLiteral("hall"), .lastRollOutcome = std::nullopt});
    ASSERT_TRUE(after.lastRollOutcome.has_value());
    EXPECT_EQ(after.lastRollOutcome->total, 15);
    EXPECT_EQ(after.currentNodeId, "hall");
    EXPECT_TRUE(after.isRolling);
}

// A null path leaves that manifest unset, which is how the table asks for a state with no campaign
// or no chapter.
GameState stateWith(const char* campaignPath, const char* chapterPath, const char* cover = "cover.jpg") {
    GameState s;
    if (campaignPath) {
        CampaignManifest c;
        c.path = QString::fromUtf8(campaignPath);
        c.coverAsset = QString::fromUtf8(cover);
        s.activeCampaign = c;
    }
    if (chapterPath) {
        ChapterManifest ch;
        ch.path = QString::fromUtf8(chapterPath);
        s.activeChapter = ch;
    }
    return s;
}

// A plain name goes under campaign and chapter, while a leading slash or the name
// default_scene.jpg skips the chapter. Names under assets/ and https addresses pass unchanged. An
// empty name gives the campaign's cover, or the built-in default scene without a campaign.
// Repeated slashes at the joints collapse to one, but backslashes stay.
TEST(GameStateResolveAsset, RulesInOrder) {
    const struct {
        const char* campaign;
        const char* chapter;
        const char* asset;
        const char* expected;
    } table[] = {
        {"C:/camp/crypt/", "/chapter_01/", "scene.jpg", "C:/camp/crypt/chapter_01/scene.jpg"},
        {"C:/camp/crypt/", "/chapter_01/", "/item_key.jpg", "C:/camp/crypt/item_key.jpg"},
        {"C:/camp/crypt/", "/chapter_01/", "default_scene.jpg", "C:/camp/crypt/default_scene.jpg"},
        {"C:/camp/crypt/", "/chapter_01/", "assets/x.jpg", "assets/x.jpg"},
        {"C:/camp/crypt/", "/chapter_01/", "https://h/x.jpg", "https://h/x.jpg"},
        {"C:/camp/crypt//", "ch", "//deep/x.jpg", "C:/camp/crypt/ch/deep/x.jpg"},
        {"/c", nullptr, "scene.jpg", "/c/scene.jpg"},
        {nullptr, nullptr, "hall.jpg", "assets/campaigns/sunken_vault/hall.jpg"},
        {nullptr, nullptr, "", "assets/campaigns/sunken_vault/default_scene.jpg"},
        {"/camp/a", "ch", "", "/camp/a/cover.jpg"},
        {"D:\\camp\\a/", "ch", "x.jpg", "D:\\camp\\a/ch/x.jpg"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.asset);
        EXPECT_EQ(stateWith(row.campaign, row.chapter).resolveAsset(QString::fromUtf8(row.asset)),
                  QString::fromUtf8(row.expected));
    }
    EXPECT_EQ(stateWith("/camp/a", nullptr, "/art/c.jpg").resolveAsset(""), "/camp/a/art/c.jpg");
}

TEST(PlayerStateJson, RequiredProtagonistStrictFlagsAndKeyOrder) {
    EXPECT_THROW(PlayerState::fromJson(test::parse(R"({"wealth":3})")), FormatError);
    EXPECT_THROW(PlayerState::fromJson(test::parse(R"({"protagonist":{},"wealth":1.5})")), FormatError);
    const PlayerState s =
        PlayerState::fromJson(test::parse(R"({"protagonist":{"name":"N"},"flags":{"a":true,"b":"yes","c":1},"wealth":4})"));
    EXPECT_TRUE(s.flags.value("a"));
    // The fallback is true, so a false result proves the key was stored as false and not dropped.
    EXPECT_FALSE(s.flags.value("b", true));
    EXPECT_FALSE(s.flags.value("c", true));
    EXPECT_EQ(s.wealth, 4);
    // One flag is true here; the wealth of 4 adds nothing to the 50.
    EXPECT_EQ(s.score(), 50);
    const QByteArray out = json::dump(s.toJson());
    EXPECT_TRUE(out.startsWith(R"({"protagonist":{"name":"N")"));
    EXPECT_TRUE(out.endsWith(R"("wealth":4,"inventory":[],"flags":{"a":true,"b":false,"c":false}})")) << out.constData();
}

TEST(PlayerStateCopy, CopiesHaveIndependentCollections) {
    PlayerState source(Protagonist{}, 10, {}, {});
    source.flags.insert("lit", true);
    PlayerState copy = source.copyWith(source.protagonist);
    // Changes go to the copy after it is made, so storage shared between the two would show up in
    // the source.
    copy.inventory.append(InventoryItem{});
    copy.flags.insert("dark", true);
    copy.protagonist.health.current = 1;
    EXPECT_TRUE(source.inventory.isEmpty());
    EXPECT_EQ(source.flags.size(), 1u);
    EXPECT_EQ(source.protagonist.health.current, 10);
    EXPECT_EQ(copy.wealth, 10);
}

} // namespace
