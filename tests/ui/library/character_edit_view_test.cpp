// Edit and Delete on the character sheet of the selection.
#include "library_harness.h"

#include "core/services/character_storage_service.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/modal_sheet.h"
#include "ui/views/character_edit_view.h"
#include "ui/views/character_selector_view.h"
#include "ui/views/character_sheet_view.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Sera has run in the shipped Harbor Lights and in a campaign no longer installed.
const QByteArray kSera = R"({"name": "Sera Quill", "class": "Scout", "id": "3f1c",
  "campaign_progress": {"harbor": {"current_node_id": "pier", "moves": 3}, "old_moor": {"moves": 1}}})";

// Both filters matter to the exact list comparisons below: QDir::Files leaves out subfolders, and
// QDir::Name fixes the order, so a stray, missing or wrongly named file fails the test.
QStringList characterFiles(const LibraryHarness& h) {
    return QDir(h.documents().charactersDir()).entryList(QDir::Files, QDir::Name);
}

// Reads the name from the property the tests also search by, not from the visible label.
QStringList cardNames(QWidget* view) {
    QStringList names;
    for (TappableCard* card : cardsOf(view, QStringLiteral("characterCard")))
        names.append(card->property("characterName").toString());
    return names;
}

// A selection without a campaign, with Sera's sheet open.
CharacterSheetView* openSheetOf(LibraryHarness& h, const QString& name, CharacterSelectorView** selector) {
    // Three files with different fates: the JSON and the picture share a base name and must be
    // renamed or deleted together, while notes.txt belongs to nobody and must survive every test.
    h.writeCharacter(QStringLiteral("sera_quill"), kSera);
    writeFile(h.documents().charactersDir() + QStringLiteral("/sera_quill.jpg"), "picture bytes");
    writeFile(h.documents().charactersDir() + QStringLiteral("/notes.txt"), "mine");
    // EXPECT and not ASSERT, because an ASSERT macro returns without a value and does not compile
    // in a function that returns one. A failure here is recorded and the helper carries on.
    EXPECT_TRUE(h.waitForCampaigns());
    auto* view = new CharacterSelectorView(h.ctx(), std::nullopt, std::nullopt, h.stack());
    h.stack()->push(view);
    // The cards appear some time after the push, and the click below needs the card to exist.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cardWith(view, QStringLiteral("characterCard"), "characterName", name); }));
    *selector = view;
    QTest::mouseClick(cardWith(view, QStringLiteral("characterCard"), "characterName", name), Qt::LeftButton);
    // May be null when no sheet opened, so callers check the result before they use it.
    return h.openSheet();
}

TEST(CharacterEdit, RenameKeepsTheProgressAndRefreshesTheList) {
    LibraryHarness h;
    CharacterSelectorView* view = nullptr;
    CharacterSheetView* sheet = openSheetOf(h, QStringLiteral("Sera Quill"), &view);
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QPushButton*>(QStringLiteral("editCharacterButton"))->click();
    // The edit form opens in a sheet of its own above the character sheet. If it did not open, the
    // top content is still the character sheet and the cast gives null.
    auto* edit = qobject_cast<CharacterEditView*>(ModalSheet::topSheet(view)->content());
    ASSERT_NE(edit, nullptr);

    // A taken name is refused and nothing changes.
    edit->findChild<QLineEdit*>(QStringLiteral("editName"))->setText(QStringLiteral(" orin pike"));
    EXPECT_FALSE(edit->save());
    // The input was " orin pike": the message quotes it without the leading space but in the case
    // typed, and names the owner as stored. The comparison therefore ignores both outer spaces and
    // case.
    EXPECT_EQ(edit->findChild<QLabel*>(QStringLiteral("editError"))->text(),
              QStringLiteral("The name \"orin pike\" is taken by Orin Pike; choose another."));
    EXPECT_EQ(characterFiles(h), (QStringList{"notes.txt", "sera_quill.jpg", "sera_quill.json"}));

    // The same form is used again, so a refused save must leave it open and editable.
    edit->findChild<QLineEdit*>(QStringLiteral("editName"))->setText(QStringLiteral("Sera Vane"));
    edit->findChild<QLineEdit*>(QStringLiteral("editGender"))->setText(QStringLiteral("Female"));
    ASSERT_TRUE(edit->save());
    // File names follow the character name, "Sera Vane" giving sera_vane. The picture moves along
    // and nothing stays under the old name.
    EXPECT_EQ(characterFiles(h), (QStringList{"notes.txt", "sera_vane.jpg", "sera_vane.json"}));
    // Read back from disk and not from the form. The folder holds a single JSON file, so first()
    // is the renamed character.
    const Protagonist renamed = h.ctx().characterStorage().loadSavedUserCharacters().first();
    EXPECT_EQ(renamed.name, QStringLiteral("Sera Vane"));
    EXPECT_EQ(renamed.gender, QStringLiteral("Female"));
    EXPECT_EQ(renamed.id, QStringLiteral("3f1c"));
    // old_moor has to survive although its campaign is not installed: a rename may not drop
    // records it cannot match.
    EXPECT_EQ(renamed.campaignProgress.keys(), (std::vector<QString>{"harbor", "old_moor"}));
    EXPECT_EQ(renamed.campaignProgress.find(QStringLiteral("harbor"))->moves, 3);

    // Closing the sheet and reloading the cards take a while after save() returns, so both are
    // awaited together. The old name is checked afterwards, against the reloaded list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.openSheet() == nullptr && cardNames(view).contains("Sera Vane"); }));
    EXPECT_FALSE(cardNames(view).contains(QStringLiteral("Sera Quill")));
}

TEST(CharacterEdit, DeleteAsksNamingTheCampaignsThenRemovesOnlyHerFiles) {
    LibraryHarness h;
    CharacterSelectorView* view = nullptr;
    CharacterSheetView* sheet = openSheetOf(h, QStringLiteral("Sera Quill"), &view);
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QPushButton*>(QStringLiteral("deleteCharacterButton"))->click();
    auto* dialog = h.window()->findChild<ConfirmDialog*>(QStringLiteral("deleteCharacterDialog"));
    ASSERT_NE(dialog, nullptr);
    // The first name is the title of the installed campaign. Old Moor has no manifest to supply a
    // title, so its key old_moor is turned into words.
    EXPECT_EQ(dialog->textLabel()->text(),
              QStringLiteral("Delete Sera Quill? The progress in Harbor Lights and Old Moor will be lost."));
    dialog->confirmButton()->click();
    // Checked straight after the click with no wait: the files are gone by the time the click
    // returns, and just the list follows later.
    EXPECT_EQ(characterFiles(h), QStringList{"notes.txt"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.openSheet() == nullptr && !cardNames(view).contains("Sera Quill"); }));
}

TEST(CharacterEdit, StockCharactersAreRefused) {
    struct Case {
        const char* button;
        const char* message;
    };
    const Case cases[] = {
        {"editCharacterButton", "Orin Pike is a stock character and cannot be changed; create a character of your own."},
        {"deleteCharacterButton", "Orin Pike is a stock character and comes back anyway; it cannot be deleted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A new harness for each button, so the snack bar text of one case cannot satisfy the
        // next.
        LibraryHarness h;
        CharacterSelectorView* view = nullptr;
        CharacterSheetView* sheet = openSheetOf(h, QStringLiteral("Orin Pike"), &view);
        ASSERT_NE(sheet, nullptr);
        sheet->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        EXPECT_EQ(h.snackBarText(), QString::fromUtf8(c.message));
        EXPECT_EQ(h.window()->findChild<ConfirmDialog*>(), nullptr);
        // The character sheet is still on top, so no edit form was opened over it.
        EXPECT_EQ(ModalSheet::topSheet(view)->content(), sheet);
        EXPECT_EQ(characterFiles(h), (QStringList{"notes.txt", "sera_quill.jpg", "sera_quill.json"}));
    }
}

TEST(CharacterEdit, DeleteQuestionNamesEveryCampaignOfTheProgress) {
    // The id and slug differ on purpose: the key "harbor" can match by slug alone, while "moor"
    // below has to match by id.
    CampaignManifest harbor;
    harbor.id = QStringLiteral("harbor-id");
    harbor.slug = QStringLiteral("harbor");
    harbor.title = QStringLiteral("Harbor Lights");
    CampaignManifest noSlug;
    noSlug.id = QStringLiteral("moor");
    noSlug.title = QStringLiteral("The Moor");
    struct Case {
        QStringList keys;
        const char* question;
    };
    // The three keys show the joining, a comma between the first two and "and" before the last.
    // They also show the order: names follow insertion, as sorted keys would put lost_tower before
    // moor. lost_tower matches no manifest and becomes "Lost Tower".
    const Case cases[] = {
        {{}, "Delete Sera? The character has no campaign progress."},
        {{"harbor"}, "Delete Sera? The progress in Harbor Lights will be lost."},
        {{"harbor", "moor", "lost_tower"}, "Delete Sera? The progress in Harbor Lights, The Moor and Lost Tower will be lost."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        Protagonist sera;
        sera.name = QStringLiteral("Sera");
        for (const QString& key : c.keys)
            sera.campaignProgress.insert(key, CampaignProgressRecord{});
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(deleteQuestion(sera, {harbor, noSlug}).toStdString(), std::string(c.question));
    }
}

} // namespace
} // namespace talevar::test
