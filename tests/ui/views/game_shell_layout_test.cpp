#include "core/models/game_state.h"
#include "ui/views/game_shell_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace talevar;

namespace {

TEST(GameShellLayoutTest, WindowIsWideWhenAtLeastAsWideAsHigh) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        QSizeF window;
        bool wide;
    } cases[] = {
        {{1000, 1000}, true},  // a square is wide
        {{800, 1000}, false},
        {{1280, 860}, true},
        {{1000, 1001}, false},
        {{nan, 500}, false},
        {{500, nan}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        EXPECT_EQ(isWideWindow(c.window), c.wide);
    }
}

TEST(GameShellLayoutTest, BodyLayoutFollowsTheBodySize) {
    const struct {
        QSize body;
        StoryBodyLayout layout;
        QRect illustration;
        QRect situation;
        QSize content;
        bool embedded;
    } cases[] = {
        // 380 to spare: side by side, the panel takes the rest.
        {{1280, 900}, StoryBodyLayout::SideBySide, {0, 0, 900, 900}, {900, 0, 380, 900}, {1280, 900}, false},
        // Only 200 to spare: the panel keeps 320 and the illustration is cropped to the rest,
        // so nothing scrolls sideways.
        {{1100, 900}, StoryBodyLayout::NarrowPanel, {0, 0, 780, 900}, {780, 0, 320, 900}, {1100, 900}, false},
        // Exactly 320 to spare is enough for the row.
        {{1220, 900}, StoryBodyLayout::SideBySide, {0, 0, 900, 900}, {900, 0, 320, 900}, {1220, 900}, false},
        // A square body is not wide enough for the row.
        {{900, 900}, StoryBodyLayout::NarrowPanel, {0, 0, 580, 900}, {580, 0, 320, 900}, {900, 900}, false},
        // Narrower than the panel itself: the panel takes it all.
        {{300, 200}, StoryBodyLayout::NarrowPanel, {0, 0, 0, 200}, {0, 0, 300, 200}, {300, 200}, false},
        // Taller than wide: the column, panel below the square and embedded.
        {{800, 868}, StoryBodyLayout::Column, {0, 0, 800, 800}, {0, 800, 800, 0}, {800, 800}, true},
        {{0, 0}, StoryBodyLayout::NarrowPanel, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.body.width() << "x" << c.body.height());
        const StoryBodyGeometry g = storyBodyGeometry(c.body);
        EXPECT_EQ(g.layout, c.layout);
        EXPECT_EQ(g.illustration, c.illustration);
        EXPECT_EQ(g.situation, c.situation);
        EXPECT_EQ(g.content, c.content);
        EXPECT_EQ(g.situationEmbedded, c.embedded);
    }
}

TEST(GameShellLayoutTest, TitleIsTheFirstNameThatExists) {
    CampaignManifest crypt;
    crypt.title = QStringLiteral("Crypt of Ash");
    CampaignManifest untitled;
    untitled.title = QString();
    auto story = std::make_shared<StoryCampaign>();
    story->title = QStringLiteral("Chapter One");

    GameState none;
    GameState storyOnly;
    storyOnly.story = story;
    GameState both;
    both.activeCampaign = crypt;
    both.story = story;
    GameState emptyTitle;
    emptyTitle.activeCampaign = untitled;
    emptyTitle.story = story;

    const struct {
        const char* name;
        const GameState& state;
        QString title;
    } cases[] = {
        {"nothing loaded", none, QStringLiteral("Talevar")},
        {"story only", storyOnly, QStringLiteral("Chapter One")},
        {"campaign wins over story", both, QStringLiteral("Crypt of Ash")},
        {"empty campaign title stays empty", emptyTitle, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shellTitle(c.state), c.title);
    }
}

} // namespace
