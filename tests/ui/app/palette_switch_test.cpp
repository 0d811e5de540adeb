// Another palette set while the window is up restyles it at once: the story screen, a sheet
// and the location map take the new colours with no restart, and setting the first palette
// again gives back the very same pixels.
#include "app/game_engine_app.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/theme.h"
#include "ui/views/game_shell.h"
#include "ui/views/location_map_view.h"
#include "ui/views/situation_choices_view.h"
#include "ui/views/story_body.h"
#include "ui/views/story_fixture.h"
#include "core/state/providers.h"
#include "ui/widgets/map_viewer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace talevar;

namespace {

// Every role in the opposite colour, alpha kept: whatever is drawn from roles alone, blended
// or not, comes out as the negative of the dark picture.
Palette negative(const Palette& p) {
    Palette out;
    for (std::size_t i = 0; i < kColorRoleCount; ++i) {
        const QColor c = p.color(ColorRole(i));
        out.setColor(ColorRole(i), QColor(255 - c.red(), 255 - c.green(), 255 - c.blue(), c.alpha()));
    }
    return out;
}

// The share of pixels of after that are the negative of those of before (within rounding).
double negativeShare(const QImage& before, const QImage& after) {
    if (before.size() != after.size() || before.isNull())
        return 0;
    qint64 negatives = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QRgb b = before.pixel(x, y), a = after.pixel(x, y);
            negatives += std::abs(255 - qRed(b) - qRed(a)) <= 3 && std::abs(255 - qGreen(b) - qGreen(a)) <= 3 &&
                         std::abs(255 - qBlue(b) - qBlue(a)) <= 3;
        }
    }
    return double(negatives) / (double(before.width()) * before.height());
}

class PaletteSwitchTest : public ::testing::Test {
protected:
    PaletteSwitchTest() {
        app = std::make_unique<GameEngineApp>(fixture.ctx);
        app->resize(1280, 860);
        app->show();
        app->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(app.get()));
    }
    ~PaletteSwitchTest() override { theme::ThemeManager::instance().setPalette(Palette::dark()); }

    // The window's pixels where widget is, once everything has painted.
    QImage shot(const QWidget* widget) const {
        QApplication::processEvents();
        return app->grab(QRect(widget->mapTo(app.get(), QPoint(0, 0)), widget->size())).toImage();
    }

    test::StoryFixture fixture;
    std::unique_ptr<GameEngineApp> app;
};

TEST_F(PaletteSwitchTest, StoryScreenSheetAndMapTakeANewPaletteAtOnceAndGiveBackTheirPixels) {
    ASSERT_TRUE(fixture.start());
    ASSERT_NE(app->shell(), nullptr);
    SituationChoicesView* story = app->shell()->body()->situation();
    ASSERT_TRUE(QTest::qWaitFor([&] { return story->acceptsInput(); }));

    // Opens an entry's sheet and waits until it has slid in; the widget to look at in it.
    const auto openSheet = [&](int entry) -> QWidget* {
        ModalSheet* sheet = app->shell()->openEntry(entry);
        if (!sheet)
            return nullptr;
        QTest::qWait(600);
        return sheet->surface();
    };
    const struct {
        const char* screen;
        std::function<QWidget*()> open;
        double share; // of pixels that must turn negative: all but a few drawn by Qt's style
    } cases[] = {
        {"story screen", [&]() -> QWidget* { return story; }, 0.99},
        {"character sheet", [&] { return openSheet(2); }, 0.99},
        {"location map",
         [&]() -> QWidget* {
             QWidget* surface = openSheet(1);
             auto* map = surface ? surface->findChild<LocationMapView*>() : nullptr;
             return map ? map->viewer() : nullptr;
         },
         0.99},
    };
    const Palette dark = Palette::dark();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        QWidget* widget = c.open();
        ASSERT_NE(widget, nullptr);
        const QImage before = shot(widget);

        QSignalSpy changed(&theme::ThemeManager::instance(), &theme::ThemeManager::themeChanged);
        theme::ThemeManager::instance().setPalette(negative(dark));
        EXPECT_EQ(changed.size(), 1);
        const QImage after = shot(widget);
        EXPECT_GE(negativeShare(before, after), c.share);

        theme::ThemeManager::instance().setPalette(dark);
        EXPECT_EQ(changed.size(), 2);
        EXPECT_EQ(shot(widget), before);

        if (ModalSheet* sheet = ModalSheet::topSheet(app.get())) {
            sheet->dismiss();
            EXPECT_TRUE(QTest::qWaitFor([&] { return app->findChildren<ModalSheet*>().isEmpty(); }, 5000));
        }
    }
}

TEST(ThemeManager, SettingThePaletteInUseChangesNothing) {
    QSignalSpy changed(&theme::ThemeManager::instance(), &theme::ThemeManager::themeChanged);
    theme::ThemeManager::instance().setPalette(theme::ThemeManager::instance().palette());
    EXPECT_EQ(changed.size(), 0);
}

} // namespace

// The first window starts with the style sheet's first part; the campaign library must look
// the same with it as with the whole sheet, which comes once its first frame is up.
TEST(FirstScreenStyleSheet, TheLibraryLooksTheSameAsWithTheWholeSheet) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    theme::applyThemeForFirstScreen(*application);
    {
        test::StoryFixture fixture;
        // Not shown: showing it would resume the last session, which completes the sheet.
        GameEngineApp window(fixture.ctx);
        window.resize(1280, 860);
        CampaignListProvider& campaigns = fixture.ctx.campaignListProvider();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !campaigns.isLoading(); }));
        ASSERT_FALSE(campaigns.value().value_or(QList<CampaignManifest>()).isEmpty());
        // Unshown, the window lays itself out when first drawn: draw it once, then look.
        window.grab();
        QApplication::processEvents();
        const QImage first = window.grab().toImage();
        EXPECT_EQ(application->styleSheet(), theme::firstScreenStyleSheet(theme::ThemeManager::instance().palette()));

        theme::completeStyleSheet();
        QApplication::processEvents();
        EXPECT_EQ(application->styleSheet(), theme::styleSheet(theme::ThemeManager::instance().palette()));
        EXPECT_EQ(window.grab().toImage(), first);
    }
    theme::applyTheme(*application);
}
