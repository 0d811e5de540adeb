/*
 * Packs a character, with its portrait and run journal, into one zip archive and brings such an
 * archive back into the character storage. Writing gathers every part in memory first and opens
 * the archive last. Reading checks the entries against the limits, decodes the character and
 * portrait, and runs through the journal only to validate and count it. Importing therefore opens
 * the same path a second time and streams the journal from there, so the backup file must stay in
 * place between the two calls. Failures found here are reported as PackageError with a message for
 * the user.
 */
#include "core/services/character_backup.h"

#include "core/engine/character_creation.h"
#include "core/journal/run_journal.h"
#include "core/json/json_reader.h"
#include "core/services/atomic_file.h"
#include "core/services/campaign_package.h"
#include "core/services/character_storage_service.h"
#include "core/services/storage_files.h"
#include "core/services/zip_library.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <vector>

namespace talevar {

namespace {

const QString kExtension = QStringLiteral(".talevar-character");
// The entry names are part of the file format: listBackup finds the parts by exact name, so a
// changed name would make backups already written unreadable.
const QString kHeaderEntry = QStringLiteral("backup.json");
const QString kCharacterEntry = QStringLiteral("character.json");
// Serves three times: as the entry's name, as the portrait reference in the packed character
// record, and as the name of the staged picture during an import.
const QString kPortraitEntry = QStringLiteral("portrait.jpg");
const QString kJournalEntry = QStringLiteral("journal.jsonl");
constexpr const char* kFormatName = "talevar-character";
// The layout this build writes; a backup of a later one is refused rather than half read.
constexpr int kFormatVersion = 1;

// Gives whole mebibytes as such and everything else exactly, so a limit is never rounded in a
// message: 2097152 becomes "2 MiB", 2097153 stays "2097153 bytes", and 0 is "0 bytes".
QString sizeText(std::int64_t bytes) {
    constexpr std::int64_t kMiB = std::int64_t{1} << 20;
    if (bytes >= kMiB && bytes % kMiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / kMiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// The journal is keyed by the character's id, or by its name when it has none. Export and
// replacement both go through here, so that they address the same journals.
QString journalKeyOf(const Protagonist& p) {
    return p.id.isEmpty() ? p.name : p.id;
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A portrait worth packing: a picture file on this disk, named by an absolute path as the
// character lists give it (a bare name would be looked for in the working folder).
bool isPortraitFile(const QString& portrait) {
    // References that start with "assets/" or "http" (which covers https too) are not packed;
    // write leaves them in the record as they are.
    return !portrait.isEmpty() && !portrait.startsWith(QLatin1String("assets/")) &&
           !portrait.startsWith(QLatin1String("http")) && QFileInfo(portrait).isAbsolute() &&
           detail::isExistingFile(portrait);
}

// ---- writing

struct ZipWriteDiscard {
    // Runs when write throws between opening and closing the archive. After a successful zip_close
    // the pointer must be released first, or the archive would be freed twice.
    void operator()(zip_t* archive) const {
        if (archive)
            zipLibrary().zip_discard(archive);
    }
};

// One journal line: the step's campaign, its entry, the run after it, and its visited nodes,
// as what the step added to the line before in the same campaign when the list just grew.
Json journalLine(const QString& campaign, const JournalEntry& entry, const RunState& run, const QStringList* before) {
    // With [a, b] before, a run at [a, b, c] is written as "visited_added": [c], while a run at
    // [a, c] is written in full as "visited": [a, c]. A null before, as for a campaign's first
    // step, also gives the full list. JournalLineReader::parse reverses this.
    Json line = Json::object();
    line["campaign"] = json::str(campaign);
    line["entry"] = entry.toJson();
    Json runJson = run.toJson();
    // The list would otherwise be repeated whole on each line, and the journal would grow with the
    // square of the run's length.
    runJson.erase("visited_node_ids");
    line["run"] = std::move(runJson);
    // The size test has to come first: std::equal reads as many elements from the run's list as
    // before holds, and would run past the end of a shorter one.
    const bool grew = before && run.visitedNodeIds.size() >= before->size() &&
                      std::equal(before->cbegin(), before->cend(), run.visitedNodeIds.cbegin());
    Json ids = Json::array();
    // An unchanged list starts at its own end and gives an empty "visited_added", which the reader
    // takes as "same as before".
    for (qsizetype i = grew ? before->size() : 0; i < run.visitedNodeIds.size(); ++i)
        ids.push_back(json::str(run.visitedNodeIds.at(i)));
    line[grew ? "visited_added" : "visited"] = std::move(ids);
    return line;
}

// The last argument of zip_source_buffer, 0, leaves the bytes with the caller. libzip does not
// copy them and reads them only in zip_close, so they must stay alive and unchanged until the
// archive is closed or discarded.
void addBuffer(zip_t* archive, const QString& name, const QByteArray& bytes, bool store) {
    const ZipLibrary& zip = zipLibrary();
    zip_source_t* source = zip.zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source)
        throw PackageError(QStringLiteral("Cannot add %1 to the backup: %2").arg(name, QString::fromUtf8(zip.zip_strerror(archive))));
    const zip_int64_t index = zip.zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes the source over only when it succeeds; after a failure it is still
        // ours to free.
        zip.zip_source_free(source);
        throw PackageError(QStringLiteral("Cannot add %1 to the backup: %2").arg(name, QString::fromUtf8(zip.zip_strerror(archive))));
    }
    // A stored entry is not compressed. Write asks for this for the portrait alone, since picture
    // formats are usually compressed already.
    if (store)
        zip.zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
}

// ---- reading

// Reads one entry whole; the caller has held its declared size to a bound.
QByteArray readWhole(PackageReader& reader, const PackageEntry& entry) {
    QByteArray bytes;
    // The declared size is reserved up front, which is why it has to be bounded before this call;
    // listBackup does that for the entries it returns.
    bytes.reserve(static_cast<qsizetype>(entry.size));
    reader.read(entry, [&bytes](const char* data, std::int64_t n) { bytes.append(data, static_cast<qsizetype>(n)); });
    return bytes;
}

// Decodes journal.jsonl a line at a time, so memory holds one line however long the journal,
// and hands each step on. Throws PackageError naming the line.
class JournalLineReader {
public:
    // The limit counts a line's bytes without its newline. The step callback runs inside feed() or
    // finish(), and what it refers to must outlive the reader.
    JournalLineReader(std::int64_t maxLineBytes, std::function<void(const JournalStep&)> step)
        : m_maxLine(maxLineBytes), m_step(std::move(step)) {}

    // Chunks may end anywhere. The unfinished tail waits in m_line for the next call: "ab"
    // followed by "c\nd" finishes the line "abc" and keeps "d".
    void feed(const char* data, std::int64_t size) {
        const char* end = data + size;
        while (data < end) {
            const char* newline = static_cast<const char*>(std::memchr(data, '\n', std::size_t(end - data)));
            const char* stop = newline ? newline : end;
            // Tested before the bytes are appended, so m_line never outgrows the limit even when
            // no newline ever comes. A line of exactly the limit passes. m_number counts finished
            // lines, hence the + 1 for the one being read.
            if (m_line.size() + (stop - data) > m_maxLine)
                throw PackageError(QStringLiteral("The backup's journal cannot be read: line %1 is longer than %2.")
                                       .arg(m_number + 1)
                                       .arg(sizeText(m_maxLine)));
            m_line.append(data, stop - data);
            data = stop;
            if (newline) {
                ++data;
                finishLine();
            }
        }
    }
    // The last line may lack its newline.
    void finish() { finishLine(); }

private:
    // Blank lines are counted but not parsed, so the number in a message matches the line in the
    // file. This also makes finish() harmless when the journal ended with a newline and nothing is
    // left over.
    void finishLine() {
        ++m_number;
        if (!m_line.trimmed().isEmpty()) {
            try {
                m_step(parse(m_line));
            } catch (const FormatError& e) {
                throw PackageError(
                    QStringLiteral("The backup's journal cannot be read: line %1: %2").arg(m_number).arg(e.message()));
            }
        }
        m_line.clear();
    }

    // Turns one line back into a full step by undoing the shortening done in journalLine. Lines
    // must arrive in the order they were written, since "visited_added" builds on the step before
    // it in the same campaign.
    JournalStep parse(const QByteArray& text) {
        const Json line = json::parse(text);
        const json::ObjectReader r(line, QString());
        JournalStep step;
        step.campaign = r.string("campaign", QString());
        if (step.campaign.isEmpty())
            throw FormatError(QStringLiteral("campaign: a journal step needs its campaign"));
        const Json* entry = r.object("entry");
        const Json* run = r.object("run");
        if (!entry || !run)
            throw FormatError(QStringLiteral("a journal step needs its entry and its run"));
        QStringList visited;
        if (const Json* added = r.array("visited_added")) {
            const auto before = m_visited.constFind(step.campaign);
            // Without an earlier step there is nothing to add to, and going on would yield a run
            // that lacks its first nodes.
            if (before == m_visited.cend())
                throw FormatError(QStringLiteral("visited_added: no step of %1 comes before it").arg(step.campaign));
            // Starts from a copy of the previous list: with [a, b] remembered, "visited_added":
            // [c] gives [a, b, c].
            visited = *before;
            appendIds(*added, r.pathOf("visited_added"), visited);
        } else if (const Json* full = r.array("visited")) {
            appendIds(*full, r.pathOf("visited"), visited);
        }
        // RunState::fromJson is handed the complete list under "visited_node_ids", the key
        // journalLine took out, and anything the line itself had there is overwritten.
        Json runJson = *run;
        Json ids = Json::array();
        for (const QString& id : visited)
            ids.push_back(json::str(id));
        runJson["visited_node_ids"] = std::move(ids);
        step.entry = JournalEntry::fromJson(*entry);
        step.run = RunState::fromJson(runJson, r.pathOf("run"));
        // Remembered only once the whole line has decoded, and it replaces the campaign's former
        // list, so a single list is held per campaign.
        m_visited.insert(step.campaign, step.run.visitedNodeIds);
        return step;
    }

    static void appendIds(const Json& list, const QString& path, QStringList& ids) {
        // The index goes into the error path, so that a bad id can be found in a long list.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_string())
                json::fail(json::indexPath(path, i), "a text", list[i]);
            ids.append(json::qstr(list[i].get<std::string>()));
        }
    }

    std::int64_t m_maxLine;
    std::function<void(const JournalStep&)> m_step;
    // The bytes of the current line so far, kept between calls to feed().
    QByteArray m_line;
    int m_number = 0;
    // The visited nodes after the latest step, by campaign. Keeping them apart lets steps of
    // different campaigns follow one another in any mixture.
    QHash<QString, QStringList> m_visited;
};

// The backup's entries by name, held to the limits.
struct BackupEntries {
    // Once listBackup has returned, header and character are set and can be dereferenced; portrait
    // and journal may be missing.
    std::optional<PackageEntry> header, character, portrait, journal;
};

// Works on declared sizes alone and reads no entry's content, so an oversized backup is refused
// before anything is unpacked.
BackupEntries listBackup(PackageReader& reader, const CharacterBackupLimits& limits) {
    BackupEntries found;
    std::int64_t total = 0;
    // Asked before the entries are listed, so that an archive with a huge directory is turned away
    // early.
    if (const std::int64_t count = reader.entryCount(); count > limits.maxEntries)
        throw PackageError(QStringLiteral("The backup holds %1 entries; a character backup holds at most %2.")
                               .arg(count)
                               .arg(limits.maxEntries));
    for (const PackageEntry& entry : reader.entries(limits.maxEntries)) {
        // Picks the field an entry belongs in; null marks a name this layout does not know.
        std::optional<PackageEntry>* slot = entry.name == kHeaderEntry      ? &found.header
                                            : entry.name == kCharacterEntry ? &found.character
                                            : entry.name == kPortraitEntry  ? &found.portrait
                                            : entry.name == kJournalEntry   ? &found.journal
                                                                            : nullptr;
        // Entries of later layouts are not read, so they cost nothing.
        if (!slot || entry.isDirectory)
            continue;
        // The journal has no bound of its own beyond the total, because it is decoded line by
        // line. The header and the character are read whole and share the record bound.
        const std::int64_t bound = slot == &found.portrait  ? limits.maxPortraitBytes
                                   : slot == &found.journal ? limits.maxTotalBytes
                                                            : limits.maxRecordBytes;
        if (entry.size > bound)
            throw PackageError(QStringLiteral("The backup's %1 is larger than %2, more than a character backup holds.")
                                   .arg(entry.name, sizeText(bound)));
        // Compared by subtraction so that the sum cannot overflow. total never passes the limit,
        // so the difference is not negative: with a limit of 100 and 70 counted, an entry of 30
        // fits and one of 31 is refused.
        if (entry.size > limits.maxTotalBytes - total)
            throw PackageError(QStringLiteral("The backup would unpack to more than %1, more than a character backup "
                                              "holds.")
                                   .arg(sizeText(limits.maxTotalBytes)));
        total += entry.size;
        *slot = entry;
    }
    // The header is named first when both are missing, as it is what marks the archive as a
    // character backup.
    if (!found.header || !found.character)
        throw PackageError(QStringLiteral("This is not a character backup: it has no %1.")
                               .arg(found.header ? kCharacterEntry : kHeaderEntry));
    return found;
}

// Has to run before the character is decoded, so that a foreign or newer file is reported as such
// and not as a damaged character.
void checkHeader(PackageReader& reader, const PackageEntry& entry) {
    try {
        const Json header = json::parse(readWhole(reader, entry));
        const json::ObjectReader r(header, kHeaderEntry);
        if (r.string("format", QString()) != QLatin1String(kFormatName))
            throw PackageError(QStringLiteral("This is not a character backup: %1 names another format.").arg(kHeaderEntry));
        // Only later versions are refused: with kFormatVersion at 1, version 1 passes and 2 does
        // not. A version that falls back to 0 passes as well.
        if (r.whole("version", 0) > kFormatVersion)
            throw PackageError(
                QStringLiteral("The character backup was written by a newer Talevar (format %1); update Talevar to read it.")
                    .arg(r.whole("version", 0)));
    } catch (const FormatError& e) {
        throw PackageError(QStringLiteral("This is not a character backup: %1").arg(e.message()));
    }
}

// Characters count as the same when their merge keys match; the ids are not compared here.
std::optional<Protagonist> knownCharacter(const QList<Protagonist>& known, const QString& mergeKey) {
    for (const Protagonist& p : known)
        if (p.mergeKey() == mergeKey)
            return p;
    return std::nullopt;
}

// Counting starts at 2 because the plain name is the one taken: with "Kael" and "Kael (2)" known,
// the result is "Kael (3)". An empty answer from nameRefusal means the name can be used.
QString firstFreeName(const QString& name, const QList<Protagonist>& known) {
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (nameRefusal(candidate, known).isEmpty())
            return candidate;
    }
}

// Opens the backup, translating the zip reader's complaint into the reader's terms.
PackageReader openBackup(const QString& path) {
    // Checked separately so that a missing file, or a folder, is not reported as a damaged backup.
    if (!QFileInfo(path).isFile())
        throw PackageError(QStringLiteral("There is no file %1.").arg(path));
    try {
        return PackageReader(path);
    } catch (const PackageError& e) {
        throw PackageError(QStringLiteral("This is not a character backup: %1").arg(e.message()));
    }
}

} // namespace

bool isCharacterBackupFileName(const QString& path) {
    return path.endsWith(kExtension, Qt::CaseInsensitive);
}

QString characterBackupFileName(const Protagonist& character) {
    return CharacterStorageService::baseName(character.name.trimmed()) + kExtension;
}

// The portrait and the journal are read before the archive is opened, so a failure there never
// touches the target. A null journal gives a backup without one.
CharacterBackupSummary CharacterBackup::write(const Protagonist& character, RunJournal* journal, const QString& targetPath) {
    CharacterBackupSummary summary;
    Protagonist record = character;
    QByteArray portrait;
    if (isPortraitFile(character.portraitAsset)) {
        try {
            portrait = detail::readWholeFile(character.portraitAsset);
        } catch (const std::exception& e) {
            throw PackageError(QStringLiteral("The portrait cannot be read: %1").arg(QString::fromUtf8(e.what())));
        }
        // The packed record refers to the entry and not to an absolute path, which would mean
        // nothing on another machine.
        record.portraitAsset = kPortraitEntry;
        summary.portrait = true;
    }
    QByteArray lines;
    if (journal) {
        const QString key = journalKeyOf(character);
        for (const QString& campaign : journal->campaignsOf(key)) {
            // Starts empty for each campaign, so its first line carries the full "visited" list
            // that the reader needs before it accepts "visited_added".
            std::optional<QStringList> before;
            const bool read = journal->forEachStep({key, campaign}, [&](const JournalEntry& entry, const RunState& run) {
                lines += json::dump(journalLine(campaign, entry, run, before ? &*before : nullptr));
                lines += '\n';
                // Updated only after the line is built, since journalLine compares the run with
                // the step before it.
                before = run.visitedNodeIds;
                ++summary.journalEntries;
            });
            if (!read)
                throw PackageError(QStringLiteral("The journal of %1 in %2 cannot be read.").arg(character.name, campaign));
            ++summary.journalCampaigns;
        }
    }
    Json header = Json::object();
    header["format"] = kFormatName;
    header["version"] = kFormatVersion;
    // These buffers, like portrait and lines, are declared ahead of archive and so are destroyed
    // after it; libzip still reads them when the archive is closed.
    const QByteArray headerBytes = json::dump(header);
    const QByteArray characterBytes = json::dump(record.toJson());

    const ZipLibrary& zip = zipLibrary();
    int code = ZIP_ER_OK;
    // libzip writes the archive to a temporary file beside the target when it is closed, and
    // renames it into place once whole; discarding it leaves nothing behind.
    std::unique_ptr<zip_t, ZipWriteDiscard> archive(
        zip.zip_open(QFile::encodeName(targetPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        // There is no archive to ask for its error when opening fails, so the text is made from
        // the bare code. The zip_error_t must be finished after its text has been copied.
        zip_error_t error;
        zip.zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip.zip_error_strerror(&error));
        zip.zip_error_fini(&error);
        throw PackageError(QStringLiteral("Cannot write %1: %2").arg(targetPath, text));
    }
    addBuffer(archive.get(), kHeaderEntry, headerBytes, false);
    addBuffer(archive.get(), kCharacterEntry, characterBytes, false);
    if (summary.portrait)
        addBuffer(archive.get(), kPortraitEntry, portrait, true);
    // Without steps the entry is left out altogether; read and import both accept a backup that
    // has none.
    if (!lines.isEmpty())
        addBuffer(archive.get(), kJournalEntry, lines, false);
    // A failed close leaves the archive open, so its error can still be read here, and the
    // unique_ptr then discards it.
    if (zip.zip_close(archive.get()) != 0)
        throw PackageError(QStringLiteral("Cannot write %1: %2").arg(targetPath, QString::fromUtf8(zip.zip_strerror(archive.get()))));
    (void)archive.release(); // closed, and freed by zip_close
    return summary;
}

// Reads the character storage but changes nothing in it, so the result can be shown to the user
// before import is called. The path and limits are kept because import opens the file again.
CharacterBackup CharacterBackup::read(const QString& path, const CharacterStorageService& storage,
                                      const CharacterBackupLimits& limits) {
    CharacterBackup backup;
    backup.m_path = path;
    backup.m_limits = limits;
    PackageReader reader = openBackup(path);
    const BackupEntries entries = listBackup(reader, limits);
    checkHeader(reader, *entries.header);
    try {
        backup.m_character = Protagonist::fromStoredJson(json::parse(readWhole(reader, *entries.character)));
    } catch (const FormatError& e) {
        throw PackageError(QStringLiteral("The backup's character cannot be read: %1").arg(e.message()));
    }
    if (backup.m_character.name.trimmed().isEmpty())
        throw PackageError(QStringLiteral("The backup's character has no name."));
    if (entries.portrait)
        backup.m_portrait = readWhole(reader, *entries.portrait);
    if (entries.journal) {
        // Every step is decoded here and then dropped, leaving only the counts. A malformed line
        // thus surfaces now, before import has begun to change anything.
        QSet<QString> campaigns;
        JournalLineReader lines(limits.maxRecordBytes, [&](const JournalStep& step) {
            campaigns.insert(step.campaign);
            ++backup.m_journalEntries;
        });
        reader.read(*entries.journal, [&lines](const char* data, std::int64_t n) { lines.feed(data, n); });
        lines.finish();
        backup.m_journalCampaigns = int(campaigns.size());
    }
    const QList<Protagonist> known = storage.loadAllCharacters();
    // A snapshot for showing the user what an import would do; import works out the collision
    // again for itself.
    backup.m_wouldReplace = knownCharacter(known, backup.m_character.mergeKey());
    backup.m_keepBothName =
        backup.m_wouldReplace ? firstFreeName(backup.m_character.name.trimmed(), known) : backup.m_character.name.trimmed();
    return backup;
}

// An empty text means that no collision was found when the backup was read.
QString CharacterBackup::collisionText() const {
    if (!m_wouldReplace)
        return QString();
    return QStringLiteral("This would replace the character \"%1\".").arg(m_wouldReplace->name.trimmed());
}

// Settles name and id first, then the file names and the staged portrait, and only then writes.
// Refusals up to that point leave the stored characters and journals as they were. onCollision
// matters only if a known character has the same merge key.
Protagonist CharacterBackup::import(const CharacterStorageService& storage, RunJournal* journal,
                                    OnCollision onCollision) const {
    // Looked at again: the characters may have changed since the backup was read.
    const QList<Protagonist> known = storage.loadAllCharacters();
    Protagonist target = m_character;
    target.name = m_character.name.trimmed();
    const std::optional<Protagonist> existing = knownCharacter(known, target.mergeKey());
    QStringList replacedJournals;
    if (existing) {
        switch (onCollision) {
        case OnCollision::Refuse:
            throw PackageError(QStringLiteral("This would replace the character \"%1\".").arg(existing->name.trimmed()));
        case OnCollision::KeepBoth:
            // The copy gets a fresh id along with its new name, so that it does not share a
            // journal with the character it stands beside.
            target.name = firstFreeName(target.name, known);
            target.id = newId();
            break;
        case OnCollision::Replace:
            // Taken from the existing character, not from the backup: its journal may lie under
            // another id, or under its name if it has none.
            replacedJournals.append(journalKeyOf(*existing));
            if (target.id.isEmpty())
                target.id = existing->id;
            break;
        }
    }
    // Two characters with one id would share their journals.
    for (const Protagonist& saved : storage.loadSavedUserCharacters()) {
        // The character being replaced may hold the same id, since its record gives way to the new
        // one.
        const bool isReplaced = existing && onCollision == OnCollision::Replace && saved.mergeKey() == existing->mergeKey();
        // For example, a saved character renamed since the backup was made still has the backup's
        // id but no longer collides by name. The import then gives up that id and gets a new one
        // below.
        if (!target.id.isEmpty() && saved.id == target.id && !isReplaced)
            target.id.clear();
    }
    // From here on the id is never empty, so it is also the key of the imported journal.
    if (target.id.isEmpty())
        target.id = newId();

    const std::optional<QString> dir = storage._charactersDir();
    if (!dir)
        throw PackageError(QStringLiteral("There is no characters folder to import into."));
    // The record and its portrait share this stem, with .json and .jpg as their endings.
    const QString stem = CharacterStorageService::fileStemFor(*dir, target);
    const QString portraitCopy = *dir + QLatin1Char('/') + stem + QStringLiteral(".jpg");
    // A replaced character saved under another spelling of the name ("kael dawn " has a file
    // name of its own) loses its files once the new ones are written.
    QString replacedStem;
    if (existing && onCollision == OnCollision::Replace) {
        const QString other = CharacterStorageService::fileStemFor(*dir, *existing);
        // An equal stem must be left out, or the clean-up in save would delete the files just
        // written.
        if (other != stem && QFileInfo::exists(*dir + QLatin1Char('/') + other + QStringLiteral(".json")))
            replacedStem = other;
    }
    QTemporaryDir staging;
    if (m_portrait) {
        QString error;
        if (!staging.isValid() || !writeFileAtomically(staging.filePath(kPortraitEntry), *m_portrait, &error))
            throw PackageError(QStringLiteral("The portrait cannot be unpacked: %1")
                                   .arg(staging.isValid() ? error : staging.errorString()));
        // The staged file lasts only until import returns. The runs are therefore given
        // portraitCopy, the lasting place in the characters folder, and not this path.
        target.portraitAsset = staging.filePath(kPortraitEntry);
    }
    // The runs in the journal play on as the imported character.
    const QString runPortrait = m_portrait ? portraitCopy : target.portraitAsset;

    // Returns true or throws, never false. It is passed to replaceJournals, or called directly
    // when there is no journal to write.
    const auto save = [&]() -> bool {
        // Without a picture of its own the backup's reference holds; a copy left under this
        // name would win over it, so it goes, and comes back if the save fails.
        std::optional<QByteArray> previousCopy;
        if (!m_portrait && detail::isExistingFile(portraitCopy)) {
            previousCopy = detail::readWholeFile(portraitCopy);
            if (!QFile::remove(portraitCopy))
                throw PackageError(QStringLiteral("The old portrait %1 cannot be replaced.").arg(portraitCopy));
        }
        const SaveResult saved = storage.saveCharacter(target);
        if (!saved.ok()) {
            if (previousCopy)
                writeFileAtomically(portraitCopy, *previousCopy);
            throw PackageError(QStringLiteral("The character could not be saved: %1").arg(saved.error));
        }
        // Done only after the save has succeeded, so a failure never costs the user the old
        // character's files.
        if (!replacedStem.isEmpty()) {
            QFile::remove(*dir + QLatin1Char('/') + replacedStem + QStringLiteral(".json"));
            QFile::remove(*dir + QLatin1Char('/') + replacedStem + QStringLiteral(".jpg"));
        }
        return true;
    };

    if (journal && journal->isAvailable()) {
        // Feeds the steps to the sink one at a time, so the journal is never held whole. The file
        // may have changed since read, so the limits are applied again.
        const auto produce = [&](const RunJournal::StepSink& sink) {
            PackageReader reader = openBackup(m_path);
            const BackupEntries entries = listBackup(reader, m_limits);
            if (!entries.journal)
                return;
            // Takes the step by value because it rewrites the protagonist in it; the reader hands
            // out a const reference.
            JournalLineReader lines(m_limits.maxRecordBytes, [&](JournalStep step) {
                Protagonist& runner = step.run.player.protagonist;
                runner.name = target.name;
                runner.id = target.id;
                runner.portraitAsset = runPortrait;
                sink(step);
            });
            reader.read(*entries.journal, [&lines](const char* data, std::int64_t n) { lines.feed(data, n); });
            lines.finish();
        };
        QString error;
        // Called even when the backup has no journal: produce then yields no steps, but the
        // replaced journals and the save still have to be dealt with.
        if (!journal->replaceJournals(target.id, replacedJournals, produce, save, &error))
            throw PackageError(QStringLiteral("The journal could not be written: %1").arg(error));
    } else if (m_journalEntries > 0) {
        // Refused before anything is saved, so the character does not arrive without the history
        // its backup promised.
        throw PackageError(QStringLiteral("The journal cannot be opened, so the backup's %1 journal entries cannot be "
                                          "imported.")
                               .arg(m_journalEntries));
    } else {
        save();
    }

    // Returns the record as the storage now loads it. target would not do, as its portrait may
    // still point into the staging folder.
    for (const Protagonist& p : storage.loadSavedUserCharacters())
        if (p.mergeKey() == target.mergeKey())
            return p;
    throw PackageError(QStringLiteral("The character was written but cannot be read back."));
}

} // namespace talevar
