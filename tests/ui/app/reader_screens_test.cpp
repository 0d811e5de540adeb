// The main window as a reader meets it: a second run in the same session, the keyboard help,
// and every screen walked with Tab.
#include "app/game_engine_app.h"
#include "ui/kit/modal_sheet.h"
#include "ui/views/character_selector_view.h"
#include "ui/views/choice_button.h"
#include "ui/views/game_shell.h"
#include "ui/views/keyboard_help_view.h"
#include "ui/views/scene_illustration_view.h"
#include "ui/views/situation_choices_view.h"
#include "ui/views/story_body.h"
#include "ui/views/story_fixture.h"
#include "ui/widgets/dice_roll_dialog.h"
#include "ui/widgets/dynamic_asset_image.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace talevar;

namespace {

// Drives the main window as a reader would, mixing key presses with direct controller calls, and
// checks the screen that results. The fixture shows and activates the window first, because the
// keys go to whichever widget holds the focus. The Tab walk presses Tab until the focus comes back
// to a control already seen, and names and order are then checked on that list. Sheets and dialogs
// are closed before the next screen is tried, since the focus and the topmost sheet are looked up
// for the whole window.
class ReaderScreensTest : public ::testing::Test {
protected:
    explicit ReaderScreensTest(std::vector<std::uint64_t> draws = {}) : fixture(std::move(draws)) {
        app = std::make_unique<GameEngineApp>(fixture.ctx);
        app->show();
        app->activateWindow();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(app.get()));
    }

    // Only for use while a game is on; in the library there is no shell to go through.
    SituationChoicesView* situation() const { return app->shell()->body()->situation(); }
    void settle() const {
        // The shell is tested first, so situation() is not reached while there is none.
        EXPECT_TRUE(QTest::qWaitFor([this] { return app->shell() && situation()->acceptsInput(); }));
    }

    test::StoryFixture fixture;
    // Declared after the fixture whose context it uses, so the window is destroyed first.
    std::unique_ptr<GameEngineApp> app;
};

TEST_F(ReaderScreensTest, ASecondRunOpensOnItsOwnFirstNodeWithoutTheOldPicture) {
    ASSERT_TRUE(fixture.start());
    ASSERT_NE(app->shell(), nullptr);
    // Moves the first run on to another picture; without this, nothing old could show up in the
    // second run.
    fixture.controller().makeChoice(fixture.choice(QStringLiteral("walk")));
    SceneIllustrationView* scene = app->shell()->body()->scene();
    ASSERT_TRUE(scene->shownPath().endsWith(QStringLiteral("great_hall.jpg")));
    fixture.controller().exitToMenu();
    ASSERT_NE(app->library(), nullptr);

    // Another reader starts the same campaign afresh, at its entrance.
    Protagonist other = test::StoryFixture::hero();
    // The new name makes this a different character from the one who walked on, while the campaign
    // stays the same.
    other.name = QStringLiteral("Ash Vale");
    const CampaignManifest vault = fixture.campaign(QStringLiteral("vault"));
    ASSERT_TRUE(fixture.controller().startCampaignWithCharacter(vault, vault.chapters.first(), other));
    ASSERT_NE(app->shell(), nullptr);
    // Fetched again, because the earlier pointer belongs to the shell of the game that was left.
    scene = app->shell()->body()->scene();
    // Looks at about 0, 30 and 60 ms, so that an old picture or a cross-fade shown only briefly
    // after the start is caught.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const QList<DynamicAssetImage*> layers = scene->findChildren<DynamicAssetImage*>();
        // A single layer means that no earlier picture lies beneath the new one or is fading out
        // over it.
        ASSERT_EQ(layers.size(), 1);
        EXPECT_TRUE(layers.first()->assetPath().endsWith(QStringLiteral("dusty_hall.jpg")));
        EXPECT_FALSE(situation()->isCrossFading());
        EXPECT_EQ(situation()->description(), QStringLiteral("Cold air spills from the open door."));
        EXPECT_EQ(situation()->placeHeader(), QStringLiteral("VAULT ENTRANCE"));
        QTest::qWait(30);
    }
}

TEST_F(ReaderScreensTest, F1AndQuestionMarkOpenTheKeyboardHelpWhichListsEveryShortcut) {
    QStringList actions;
    for (const ShortcutHelpSection& section : keyboardShortcutHelp())
        for (const ShortcutHelpRow& row : section.rows)
            actions << row.action;

    // The library comes first, since the loop starts a game for the story and does not leave it
    // again.
    const struct {
        const char* screen;
        bool inGame;
    } screens[] = {{"library", false}, {"story", true}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.screen);
        if (s.inGame) {
            ASSERT_TRUE(fixture.start());
            ASSERT_NE(app->shell(), nullptr);
        }
        // Every shortcut of the screen is in the help, under the text it has there.
        for (QShortcut* shortcut : app->findChildren<QShortcut*>()) {
            SCOPED_TRACE(shortcut->key().toString().toStdString());
            // Matching is by text: a new shortcut needs a whatsThis() equal to the action of some
            // help row, or this fails.
            EXPECT_TRUE(actions.contains(shortcut->whatsThis())) << shortcut->whatsThis().toStdString();
        }
        // The question mark is tried with and without Shift, as keyboards differ in whether typing
        // it needs that key.
        for (const auto& key : {std::pair{Qt::Key_F1, Qt::KeyboardModifiers()},
                                std::pair{Qt::Key_Question, Qt::KeyboardModifiers()},
                                std::pair{Qt::Key_Question, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            // Sent to the focused control and not to the window, so the shortcut must work from
            // where the reader is.
            QTest::keyClick(QApplication::focusWidget(), key.first, key.second);
            ModalSheet* sheet = ModalSheet::topSheet(app.get());
            ASSERT_NE(sheet, nullptr);
            ASSERT_NE(qobject_cast<KeyboardHelpView*>(sheet->content()), nullptr);
            // A second F1 over the open help opens nothing more.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
            EXPECT_EQ(app->findChildren<KeyboardHelpView*>().size(), 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // Checked without a wait: a sheet stops counting as the top one as soon as Escape is
            // handled, though its widgets live on until the animation ends.
            EXPECT_EQ(ModalSheet::topSheet(app.get()), nullptr);
            // The closing sheet goes once its animation ends, which takes longer on a busy machine.
            EXPECT_TRUE(QTest::qWaitFor([&] { return app->findChildren<KeyboardHelpView*>().isEmpty(); }, 5000));
        }
        // None of these keys may leak through to the story and make a choice.
        EXPECT_EQ(fixture.state().moves, 0);
    }
}

// Tabs round the window from the focused control; the controls visited, in order.
QList<QWidget*> tabCycle() {
    // The starting control is not entered at once, so it ends up last. With the focus on A and the
    // order A, B, C, the list becomes B, C, A, and the next Tab, to B, ends the walk.
    QList<QWidget*> seen;
    // An upper limit on the key presses; a window with more than 200 controls in its cycle would
    // be cut short.
    for (int i = 0; i < 200; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (!next || seen.contains(next))
            break;
        seen.append(next);
    }
    return seen;
}

QString describe(QWidget* w) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// Every control the walk reaches has a name for assistive tools.
void expectNamed(const QList<QWidget*>& controls) {
    // An empty walk would pass the loop below with nothing checked, so it counts as a failure of
    // its own.
    EXPECT_FALSE(controls.isEmpty());
    for (QWidget* w : controls) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(access, nullptr) << describe(w).toStdString();
        // Trimmed first, so a name made only of spaces counts as missing.
        EXPECT_FALSE(access->text(QAccessible::Name).trimmed().isEmpty()) << describe(w).toStdString();
    }
}

class ReaderTabWalkTest : public ReaderScreensTest {
protected:
    // Fixes the draw handed to the story fixture, so the skill check made near the end of the walk
    // does not depend on chance.
    ReaderTabWalkTest() : ReaderScreensTest({14}) {}
};

TEST_F(ReaderTabWalkTest, EveryScreenWalkedWithTabHasOnlyNamedControlsInASensibleOrder) {
    // The library, then the character selection, then a character's sheet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->findChildren<TappableCard*>(QStringLiteral("campaignCard")).isEmpty(); }));
    {
        SCOPED_TRACE("library");
        // The starting control comes last in the list, so ending on selectCharacterButton also
        // shows that the focus was there to begin with.
        const QList<QWidget*> walk = tabCycle();
        expectNamed(walk);
        // Round from the leading button through every campaign card and back.
        EXPECT_EQ(walk.last()->objectName(), QStringLiteral("selectCharacterButton"));
        int cards = 0;
        for (QWidget* w : walk)
            cards += w->objectName() == QStringLiteral("campaignCard") ? 1 : 0;
        // isVisibleTo() ignores clipping by the scroll area, so cards scrolled out of sight are
        // counted and Tab must reach them as well.
        int shown = 0;
        for (TappableCard* card : app->findChildren<TappableCard*>(QStringLiteral("campaignCard")))
            shown += card->isVisibleTo(app.get()) ? 1 : 0;
        EXPECT_GE(shown, 3);
        EXPECT_EQ(cards, shown);
    }
    QTest::keyClick(app->findChild<QToolButton*>(QStringLiteral("selectCharacterButton")), Qt::Key_Return);
    ASSERT_NE(qobject_cast<CharacterSelectorView*>(app->library()->top()), nullptr);
    // The page is up at once, but its cards may come later, so the first one is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->library()->top()->findChild<TappableCard*>(QStringLiteral("characterCard")); }));
    {
        SCOPED_TRACE("character selection");
        expectNamed(tabCycle());
    }
    QTest::keyClick(app->library()->top()->findChild<TappableCard*>(QStringLiteral("characterCard")), Qt::Key_Return);
    ASSERT_NE(ModalSheet::topSheet(app.get()), nullptr);
    {
        SCOPED_TRACE("character sheet");
        const QList<QWidget*> walk = tabCycle();
        expectNamed(walk);
        EXPECT_TRUE(std::any_of(walk.begin(), walk.end(),
                                [](QWidget* w) { return w->objectName() == QStringLiteral("selectButton"); }));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Gives the closing sheet time to go before the story takes over the window.
    QTest::qWait(250);

    // The story, wide and narrow: app bar, story text, choices in node order, bottom bar.
    ASSERT_TRUE(fixture.start());
    ASSERT_NE(app->shell(), nullptr);
    // The choices have to accept input before the walk, which expects to find all three of them.
    settle();
    for (const QSize size : {QSize(1280, 860), QSize(800, 1000)}) {
        SCOPED_TRACE(size.width());
        app->resize(size);
        QApplication::processEvents();
        // Starts both sizes from the same control, so the two walks can be compared and each must
        // end on libraryButton.
        app->shell()->findChild<QToolButton*>(QStringLiteral("libraryButton"))->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> walk = tabCycle();
        expectNamed(walk);
        // Choices are listed by their id and everything else by object name, so a single list
        // shows the order of both.
        QStringList order;
        for (QWidget* w : walk)
            order << (qobject_cast<ChoiceButton*>(w) ? qobject_cast<ChoiceButton*>(w)->choice().id : w->objectName());
        const qsizetype text = order.indexOf(QStringLiteral("descriptionText"));
        // indexOf() gives -1 when the text was not reached, and the positions below would then
        // mean nothing.
        ASSERT_GE(text, 0) << order.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(order.mid(text + 1, 3), QStringList({QStringLiteral("walk"), QStringLiteral("sneak"), QStringLiteral("fumble")}))
            << order.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(order.last(), QStringLiteral("libraryButton"));
        // These buttons are checked only where the walk met them, so a width may leave either kind
        // out. With the text at 4, the choices take 5 to 7 and a bottom button must come at 8 or
        // later.
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (order.at(i).startsWith(QStringLiteral("navButton"))) {
                EXPECT_LT(i, text);
            }
            if (order.at(i).startsWith(QStringLiteral("bottomNav"))) {
                EXPECT_GT(i, text + 3);
            }
        }
    }

    // The skill-check dialog keeps Tab on its one button.
    app->resize(1280, 860);
    // Index 1 follows the node order confirmed above: walk, sneak, fumble.
    situation()->choiceButtons().at(1)->click(); // "sneak"
    DiceRollDialog* dialog = DiceRollDialog::openOver(app.get());
    ASSERT_NE(dialog, nullptr);
    // The outcome is empty until the roll is over, and the walk needs the button that carries the
    // story on.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->outcome().has_value(), 3000);
    {
        SCOPED_TRACE("skill check");
        const QList<QWidget*> walk = tabCycle();
        expectNamed(walk);
        // Tab from the only button leads back to it, so the list holds that one entry; a second
        // would mean the focus had escaped to the window behind.
        ASSERT_EQ(walk.size(), 1);
        EXPECT_EQ(walk.first()->objectName(), QStringLiteral("continueStoryButton"));
    }
    // Presses the focused button to close the dialog, so the keyboard help opens over the story
    // and not over the skill check.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // The keyboard help.
    app->showKeyboardHelp();
    {
        SCOPED_TRACE("keyboard help");
        expectNamed(tabCycle());
    }
}

} // namespace
