/*
 * Follows a skill check from its formula and verdict texts up to the dialog that makes the roll.
 * The dialog takes a callback, waits before it calls it, then shows a verdict or an error and
 * hands the outcome on through its closed signal. One test reaches the dialog through a choice
 * button of a running story with a fixed draw; the others build it directly with a callback that
 * returns an outcome, returns none or throws. The pause runs in real time, so the tests turn the
 * event loop until the dialog stops rolling.
 */
#include "core/engine/engine_errors.h"
#include "ui/views/choice_button.h"
#include "ui/views/situation_choices_view.h"
#include "ui/views/story_fixture.h"
#include "ui/widgets/dice_roll_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace talevar;

namespace {

// A hidden label reads as empty, just like a missing one, so a text that is set but not yet shown
// does not pass for visible. Visibility is judged relative to the dialog, whether or not the
// dialog itself is on screen.
QString labelText(const QWidget* dialog, const char* name) {
    const auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
    return label && label->isVisibleTo(dialog) ? label->text() : QString();
}

TEST(DiceRollTextTest, FormulaAndVerdict) {
    // The outcome lists the die, attribute, skill, total and success. In the first case 14 - 1 + 2
    // = 15 meets DC 15, so reaching the target exactly is a success; in the second 9 + 2 + 0 = 11
    // misses 12. A negative modifier keeps its sign after the plus.
    const struct {
        RollOutcome outcome;
        int dc;
        QString formula;
        QString verdict;
        QColor color;
    } cases[] = {
        {{14, -1, 2, 15, true}, 15, QStringLiteral("Formula: 14 (d20) + -1 (Attr) + 2 (Skill) = 15"),
         QStringLiteral("SUCCESS! (Target >= 15)"), QColor(0xA3, 0xBE, 0x8C)},
        {{9, 2, 0, 11, false}, 12, QStringLiteral("Formula: 9 (d20) + 2 (Attr) + 0 (Skill) = 11"),
         QStringLiteral("FAILURE (Target >= 12)"), QColor(0xC1, 0x65, 0x6E)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula.toStdString());
        EXPECT_EQ(rollFormulaText(c.outcome), c.formula);
        EXPECT_EQ(rollVerdictText(c.outcome, c.dc), c.verdict);
        EXPECT_EQ(rollVerdictColor(c.outcome), c.color);
    }
}

struct CheckCase {
    std::uint64_t draw;
    QString node;
    QString verdict;
};

class DiceRollThroughStoryTest : public ::testing::TestWithParam<CheckCase> {};

// The reader taps the check: nothing is rolled for 700 ms, then the verdict shows over a
// story that has already moved on, and "Continue Story" (here: Enter) closes the dialog.
TEST_P(DiceRollThroughStoryTest, RollsAfterThePauseAndShowsTheVerdict) {
    const CheckCase& c = GetParam();
    // The fixture is given the draw in advance, so the branch and the verdict are known before the
    // click.
    test::StoryFixture fixture({c.draw});
    ASSERT_TRUE(fixture.start());
    QWidget window;
    auto* view = new SituationChoicesView(fixture.ctx, false, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    window.resize(500, 900);
    window.show();
    // The window has to be active for a widget in it to hold the keyboard focus, which the Enter
    // at the end relies on.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The view does not have to accept input from the first moment, and a click made too early
    // could be lost.
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->acceptsInput(); }));

    // Started before the click, so the time measured later cannot come out shorter than the
    // dialog's own pause.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(view->choiceButtons().at(1), Qt::LeftButton); // "sneak"
    DiceRollDialog* dialog = DiceRollDialog::openOver(&window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labelText(dialog, "diceRollHeadline"), QStringLiteral("DEXTERITY (DC 15)"));

    // Still rolling: no outcome, no button, the story unmoved; clicks beside the card and
    // Escape change nothing, and number keys do not reach the story.
    QTest::qWait(300);
    // After 300 ms the dialog is still well inside its pause of 700 ms, which leaves room for a
    // slow machine.
    EXPECT_TRUE(dialog->isRolling());
    EXPECT_FALSE(dialog->outcome().has_value());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("continueStoryButton"))->isVisibleTo(dialog));
    // The dialog covers more than its card, and a point 5 pixels from its corner lies beside the
    // card.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::keyClick(dialog, Qt::Key_1);
    EXPECT_EQ(DiceRollDialog::openOver(&window), dialog);
    EXPECT_EQ(fixture.state().currentNodeId, QStringLiteral("entrance"));
    EXPECT_EQ(fixture.state().moves, 0);

    QTRY_VERIFY_WITH_TIMEOUT(dialog->outcome().has_value(), 3000);
    EXPECT_GE(clock.elapsed(), DiceRollDialog::kRollDelayMs);
    // The draw is used as the face of the die unchanged; modifiers only enter the total.
    EXPECT_EQ(dialog->outcome()->naturalRoll, static_cast<int>(c.draw));
    EXPECT_EQ(labelText(dialog, "diceRollVerdict"), c.verdict);
    EXPECT_TRUE(dialog->findChild<QPushButton*>(QStringLiteral("continueStoryButton"))->isVisibleTo(dialog));
    // The story behind has already moved to the branch.
    EXPECT_EQ(fixture.state().currentNodeId, c.node);
    EXPECT_EQ(fixture.state().moves, 1);

    // A click beside the card still does nothing; Enter continues.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(DiceRollDialog::openOver(&window), dialog);
    // The key goes to whichever widget has the focus, so the dialog must have placed the focus
    // itself where Return continues the story.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(DiceRollDialog::openOver(&window), nullptr);
}

// The two draws lie on either side of DC 15: 14 succeeds, so the modifiers add at least 1, and 10
// fails, so they add at most 4.
INSTANTIATE_TEST_SUITE_P(Outcomes, DiceRollThroughStoryTest,
                         ::testing::Values(CheckCase{14, QStringLiteral("hall"), QStringLiteral("SUCCESS! (Target >= 15)")},
                                           CheckCase{10, QStringLiteral("pit"), QStringLiteral("FAILURE (Target >= 15)")}));

TEST(DiceRollDialogTest, ARollWithoutOutcomeOffersAWayOut) {
    Choice check;
    check.id = QStringLiteral("check");
    check.type = QStringLiteral("roll");
    check.rollDetails = RollDetails{};

    // Both ways of failing end in an error text and a close button: an empty outcome gets a fixed
    // sentence, while a thrown ContentError shows its own message.
    const struct {
        const char* name;
        DiceRollDialog::RollCallback roll;
        QString error;
    } cases[] = {
        {"no outcome", [] { return std::optional<RollOutcome>(); }, QStringLiteral("The check could not be rolled.")},
        {"error", []() -> std::optional<RollOutcome> { throw ContentError(QStringLiteral("Node \"x\" is missing")); },
         QStringLiteral("Node \"x\" is missing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(600, 600);
        window.show();
        auto* dialog = new DiceRollDialog(&window, check, c.roll);
        bool closed = false;
        // Starts out holding a value, so finding it empty at the end proves that the signal
        // delivered an empty outcome.
        std::optional<RollOutcome> result = RollOutcome{};
        QObject::connect(dialog, &DiceRollDialog::closed, [&](std::optional<RollOutcome> outcome) {
            closed = true;
            result = outcome;
        });
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRolling(), 3000);
        EXPECT_EQ(labelText(dialog, "diceRollError"), c.error);
        auto* close = dialog->findChild<QPushButton*>(QStringLiteral("closeRollButton"));
        ASSERT_TRUE(close->isVisibleTo(dialog));
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_TRUE(closed);
        EXPECT_FALSE(result.has_value());
    }
}

TEST(DiceRollDialogTest, TheCardKeepsItsSizeAndPlaceWhenTheResultShows) {
    Choice check;
    check.id = QStringLiteral("check");
    check.type = QStringLiteral("roll");
    check.rollDetails = RollDetails{};
    check.rollDetails->attribute = QStringLiteral("dexterity");
    check.rollDetails->dc = 15;

    // The cases differ in the room they need: the second has the longer formula, 1 - 5 + 10 = 6,
    // and the last shows an error in place of a verdict.
    const struct {
        const char* name;
        DiceRollDialog::RollCallback roll;
    } cases[] = {
        {"success", [] { return std::optional<RollOutcome>(RollOutcome{14, -1, 2, 15, true}); }},
        {"failure, wide figures", [] { return std::optional<RollOutcome>(RollOutcome{1, -5, 10, 6, false}); }},
        {"no outcome", [] { return std::optional<RollOutcome>(); }},
    };
    for (const QSize& windowSize : {QSize(1280, 860), QSize(700, 860)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " " << windowSize.width());
            QWidget window;
            window.resize(windowSize);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            auto* dialog = new DiceRollDialog(&window, check, c.roll);
            auto* card = dialog->findChild<QWidget*>(QStringLiteral("diceRollCard"));
            ASSERT_NE(card, nullptr);
            // Lets the layout settle before the card is measured. The check that follows makes
            // sure the measurement still belongs to the rolling state.
            QApplication::processEvents();
            ASSERT_TRUE(dialog->isRolling());
            // Measured in window coordinates, so a card that moves is noticed as well as one that
            // grows.
            const QRect rolling(card->mapTo(&window, QPoint(0, 0)), card->size());

            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRolling(), 3000);
            QApplication::processEvents();
            const QRect result(card->mapTo(&window, QPoint(0, 0)), card->size());
            EXPECT_EQ(result, rolling);
            // The result is all there within the card, not cut by the room kept for it.
            for (QWidget* shown : card->findChildren<QWidget*>()) {
                // Hidden widgets are passed over, since their geometry need not fit the card. The
                // others may be nested, so their position is mapped to the card before it is
                // compared.
                if (!shown->isVisibleTo(card))
                    continue;
                EXPECT_TRUE(card->rect().contains(QRect(shown->mapTo(card, QPoint(0, 0)), shown->size())))
                    << shown->objectName().toStdString();
            }
            for (QLabel* label : card->findChildren<QLabel*>()) {
                if (label->isVisibleTo(card) && label->wordWrap()) {
                    // A wrapped label can lie within the card and still lose its last lines, so
                    // its height is compared with what its text needs at its actual width.
                    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->objectName().toStdString();
                }
            }
        }
    }
}

} // namespace
