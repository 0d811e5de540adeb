// The Create Character sheet: a whole creation by keyboard, cancelling at every step, the new
// character selected in the list and played.
#include "library_harness.h"

#include "core/services/character_storage_service.h"
#include "core/state/game_controller.h"
#include "ui/kit/modal_sheet.h"
#include "ui/views/character_creation_view.h"
#include "ui/views/character_selector_view.h"
#include "ui/views/character_sheet_view.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Plays a person at the keyboard: press() and type() send keys to whatever has the focus, so the
// tests check the focused widget's name between steps, and a key sent too early would land in the
// wrong place. A test pushes the character list with pushSelector(), which waits for its first
// card, opens the creation sheet over it and moves on step by step. The outcome is judged by the
// files in the harness's characters folder and by the cards in the list. Each test, and each round
// of the cancelling test, has its own harness, so no character carries over.
CharacterSelectorView* pushSelector(LibraryHarness& h, std::optional<CampaignManifest> campaign) {
    auto* view = new CharacterSelectorView(h.ctx(), std::move(campaign), std::nullopt, h.stack());
    h.stack()->push(view);
    EXPECT_TRUE(QTest::qWaitFor([view] { return !cardsOf(view, QStringLiteral("characterCard")).isEmpty(); }));
    return view;
}

// Skips sheets that are closing, so the result turns null as soon as the creation sheet starts to
// close, even while the object still exists. The tests poll for that null to learn that the sheet
// is done.
CharacterCreationView* openCreation(LibraryHarness& h) {
    for (ModalSheet* sheet : h.window()->findChildren<ModalSheet*>())
        if (!sheet->isClosing())
            if (auto* view = qobject_cast<CharacterCreationView*>(sheet->content()))
                return view;
    return nullptr;
}

// Keys go wherever the focus is, as a person's would.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
    for (int i = 0; i < times; ++i) {
        // Read again for each repetition, since a key may move the focus. The ASSERT below leaves
        // press() alone; the calling test carries on.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }
}
// Needs a focused widget. The text goes in at the cursor or replaces the selection, so a field
// that already has text must be selected first.
void type(const QString& text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
}
// Empty when nothing has the focus, and also when the focused widget has no name.
QString focusName() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Sorted by name, so the result can be compared with a fixed list. A folder that does not exist
// gives an empty list too, so "nothing written" holds either way.
QStringList characterFiles(const LibraryHarness& h) {
    return QDir(h.documents().charactersDir()).entryList(QDir::Files, QDir::Name);
}

// A missing label gives an empty string, so comparing it with an expected text fails instead of
// crashing.
QString textOf(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// Opens the sheet by Ctrl+N from the list.
CharacterCreationView* openByKeyboard(LibraryHarness& h, CharacterSelectorView* view) {
    // A card gets the focus first, so that the shortcut has a widget inside the list to start
    // from. pushSelector() has waited for at least one.
    cardsOf(view, QStringLiteral("characterCard")).first()->setFocus();
    press(Qt::Key_N, Qt::ControlModifier);
    // Callers type straight after this returns, so the name field must already have the focus.
    EXPECT_TRUE(QTest::qWaitFor([] { return focusName() == QStringLiteral("creationName"); }));
    return openCreation(h);
}

TEST(CharacterCreation, AWholeCreationByKeyboardThenPlayed) {
    LibraryHarness h;
    CharacterSelectorView* view = pushSelector(h, h.campaign(QStringLiteral("harbor")));
    CharacterCreationView* creation = openByKeyboard(h, view);
    ASSERT_NE(creation, nullptr);

    // Name: a taken name (another case, outer spaces) is refused on the spot.
    EXPECT_EQ(focusName(), QStringLiteral("creationName"));
    // The outer spaces are dropped and case is ignored when names are compared. The message quotes
    // the name as typed, without the spaces, beside the existing spelling.
    type(QStringLiteral("  orin PIKE "));
    press(Qt::Key_Return);
    EXPECT_EQ(creation->step(), CreationStep::Name);
    EXPECT_EQ(textOf(creation, "creationError"), QStringLiteral("The name \"orin PIKE\" is taken by Orin Pike; choose another."));
    // Selects the refused name, so that the typing replaces it instead of adding to it.
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Sera Quill"));
    press(Qt::Key_Return);

    // Class and gender.
    ASSERT_EQ(creation->step(), CreationStep::ClassAndGender);
    EXPECT_EQ(textOf(creation, "stepCaption"), QStringLiteral("Step 2 of 7: Class"));
    type(QStringLiteral("Scout"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("creationGender"));
    type(QStringLiteral("Female"));
    press(Qt::Key_Return);

    // Attributes: rolled once on arrival; a reroll is counted; then bought instead.
    ASSERT_EQ(creation->step(), CreationStep::Attributes);
    EXPECT_EQ(creation->rollCount(), 1);
    EXPECT_TRUE(textOf(creation, "dice_STR").startsWith(QStringLiteral("4d6: ")));
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("rerollButton"));
    press(Qt::Key_Return);
    EXPECT_EQ(creation->rollCount(), 2);
    EXPECT_EQ(textOf(creation, "rollCount"), QStringLiteral("Rolled 2 times"));
    // Back to the choice of method, where Right switches from rolling to buying. The same Tab that
    // led to the reroll button now leads to the first bought attribute.
    press(Qt::Key_Backtab);
    press(Qt::Key_Right);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("buy_STR"));
    // Bought attributes start at 8, so 7, 6 and 5 presses give 15, 14 and 13, the first three
    // values read back from the saved file. The other three stay at 8.
    press(Qt::Key_Up, Qt::NoModifier, 7);
    press(Qt::Key_Tab);
    press(Qt::Key_Up, Qt::NoModifier, 6);
    press(Qt::Key_Tab);
    press(Qt::Key_Up, Qt::NoModifier, 5);
    EXPECT_EQ(textOf(creation, "pointsLeft"), QStringLiteral("Points left: 6"));
    // A modifier is half the distance from 10, rounded down: 15 gives 2.5, so +2, and 8 gives -1.
    EXPECT_EQ(textOf(creation, "modifier_STR"), QStringLiteral("+2"));
    EXPECT_EQ(textOf(creation, "modifier_INT"), QStringLiteral("-1"));
    press(Qt::Key_Return);

    // Skills: the third rank in one skill is not taken.
    ASSERT_EQ(creation->step(), CreationStep::Skills);
    press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), QStringLiteral("skill_stealth"));
    // Three presses end at 2, because the third is not taken. Two of the four ranks are therefore
    // left, not one.
    press(Qt::Key_Up, Qt::NoModifier, 3);
    EXPECT_EQ(creation->findChild<QSpinBox*>(QStringLiteral("skill_stealth"))->value(), 2);
    EXPECT_EQ(textOf(creation, "ranksLeft"), QStringLiteral("Ranks left: 2 of 4"));
    press(Qt::Key_Return);

    // Hit points, energy and armour class from CON 13 and DEX 14.
    ASSERT_EQ(creation->step(), CreationStep::Vitals);
    EXPECT_EQ(textOf(creation, "vitals"), QStringLiteral("Hit points 12    Energy 11    Armour class 12"));
    press(Qt::Key_Return);

    // Portrait: the arrow keys pick a stock portrait.
    ASSERT_EQ(creation->step(), CreationStep::Portrait);
    EXPECT_EQ(focusName(), QStringLiteral("portraitList"));
    press(Qt::Key_Right);
    // The draft changes as the selection moves, before the step is confirmed.
    EXPECT_EQ(creation->draftCharacter().portraitAsset, QStringLiteral("assets/characters/orin_pike.jpg"));
    press(Qt::Key_Return);

    // Review: the character sheet of the draft; nothing is written before Create.
    ASSERT_EQ(creation->step(), CreationStep::Review);
    auto* review = creation->findChild<CharacterSheetView*>(QStringLiteral("creationReview"));
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(textOf(review, "hitPointsText"), QStringLiteral("HP 12 / 12"));
    EXPECT_EQ(characterFiles(h), QStringList());
    // Create is reached through the Next button, which has the focus already, so one more Enter
    // finishes the creation.
    EXPECT_EQ(focusName(), QStringLiteral("creationNext"));
    press(Qt::Key_Return);

    ASSERT_TRUE(QTest::qWaitFor([&] { return openCreation(h) == nullptr; }));
    // The file name comes from the character's name, in lower case with an underscore for the
    // space.
    EXPECT_EQ(characterFiles(h), QStringList{QStringLiteral("sera_quill.json")});
    // Read back through the storage rather than from the sheet, so the checks below cover what was
    // really written. first() relies on the one file found above.
    const Protagonist sera = h.ctx().characterStorage().loadSavedUserCharacters().first();
    EXPECT_EQ(sera.attributes, (Attributes{15, 14, 13, 8, 8, 8}));
    EXPECT_EQ(sera.skills.stealth, 2);
    EXPECT_EQ(sera.gender, QStringLiteral("Female"));

    // The list shows and selects the new character; Enter opens it and Embark plays it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->property("characterName").toString() == QStringLiteral("Sera Quill");
    }));
    press(Qt::Key_Return);
    CharacterSheetView* sheet = h.openSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("selectButton")), Qt::LeftButton);
    // A reference to the live controller, so the polling below sees the state change once the game
    // has started.
    const GameController& controller = h.ctx().gameControllerProvider();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().isInGame; }));
    EXPECT_EQ(controller.state().playerState->protagonist.name, QStringLiteral("Sera Quill"));
}

TEST(CharacterCreation, CancellingAtAnyStepWritesNothing) {
    // Runs each step with both ways out. Step 0 cancels on the name itself, before any goNext().
    for (int step = 0; step < kCreationStepCount; ++step) {
        for (const bool byButton : {false, true}) {
            SCOPED_TRACE(QStringLiteral("step %1, %2").arg(step + 1).arg(byButton ? "Cancel" : "Escape").toStdString());
            LibraryHarness h;
            CharacterSelectorView* view = pushSelector(h, std::nullopt);
            QStringList before;
            for (TappableCard* card : cardsOf(view, QStringLiteral("characterCard")))
                before.append(card->property("characterName").toString());
            view->findChild<QToolButton*>(QStringLiteral("createCharacterButton"))->click();
            CharacterCreationView* creation = openCreation(h);
            ASSERT_NE(creation, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([] { return focusName() == QStringLiteral("creationName"); }));
            type(QStringLiteral("Sera Quill"));
            // Only a name is given, so the later steps have to let the reader pass with their
            // defaults.
            for (int i = 0; i < step; ++i)
                creation->goNext();
            // Makes sure that no step refused to move on; otherwise a case could cancel on an
            // earlier step than the one it names.
            ASSERT_EQ(int(creation->step()), step);
            if (byButton)
                creation->findChild<QPushButton*>(QStringLiteral("creationCancel"))->click();
            else
                press(Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return openCreation(h) == nullptr; }));
            EXPECT_EQ(characterFiles(h), QStringList());
            // The list is compared as well as the folder, since a cancelled draft could show up as
            // a card without having been saved.
            QStringList after;
            for (TappableCard* card : cardsOf(view, QStringLiteral("characterCard")))
                after.append(card->property("characterName").toString());
            EXPECT_EQ(after, before);
        }
    }
}

TEST(CharacterCreation, APictureThatCannotBeUsedIsRefusedOnThePortraitStep) {
    LibraryHarness h;
    CharacterSelectorView* view = pushSelector(h, std::nullopt);
    CharacterCreationView* creation = openByKeyboard(h, view);
    ASSERT_NE(creation, nullptr);
    type(QStringLiteral("Sera"));
    // Steps count from 0, so the number of the portrait step is also the number of moves that lead
    // to it from the name.
    for (int i = 0; i < int(CreationStep::Portrait); ++i)
        creation->goNext();
    struct Case {
        const char* file;
        const char* error;
    };
    // The second picture is refused for its size: 40000 x 40000 is 1600 million pixels, far above
    // the 50 million allowed.
    const Case cases[] = {
        {"characters/not_a_picture.png", "The portrait \"not_a_picture.png\" is not a picture (PNG, JPEG, WebP, GIF or BMP)."},
        {"characters/huge_dimensions.png",
         "The portrait \"huge_dimensions.png\" is too large to read (40000 x 40000 pixels; at most 50 million)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Both files are tried on the same open sheet, so the second error also has to replace the
        // first.
        EXPECT_FALSE(creation->choosePortraitFile(fixturePath(QString::fromLatin1(c.file))));
        EXPECT_EQ(textOf(creation, "creationError").toStdString(), std::string(c.error));
        // A refused file leaves the draft with the default portrait it had before.
        EXPECT_EQ(creation->draftCharacter().portraitAsset, QStringLiteral("assets/characters/character.jpg"));
    }
    EXPECT_EQ(characterFiles(h), QStringList());
}

} // namespace
} // namespace talevar::test
