#pragma once

#include "core/services/character_backup.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace talevar {

class AppContext;
class ConfirmDialog;

// Writes the character's backup to `path`: the character as its saved file holds it now (the
// shown copy when it has none), its portrait and its journals. Says how it went in a snack bar
// over `context`; returns the error, empty on success.
QString exportCharacterTo(AppContext& ctx, QWidget* context, const Protagonist& character, const QString& path);
// "Export…" of the character sheet: asks where, suggesting the character's file name.
void exportCharacter(AppContext& ctx, QWidget* context, const Protagonist& character);

// The confirmation's texts for a backup about to be imported.
QString characterImportTitle(const CharacterBackup& backup);
QString characterImportText(const CharacterBackup& backup);

// Imports one character backup the reader chose ("Import…" of the character selection, a file
// dropped on the window or named when Talevar starts): reads and checks it, asks in a
// ConfirmDialog over `context` (Cancel / Import, or Cancel / Keep Both / Replace when the name
// is taken), then imports it with its journals. Failures show in a snack bar; an import reloads
// the character lists. Lives until it is done, parented to `context`.
class CharacterBackupImport : public QObject {
    Q_OBJECT
public:
    // Starts at once; nothing when `context` is null.
    static CharacterBackupImport* start(AppContext& ctx, QWidget* context, const QString& path);
    // "Import…": asks for the file first.
    static void chooseAndStart(AppContext& ctx, QWidget* context);

    // The confirmation while it is open.
    ConfirmDialog* confirmation() const;

signals:
    // The import ended, with an empty message after success; not emitted when the reader
    // cancelled or the file was refused before the confirmation.
    void finished(const QString& error);

private:
    CharacterBackupImport(AppContext& ctx, QWidget* context);
    void ask(const QString& path);
    void import(CharacterBackup::OnCollision onCollision);

    AppContext& m_ctx;
    QPointer<QWidget> m_context;
    QPointer<ConfirmDialog> m_dialog;
    std::optional<CharacterBackup> m_backup;
};

} // namespace talevar
