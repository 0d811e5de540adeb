// Character backups in the window: the sheet's export, a backup dropped on the window, the
// confirmation's texts and answers (Cancel, Keep Both, Replace, Import).
#include "app/game_engine_app.h"
#include "core/journal/run_journal.h"
#include "core/services/character_backup.h"
#include "core/services/character_storage_service.h"
#include "core/state/game_controller.h"
#include "support/store_support.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/snack_bar.h"
#include "ui/views/character_backup_import.h"
#include "ui/views/character_sheet_view.h"
#include "ui/views/story_fixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Plays both halves of a drag from a file manager: a drop is sent only if the window accepted the
// enter event. sendEvent delivers directly, so the window's handlers have run by the time this
// returns. True means the drop was taken, not that the file could be read.
bool dropOn(GameEngineApp& window, const QString& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// Null when no confirmation exists. The tests rely on that to see that an answered dialog is gone.
ConfirmDialog* confirmation(GameEngineApp& window) {
    return window.findChild<ConfirmDialog*>(QStringLiteral("characterImportConfirmation"));
}

QString snackText(GameEngineApp& window) {
    auto* snack = window.findChild<SnackBar*>(QStringLiteral("snackBar"));
    return snack ? snack->text() : QString();
}

// Each test starts with Sera Quill, a Scout, saved in storage with two journal entries in the
// campaign "demo", and with a visible window on the same context. The tests drop backup files on
// that window, answer the dialog and then check storage, journal and snack bar.
class CharacterBackupDrop : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.controller().setJournal(journal);
        Protagonist sera;
        sera.name = QStringLiteral("Sera Quill");
        sera.characterClass = QStringLiteral("Scout");
        ASSERT_TRUE(storage().saveCharacter(sera).ok());
        // Read back from storage because the journal entries below are filed under the stored
        // character's id. If the save left nothing to find, value() throws and the test fails
        // here.
        saved = savedNamed(QStringLiteral("sera quill")).value();
        RunState run;
        run.player.protagonist = saved;
        run.chapter = QStringLiteral("chapter_01");
        // Two steps of one run: the first entry is stored with "gate" visited, the second with
        // "gate" and "hall". These are the 2 journal entries the tests expect later.
        for (const char* node : {"gate", "hall"}) {
            run.currentNodeId = QString::fromLatin1(node);
            run.visitedNodeIds.append(run.currentNodeId);
            JournalEntry entry;
            entry.nodeId = run.currentNodeId;
            ASSERT_TRUE(journal->append({saved.id, QStringLiteral("demo")}, entry, run));
        }
        // A small window: the three answers of the confirmation must still fit.
        window.resize(700, 860);
        window.show();
        // The tests check button visibility and click with the mouse, and child widgets count as
        // visible only once their window is shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    const CharacterStorageService& storage() { return fixture.ctx.characterStorage(); }
    // Looks up by merge key, not by display name: "Sera Quill" is found as "sera quill". Storage
    // is read anew on each call, so the result shows what was saved last.
    std::optional<Protagonist> savedNamed(const QString& key) {
        for (const Protagonist& p : storage().loadSavedUserCharacters())
            if (p.mergeKey() == key)
                return p;
        return std::nullopt;
    }

    // Members are built in this order, and it matters: the journal's file lies in `downloads`, and
    // the window is constructed from the fixture's context.
    StoryFixture fixture;
    QTemporaryDir downloads;
    std::shared_ptr<RunJournal> journal =
        std::make_shared<RunJournal>(downloads.filePath(QStringLiteral("journal.sqlite")));
    GameEngineApp window{fixture.ctx};
    Protagonist saved;
};

// One file is dropped three times, and each round builds on the storage the last one left, so the
// order of the answers is part of the test.
TEST_F(CharacterBackupDrop, AnExportedCharacterDroppedOnItsOwnNameAsksThenKeepsBothOrReplaces) {
    const QString file = downloads.filePath(QStringLiteral("sera.talevar-character"));
    EXPECT_EQ(exportCharacterTo(fixture.ctx, &window, saved, file), QString());
    EXPECT_EQ(snackText(window), QStringLiteral("Exported Sera Quill with 2 journal entries"));
    // Changed after the export: a replace brings the exported character back.
    Protagonist changed = saved;
    // From here the stored class (Bard) differs from the exported one (Scout), which shows below
    // whose data is in storage.
    changed.characterClass = QStringLiteral("Bard");
    ASSERT_TRUE(storage().saveCharacter(changed).ok());
    // Taken after the change to Bard, so it is the state that Cancel must leave untouched.
    const QMap<QString, QByteArray> before = folderSnapshot(fixture.docs.charactersDir());

    struct Answer {
        const char* what;
        QString button;
        QString keepBothName; // the free name offered at that point
    };
    // Cancel saves nothing, so "Sera Quill (2)" is still free in the second round. Keep Both then
    // takes that name, and the third round is offered "(3)".
    for (const Answer& answer : {Answer{"cancel", "confirmDialogCancel", "Sera Quill (2)"},
                                 Answer{"keep both", "keepBothButton", "Sera Quill (2)"},
                                 Answer{"replace", "confirmDialogConfirm", "Sera Quill (3)"}}) {
        SCOPED_TRACE(answer.what);
        ASSERT_TRUE(dropOn(window, file));
        ConfirmDialog* dialog = confirmation(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Replace Character?"));
        // The text describes the backup, not the stored character: it says Scout although storage
        // holds a Bard by now.
        EXPECT_EQ(dialog->textLabel()->text(),
                  QStringLiteral("\"Sera Quill\", Scout, level 1\n0 campaigns played • 2 journal entries in 1 campaign\n\n"
                                 "This would replace the character \"Sera Quill\". Replacing it gives up its progress and "
                                 "journals. Keep Both imports the backup as \"%1\".")
                      .arg(answer.keepBothName));
        EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Replace"));
        for (QPushButton* shown : dialog->findChildren<QPushButton*>()) {
            EXPECT_TRUE(shown->isVisible()) << shown->text().toStdString();
            // geometry() is relative to a widget's parent, so this comparison holds for buttons
            // placed directly on the card.
            EXPECT_TRUE(dialog->card()->rect().contains(shown->geometry())) << shown->text().toStdString();
        }
        // With TALEVAR_SCREENSHOT_DIR set, the question is saved as a picture to look at.
        if (const QString folder = qEnvironmentVariable("TALEVAR_SCREENSHOT_DIR"); !folder.isEmpty() && answer.button == "keepBothButton")
            EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/character_import_replace.png")));
        auto* button = dialog->findChild<QPushButton*>(answer.button);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // Waits until the old dialog is gone, otherwise the next round could find it instead of
        // its own. `dialog` and `button` must not be used after this.
        QTRY_COMPARE(confirmation(window), nullptr);
        if (answer.button == QLatin1String("confirmDialogCancel")) {
            // Cancel gives no message to wait for, so this leaves time for an unwanted import to
            // show up in the folder.
            QTest::qWait(100);
            EXPECT_EQ(folderSnapshot(fixture.docs.charactersDir()), before);
        } else if (answer.button == QLatin1String("keepBothButton")) {
            // The message is the sign that the import is done; storage and journal are read only
            // after it.
            QTRY_COMPARE(snackText(window), QStringLiteral("Imported \"Sera Quill (2)\""));
            const Protagonist kept = savedNamed(QStringLiteral("sera quill (2)")).value();
            EXPECT_EQ(kept.characterClass, QStringLiteral("Scout"));
            // The copy has its journal under its own id, and the original next to it stays a Bard.
            EXPECT_EQ(journal->count({kept.id, QStringLiteral("demo")}), 2);
            EXPECT_EQ(savedNamed(QStringLiteral("sera quill"))->characterClass, QStringLiteral("Bard"));
        } else {
            QTRY_COMPARE(snackText(window), QStringLiteral("Imported \"Sera Quill\""));
            EXPECT_EQ(savedNamed(QStringLiteral("sera quill"))->characterClass, QStringLiteral("Scout"));
            // The id is unchanged by the replace, and the count is 2, not 4: the backup's entries
            // take the place of the old ones instead of being added.
            EXPECT_EQ(journal->count({saved.id, QStringLiteral("demo")}), 2);
        }
    }
}

TEST_F(CharacterBackupDrop, ANewCharacterIsImportedAfterOneQuestionAndABrokenFileSaysWhy) {
    const QString file = downloads.filePath(QStringLiteral("ivo.talevar-character"));
    Protagonist ivo;
    ivo.name = QStringLiteral("Ivo");
    ivo.level = 3;
    // Written without a journal, hence the 0 entries in 0 campaigns in the question below.
    CharacterBackup::write(ivo, nullptr, file);
    ASSERT_TRUE(dropOn(window, file));
    ConfirmDialog* dialog = confirmation(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Import Character"));
    // No class was set on this character; the question shows it as "Hero".
    EXPECT_EQ(dialog->textLabel()->text(),
              QStringLiteral("\"Ivo\", Hero, level 3\n0 campaigns played • 0 journal entries in 0 campaigns"));
    // No stored character has this name, so there is nothing to keep beside and only the plain
    // import is offered.
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("keepBothButton")), nullptr);
    EXPECT_FALSE(savedNamed(QStringLiteral("ivo"))) << "imported before the reader said so";
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(snackText(window), QStringLiteral("Imported \"Ivo\""));
    EXPECT_EQ(savedNamed(QStringLiteral("ivo"))->level, 3);

    // The first question must be gone before the next drop, or the final check for no confirmation
    // could meet the old dialog.
    QTRY_COMPARE(confirmation(window), nullptr);
    const QString broken = downloads.filePath(QStringLiteral("broken.talevar-character"));
    ASSERT_TRUE(writeFile(broken, "not a zip"));
    // The drop itself is accepted; that the content is no archive is told afterwards in the snack
    // bar, without any question.
    ASSERT_TRUE(dropOn(window, broken));
    QTRY_COMPARE(snackText(window), QStringLiteral("Error: This is not a character backup: Not a zip archive"));
    EXPECT_EQ(confirmation(window), nullptr);
}

// The run in play would save its character over the replaced one at its next step.
TEST_F(CharacterBackupDrop, TheCharacterInPlayIsNotReplacedButMayBeKeptBeside) {
    // Puts Mira Fenn in play; the backup written next has her name and differs in its class, which
    // marks the imported copy.
    ASSERT_TRUE(fixture.start());
    const QString file = downloads.filePath(QStringLiteral("mira.talevar-character"));
    Protagonist mira = StoryFixture::hero();
    mira.characterClass = QStringLiteral("Imported");
    CharacterBackup::write(mira, nullptr, file);
    const QMap<QString, QByteArray> before = folderSnapshot(fixture.docs.charactersDir());

    ASSERT_TRUE(dropOn(window, file));
    ConfirmDialog* dialog = confirmation(window);
    ASSERT_NE(dialog, nullptr);
    // The question is asked as usual, and the refusal comes only after Replace is confirmed. The
    // snapshot shows that it leaves the character files as they were.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(snackText(window), QStringLiteral("Error: Mira Fenn is being played; leave the game to replace the character."));
    EXPECT_EQ(folderSnapshot(fixture.docs.charactersDir()), before);

    QTRY_COMPARE(confirmation(window), nullptr);
    ASSERT_TRUE(dropOn(window, file));
    QTRY_VERIFY(confirmation(window) != nullptr);
    // Keep Both is allowed for the same file because it saves under a free name and leaves the
    // played character alone.
    QTest::mouseClick(confirmation(window)->findChild<QPushButton*>(QStringLiteral("keepBothButton")), Qt::LeftButton);
    QTRY_COMPARE(snackText(window), QStringLiteral("Imported \"Mira Fenn (2)\""));
    EXPECT_EQ(savedNamed(QStringLiteral("mira fenn (2)"))->characterClass, QStringLiteral("Imported"));
}

// The first view is given a character and has the export button; the second is given none and must
// lack it. Neither view needs to be shown, since only the existence of the button is checked.
TEST_F(CharacterBackupDrop, TheSheetOffersExportForAHandedOverCharacterOnly) {
    const CharacterSheetView selection(fixture.ctx, saved, std::nullopt, [](const Protagonist&) {});
    EXPECT_NE(selection.findChild<QPushButton*>(QStringLiteral("exportCharacterButton")), nullptr);
    const CharacterSheetView inPlay(fixture.ctx, std::nullopt, std::nullopt, {});
    EXPECT_EQ(inPlay.findChild<QPushButton*>(QStringLiteral("exportCharacterButton")), nullptr);
}

} // namespace
} // namespace talevar::test
