// Keyboard focus and input timing on the story screen, driven through the real game shell.
#include "core/services/reader_settings.h"
#include "ui/kit/theme.h"
#include "ui/views/choice_button.h"
#include "ui/views/game_shell.h"
#include "ui/views/situation_choices_view.h"
#include "ui/views/story_body.h"
#include "ui/views/story_fixture.h"
#include "ui/widgets/dice_roll_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace talevar;

namespace {

// Starts each test from a shown, active window whose first passage already takes input, so the
// test bodies can press keys right away.
class ReaderInputTest : public ::testing::Test {
protected:
    // The shell is created after the campaign has started, which is why it is held by pointer and
    // not built along with the members. The default argument gives GoogleTest the constructor
    // without arguments that it needs, while a subclass can pass draws on to the fixture.
    explicit ReaderInputTest(std::vector<std::uint64_t> draws = {}) : fixture(std::move(draws)) {
        EXPECT_TRUE(fixture.start());
        shell = std::make_unique<GameShell>(fixture.ctx, builtShellViews());
        shell->resize(1280, 860);
        shell->show();
        QApplication::setActiveWindow(shell.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(shell.get()));
        settle();
    }

    SituationChoicesView* view() const { return shell->body()->situation(); }
    // A passage refuses input for a short time after it appears. Call this before a press that is
    // meant to count, and leave it out where the press is meant to be ignored.
    void settle() const { EXPECT_TRUE(QTest::qWaitFor([this] { return view()->acceptsInput(); })); }
    ChoiceButton* button(const QString& id) const { return test::choiceButtonOf(view(), id); }
    // The first enabled choice of the node on screen.
    ChoiceButton* firstEnabled() const {
        // Gives null when there are no choices or when they are all locked.
        for (ChoiceButton* b : view()->choiceButtons())
            if (!b->isLocked())
                return b;
        return nullptr;
    }

    test::StoryFixture fixture;
    std::unique_ptr<GameShell> shell;
};

// Each way of taking a choice replaces the buttons on screen, and the focus must land on the new
// passage's first open choice, whichever way was used.
TEST_F(ReaderInputTest, FocusStaysOnTheStoryAndEnterRightAfterAStepDoesNothing) {
    struct Step {
        const char* name;
        std::function<void(ChoiceButton*)> take;
    };
    const Step steps[] = {
        {"click", [](ChoiceButton* b) { QTest::mouseClick(b, Qt::LeftButton); }},
        {"enter", [](ChoiceButton* b) {
             b->setFocus();
             QTest::keyClick(b, Qt::Key_Return);
         }},
        {"space", [](ChoiceButton* b) {
             b->setFocus();
             QTest::keyClick(b, Qt::Key_Space);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.take(button(QStringLiteral("walk")));
        ASSERT_EQ(fixture.state().currentNodeId, QStringLiteral("hall"));
        // Kept from before the extra presses, so the test can show that they added no move.
        const int moves = fixture.state().moves;

        // The focus is on the new node's first choice, not on "Campaign Library".
        QWidget* focused = QApplication::focusWidget();
        ASSERT_EQ(focused, firstEnabled());
        EXPECT_EQ(qobject_cast<ChoiceButton*>(focused)->choice().id, QStringLiteral("light"));

        // Enter and Space at once (a second press, a held key) take nothing and leave nothing.
        QTest::keyClick(focused, Qt::Key_Return);
        QTest::keyClick(focused, Qt::Key_Space);
        QTest::keyClick(shell.get(), Qt::Key_1);
        EXPECT_TRUE(fixture.state().isInGame);
        EXPECT_EQ(fixture.state().moves, moves);
        EXPECT_EQ(fixture.state().currentNodeId, QStringLiteral("hall"));

        // Once the node has settled, a deliberate Enter takes the focused choice.
        settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(fixture.state().moves, moves + 1);
        EXPECT_TRUE(fixture.state().playerState->flags.value(QStringLiteral("lit"), false));
        // "light" has been taken, so the focus moves on to "back" while the run stays in the hall.
        EXPECT_EQ(QApplication::focusWidget(), button(QStringLiteral("back")));

        // Start over for the next round; the focus follows to the entrance's first choice.
        fixture.controller().makeChoice(fixture.choice(QStringLiteral("restart_chapter")));
        ASSERT_EQ(fixture.state().currentNodeId, QStringLiteral("entrance"));
        EXPECT_EQ(QApplication::focusWidget(), button(QStringLiteral("walk")));
        // The next round starts with a press that must count.
        settle();
    }
}

TEST_F(ReaderInputTest, ADoubleClickTakesOneStep) {
    ChoiceButton* walk = button(QStringLiteral("walk"));
    // Saved before the click, because afterwards another button lies at this spot and the position
    // is needed to hit it.
    const QPoint global = walk->mapToGlobal(walk->rect().center());
    QTest::mouseClick(walk, Qt::LeftButton);
    ASSERT_EQ(fixture.state().currentNodeId, QStringLiteral("hall"));

    // The second click of the double click lands on whatever is now under the pointer: the
    // hall's first choice.
    QWidget* under = shell->childAt(shell->mapFromGlobal(global));
    ASSERT_NE(under, nullptr);
    auto* target = qobject_cast<ChoiceButton*>(under);
    // childAt returns the deepest widget, which may be a part inside the button, so the loop
    // climbs the parents until it meets the button itself.
    for (QWidget* w = under; !target && w; w = w->parentWidget())
        target = qobject_cast<ChoiceButton*>(w);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->choice().id, QStringLiteral("light"));
    // Several presses in a row, all before the passage has settled. If any got through, it would
    // take "light", and the moves, the flag or the passage below would show it.
    QTest::mouseDClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));

    EXPECT_EQ(fixture.state().moves, 1);
    EXPECT_FALSE(fixture.state().playerState->flags.value(QStringLiteral("lit"), false));
    EXPECT_EQ(view()->description(), QStringLiteral("The hall is dark."));

    // A click once the node is shown is a step again.
    settle();
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_EQ(fixture.state().moves, 2);
    EXPECT_TRUE(fixture.state().playerState->flags.value(QStringLiteral("lit"), false));
}

// The settings are pointed at a temporary file, so the test neither reads nor changes those of the
// person running it.
TEST_F(ReaderInputTest, CtrlPlusAndMinusSizeTheStoryTextAndTheSizeIsKept) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("talevar.ini"));
    fixture.ctx.readerSettings().useFile(file);
    const qreal system = theme::systemTextPointSize();
    QLabel* text = view()->storyText();
    EXPECT_NEAR(text->font().pointSizeF(), theme::storyTextPointSize(1.0, system), 0.01);

    // The presses build on each other in steps of 0.1: 1.0, 1.1, 1.2, 1.3, back to 1.2, reset to
    // 1.0 and up to 1.1. The last press shows that the reset did not block further changes, and
    // leaves a value other than the default to look for in the file.
    const struct {
        const char* keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double scale;
    } presses[] = {
        {"Ctrl+plus", Qt::Key_Plus, Qt::ControlModifier, 1.1},
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, 1.2},
        {"Ctrl+Shift+plus", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1.3},
        {"Ctrl+minus", Qt::Key_Minus, Qt::ControlModifier, 1.2},
        {"Ctrl+0", Qt::Key_0, Qt::ControlModifier, 1.0},
        {"Ctrl+plus again", Qt::Key_Plus, Qt::ControlModifier, 1.1},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.keys);
        QTest::keyClick(QApplication::focusWidget(), p.key, p.modifiers);
        // This comparison allows a few units in the last place, which repeated steps of 0.1 need.
        EXPECT_DOUBLE_EQ(fixture.ctx.readerSettings().storyTextScale(), p.scale);
        EXPECT_NEAR(text->font().pointSizeF(), theme::storyTextPointSize(p.scale, system), 0.01);
    }
    // Ctrl+0 is not the digit key: no choice was taken.
    EXPECT_EQ(fixture.state().moves, 0);

    // A second object reads the file while the first still exists, so the scale must be readable
    // without waiting for the program to close.
    ReaderSettings nextStart;
    nextStart.useFile(file);
    EXPECT_DOUBLE_EQ(nextStart.storyTextScale(), 1.1);
}

// The size is the base times the reader's scale times the system size over 9. A system size of 18
// doubles it, and 90 would give ten times the base but is held at three. A size of 0 counts as
// unknown and leaves the base unchanged.
TEST(StoryTextSizeTest, FollowsTheSystemTextSizeAndTheReadersScale) {
    const struct {
        qreal reader;
        qreal system;
        qreal points;
    } cases[] = {
        {1.0, 9.0, theme::storyTextBasePoints},      // the usual system size
        {1.0, 18.0, theme::storyTextBasePoints * 2}, // the system text doubled
        {1.5, 9.0, theme::storyTextBasePoints * 1.5},
        {1.0, 0.0, theme::storyTextBasePoints},      // size unknown
        {1.0, 90.0, theme::storyTextBasePoints * 3}, // capped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reader << " " << c.system);
        EXPECT_NEAR(theme::storyTextPointSize(c.reader, c.system), c.points, 0.001);
    }
}

class ReaderDiceFocusTest : public ReaderInputTest {
protected:
    // A fixed draw, so the roll in the test comes out the same on every run.
    ReaderDiceFocusTest() : ReaderInputTest({14}) {}
};

TEST_F(ReaderDiceFocusTest, FocusReturnsToTheStoryWhenTheDiceDialogCloses) {
    QTest::mouseClick(button(QStringLiteral("sneak")), Qt::LeftButton);
    DiceRollDialog* dialog = DiceRollDialog::openOver(shell.get());
    ASSERT_NE(dialog, nullptr);
    // The dialog shows its result after a delay, so this waits up to three seconds for it. The run
    // has already moved to the hall by then, underneath the open dialog.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->outcome().has_value(), 3000);
    ASSERT_EQ(fixture.state().currentNodeId, QStringLiteral("hall"));

    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("continueStoryButton")), Qt::LeftButton);
    EXPECT_EQ(DiceRollDialog::openOver(shell.get()), nullptr);
    // The button that opened the dialog belonged to the previous passage, so the focus cannot
    // return to it and goes to the first choice of the new one.
    EXPECT_EQ(QApplication::focusWidget(), button(QStringLiteral("light")));
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(fixture.state().playerState->flags.value(QStringLiteral("lit"), false));
    EXPECT_TRUE(fixture.state().isInGame);
}

} // namespace
