#pragma once

#include "core/models/character_models.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace talevar {

class CharacterStorageService;

// What a creation or an edit ended with: the character as it now reads back from the
// characters folder, or the reason nothing was written.
struct CharacterWrite {
    std::optional<Protagonist> saved;
    QString error;
    bool ok() const { return saved.has_value(); }
};

// The fields a character may change once play has begun; its rules values stay fixed.
struct CharacterEdit {
    QString name;
    QString characterClass;
    QString gender;
    // A new portrait: an asset reference, or empty to keep the current one. portraitJpeg
    // (from preparePortrait) replaces it with a picture of the reader's own.
    QString portraitAsset;
    std::optional<QByteArray> portraitJpeg;
};

// Saves a new character through `storage`, refusing (before anything is written) a name that
// is empty or that any known character already has. portraitJpeg, when given, becomes the
// character's portrait copy beside its file.
CharacterWrite createCharacter(const CharacterStorageService& storage, const Protagonist& character,
                               const std::optional<QByteArray>& portraitJpeg = std::nullopt);

// Changes name, class, gender and portrait of a saved character, keeping its id, rules values
// and progress. A new name follows the identity rule against every other character; the files
// of the old name go once the new ones are written, and a last session under the old name
// follows the rename. Stock characters are refused: they come back as shipped anyway.
CharacterWrite editCharacter(const CharacterStorageService& storage, const Protagonist& current,
                             const CharacterEdit& edit);

// Removes a saved character's file and its portrait copy, nothing else. Refuses a stock
// character and a character that has no file. Empty on success, else the reason.
QString deleteCharacter(const CharacterStorageService& storage, const Protagonist& character);

// True when a stock character of the bundle has this character's identity.
bool isStockCharacter(const CharacterStorageService& storage, const Protagonist& character);

} // namespace talevar
