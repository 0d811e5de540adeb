/*
 * Creates, edits and deletes the saved characters that CharacterStorageService keeps on disk.
 * Creating and editing check the name against the known characters before writing, save through
 * the service, and then reload the folder so that the caller gets the record as it will next be
 * read. A character's files are found through a stem that depends on what is on disk at that
 * moment, so the old stem is taken before anything is saved or removed. Refusals come back as text
 * for the reader.
 */
#include "core/services/character_editing.h"

#include "core/engine/character_creation.h"
#include "core/services/atomic_file.h"
#include "core/services/character_storage_service.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace talevar {

namespace {

CharacterWrite refused(const QString& message) {
    return CharacterWrite{std::nullopt, message};
}

// The character as the folder now holds it (portrait resolved as every reader sees it).
CharacterWrite readBack(const CharacterStorageService& storage, const QString& mergeKey) {
    // The match is by merge key, not by file name, because the stem may carry a "~n" ending. The
    // loader skips records it cannot decode, so a damaged write ends in the refusal below.
    for (const Protagonist& p : storage.loadSavedUserCharacters())
        if (p.mergeKey() == mergeKey)
            return CharacterWrite{p, {}};
    return refused(QStringLiteral("The character was written but cannot be read back."));
}

// Saves `character`; a JPEG portrait goes through a file of its own so that the service
// copies it to the character's portrait name exactly as it copies any picture on disk.
QString saveWithPortrait(const CharacterStorageService& storage, Protagonist character,
                         const std::optional<QByteArray>& portraitJpeg) {
    // The folder and the picture in it are deleted when this goes out of scope, so it has to
    // outlive the saveCharacter call that copies from it.
    QTemporaryDir staging;
    if (portraitJpeg) {
        if (!staging.isValid())
            return QStringLiteral("No temporary folder for the portrait: %1").arg(staging.errorString());
        const QString file = staging.filePath(QStringLiteral("portrait.jpg"));
        QString error;
        if (!writeFileAtomically(file, *portraitJpeg, &error))
            return error;
        character.portraitAsset = file;
    }
    return storage.saveCharacter(character).error;
}

QString filePath(const QString& dir, const QString& stem, const char* suffix) {
    return dir + QLatin1Char('/') + stem + QLatin1String(suffix);
}

} // namespace

bool isStockCharacter(const CharacterStorageService& storage, const Protagonist& character) {
    const QString key = character.mergeKey();
    for (const Protagonist& stock : storage.loadBundledStockCharacters())
        if (stock.mergeKey() == key)
            return true;
    return false;
}

CharacterWrite createCharacter(const CharacterStorageService& storage, const Protagonist& character,
                               const std::optional<QByteArray>& portraitJpeg) {
    // The list holds stock characters, campaign defaults and saved ones, so a new character cannot
    // take over a name that belongs to any of them in the merge.
    const QString refusal = nameRefusal(character.name, storage.loadAllCharacters());
    if (!refusal.isEmpty())
        return refused(refusal);
    Protagonist created = character;
    // Trimming comes before the save because both the stored name and the file stem are made from
    // it.
    created.name = character.name.trimmed();
    const QString error = saveWithPortrait(storage, created, portraitJpeg);
    if (!error.isEmpty())
        return refused(QStringLiteral("The character could not be saved: %1").arg(error));
    return readBack(storage, created.mergeKey());
}

CharacterWrite editCharacter(const CharacterStorageService& storage, const Protagonist& current,
                             const CharacterEdit& edit) {
    // The test is by identity, so a saved copy that shares a stock character's merge key is
    // refused too.
    if (isStockCharacter(storage, current))
        return refused(QStringLiteral("%1 is a stock character and cannot be changed; create a character of your own.")
                           .arg(current.name));
    const std::optional<QString> dir = storage._charactersDir();
    if (!dir)
        return refused(QStringLiteral("The characters folder cannot be had."));
    const QString oldStem = CharacterStorageService::fileStemFor(*dir, current);
    if (!QFileInfo::exists(filePath(*dir, oldStem, ".json")))
        return refused(QStringLiteral("%1 has no saved file to change.").arg(current.name));
    // The character's own key is passed along so that keeping the name, as when only the class
    // changes, is not taken for a collision.
    const QString refusal = nameRefusal(edit.name, storage.loadAllCharacters(), current.mergeKey());
    if (!refusal.isEmpty())
        return refused(refusal);

    // The id is settled while the old file can still be found. After a rename the service would
    // look for it under the new stem, find no file there and make up a new id.
    Protagonist updated = storage.withCharacterId(current);
    updated.name = edit.name.trimmed();
    const QString characterClass = edit.characterClass.trimmed();
    const QString gender = edit.gender.trimmed();
    // A blank class or gender falls back to the value a default Protagonist has.
    updated.characterClass = characterClass.isEmpty() ? Protagonist().characterClass : characterClass;
    updated.gender = gender.isEmpty() ? Protagonist().gender : gender;
    // A change of case alone, "Kael" to "KAEL", gives the same stem, so the file is replaced in
    // place and the clean-up below is skipped.
    const QString newStem = CharacterStorageService::fileStemFor(*dir, updated);
    const QString oldPortrait = filePath(*dir, oldStem, ".jpg");
    // A picture in portraitJpeg takes precedence when both kinds of portrait are given.
    if (!edit.portraitAsset.isEmpty() && !edit.portraitJpeg) {
        updated.portraitAsset = edit.portraitAsset;
        // The service prefers a portrait copy under the character's name over any reference.
        if (newStem == oldStem && QFileInfo::exists(oldPortrait))
            QFile::remove(oldPortrait);
    }
    // With no new portrait, the record may still point at the copy under the old stem. The service
    // then copies that file to the new stem, which is why the old one must still exist here.
    const QString error = saveWithPortrait(storage, updated, edit.portraitJpeg);
    if (!error.isEmpty())
        return refused(QStringLiteral("The character could not be saved: %1").arg(error));
    if (newStem != oldStem) {
        // The new files are in place; only now do the old ones go.
        QFile::remove(filePath(*dir, oldStem, ".json"));
        QFile::remove(oldPortrait);
        if (const std::optional<LastSession> last = storage.getLastSession();
            last && last->lastCharacter.toLower().trimmed() == current.mergeKey())
            storage.saveLastSession(updated.name, last->lastCampaignId);
    }
    return readBack(storage, updated.mergeKey());
}

QString deleteCharacter(const CharacterStorageService& storage, const Protagonist& character) {
    if (isStockCharacter(storage, character))
        return QStringLiteral("%1 is a stock character and comes back anyway; it cannot be deleted.").arg(character.name);
    const std::optional<QString> dir = storage._charactersDir();
    if (!dir)
        return QStringLiteral("The characters folder cannot be had.");
    const QString stem = CharacterStorageService::fileStemFor(*dir, character);
    const QString file = filePath(*dir, stem, ".json");
    if (!QFileInfo::exists(file))
        return QStringLiteral("%1 has no saved file to delete.").arg(character.name);
    // The record goes first, so a failed removal leaves the character with its portrait. A QFile
    // object is used because the message needs its error text.
    QFile json(file);
    if (!json.remove())
        return QStringLiteral("%1 could not be deleted: %2").arg(character.name, json.errorString());
    QFile::remove(filePath(*dir, stem, ".jpg"));
    return {};
}

} // namespace talevar
