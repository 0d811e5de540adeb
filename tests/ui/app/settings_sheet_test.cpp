// The settings sheet over the main window: opened by Ctrl+comma or the app bars' gear, used
// with the keyboard alone, its choices applied at once and kept for the next start.
#include "app/game_engine_app.h"
#include "core/services/reader_settings.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/theme.h"
#include "ui/views/game_shell.h"
#include "ui/views/settings_view.h"
#include "ui/views/story_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace talevar;

namespace {

class SettingsSheetTest : public ::testing::Test {
protected:
    SettingsSheetTest() {
        fixture.ctx.readerSettings().useFile(iniFile());
        app = std::make_unique<GameEngineApp>(fixture.ctx);
        app->show();
        app->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(app.get()));
    }
    ~SettingsSheetTest() override {
        app.reset();
        theme::ThemeManager::instance().setPalette(Palette::dark());
        theme::ThemeManager::instance().setReduceMotion(false);
    }

    QString iniFile() const { return dir.filePath(QStringLiteral("talevar.ini")); }
    SettingsView* openSheet() const {
        ModalSheet* sheet = ModalSheet::topSheet(app.get());
        return sheet ? qobject_cast<SettingsView*>(sheet->content()) : nullptr;
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Tabs forward until the control named name has the focus; false when the walk comes round.
    static bool tabTo(const QString& name) {
        for (int i = 0; i < 40; ++i) {
            press(Qt::Key_Tab);
            if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name)
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
    test::StoryFixture fixture;
    std::unique_ptr<GameEngineApp> app;
};

TEST_F(SettingsSheetTest, CtrlCommaOpensASheetThatTheKeyboardAloneWorksAndEscapeCloses) {
    ASSERT_NE(app->library(), nullptr);
    QWidget* before = QApplication::focusWidget();
    ASSERT_NE(before, nullptr);

    press(Qt::Key_Comma, Qt::ControlModifier);
    SettingsView* view = openSheet();
    ASSERT_NE(view, nullptr);
    // A second Ctrl+comma opens nothing more.
    press(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(app->findChildren<SettingsView*>().size(), 1);

    // Tab reaches the theme in use; an arrow key picks the next one, which applies at once.
    ASSERT_TRUE(tabTo(QStringLiteral("themeDark")));
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("themeLight"));
    EXPECT_EQ(theme::ThemeManager::instance().palette(), Palette::light());

    // On through the font, the size, the spacing and the width to the motion switch.
    ASSERT_TRUE(tabTo(QStringLiteral("fontSerif")));
    press(Qt::Key_Right);
    EXPECT_EQ(fixture.ctx.readerSettings().readingFont(), ReadingFont::SansSerif);
    ASSERT_TRUE(tabTo(QStringLiteral("textLarger")));
    press(Qt::Key_Space);
    EXPECT_DOUBLE_EQ(fixture.ctx.readerSettings().storyTextScale(), 1.1);
    ASSERT_TRUE(tabTo(QStringLiteral("lineSpacing")));
    press(Qt::Key_Right);
    EXPECT_DOUBLE_EQ(fixture.ctx.readerSettings().lineSpacing(), 1.5);
    ASSERT_TRUE(tabTo(QStringLiteral("lineWidth")));
    press(Qt::Key_Down);
    EXPECT_EQ(fixture.ctx.readerSettings().lineWidth(), ReaderSettings::kMinLineWidth);
    ASSERT_TRUE(tabTo(QStringLiteral("reduceMotion")));
    press(Qt::Key_Space);
    EXPECT_TRUE(theme::ThemeManager::instance().reduceMotion());
    // Tab stays within the sheet.
    ASSERT_TRUE(tabTo(QStringLiteral("settingsClose")));
    press(Qt::Key_Tab);
    EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == ModalSheet::of(view));

    // Escape closes; the focus is back where it was.
    press(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([this] { return app->findChildren<SettingsView*>().isEmpty(); }, 5000));
    EXPECT_EQ(QApplication::focusWidget(), before);

    // The next start reads it all back.
    ReaderSettings next;
    next.useFile(iniFile());
    EXPECT_EQ(next.theme(), QStringLiteral("light"));
    EXPECT_EQ(next.readingFont(), ReadingFont::SansSerif);
    EXPECT_DOUBLE_EQ(next.storyTextScale(), 1.1);
    EXPECT_DOUBLE_EQ(next.lineSpacing(), 1.5);
    EXPECT_EQ(next.lineWidth(), ReaderSettings::kMinLineWidth);
    EXPECT_TRUE(next.reduceMotion());
}

TEST_F(SettingsSheetTest, TheGearOfBothAppBarsOpensTheSheetShowingTheSettingsInUse) {
    fixture.ctx.readerSettings().setTheme(QStringLiteral("sepia"));
    fixture.ctx.readerSettings().setReduceMotion(true);
    for (const bool inGame : {false, true}) {
        SCOPED_TRACE(inGame ? "story" : "library");
        if (inGame) {
            ASSERT_TRUE(fixture.start());
            ASSERT_NE(app->shell(), nullptr);
        }
        auto* gear = app->centralWidget()->findChild<QToolButton*>(QStringLiteral("settingsButton"));
        ASSERT_NE(gear, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([gear] { return gear->isVisible(); }));
        QTest::mouseClick(gear, Qt::LeftButton);
        SettingsView* view = openSheet();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->findChild<QRadioButton*>(QStringLiteral("themeSepia"))->isChecked());
        EXPECT_TRUE(view->findChild<QCheckBox*>(QStringLiteral("reduceMotion"))->isChecked());
        press(Qt::Key_Escape);
        EXPECT_EQ(openSheet(), nullptr);
    }
}

} // namespace
