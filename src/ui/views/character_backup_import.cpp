/*
 * Writes a character to a backup file and reads one back, asking and reporting over a given
 * widget. An export runs straight through: a path is chosen, the saved copy of the character is
 * written with the journals, and the outcome is shown. An import is a heap object that spans a
 * dialog: start creates it, ask reads the file into m_backup and opens the confirmation, and the
 * dialog's closed signal leads later to import or to deletion. import relies on m_backup being
 * filled by then. PackageError is the one exception type caught here, and its message becomes the
 * text the reader sees.
 */
#include "ui/views/character_backup_import.h"

#include "core/journal/run_journal.h"
#include "core/models/game_state.h"
#include "core/services/campaign_package.h"
#include "core/services/character_storage_service.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/snack_bar.h"

#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QWidget>

namespace talevar {

namespace {

// Marks the "Keep Both" answer of the confirmation.
const QString kKeepBoth = QStringLiteral("keepBoth");

// Exactly 1 takes the singular, so 0 gives "0 journal entries" and 1 gives "1 journal entry".
QString plural(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

// The character as saved now: the sheet may show an older copy, or the live one in play.
Protagonist currentCharacter(const CharacterStorageService& storage, const Protagonist& shown) {
    // Matched by mergeKey, so a shown copy with stale progress still finds its saved version; the
    // first match wins.
    for (const Protagonist& p : storage.loadAllCharacters())
        if (p.mergeKey() == shown.mergeKey())
            return p;
    return shown;
}

} // namespace

QString exportCharacterTo(AppContext& ctx, QWidget* context, const Protagonist& character, const QString& path) {
    try {
        const CharacterBackupSummary summary = CharacterBackup::write(
            currentCharacter(ctx.characterStorage(), character), ctx.gameControllerProvider().journal().get(), path);
        // Both strings go into one arg call, which fills the places in a single pass, so a "%2"
        // inside the character's name stays as typed.
        showSnackBar(context, QStringLiteral("Exported %1 with %2").arg(character.name, plural(summary.journalEntries,
                                                                                               "journal entry",
                                                                                               "journal entries")));
        return QString();
    } catch (const PackageError& e) {
        showSnackBar(context, QStringLiteral("Error: ") + e.message());
        return e.message();
    }
}

void exportCharacter(AppContext& ctx, QWidget* context, const Protagonist& character) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(context, QStringLiteral("Export character"),
                                                      QDir(folder).filePath(characterBackupFileName(character)),
                                                      QStringLiteral("Talevar characters (*.talevar-character)"));
    // The path is empty when the reader cancels. The returned error can be dropped because
    // exportCharacterTo has already shown it.
    if (!path.isEmpty())
        exportCharacterTo(ctx, context, character, path);
}

QString characterImportTitle(const CharacterBackup& backup) {
    return backup.wouldReplace() ? QStringLiteral("Replace Character?") : QStringLiteral("Import Character");
}

QString characterImportText(const CharacterBackup& backup) {
    const Protagonist& c = backup.character();
    // A level 3 character with one campaign and 12 entries reads "level 3" on the first line, then
    // "1 campaign played • 12 journal entries in 1 campaign".
    QString text = QStringLiteral("\"%1\", %2, level %3\n%4 • %5 in %6")
                       .arg(c.name.trimmed(), c.characterClass)
                       .arg(c.level)
                       .arg(plural(c.campaignProgress.size(), "campaign played", "campaigns played"),
                            plural(backup.journalEntries(), "journal entry", "journal entries"),
                            plural(backup.journalCampaigns(), "campaign", "campaigns"));
    // The title, this warning and the buttons in ask all depend on wouldReplace, so change them
    // together.
    if (backup.wouldReplace())
        text += QStringLiteral("\n\n%1 Replacing it gives up its progress and journals. Keep Both imports the backup "
                               "as \"%2\".")
                    .arg(backup.collisionText(), backup.keepBothName());
    return text;
}

CharacterBackupImport::CharacterBackupImport(AppContext& ctx, QWidget* context)
    : QObject(context), m_ctx(ctx), m_context(context) {}

CharacterBackupImport* CharacterBackupImport::start(AppContext& ctx, QWidget* context, const QString& path) {
    // The widget becomes the job's parent and carries its dialog, so there is no import without
    // one.
    if (!context)
        return nullptr;
    auto* job = new CharacterBackupImport(ctx, context);
    job->ask(path);
    // If the file was refused, ask has already called deleteLater, and this pointer lasts only
    // until the event loop runs again.
    return job;
}

void CharacterBackupImport::chooseAndStart(AppContext& ctx, QWidget* context) {
    const QString path = QFileDialog::getOpenFileName(context, QStringLiteral("Import character"), QString(),
                                                      QStringLiteral("Talevar characters (*.talevar-character)"));
    if (!path.isEmpty())
        start(ctx, context, path);
}

ConfirmDialog* CharacterBackupImport::confirmation() const {
    return m_dialog.data();
}

void CharacterBackupImport::ask(const QString& path) {
    try {
        m_backup = CharacterBackup::read(path, m_ctx.characterStorage());
    } catch (const PackageError& e) {
        showSnackBar(m_context, QStringLiteral("Error: ") + e.message());
        deleteLater();
        return;
    }
    // Captured by value below, so the answer is judged by the question the reader saw.
    const bool collides = m_backup->wouldReplace().has_value();
    m_dialog = new ConfirmDialog(m_context, characterImportTitle(*m_backup), characterImportText(*m_backup),
                                 QStringLiteral("Cancel"), collides ? QStringLiteral("Replace") : QStringLiteral("Import"));
    m_dialog->setObjectName(QStringLiteral("characterImportConfirmation"));
    if (collides)
        m_dialog->addChoice(QStringLiteral("Keep Both"), kKeepBoth)->setObjectName(QStringLiteral("keepBothButton"));
    connect(m_dialog, &ConfirmDialog::closed, this, [this, collides](const QVariant& result) {
        // The type check matters because QVariant turns most non-empty strings into true, so some
        // other string answer would count as a confirmation. Anything but Keep Both or a true bool
        // ends the job without emitting finished.
        if (result == QVariant(kKeepBoth))
            import(CharacterBackup::OnCollision::KeepBoth);
        else if (result.typeId() == QMetaType::Bool && result.toBool())
            import(collides ? CharacterBackup::OnCollision::Replace : CharacterBackup::OnCollision::Refuse);
        else
            deleteLater();
    });
}

void CharacterBackupImport::import(CharacterBackup::OnCollision onCollision) {
    QString error;
    GameController& controller = m_ctx.gameControllerProvider();
    // Replace is passed only when wouldReplace held a character, which lets the condition below
    // dereference it. The other two choices go ahead even during a game.
    const GameState& state = controller.state();
    // The run in play saves its character at every step; it would write the old one back.
    if (onCollision == CharacterBackup::OnCollision::Replace && state.isInGame && state.playerState &&
        state.playerState->protagonist.mergeKey() == m_backup->wouldReplace()->mergeKey()) {
        error = QStringLiteral("%1 is being played; leave the game to replace the character.")
                    .arg(state.playerState->protagonist.name);
    } else {
        try {
            const Protagonist imported = m_backup->import(m_ctx.characterStorage(), controller.journal().get(), onCollision);
            // Reached only when the import did not throw, so a failed one leaves the lists as they
            // are.
            m_ctx.characterListProvider().invalidateAll();
            if (m_context)
                showSnackBar(m_context, QStringLiteral("Imported \"%1\"").arg(imported.name));
        } catch (const PackageError& e) {
            error = e.message();
        }
    }
    if (!error.isEmpty() && m_context)
        showSnackBar(m_context, QStringLiteral("Error: ") + error);
    // Emitted before deletion is scheduled, for the refusal during play as well as for success and
    // failure, so receivers can still use the job.
    emit finished(error);
    deleteLater();
}

} // namespace talevar
