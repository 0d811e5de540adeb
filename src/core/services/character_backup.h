#pragma once

#include "core/models/character_models.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace talevar {

class CharacterStorageService;
class RunJournal;

// The bounds a character backup is read within, so a hostile file cannot exhaust memory.
// Tests shrink them.
struct CharacterBackupLimits {
    // Sum of the declared unpacked sizes of the entries read.
    std::int64_t maxTotalBytes = std::int64_t{1} << 30;
    // Entries in the zip file, whatever they are.
    int maxEntries = 64;
    // character.json, and each line of journal.jsonl, is decoded whole.
    std::int64_t maxRecordBytes = std::int64_t{8} << 20;
    std::int64_t maxPortraitBytes = std::int64_t{32} << 20;
};

// Whether `path` names a character backup by its extension, ".talevar-character" (any case).
bool isCharacterBackupFileName(const QString& path);
// The file name an export suggests: the character's file base name + ".talevar-character".
QString characterBackupFileName(const Protagonist& character);

// What an export wrote.
struct CharacterBackupSummary {
    bool portrait = false;
    int journalCampaigns = 0;
    qint64 journalEntries = 0;
};

// A character backup file (a zip: the character record, its portrait, its journal in every
// campaign), read and checked in full but not yet imported. Reading writes nothing; import
// writes the character through CharacterStorageService and its journal in one transaction, so
// a refused or failed import leaves the characters folder and the journal as they were.
class CharacterBackup {
public:
    // What an import does when a known character (stock, campaign default or saved) has the
    // backup's name, ignoring case and outer spaces.
    enum class OnCollision {
        Refuse,   // import nothing; the PackageError says what would be replaced
        Replace,  // the backup's character takes that name (a saved file wins the merge)
        KeepBoth, // the backup's character is imported under keepBothName()
    };

    // Writes `character` (as the lists give it: a portrait that is a file on disk is packed),
    // and, when `journal` is given, its journal in every campaign, to `targetPath` as one zip
    // file. The file appears whole or not at all (a temporary file renamed into place). Throws
    // PackageError with the reason.
    static CharacterBackupSummary write(const Protagonist& character, RunJournal* journal, const QString& targetPath);

    // Reads the backup at `path` within `limits` and checks every part: the character as a
    // character file is checked, each journal step as the journal reads it. `storage` tells
    // which known character it would replace. Throws PackageError with a message for the reader.
    static CharacterBackup read(const QString& path, const CharacterStorageService& storage,
                                const CharacterBackupLimits& limits = {});

    const QString& path() const { return m_path; }
    // The character as the backup holds it (its portrait reference as packed).
    const Protagonist& character() const { return m_character; }
    bool hasPortrait() const { return m_portrait.has_value(); }
    int journalCampaigns() const { return m_journalCampaigns; }
    qint64 journalEntries() const { return m_journalEntries; }
    // The known character an import would replace, if any.
    const std::optional<Protagonist>& wouldReplace() const { return m_wouldReplace; }
    // "This would replace Kael Dawn." style text naming it, empty when nothing collides.
    QString collisionText() const;
    // The name a KeepBoth import takes: the first of "Name (2)", "Name (3)", ... no known
    // character has. The backup's own name when nothing collides.
    const QString& keepBothName() const { return m_keepBothName; }

    // Imports the backup: its character as read back from the characters folder. The journal
    // is written when `journal` is given and can be opened; a backup with journal entries and no
    // journal to take them fails. A collision is handled as `onCollision` says. Throws
    // PackageError with the reason; nothing is then changed.
    Protagonist import(const CharacterStorageService& storage, RunJournal* journal, OnCollision onCollision) const;

private:
    CharacterBackup() = default;

    QString m_path;
    CharacterBackupLimits m_limits;
    Protagonist m_character;
    std::optional<QByteArray> m_portrait;
    int m_journalCampaigns = 0;
    qint64 m_journalEntries = 0;
    std::optional<Protagonist> m_wouldReplace;
    QString m_keepBothName;
};

} // namespace talevar
