// Clicks go through the platform layer, so they land on whatever widget is under the point.
#define QTEST_QPA_MOUSE_HANDLING

#include "ui/kit/chip.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/stat_pill.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace talevar {
namespace {

// Builds small windows and widgets, drives them with clicks or the passing of time, and checks the
// state and pixels that result. Snack bars are looked up among the window's children, so the tests
// see what is on screen and not just what a call returned. Drawing is judged by grabbing a widget
// into an image and counting pixels near a theme colour, which tolerates smoothing and font
// differences. Tests that depend on visibility first wait for the window to be exposed. The
// constant is an upper bound in milliseconds: a wait ends as soon as its condition holds.
constexpr int kWait = 5000;

// A card-like container that counts the presses that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    // Accepting the press ends its travel here. A press arrives either directly or from a child
    // that ignored it, since Qt passes ignored mouse events up to the parent.
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

QList<SnackBar*> visibleSnackBars(const QWidget& window) {
    QList<SnackBar*> shown;
    for (SnackBar* bar : window.findChildren<SnackBar*>(QStringLiteral("snackBar"))) {
        // A bar that is hidden but not yet deleted is still a child of the window, so without this
        // check it would be counted as shown.
        if (bar->isVisible())
            shown.append(bar);
    }
    return shown;
}

// Counts pixels close to a colour; used to see that something was really drawn.
int pixelsNear(const QImage& image, const QColor& color, int tolerance = 40) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up, and alpha is not looked at. With the
            // default tolerance, a pixel off by 10, 10 and 20 counts (40), while one off by 20, 20
            // and 1 does not (41).
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <=
                tolerance)
                ++count;
        }
    }
    return count;
}

TEST(SnackBarTest, AppearsAtTheBottomWithItsTextAndGoesAwayAfterItsTime) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QLabel deepChild(&window);
    // The label is passed as context, yet the bar must end up parented to the window, which is
    // checked below. The 300 ms lifetime keeps the test short.
    SnackBar* bar = showSnackBar(&deepChild, QStringLiteral("Error: HTTP 404"), 300);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &window);
    const auto shown = visibleSnackBars(window);
    ASSERT_EQ(shown.size(), 1);
    auto* text = shown.first()->findChild<QLabel*>(QStringLiteral("snackBarText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Error: HTTP 404"));
    // A child's geometry is in its parent's coordinates, so it can be compared with the window's
    // own rect directly.
    const QRect geometry = bar->geometry();
    EXPECT_TRUE(window.rect().contains(geometry));
    EXPECT_GT(geometry.top(), window.height() / 2);
    EXPECT_NEAR(geometry.center().x(), window.rect().center().x(), 1);

    // QPointer turns null when the object is destroyed, so this wait proves the bar is deleted and
    // not merely hidden. After it, the raw pointer must not be used.
    QPointer<SnackBar> guard(bar);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kWait));
    EXPECT_TRUE(visibleSnackBars(window).isEmpty());
}

TEST(SnackBarTest, ANewMessageReplacesTheOneOnScreen) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Ten seconds outlasts the test, so the first bar can only have gone because the second
    // replaced it.
    showSnackBar(&window, QStringLiteral("first"), 10000);
    showSnackBar(&window, QStringLiteral("second"), 10000);
    const auto shown = visibleSnackBars(window);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->text(), QStringLiteral("second"));
    EXPECT_EQ(showSnackBar(nullptr, QStringLiteral("nowhere")), nullptr);
}

TEST(SnackBarTest, LongTextWrapsInsideTheWindow) {
    QWidget window;
    window.resize(320, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Sixty times five characters gives 300, far too wide for one line in a 320-pixel window. The
    // height check below then asks for more than two lines of text.
    SnackBar* bar = showSnackBar(&window, QString(QStringLiteral("word ")).repeated(60), 10000);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(window.rect().contains(bar->geometry()));
    EXPECT_GT(bar->height(), 2 * bar->fontMetrics().height());
}

TEST(ChipTest, OnlyAClickableChipTakesClicksFromItsCard) {
    struct Case {
        const char* name;
        bool clickable;
        int chipClicks;
        int cardPresses;
    };
    const Case cases[] = {
        {"informational chip lets the card take the click", false, 0, 1},
        {"clickable chip takes the click itself", true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PressCounter card;
        auto* layout = new QHBoxLayout(&card);
        auto* chip = new Chip(QStringLiteral("delete"), QStringLiteral("Uninstall"), Chip::Tone::Danger, &card);
        chip->setClickable(c.clickable);
        layout->addWidget(chip);
        layout->addStretch(1);
        card.resize(400, 80);
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        QSignalSpy clicked(chip, &Chip::clicked);

        // With no position given, the click goes to the chip's centre. For the informational chip
        // the same point must count as a press on the card.
        QTest::mouseClick(chip, Qt::LeftButton);
        EXPECT_EQ(clicked.count(), c.chipClicks);
        EXPECT_EQ(card.presses, c.cardPresses);
    }
}

TEST(ChipTest, DrawsItsToneColour) {
    struct Case {
        Chip::Tone tone;
        QColor expected;
    };
    const Case cases[] = {{Chip::Tone::Danger, theme::color(ColorRole::DangerLight)},
                          {Chip::Tone::Accent, theme::color(ColorRole::Accent)},
                          {Chip::Tone::Success, theme::color(ColorRole::Success)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.name().toStdString());
        Chip chip(QStringLiteral("menu_book"), QStringLiteral("Installed 2 of 5 Chapters"), c.tone);
        // The chip is never shown and has no layout, so it needs its size set before grab()
        // renders it.
        chip.resize(chip.sizeHint());
        const QImage image = chip.grab().toImage();
        EXPECT_GT(pixelsNear(image, c.expected), 20);
    }
}

TEST(StatPillTest, ShowsItsLabelInCapitalsAndUpdatesItsValue) {
    StatPill pill(QStringLiteral("Score"), QStringLiteral("0"));
    auto* label = pill.findChild<QLabel*>(QStringLiteral("statPillLabel"));
    auto* value = pill.findChild<QLabel*>(QStringLiteral("statPillValue"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(value, nullptr);
    // The capitals are checked as a font setting; the label's text itself is not compared.
    EXPECT_EQ(label->font().capitalization(), QFont::AllUppercase);
    EXPECT_TRUE(value->font().bold());
    pill.setValue(QStringLiteral("150"));
    EXPECT_EQ(value->text(), QStringLiteral("150"));
    pill.resize(pill.sizeHint());
    EXPECT_GT(pixelsNear(pill.grab().toImage(), theme::color(ColorRole::Accent)), 10);
}

TEST(ProgressSpinnerTest, AnimatesOnlyWhileShownAndDrawsInGold) {
    QWidget window;
    auto* spinner = new ProgressSpinner(&window);
    window.resize(100, 100);
    EXPECT_FALSE(spinner->isAnimating());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(spinner->isAnimating());
    // Lets the animation run for a moment, so the grab shows a spinner in motion and not its first
    // frame.
    QTest::qWait(100);
    EXPECT_GT(pixelsNear(spinner->grab().toImage(), theme::color(ColorRole::Accent)), 10);
    spinner->hide();
    EXPECT_FALSE(spinner->isAnimating());
}

TEST(ProgressSpinnerTest, ShareDoneStandsStillAndFillsClockwiseFromTheTop) {
    QWidget window;
    // There is no layout, so the spinner keeps its own size. The 20-pixel copies below are
    // quarters of its 40-pixel picture.
    auto* spinner = new ProgressSpinner(&window, 40, 6);
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    spinner->setProgress(0.25);
    EXPECT_FALSE(spinner->isAnimating());
    // A quarter: the upper right of the ring is gold, the lower left only the faint track.
    const QImage quarter = spinner->grab().toImage();
    EXPECT_GT(pixelsNear(quarter.copy(20, 0, 20, 20), theme::color(ColorRole::Accent)), 10);
    EXPECT_EQ(pixelsNear(quarter.copy(0, 20, 20, 20), theme::color(ColorRole::Accent)), 0);
    spinner->setProgress(7.0); // clamped to the whole ring
    EXPECT_EQ(spinner->progress(), std::optional<qreal>(1.0));
    // This is the same lower left quarter that had no gold at 0.25, so the ring must have filled
    // past it.
    EXPECT_GT(pixelsNear(spinner->grab().toImage().copy(0, 20, 20, 20), theme::color(ColorRole::Accent)), 10);
    // An empty progress value means the share is unknown, which puts the spinner back into its
    // endless animation.
    spinner->setProgress(std::nullopt);
    EXPECT_TRUE(spinner->isAnimating());
}

} // namespace
} // namespace talevar
