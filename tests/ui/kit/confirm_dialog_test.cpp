// Clicks go through the platform layer, so they land on whatever widget is under the point,
// exactly as a user's click would.
#define QTEST_QPA_MOUSE_HANDLING

#include "ui/kit/confirm_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace talevar {
namespace {

// A long question, so that in a narrow window it needs more than one line and the layout test has
// wrapped text to measure.
const QString kText = QStringLiteral("Are you sure you want to uninstall \"A Campaign With A Long Name\"? Downloaded "
                                     "assets will be deleted from device storage.");

// Each test gets a fresh 800x600 window that is shown and active, with one focused button at the
// top for the dialog to cover and hand the focus back to.
class ConfirmDialogTest : public ::testing::Test {
protected:
    ConfirmDialogTest() {
        auto* layout = new QVBoxLayout(&window);
        opener = new QPushButton(QStringLiteral("Opener"), &window);
        layout->addWidget(opener);
        layout->addStretch();
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        // Until the window is active, QApplication::focusWidget() can be null, and the tests send
        // keys to it. This is EXPECT because gtest's ASSERT macros cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        opener->setFocus();
    }

    // The caller does not delete the result: after finish() the dialog goes away through a
    // deferred delete, so the tests hold it in a QPointer.
    ConfirmDialog* ask() {
        return new ConfirmDialog(opener, QStringLiteral("Uninstall Campaign"), kText, QStringLiteral("Cancel"),
                                 QStringLiteral("Uninstall"));
    }

    QWidget window;
    // Owned by window through Qt's parent link, so the fixture never deletes it.
    QPushButton* opener = nullptr;
};

enum class Answer { CancelClick, ConfirmClick, Escape, ScrimClick, CardBlankClick, EnterOnCancel, TabEnter };

TEST_F(ConfirmDialogTest, EachAnswerClosesWithItsResultAndHandsTheFocusBack) {
    struct Case {
        const char* name;
        Answer answer;
        bool closes;
        // An invalid QVariant means dismissed without an answer, which is distinct from false, the
        // cancel button's result.
        QVariant result;
    };
    const Case cases[] = {
        {"cancel button", Answer::CancelClick, true, QVariant(false)},
        {"confirm button", Answer::ConfirmClick, true, QVariant(true)},
        {"enter on the first focus", Answer::EnterOnCancel, true, QVariant(false)},
        {"tab, then enter", Answer::TabEnter, true, QVariant(true)},
        {"escape", Answer::Escape, true, QVariant()},
        {"click beside the card", Answer::ScrimClick, true, QVariant()},
        {"click on the card's blank part", Answer::CardBlankClick, false, QVariant()},
    };
    // All cases share one window, so each round must end with its dialog deleted and the focus
    // back on the opener before the next begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<ConfirmDialog> dialog = ask();
        QSignalSpy closed(dialog.data(), &ConfirmDialog::closed);
        QSignalSpy confirmed(dialog.data(), &ConfirmDialog::confirmed);
        QSignalSpy openerClicked(opener, &QPushButton::clicked);
        EXPECT_EQ(QApplication::focusWidget(), dialog->cancelButton());
        const QRect card = dialog->card()->geometry();
        switch (c.answer) {
        case Answer::CancelClick:
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            break;
        case Answer::ConfirmClick:
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
            break;
        case Answer::EnterOnCancel:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case Answer::TabEnter:
            // The focus widget is looked up again after Tab, so Return goes to the button that Tab
            // reached, not to cancel.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case Answer::Escape:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Answer::ScrimClick:
            // Right over the opener: the click must not reach it.
            QTest::mouseClick(&window, Qt::LeftButton, {}, opener->geometry().center());
            break;
        case Answer::CardBlankClick:
            // Six pixels in from the bottom left corner: a card with left 200 and bottom 399 is
            // clicked at (206, 393), inside its edge but clear of the buttons.
            QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(card.left() + 6, card.bottom() - 6));
            break;
        }
        QApplication::processEvents();
        EXPECT_EQ(openerClicked.count(), 0);
        if (!c.closes) {
            EXPECT_EQ(closed.count(), 0);
            ASSERT_FALSE(dialog.isNull());
            EXPECT_FALSE(dialog->isClosing());
            // This case leaves the dialog open, so it is closed by hand for the deletion check
            // below to hold.
            dialog->finish(QVariant());
        } else {
            ASSERT_EQ(closed.count(), 1);
            EXPECT_EQ(closed.at(0).at(0), c.result);
            EXPECT_EQ(confirmed.count(), c.result == QVariant(true) ? 1 : 0);
            EXPECT_EQ(QApplication::focusWidget(), opener);
        }
        // processEvents() does not carry out deferred deletes here, so they are sent explicitly;
        // only then does the QPointer turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}

TEST_F(ConfirmDialogTest, KeysNeverReachTheWindowsShortcutsWhileItIsOpen) {
    QShortcut shortcut(QKeySequence(Qt::Key_Space), &window);
    QSignalSpy activated(&shortcut, &QShortcut::activated);
    QPointer<ConfirmDialog> dialog = ask();
    QTest::keyClick(dialog->cancelButton(), Qt::Key_1);
    // Sent to the dialog itself, since Space on the focused cancel button would press it.
    QTest::keyClick(dialog, Qt::Key_Space);
    EXPECT_EQ(activated.count(), 0);
    dialog->finish(false);
    // The same key now fires the shortcut, which shows that the zero above came from the open
    // dialog and not from a dead shortcut.
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(activated.count(), 1);
}

TEST_F(ConfirmDialogTest, TheCardKeepsInsideTheWindowAndShowsAllItsText) {
    const QSize sizes[] = {{1280, 860}, {700, 860}, {360, 640}};
    // One dialog stays open through all the sizes, so this also covers following a resize, first
    // wider than 800 and then narrower.
    QPointer<ConfirmDialog> dialog = ask();
    for (const QSize size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window.resize(size);
        QApplication::processEvents();
        // The dialog fills the window from its origin, so positions inside it are also window
        // positions.
        EXPECT_EQ(dialog->geometry(), window.rect());
        const QRect card = dialog->card()->geometry();
        EXPECT_TRUE(window.rect().contains(card));
        // QRect::center() rounds down, so odd and even widths can agree: in a 1280 wide window, a
        // 400 wide card at 440 and a 401 wide one at 439 both give 639.
        EXPECT_EQ(card.center().x(), window.rect().center().x());
        // The question is laid out whole at the card's width: no line of it is cut off.
        QLabel* text = dialog->textLabel();
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        // The buttons' positions are mapped to the dialog, the coordinates the card's geometry is
        // in, so nested layouts do not matter.
        for (QPushButton* button : {dialog->cancelButton(), dialog->confirmButton()})
            EXPECT_TRUE(card.contains(QRect(button->mapTo(dialog, QPoint()), button->size())));
    }
}

} // namespace
} // namespace talevar
