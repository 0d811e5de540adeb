// The reading settings on the story screen: theme, font, size, spacing, width and motion apply
// at once, as the reader sees them.
#include "core/services/reader_settings.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/reader_look.h"
#include "ui/kit/theme.h"
#include "ui/views/choice_button.h"
#include "ui/views/game_shell.h"
#include "ui/views/keyboard_help_view.h"
#include "ui/views/situation_choices_view.h"
#include "ui/views/story_body.h"
#include "ui/views/story_fixture.h"
#include "ui/widgets/dice_roll_dialog.h"
#include "ui/widgets/modal_sheet_helper.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace talevar;

namespace {

class ReadingSettingsTest : public ::testing::Test {
protected:
    explicit ReadingSettingsTest(std::vector<std::uint64_t> draws = {}) : fixture(std::move(draws)) {
        theme::followReaderSettings(settings());
    }
    ~ReadingSettingsTest() override {
        // The look is application-wide: the next test starts from the designed one.
        theme::ThemeManager::instance().setPalette(Palette::dark());
        theme::ThemeManager::instance().setReaderTextScale(1.0);
        theme::ThemeManager::instance().setReduceMotion(false);
    }

    void showStory(const QString& campaign = QStringLiteral("vault"), QSize size = {1280, 860}) {
        ASSERT_TRUE(fixture.start(campaign));
        shell = std::make_unique<GameShell>(fixture.ctx, builtShellViews());
        shell->resize(size);
        shell->show();
        QApplication::setActiveWindow(shell.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.get()));
    }

    ReaderSettings& settings() { return fixture.ctx.readerSettings(); }
    SituationChoicesView* view() const { return shell->body()->situation(); }
    QLabel* story() const { return view()->storyText(); }

    // The story text's rectangle in the shell, and a grab of the shell as painted now.
    QRect storyRect() const { return QRect(story()->mapTo(shell.get(), QPoint(0, 0)), story()->size()); }
    QImage frame() const { return shell->grab().toImage(); }

    test::StoryFixture fixture;
    std::unique_ptr<GameShell> shell;
};

bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of rect in image are (close to) colour.
int pixelsOf(const QImage& image, const QRect& rect, const QColor& colour) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += near(image.pixelColor(x, y), colour, 12) ? 1 : 0;
    return count;
}

TEST_F(ReadingSettingsTest, AChangeOfThemeRepaintsTheStoryAtOnce) {
    showStory();
    for (const QString& name : Palette::names()) {
        SCOPED_TRACE(name.toStdString());
        settings().setTheme(name);
        const Palette palette = *Palette::named(name);
        const QImage image = frame();
        const QRect text = storyRect();
        // The page behind the story, just left of the text, and the text's own ink.
        EXPECT_TRUE(near(image.pixelColor(text.left() - 6, text.center().y()), palette.color(ColorRole::Background)))
            << image.pixelColor(text.left() - 6, text.center().y()).name().toStdString();
        EXPECT_GT(pixelsOf(image, text, palette.color(ColorRole::StoryText)), 20);
        EXPECT_EQ(theme::ThemeManager::instance().palette(), palette);
    }
}

TEST_F(ReadingSettingsTest, FontSizeSpacingAndWidthChangeTheStoryTextAsItIsShown) {
    // Wide and low, so that the story's column holds long lines.
    showStory(QStringLiteral("hearth"), {1600, 600});
    const auto height = [this] { return story()->height(); };
    const auto settle = [] {
        QApplication::processEvents();
        QApplication::processEvents();
    };
    const int serifHeight = height();
    const QString serif = QFontInfo(story()->font()).family();

    // Font: the chosen face, or the serif quietly where it is not installed.
    settings().setReadingFont(ReadingFont::SansSerif);
    settle();
    EXPECT_NE(QFontInfo(story()->font()).family(), serif);
    settings().setReadingFont(ReadingFont::OpenDyslexic);
    settle();
    const QString expected = QFontDatabase::hasFamily(QStringLiteral("OpenDyslexic")) ? QStringLiteral("OpenDyslexic") : serif;
    EXPECT_EQ(QFontInfo(story()->font()).family(), expected);
    settings().setReadingFont(ReadingFont::Serif);
    settle();
    EXPECT_EQ(QFontInfo(story()->font()).family(), serif);
    EXPECT_EQ(height(), serifHeight);

    // Spacing: the passage's height follows the room between its lines.
    settings().setLineSpacing(1.0);
    settle();
    const int single = height();
    settings().setLineSpacing(2.0);
    settle();
    const int twice = height();
    EXPECT_GT(twice, single * 17 / 10);
    EXPECT_LT(single, serifHeight);
    EXPECT_GT(twice, serifHeight);
    settings().setLineSpacing(ReaderSettings::kDefaultLineSpacing);
    settle();
    EXPECT_EQ(height(), serifHeight);

    // Width: by default the text fills its column; a limit makes lines of about that many characters.
    const int column = story()->width();
    settings().setLineWidth(45);
    settle();
    const qreal perCharacter = QFontMetricsF(story()->font()).averageCharWidth();
    EXPECT_LE(story()->width(), int(perCharacter * 45) + 20);
    EXPECT_GE(story()->width(), int(perCharacter * 45));
    EXPECT_GT(height(), serifHeight);
    settings().setLineWidth(0);
    settle();
    EXPECT_EQ(story()->width(), column);

    // Size: Ctrl+plus grows the choices with the story text.
    ChoiceButton* first = view()->choiceButtons().first();
    const QLabel* label = first->findChild<QLabel*>(QStringLiteral("choiceLabel"));
    ASSERT_NE(label, nullptr);
    const qreal before = label->font().pointSizeF();
    const qreal storyBefore = story()->font().pointSizeF();
    QTest::keyClick(shell.get(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(label->font().pointSizeF(), before * 1.1, 0.01);
    EXPECT_NEAR(story()->font().pointSizeF(), storyBefore * 1.1, 0.01);
    // So does a sheet's body text, opened then and while it is open.
    ModalSheet* sheet = showTalevarModalSheet(shell.get(), new KeyboardHelpView);
    const QLabel* action = sheet->findChild<QLabel*>(QStringLiteral("keyboardHelpAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_NEAR(action->font().pointSizeF(), theme::fontSizeBody * 1.1, 0.01);
    settings().setStoryTextScale(1.5);
    EXPECT_NEAR(action->font().pointSizeF(), theme::fontSizeBody * 1.5, 0.01);
    EXPECT_NEAR(label->font().pointSizeF(), before * 1.5, 0.01);
}

TEST_F(ReadingSettingsTest, WithReducedMotionTheNewPassageIsOnTheNextFrameWithNoFade) {
    showStory();
    // The story panel as painted now (the scene's picture beside it loads on its own time).
    const auto panel = [this] { return view()->grab().toImage(); };
    const auto step = [&](const char* id) {
        fixture.controller().makeChoice(fixture.choice(QString::fromLatin1(id)));
        return panel();
    };
    // With motion, the step cross-fades: the frame after it still shows the fade.
    step("walk");
    EXPECT_TRUE(view()->isCrossFading());
    EXPECT_NE(story()->graphicsEffect(), nullptr);
    fixture.controller().makeChoice(fixture.choice(QStringLiteral("restart_chapter")));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !view()->isCrossFading(); }));

    settings().setReduceMotion(true);
    const QImage still = step("walk");
    EXPECT_FALSE(view()->isCrossFading());
    EXPECT_EQ(story()->graphicsEffect(), nullptr);
    EXPECT_TRUE(shell->findChildren<QLabel*>(QStringLiteral("descriptionFadingOut")).isEmpty());
    EXPECT_EQ(view()->description(), QStringLiteral("The hall is dark."));
    // The next frame is the last one: nothing on screen changes after it.
    QTest::qWait(SituationChoicesView::kCrossFadeMs / 4);
    EXPECT_EQ(panel(), still);

    // A sheet stands in place from its first frame and goes at once.
    auto* content = new QWidget;
    content->setMinimumHeight(120);
    ModalSheet* sheet = showTalevarModalSheet(shell.get(), content);
    EXPECT_EQ(sheet->surface()->geometry(), sheet->restingSurfaceGeometry());
    QPointer<ModalSheet> gone(sheet);
    sheet->dismiss();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&gone] { return gone.isNull(); }, 1000));
}

class ReducedMotionDiceTest : public ReadingSettingsTest {
protected:
    ReducedMotionDiceTest() : ReadingSettingsTest({17}) {}
};

TEST_F(ReducedMotionDiceTest, TheDiceShowTheirResultAtOnce) {
    showStory();
    settings().setReduceMotion(true);
    ChoiceButton* check = test::choiceButtonOf(view(), QStringLiteral("sneak"));
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return view()->acceptsInput(); }));
    QTest::mouseClick(check, Qt::LeftButton);
    DiceRollDialog* dialog = DiceRollDialog::openOver(shell.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isRolling());
    ASSERT_TRUE(dialog->outcome().has_value());
    // The verdict is on screen, with no die turning before it.
    const QLabel* formula = dialog->findChild<QLabel*>(QStringLiteral("diceRollFormula"));
    ASSERT_NE(formula, nullptr);
    EXPECT_TRUE(formula->isVisible());
    EXPECT_EQ(formula->text(), rollFormulaText(*dialog->outcome()));
}

} // namespace
