// Clicks go through the platform layer, so they land on whatever widget is under the point,
// exactly as a user's click would.
#define QTEST_QPA_MOUSE_HANDLING

#include "ui/widgets/modal_sheet_helper.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace talevar {
namespace {

// Opens modal sheets over a real window and checks their size, the gestures that close them, the
// result they report and how they stack. The fixture owns the window, and its open() helper
// creates the content, shows the sheet and returns once the slide-in has ended, so positions
// computed afterwards are stable. Closing has two stages that the tests watch separately: the
// closed signal, caught by a spy, and the later destruction of the sheet, seen through a QPointer.
// Tests that open several sheets in turn wait for the destruction before going on.
constexpr int kWait = 5000;

// Content that asks for a given size, with a label and a button in its top part.
class SheetContent : public QWidget {
public:
    explicit SheetContent(QSize wanted) : m_wanted(wanted) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 8, 24, 24);
        label = new QLabel(QStringLiteral("Some text that takes no clicks"), this);
        label->setObjectName(QStringLiteral("contentLabel"));
        button = new QPushButton(QStringLiteral("Inside"), this);
        button->setObjectName(QStringLiteral("contentButton"));
        scroll = new QScrollArea(this);
        // The viewport is 80 pixels high over a 400-pixel widget, so the area really has something
        // to scroll.
        scroll->setFixedHeight(80);
        auto* tall = new QWidget;
        tall->setMinimumHeight(400);
        scroll->setWidget(tall);
        layout->addWidget(label);
        layout->addWidget(button);
        layout->addWidget(scroll);
        layout->addStretch(1);
    }
    // Overrides the hint the layout would give, so the sheet is sized by the number the test chose
    // and not by the label, button and scroll area.
    QSize sizeHint() const override { return m_wanted; }
    // Storing the new size is not enough: updateGeometry() is what tells the surrounding layout
    // that the hint changed and must be read again.
    void setWanted(QSize wanted) {
        m_wanted = wanted;
        updateGeometry();
    }

    QLabel* label = nullptr;
    QPushButton* button = nullptr;
    QScrollArea* scroll = nullptr;

private:
    QSize m_wanted;
};

class ModalSheetTest : public ::testing::Test {
protected:
    // A failed ASSERT returns from this helper only, not from the test that called it.
    void openWindow(QSize size) {
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Opens a sheet and waits until it has slid fully into place.
    ModalSheet* open(QSize contentSize, QWidget* context = nullptr) {
        // The member is overwritten on each call, so a test with two sheets must save the first
        // content before opening the second. A context other than the window can be given to open
        // a sheet from inside another one.
        content = new SheetContent(contentSize);
        ModalSheet* sheet = showTalevarModalSheet(context ? context : &window, content);
        EXPECT_NE(sheet, nullptr);
        // Uses EXPECT with a plain check because ASSERT macros cannot be used in a function that
        // returns a value. Callers therefore test the pointer again themselves.
        if (sheet) {
            EXPECT_TRUE(QTest::qWaitFor(
                [sheet] { return sheet->surface()->geometry() == sheet->restingSurfaceGeometry(); },
                kWait));
        }
        return sheet;
    }

    QWidget window;
    SheetContent* content = nullptr;
};

TEST_F(ModalSheetTest, SizeStaysWithinTheLimitsAndSitsAtTheBottomCentre) {
    struct Case {
        const char* name;
        QSize window;
        QSize content;
        QSize expectedSheet;
    };
    // The width comes from the window and not from the content: the last row asks for 300 and
    // still gets 720, while a 600-pixel window gives 600. In the second row the height limit is
    // 0.99 of 400, which is 396.
    const Case cases[] = {
        // 0.99 of 1000 is 990; 720 is the widest a sheet gets.
        {"huge content, square window", {1000, 1000}, {3000, 3000}, {720, 990}},
        {"huge content, narrow window", {600, 400}, {3000, 3000}, {600, 396}},
        // Smaller content keeps its own height: the handle area (28) plus what it asks for.
        {"small content", {1000, 1000}, {300, 200}, {720, 228}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWindow(c.window);
        ModalSheet* sheet = open(c.content);
        ASSERT_NE(sheet, nullptr);
        const QRect geometry = sheet->surface()->geometry();
        EXPECT_EQ(geometry.size(), c.expectedSheet);
        // QRect::bottom() is top plus height minus one, so a sheet touching the bottom of a
        // 1000-pixel window reports 999.
        EXPECT_EQ(geometry.bottom(), c.window.height() - 1);
        EXPECT_EQ(geometry.center().x(), QRect(QPoint(), c.window).center().x());
        // The sheet widget itself covers the whole window; only its surface is the visible panel
        // measured above.
        EXPECT_EQ(sheet->geometry(), window.rect());
        // All cases share one window, so each sheet must be gone before the next case resizes it.
        QPointer<ModalSheet> guard(sheet);
        sheet->dismiss();
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kWait));
    }
}

TEST_F(ModalSheetTest, FollowsTheWindowWhenItIsResized) {
    openWindow({1000, 1000});
    ModalSheet* sheet = open({3000, 3000});
    ASSERT_NE(sheet, nullptr);
    // A width of 500 is below the 720 cap, so the surface takes all of it; its height becomes 0.99
    // of 600, which is 594.
    window.resize(500, 600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->surface()->size() == QSize(500, 594); }, kWait));
}

TEST_F(ModalSheetTest, GrowsWhenItsContentAsksForMoreUpToTheLimit) {
    openWindow({800, 1000});
    ModalSheet* sheet = open({400, 300});
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->surface()->height(), 328);
    content->setWanted({400, 600});
    // 600 plus the 28 of the handle area gives 628. The left edge is (800 - 720) / 2 = 40, and the
    // top follows from keeping the bottom edge in place.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sheet->surface()->geometry() == QRect(40, 1000 - 628, 720, 628); }, kWait));
    content->setWanted({400, 5000});
    // The content would need 5028 pixels, so the limit of 990 applies and leaves 10 free at the
    // top.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sheet->surface()->geometry() == QRect(40, 10, 720, 990); }, kWait));
}

enum class Gesture {
    ClickScrim,
    ClickBlankSurface,
    ClickHandle,
    ClickLabel,
    ClickScrollAreaBlank,
    ClickButton,
    DragDownFar,
    DragDownALittle,
    PressEscape,
    FinishWithResult,
};

TEST_F(ModalSheetTest, ClosesOnlyOnTheGesturesThatShouldCloseIt) {
    struct Case {
        const char* name;
        Gesture gesture;
        bool closes;
        QVariant result;
    };
    const Case cases[] = {
        {"click on the scrim", Gesture::ClickScrim, true, {}},
        {"click on blank surface", Gesture::ClickBlankSurface, true, {}},
        {"click on the drag handle", Gesture::ClickHandle, true, {}},
        {"click on a label (claims no click)", Gesture::ClickLabel, true, {}},
        {"click on blank space in a scroll area", Gesture::ClickScrollAreaBlank, true, {}},
        {"click on a button inside", Gesture::ClickButton, false, {}},
        {"drag the handle far down", Gesture::DragDownFar, true, {}},
        {"drag the handle a little", Gesture::DragDownALittle, false, {}},
        {"escape", Gesture::PressEscape, true, {}},
        {"content finishes with a result", Gesture::FinishWithResult, true, QVariant(true)},
    };
    openWindow({800, 1000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalSheet* sheet = open({400, 300});
        ASSERT_NE(sheet, nullptr);
        QPointer<ModalSheet> guard(sheet);
        QSignalSpy closed(sheet, &ModalSheet::closed);
        QSignalSpy buttonClicked(content->button, &QPushButton::clicked);
        const QRect surface = sheet->surface()->geometry();
        // Ten pixels below the top edge falls inside the 28-pixel handle area, above the content.
        const QPoint handle(surface.center().x(), surface.top() + 10);

        switch (c.gesture) {
        case Gesture::ClickScrim:
            // The surface is 328 high in a 1000-pixel window, so it starts at 672 and this point
            // is well above it.
            QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(20, 20));
            break;
        case Gesture::ClickBlankSurface:
            // Ten pixels above the bottom edge lies in the content's 24-pixel bottom margin, where
            // no child widget sits.
            QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(surface.center().x(), surface.bottom() - 10));
            break;
        case Gesture::ClickHandle:
            QTest::mouseClick(&window, Qt::LeftButton, {}, handle);
            break;
        case Gesture::ClickLabel:
            QTest::mouseClick(content->label, Qt::LeftButton);
            break;
        case Gesture::ClickScrollAreaBlank:
            QTest::mouseClick(content->scroll->viewport(), Qt::LeftButton);
            break;
        case Gesture::ClickButton:
            QTest::mouseClick(content->button, Qt::LeftButton);
            break;
        case Gesture::DragDownFar:
        case Gesture::DragDownALittle: {
            // The drag is split into five moves, of 40 or 6 pixels each, and is released exactly
            // where the last move ended.
            const int distance = c.gesture == Gesture::DragDownFar ? 200 : 30;
            QTest::mousePress(&window, Qt::LeftButton, {}, handle);
            for (int step = 1; step <= 5; ++step)
                QTest::mouseMove(&window, handle + QPoint(0, distance * step / 5));
            QTest::mouseRelease(&window, Qt::LeftButton, {}, handle + QPoint(0, distance));
            break;
        }
        case Gesture::PressEscape:
            QTest::keyClick(sheet, Qt::Key_Escape);
            break;
        case Gesture::FinishWithResult:
            // Looks the sheet up from a button nested in the content, so the content needs no
            // pointer to its sheet in order to finish it.
            ModalSheet::of(content->button)->finish(true);
            break;
        }

        if (c.closes) {
            // The signal must already have arrived when the gesture returns; only the deletion is
            // waited for.
            ASSERT_EQ(closed.count(), 1);
            // Gestures that carry no result must report an invalid QVariant, which is what the
            // empty braces in the table stand for.
            EXPECT_EQ(closed.at(0).at(0), c.result);
            EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kWait));
        } else {
            // Gives a late close time to show itself before the count is read.
            QTest::qWait(300);
            EXPECT_EQ(closed.count(), 0);
            ASSERT_FALSE(guard.isNull());
            // A sheet dragged a little springs back into place.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return sheet->surface()->geometry() == sheet->restingSurfaceGeometry(); }, kWait));
            // The small drag also leaves the sheet open, and it must not be taken for a click on
            // the button.
            EXPECT_EQ(buttonClicked.count(), c.gesture == Gesture::ClickButton ? 1 : 0);
            sheet->dismiss();
            EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kWait));
        }
    }
}

TEST_F(ModalSheetTest, ReportsItsResultOnceEvenWhenFinishedTwice) {
    openWindow({800, 1000});
    ModalSheet* sheet = open({400, 300});
    ASSERT_NE(sheet, nullptr);
    QSignalSpy closed(sheet, &ModalSheet::closed);
    // No events are processed between these three calls, so the sheet still exists and has to
    // ignore the later ones by itself.
    sheet->finish(QStringLiteral("first"));
    sheet->finish(QStringLiteral("second"));
    sheet->dismiss();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), QStringLiteral("first"));
}

TEST_F(ModalSheetTest, ASheetCanOpenAnotherAndEscapeClosesOnlyTheTopOne) {
    openWindow({800, 1000});
    ModalSheet* first = open({400, 500});
    ASSERT_NE(first, nullptr);
    SheetContent* firstContent = content;
    ModalSheet* second = open({400, 300}, firstContent->button);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ModalSheet::topSheet(&window), second);
    QSignalSpy firstClosed(first, &ModalSheet::closed);
    QSignalSpy secondClosed(second, &ModalSheet::closed);

    QPointer<ModalSheet> secondGuard(second);
    QTest::keyClick(second, Qt::Key_Escape);
    // The second sheet gives up its place as the top one at once, before it has been deleted.
    EXPECT_EQ(secondClosed.count(), 1);
    EXPECT_EQ(firstClosed.count(), 0);
    EXPECT_EQ(ModalSheet::topSheet(&window), first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondGuard.isNull(); }, kWait));

    // The first sheet is usable again: its button works and a scrim click closes it.
    QSignalSpy clicked(firstContent->button, &QPushButton::clicked);
    QTest::mouseClick(firstContent->button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(firstClosed.count(), 0);
    // The first surface is 528 high and starts at 472, so this point is on its scrim.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(firstClosed.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ModalSheet::topSheet(&window) == nullptr; }, kWait));
}

TEST_F(ModalSheetTest, PlainKeysDoNotReachTheWindowUnderneath) {
    openWindow({800, 1000});
    QShortcut shortcut(QKeySequence(Qt::Key_1), &window);
    QSignalSpy activated(&shortcut, &QShortcut::activated);

    ModalSheet* sheet = open({400, 300});
    ASSERT_NE(sheet, nullptr);
    QPointer<ModalSheet> guard(sheet);
    QTest::keyClick(sheet, Qt::Key_1);
    // The key is also sent from a child, since an unhandled key travels up through the parents and
    // could trigger the shortcut from there.
    QTest::keyClick(content->button, Qt::Key_1);
    EXPECT_EQ(activated.count(), 0);

    sheet->dismiss();
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, kWait));
    // Shows that the shortcut does work without a sheet, so the zero above is down to the sheet
    // and not to a dead shortcut.
    QTest::keyClick(&window, Qt::Key_1);
    EXPECT_EQ(activated.count(), 1);
}

TEST_F(ModalSheetTest, NullContextOpensNothing) {
    // The content is handed over even when no sheet opens: it must be deleted before the call
    // returns, or it would leak.
    QPointer<QWidget> child = new QLabel(QStringLiteral("orphan"));
    EXPECT_EQ(showTalevarModalSheet(nullptr, child), nullptr);
    EXPECT_TRUE(child.isNull());
}

} // namespace
} // namespace talevar
