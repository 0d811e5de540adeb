/*
 * Plays a campaign inside a real shell window and compares what the window shows with the state of
 * the session. Story steps go mostly straight to the fixture's controller, while navigation, focus
 * and scrolling are driven with simulated keys, clicks, wheel events and resizes. Many tests
 * resize one window through the wide and narrow layouts, so they cover the switch as well as the
 * result. Layout work is posted to the event loop, so geometry and scroll positions are read after
 * a few rounds of event processing. Key presses that need the focused widget rely on the window
 * having been made active first.
 */
#include "ui/kit/modal_sheet.h"
#include "ui/kit/stat_pill.h"
#include "ui/views/character_sheet_view.h"
#include "ui/views/choice_button.h"
#include "ui/views/game_shell.h"
#include "ui/views/location_map_view.h"
#include "ui/views/quest_map_view.h"
#include "ui/views/scene_illustration_view.h"
#include "ui/views/situation_choices_view.h"
#include "ui/views/story_body.h"
#include "ui/views/story_fixture.h"
#include "ui/widgets/overlay_scroll_area.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace talevar;

namespace {

// Holds one session and the shell built on it. GoogleTest makes a new object for each test, so
// moves, open sheets and window sizes do not carry over from one test to the next.
class GameShellTest : public ::testing::Test {
protected:
    // The campaign starts in the constructor body, when both members below already exist, so the
    // shell is built without a running session and has to pick up the title and counters when one
    // begins. A failed start is reported with EXPECT because the ASSERT macros return from the
    // function, which a constructor does not allow.
    explicit GameShellTest(const QString& campaign = QStringLiteral("vault")) { EXPECT_TRUE(fixture.start(campaign)); }

    // May be called again on a shown window, where it acts as a resize. The window has to be
    // active before the tests go on: without an active window QApplication::focusWidget() is null
    // and there is nothing to send the keys to.
    void showAt(const QSize& size) {
        shell.resize(size);
        shell.show();
        QApplication::setActiveWindow(&shell);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shell));
    }
    SituationChoicesView* situation() const { return shell.body()->situation(); }
    ChoiceButton* choiceButton(const QString& id) const { return test::choiceButtonOf(situation(), id); }
    // Resizes the shown window and lets the layouts settle.
    void resizeTo(const QSize& size) {
        // Handling a resize can post further layout requests, which are delivered in a later
        // round; hence several rounds and not one.
        shell.resize(size);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Finds the pill by object name and reads it at once, so the name must be one that the shell
    // really has.
    QString pill(const char* name) const { return shell.findChild<StatPill*>(QLatin1String(name))->value(); }
    QToolButton* button(const QString& name) const { return shell.findChild<QToolButton*>(name); }

    // Declared before the shell because the shell is built from its context. Members are destroyed
    // in reverse order, so the context also outlives the shell.
    test::StoryFixture fixture;
    GameShell shell{fixture.ctx, builtShellViews()};
};

// The steps bypass the shell's own buttons and the pills are read right after the call, with no
// event loop in between. The shell must therefore follow the session itself and update within the
// call. The score runs 0, 50, 100, while the moves run 0, 1, 2 and fall back to 0 on the restart.
TEST_F(GameShellTest, TitleAndPillsFollowTheSession) {
    showAt({1280, 860});
    EXPECT_EQ(shell.title(), QStringLiteral("The Quiet Vault"));
    EXPECT_EQ(pill("scorePill"), QStringLiteral("0"));
    EXPECT_EQ(pill("movesPill"), QStringLiteral("0"));

    fixture.controller().makeChoice(fixture.choice(QStringLiteral("walk"))); // sets found_map
    EXPECT_EQ(pill("scorePill"), QStringLiteral("50"));
    EXPECT_EQ(pill("movesPill"), QStringLiteral("1"));
    fixture.controller().makeChoice(fixture.choice(QStringLiteral("light"))); // sets lit
    EXPECT_EQ(pill("scorePill"), QStringLiteral("100"));
    EXPECT_EQ(pill("movesPill"), QStringLiteral("2"));
    // A restart is not a move.
    fixture.controller().makeChoice(fixture.choice(QStringLiteral("restart_chapter")));
    EXPECT_EQ(pill("movesPill"), QStringLiteral("0"));

    // Leaving through the app bar ends the session at once; no confirmation stands between the
    // click and the changed state.
    QTest::mouseClick(button(QStringLiteral("libraryButton")), Qt::LeftButton);
    EXPECT_FALSE(fixture.state().isInGame);
}

TEST_F(GameShellTest, WideAndNarrowWindowsPlaceTheEntriesDifferently) {
    const struct {
        QSize window;
        bool wide;
    } cases[] = {{{1000, 1000}, true}, {{800, 1000}, false}};
    // One shell serves both cases, so the second also checks that a window already on screen
    // changes from the wide layout to the narrow one.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        showAt(c.window);
        EXPECT_EQ(shell.isWideLayout(), c.wide);
        // isVisibleTo asks whether the button would show if the shell did, so it reports what the
        // layout hid and not whether the window is on screen.
        for (const char* entry : {"Story", "Map", "Journal", "Character"})
            EXPECT_EQ(button(QStringLiteral("navButton") + QLatin1String(entry))->isVisibleTo(&shell), c.wide) << entry;
        // The bottom bar is the exact opposite of the app bar's entries: one of the two sets
        // shows, not both and not neither.
        EXPECT_EQ(shell.findChild<QWidget*>(QStringLiteral("bottomNavigationBar"))->isVisibleTo(&shell), !c.wide);
    }
}

// An entry's index is its identity, not its place in the bar: Journal stands third with index 3
// and Character fourth with index 2. The index is what selectedTab() reports, so reordering the
// bar must not renumber the entries.
TEST_F(GameShellTest, EntriesComeInOrderWithTheirIconsAndShortcuts) {
    const QList<ShellEntry> entries = offeredShellEntries(builtShellViews());
    // Fatal on a mismatch, because the loop below reads positions 0 to 3 without checking.
    ASSERT_EQ(entries.size(), 4);
    const struct {
        int index;
        const char* label;
        const char* icon;
        const char* tip;
    } expected[] = {{0, "Story", "auto_stories", "Story (Ctrl+1)"},
                    {1, "Map", "explore_outlined", "Map (Ctrl+2)"},
                    {3, "Journal", "history", "Journal (Ctrl+3)"},
                    {2, "Character", "health_and_safety_outlined", "Character"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(entries[i].index, expected[i].index);
        EXPECT_EQ(entries[i].label, QLatin1String(expected[i].label));
        EXPECT_EQ(entries[i].iconName, QLatin1String(expected[i].icon));
        // Both bars name their buttons by a prefix and the label, such as "navButtonMap" and
        // "bottomNavMap", and must give the same tip. Character has no shortcut, so its tip is the
        // bare label.
        EXPECT_EQ(button(QStringLiteral("navButton") + entries[i].label)->toolTip(), QLatin1String(expected[i].tip));
        EXPECT_EQ(button(QStringLiteral("bottomNav") + entries[i].label)->toolTip(), QLatin1String(expected[i].tip));
    }
}

// Ctrl+2 brings the location map and Ctrl+1, the shortcut of the Story entry, brings the quest
// map. An open sheet must hold back the shortcuts, or sheets would pile up on each other.
TEST_F(GameShellTest, ShortcutsOpenTheSheetsAndAreQuietWhileOneIsOpen) {
    showAt({1280, 860});
    shell.setFocus();
    QTest::keyClick(&shell, Qt::Key_2, Qt::ControlModifier);
    ModalSheet* sheet = ModalSheet::topSheet(&shell);
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(qobject_cast<LocationMapView*>(sheet->content()), nullptr);
    // The open sheet has the keyboard: the other shortcut opens nothing over it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(ModalSheet::topSheet(&shell), sheet);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Polls until no sheet is on top. The next shortcut would be swallowed if it were pressed
    // while this one still counted as open.
    QTRY_COMPARE(ModalSheet::topSheet(&shell), nullptr);

    // The focus widget is asked for again, since the one inside the closed sheet is no longer the
    // right target. The shortcut has to work from wherever the focus went.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::ControlModifier);
    ASSERT_NE(ModalSheet::topSheet(&shell), nullptr);
    EXPECT_NE(qobject_cast<QuestMapView*>(ModalSheet::topSheet(&shell)->content()), nullptr);
}

// Story is highlighted at the start although no quest map is open, so a tap on it cannot be
// treated as "already there": it has to open the sheet. The test goes by way of Map to show that
// closing a sheet does not move the highlight back to Story.
TEST_F(GameShellTest, NarrowBarOpensTheQuestMapFromStoryAndKeepsMapHighlighted) {
    showAt({800, 1000});
    EXPECT_EQ(shell.selectedTab(), 0);
    EXPECT_TRUE(button(QStringLiteral("bottomNavStory"))->isChecked());
    QTest::mouseClick(button(QStringLiteral("bottomNavMap")), Qt::LeftButton);
    ModalSheet* sheet = ModalSheet::topSheet(&shell);
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(qobject_cast<LocationMapView*>(sheet->content()), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(ModalSheet::topSheet(&shell), nullptr);
    // Still index 1, the Map entry, although its sheet is gone.
    EXPECT_EQ(shell.selectedTab(), 1);
    EXPECT_TRUE(button(QStringLiteral("bottomNavMap"))->isChecked());

    QTest::mouseClick(button(QStringLiteral("bottomNavStory")), Qt::LeftButton);
    ASSERT_NE(ModalSheet::topSheet(&shell), nullptr);
    EXPECT_NE(qobject_cast<QuestMapView*>(ModalSheet::topSheet(&shell)->content()), nullptr);
}

// In the narrow layout a tap does two things, selecting the entry and opening its sheet, and
// closing the sheet undoes just the second.
TEST_F(GameShellTest, NarrowBarHighlightsTheTappedEntryAndOpensItsSheet) {
    showAt({800, 1000});
    QToolButton* character = button(QStringLiteral("bottomNavCharacter"));
    EXPECT_EQ(shell.selectedTab(), 0);
    EXPECT_FALSE(character->isChecked());

    QTest::mouseClick(character, Qt::LeftButton);
    EXPECT_TRUE(character->isChecked());
    ModalSheet* sheet = ModalSheet::topSheet(&shell);
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(qobject_cast<CharacterSheetView*>(sheet->content()), nullptr);
    // Escape closes the top sheet; the entry stays highlighted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(ModalSheet::topSheet(&shell), nullptr);
    // Character is the last item in the bar but has index 2.
    EXPECT_EQ(shell.selectedTab(), 2);
    EXPECT_TRUE(character->isChecked());
}

// Counterpart of the narrow bar: the app bar's buttons open sheets but select nothing.
TEST_F(GameShellTest, WideButtonOpensTheSheetWithoutChangingTheTab) {
    showAt({1280, 860});
    QTest::mouseClick(button(QStringLiteral("navButtonCharacter")), Qt::LeftButton);
    ASSERT_NE(ModalSheet::topSheet(&shell), nullptr);
    // While the sheet is open the story does not take number keys.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    // Still the start node. Had the digit reached the story, it could have taken the first choice
    // and moved the run on.
    EXPECT_EQ(fixture.state().currentNodeId, QStringLiteral("entrance"));
    EXPECT_EQ(shell.selectedTab(), 0);
}

// Checks the geometry in exact pixels. Side by side, the scene is a square with the height of the
// body and the panel gets the rest of the width: 1280 - 900 = 380. In the column, the square takes
// the full width of 800 instead and the panel goes below it.
TEST_F(GameShellTest, BodyPlacesTheStoryScreenFromItsSize) {
    showAt({1280, 960}); // a 60-high app bar leaves a 1280 x 900 body
    StoryBody* body = shell.body();
    ASSERT_EQ(body->size(), QSize(1280, 900));
    EXPECT_EQ(body->currentLayout(), StoryBodyLayout::SideBySide);
    EXPECT_EQ(body->scene()->geometry(), QRect(0, 0, 900, 900));
    EXPECT_EQ(body->situation()->geometry(), QRect(900, 0, 380, 900));
    EXPECT_FALSE(body->situation()->isEmbedded());

    showAt({800, 1000});
    EXPECT_EQ(body->currentLayout(), StoryBodyLayout::Column);
    EXPECT_TRUE(body->situation()->isEmbedded());
    EXPECT_EQ(body->scene()->geometry(), QRect(0, 0, 800, 800));
    // The panel sits below the square and is as tall as its content, after every step too.
    for (const char* step : {"start", "walk", "back"}) {
        SCOPED_TRACE(step);
        // "start" is not a choice: it stands for the node already on screen, so the first round
        // checks the layout without taking a step.
        if (std::strcmp(step, "start") != 0)
            fixture.controller().makeChoice(fixture.choice(QLatin1String(step)));
        // A new passage changes the height the panel wants, and the layouts catch up through
        // posted events. Read too early, the geometry would be that of the previous passage.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(body->situation()->y(), 800);
        // Keeps the comparison below from passing on a collapsed panel, whose height and wanted
        // height could agree at almost nothing.
        EXPECT_GT(body->situation()->height(), 300);
        EXPECT_EQ(body->situation()->height(), body->situation()->heightForWidth(800));
        // The canvas is what the body scrolls, so it must end exactly where the panel does: a
        // shorter one would cut choices off, a taller one would leave a gap.
        EXPECT_EQ(body->canvas()->height(), 800 + body->situation()->height());
    }
}

// The pointer is over the embedded panel, not over the scene or the bar. The panel must let the
// wheel event through to the column, or the reader would be stuck while pointing at a choice.
TEST_F(GameShellTest, TheWheelOverTheColumnsPanelScrollsTheColumn) {
    showAt({700, 860});
    ASSERT_EQ(shell.body()->currentLayout(), StoryBodyLayout::Column);
    QScrollBar* column = shell.body()->scrollArea()->verticalScrollBar();
    ASSERT_GT(column->maximum(), 0);
    // Starts at the bottom, so that a turn upwards has room to show.
    column->setValue(column->maximum());
    QApplication::processEvents();
    // As the window system delivers it: to the deepest widget under the pointer, from where it
    // travels up until a widget takes it.
    ChoiceButton* walk = choiceButton(QStringLiteral("walk"));
    // The button's centre goes through three coordinate systems: from the button to the shell, to
    // find the deepest child there, then into that child, because an event carries positions local
    // to its receiver.
    const QPoint inShell = walk->mapTo(&shell, walk->rect().center());
    QWidget* under = shell.childAt(inShell);
    ASSERT_NE(under, nullptr);
    const QPoint local = under->mapFrom(&shell, inShell);
    // An angle delta of 120 is one notch of an ordinary wheel, and a positive one scrolls up. The
    // pixel delta stays empty, as with a mouse that reports notches.
    QWheelEvent up(local, under->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    // QEvent has no public setter for this flag; QSpontaneKeyEvent is the helper through which
    // QTest sets it.
    QSpontaneKeyEvent::setSpontaneous(&up);
    qApp->notify(under, &up); // as QTest does: sendEvent would mark it as not spontaneous
    EXPECT_LT(column->value(), column->maximum());
}

// Window sizes that walk through every layout the shell has: wide side by side, the narrow panel,
// narrow column, and back in other orders.
const QSize kLayoutWalk[] = {{1280, 860}, {1000, 860}, {700, 860}, {1280, 860},
                             {700, 860},  {1000, 860}, {1280, 860}, {1000, 1100}};

// The three layouts of the walk are side by side at 1280 x 860, narrow panel at 1000 x 860 and
// column at 700 x 860. Its first seven sizes make six switches, which cover each pair of layouts
// in both directions. The focus is checked after each size, so a failure names the switch that
// lost it.
TEST_F(GameShellTest, FocusStaysOnTheSameChoiceOrTheStoryTextAcrossEveryLayoutSwitch) {
    const struct {
        const char* name;
        QString choiceId; // empty: the story text has the focus
    } cases[] = {{"second choice", QStringLiteral("sneak")},
                 {"last choice", QStringLiteral("fumble")},
                 {"story text", QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showAt(kLayoutWalk[0]);
        ASSERT_TRUE(QTest::qWaitFor([this] { return situation()->acceptsInput(); }));
        QWidget* start = c.choiceId.isEmpty() ? static_cast<QWidget*>(situation()->storyText()) : choiceButton(c.choiceId);
        start->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), start);
        for (const QSize& size : kLayoutWalk) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
            resizeTo(size);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            // Pressing this button leaves the run, so focus that strayed here would turn the
            // reader's next Space into an exit.
            EXPECT_NE(focused->objectName(), QStringLiteral("libraryButton"));
            if (c.choiceId.isEmpty()) {
                EXPECT_EQ(focused, situation()->storyText());
            } else {
                // Compared by choice id and not by pointer, so the rule also holds if a layout
                // switch puts new buttons in place of the old ones.
                auto* button = qobject_cast<ChoiceButton*>(focused);
                ASSERT_NE(button, nullptr) << focused->objectName().toStdString();
                EXPECT_EQ(button->choice().id, c.choiceId);
            }
        }
    }
}

// The two bars have separate buttons for the same entry, and the button of a hidden bar cannot
// keep the focus. It must pass to the button of the same entry in the other bar, in both
// directions, without counting as a press.
TEST_F(GameShellTest, AFocusedEntryHandsTheFocusToItsTwinWhenTheBarsSwap) {
    showAt({1280, 860});
    button(QStringLiteral("navButtonMap"))->setFocus(Qt::TabFocusReason);
    resizeTo({700, 860});
    EXPECT_EQ(QApplication::focusWidget(), button(QStringLiteral("bottomNavMap")));
    resizeTo({1280, 860});
    EXPECT_EQ(QApplication::focusWidget(), button(QStringLiteral("navButtonMap")));
    // Nothing was opened on the way.
    EXPECT_EQ(ModalSheet::topSheet(&shell), nullptr);
}

// True when every scroll area around w shows all of it.
bool fullyInView(QWidget* w) {
    // Goes on past the first scroll area, because the panel's own area can sit inside the body's:
    // a widget may be in view in the inner one while the outer one has scrolled it away.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area)
            continue;
        // Relative to the viewport, a widget scrolled off the top gets a negative y. A button 40
        // high at y 280 in a viewport 300 high ends at row 319 and so counts as not fully in view.
        const QRect inViewport(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
        if (!area->viewport()->rect().contains(inViewport))
            return false;
    }
    return true;
}

// A long passage with ten choices: more than any layout shows at once.
class LongStoryShellTest : public GameShellTest {
protected:
    // The base constructor starts the campaign, so another one has to be chosen here; by the time
    // a test body runs, it is too late.
    LongStoryShellTest() : GameShellTest(QStringLiteral("hearth")) {}
};

TEST_F(LongStoryShellTest, TheStoryWrapsToTheVisibleColumnInEveryLayout) {
    for (const QSize& size : kLayoutWalk) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        showAt(size);
        // showAt already set this size; what counts here are the rounds of events, which let the
        // text wrap again before it is measured.
        resizeTo(size);
        // Nothing to scroll sideways, in the shell's body or in the panel.
        EXPECT_EQ(shell.body()->scrollArea()->horizontalScrollBar()->maximum(), 0);
        for (QScrollArea* area : situation()->findChildren<QScrollArea*>())
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        // The text and every choice lie within the window's width.
        const int right = shell.width();
        QList<QWidget*> parts{situation()->storyText()};
        for (ChoiceButton* b : situation()->choiceButtons())
            parts.append(b);
        for (QWidget* part : parts) {
            const QRect inShell(part->mapTo(&shell, QPoint(0, 0)), part->size());
            EXPECT_GE(inShell.left(), 0) << part->objectName().toStdString();
            // QRect::right() is the last pixel inside, left + width - 1, so in a window 700 wide
            // the largest value allowed is 699.
            EXPECT_LE(inShell.right(), right - 1) << part->objectName().toStdString();
        }
    }
}

TEST_F(LongStoryShellTest, TabBringsEveryChoiceIntoViewInEveryLayout) {
    for (const QSize& size : {QSize(1280, 860), QSize(1000, 860), QSize(700, 860)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        showAt(size);
        resizeTo(size);
        // The story text comes just before the choices in the tab order, so the first Tab must
        // land on the first unlocked choice.
        situation()->storyText()->setFocus(Qt::TabFocusReason);
        int seen = 0;
        for (ChoiceButton* expected : situation()->choiceButtons()) {
            if (expected->isLocked())
                continue;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Fatal, since one wrong stop would shift the ones after it and bury the real failure.
            ASSERT_EQ(QApplication::focusWidget(), expected);
            EXPECT_TRUE(fullyInView(expected)) << expected->choice().id.toStdString();
            ++seen;
        }
        // Guards the loop itself: with no choices, or with too many locked ones, it would pass
        // without testing much.
        EXPECT_EQ(seen, 8);
        // Shift+Tab from the app bar's first button wraps round to the last choice, from
        // outside the story's scroll areas.
        for (QScrollArea* area : shell.findChildren<QScrollArea*>())
            area->verticalScrollBar()->setValue(0);
        button(QStringLiteral("libraryButton"))->setFocus(Qt::TabFocusReason);
        // Proves that the last choice is out of view before the key press, so that the check at
        // the end can only pass if the focus change scrolled it in.
        ASSERT_FALSE(fullyInView(situation()->choiceButtons().last()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // With four entries the first Shift+Tab stops on the last item of the bar, three more walk
        // to its first item and the fourth reaches the last choice: five presses in all, against
        // one in the wide layouts.
        if (!shell.isWideLayout()) // the bottom bar, one item per entry, comes last in the narrow layout
            for (qsizetype i = 0; i < offeredShellEntries(builtShellViews()).size(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        auto* last = qobject_cast<ChoiceButton*>(QApplication::focusWidget());
        ASSERT_NE(last, nullptr) << QApplication::focusWidget()->objectName().toStdString();
        EXPECT_EQ(last->choice().id, QStringLiteral("leave"));
        EXPECT_TRUE(fullyInView(last));
    }
}

// The vertical bars of every scroll area of the story body: the panel's own, and the body's
// (which scrolls the column).
QList<QScrollBar*> storyBars(const GameShell& shell) {
    // The body's bar comes first and the panel's follow. Positions before and after a step are
    // compared item by item, so both calls must return the bars in the same order.
    QList<QScrollBar*> bars{shell.body()->scrollArea()->verticalScrollBar()};
    for (QScrollArea* area : shell.body()->situation()->findChildren<QScrollArea*>())
        bars.append(area->verticalScrollBar());
    return bars;
}

// The three steps form a loop, from the fire to the shore and back, so each layout starts from the
// same node although the session is not restarted. The bars are pushed to their ends before each
// step, which makes a kept position and a reset one easy to tell apart.
TEST_F(LongStoryShellTest, ANewPassageIsShownFromItsTopAndAStepInPlaceKeepsTheReadersPlace) {
    const struct {
        QSize window;
        StoryBodyLayout layout;
    } layouts[] = {{{1280, 860}, StoryBodyLayout::SideBySide},
                   {{1000, 860}, StoryBodyLayout::NarrowPanel},
                   {{700, 860}, StoryBodyLayout::Column}};
    // Played in this order from the fire: each passage is long enough to scroll in every layout.
    const struct {
        const char* choiceId;
        const char* node;
        bool fromTop;
    } steps[] = {{"walk_shore", "shore", true},     // to another node
                 {"follow_stakes", "shore", false}, // stays on its node
                 {"back_to_fire", "fire", true}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(testing::Message() << l.window.width() << "x" << l.window.height());
        showAt(l.window);
        resizeTo(l.window);
        ASSERT_EQ(shell.body()->currentLayout(), l.layout);
        for (const auto& step : steps) {
            SCOPED_TRACE(step.choiceId);
            QList<int> before;
            for (QScrollBar* bar : storyBars(shell)) {
                bar->setValue(bar->maximum());
                before.append(bar->value());
            }
            // Without a bar that can scroll, both lists would be all zeros and the comparison
            // below would pass for nothing.
            ASSERT_GT(*std::max_element(before.begin(), before.end()), 0) << "nothing to scroll";
            fixture.controller().makeChoice(fixture.choice(QString::fromLatin1(step.choiceId)));
            ASSERT_EQ(fixture.state().currentNodeId, QLatin1String(step.node));
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            QList<int> after;
            for (QScrollBar* bar : storyBars(shell))
                after.append(bar->value());
            // If the bars stood at 0 and 240, a new passage must give 0 and 0, and a step in place
            // 0 and 240 again. The second case also needs the passage to stay long enough, or the
            // bar would be clamped to a smaller maximum.
            EXPECT_EQ(after, step.fromTop ? QList<int>(before.size(), 0) : before);
        }
    }
}

} // namespace
