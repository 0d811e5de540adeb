/*
 * Stores characters as JSON files in one folder, each with an optional .jpg portrait of the same
 * stem, and remembers the last session in a separate file. The full list is built from stock
 * assets, campaign defaults and saved files, in that order, with later sources replacing earlier
 * ones that share a merge key. Loading, saving and uninstall clean-up all get their file names
 * from fileStemFor, which looks at the disk to keep apart names that reduce to the same file name.
 * Loaders skip or report as absent a record that cannot be read, while saves return the reason
 * they failed.
 */
#include "core/services/character_storage_service.h"

#include "core/json/json_reader.h"
#include "core/services/atomic_file.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/storage_files.h"
#include "core/util/log.h"
#include "core/util/ordered_map.h"
#include "core/util/text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <exception>

namespace talevar {

namespace {

const QString kDefaultCharacterFile = QStringLiteral("character.json");
const QString kDefaultPortrait = QStringLiteral("character.jpg");

bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

// The text is searched anywhere, so "C:/art/kael.png" and "C:\art\kael.png" match, and so does a
// web address because of its "://".
bool isDrivePath(const QString& path) {
    return path.contains(QLatin1String(":/")) || path.contains(QLatin1String(":\\"));
}

// A character file, asset or campaign default: a wrapped `protagonist` member or a bare record.
Protagonist readCharacter(const QByteArray& bytes) {
    return Protagonist::fromStoredJson(json::parse(bytes));
}

Protagonist withPortrait(const Protagonist& p, const QString& portrait) {
    return p.copyWith(std::nullopt, std::nullopt, portrait);
}

// These references are used as they stand and are not looked up beside the character file.
bool isExternalReference(const QString& portrait) {
    return startsWithAny(portrait, {"assets/", "http", "/"}) || isDrivePath(portrait);
}

// The copy named after the character's stem wins over whatever the record says. Without one,
// "kael.png" becomes a path in the characters folder if that file exists there and otherwise stays
// "kael.png".
QString savedPortrait(const QString& charactersDir, const Protagonist& p) {
    const QString ownCopy = charactersDir + QLatin1Char('/') + CharacterStorageService::fileStemFor(charactersDir, p) +
                            QStringLiteral(".jpg");
    if (detail::isExistingFile(ownCopy))
        return ownCopy;
    const QString& portrait = p.portraitAsset;
    if (portrait.isEmpty() || isExternalReference(portrait))
        return portrait;
    // A relative portrait that climbs out of the characters folder counts as missing; it
    // would otherwise be looked for beside the folder or below the working folder.
    if (!staysInsideFolder(portrait))
        return QString();
    const QString beside = charactersDir + QLatin1Char('/') + portrait;
    return detail::isExistingFile(beside) ? beside : portrait;
}

// True when the portrait copy is missing or differs from its source. A character played from
// an installed campaign would otherwise write (and sync) its picture again at every step.
bool portraitCopyIsStale(const QString& source, const QString& copy) {
    QFile from(source);
    QFile to(copy);
    // Sizes are compared first, so the contents are read only when they could be equal.
    if (!to.exists() || from.size() != to.size())
        return true;
    // A file that cannot be opened counts as stale, so the copy is attempted and any error comes
    // from there.
    if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::ReadOnly))
        return true;
    return from.readAll() != to.readAll();
}

// Whether the character file at `path` belongs to the character with `mergeKey`. Our own
// writes start with the name, which settles the common case without decoding the whole
// file; an unreadable file counts as the character's own, as a save replaces it.
bool fileBelongsTo(const QString& path, const QString& name, const QString& mergeKey) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // For the name Kael this is {"name":"Kael" with the closing quote included and nothing after
    // it.
    const QByteArray expected = QByteArrayLiteral("{\"name\":") + json::dump(json::str(name));
    // One byte more is read to see what follows the name: a comma or closing brace shows that the
    // value ended there.
    const QByteArray head = file.read(expected.size() + 1);
    if (head.size() == expected.size() + 1 && head.startsWith(expected) &&
        (head.back() == ',' || head.back() == '}'))
        return true;
    // The quick test has moved the read position, so it goes back to the start before the whole
    // file is decoded. This slower path recognises a file whose name differs only in case, or
    // whose members come in another order.
    file.seek(0);
    try {
        return Protagonist::fromStoredJson(json::parse(file.readAll())).mergeKey() == mergeKey;
    } catch (const std::exception&) {
        return true;
    }
}

// The id a character file holds; empty when there is no file, no id or no readable record.
QString savedCharacterId(const QString& file) {
    if (!detail::isExistingFile(file))
        return QString();
    try {
        return Protagonist::fromStoredJson(json::parse(detail::readWholeFile(file))).id;
    } catch (const std::exception&) {
        return QString();
    }
}

// The id for a character saved to `file` that has none: the file's, else a new one.
QString idForSave(const QString& file) {
    // Reusing the id on disk keeps it stable when a record without one is saved over an existing
    // file.
    const QString saved = savedCharacterId(file);
    return saved.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : saved;
}

QString percentEncoded(QChar c) {
    // The code is written as at least two hex digits in upper case: ':' becomes "%3A" and '.'
    // becomes "%2E".
    return QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
}

// Expects a lower-case stem, as baseName passes it. Only the part before the first dot counts, so
// "con.backup" is a device name as well.
bool isDeviceName(const QString& stem) {
    static const QStringList devices = {QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"),
                                        QStringLiteral("nul")};
    const QString head = stem.section(QLatin1Char('.'), 0, 0);
    if (devices.contains(head))
        return true;
    // Matches com1 to com9 and lpt1 to lpt9; "com0" and "com10" are ordinary names.
    return head.size() == 4 && (head.startsWith(QLatin1String("com")) || head.startsWith(QLatin1String("lpt"))) &&
           head.at(3) >= QLatin1Char('1') && head.at(3) <= QLatin1Char('9');
}

QString fileNameOrDefault(const std::optional<QString>& name) {
    return name && !name->isEmpty() ? *name : kDefaultCharacterFile;
}

// An installed campaign comes from a server, so its default character may only name files inside
// its own folder: a file name or portrait that is absolute or climbs out with ".." counts as absent.
std::optional<Protagonist> defaultFromDisk(const CampaignManifest& campaign) {
    const QString folder = withForwardSlashes(campaign.path);
    QString fileName = fileNameOrDefault(campaign.defaultCharacter);
    if (!staysInsideFolder(fileName))
        fileName = kDefaultCharacterFile;
    QString file = folder + QLatin1Char('/') + fileName;
    // A named file that does not exist falls back to character.json in the same folder, and only
    // when that is missing too does the campaign have no default character.
    if (!detail::isExistingFile(file)) {
        file = folder + QLatin1Char('/') + kDefaultCharacterFile;
        if (!detail::isExistingFile(file))
            return std::nullopt;
    }
    const Protagonist p = readCharacter(detail::readWholeFile(file));
    QString portrait = p.portraitAsset;
    // Other references are taken as relative to the campaign's folder: "hero.jpg" gets the folder
    // in front, and "../hero.jpg" is replaced by character.jpg there.
    if (!startsWithAny(portrait, {"assets/", "http://", "https://"})) {
        if (!staysInsideFolder(portrait))
            portrait = kDefaultPortrait;
        portrait = folder + QLatin1Char('/') + portrait;
    }
    return withPortrait(p, portrait);
}

Protagonist defaultFromBundle(const CampaignManifest& campaign, const AssetBundle* bundle) {
    const QString folder = collapseDoubleSlashes(campaign.path);
    // Bundle keys are looked up as text, so a campaign path ending in a slash must not leave a
    // double slash in the key.
    const QString key = collapseDoubleSlashes(campaign.path + QLatin1Char('/') + fileNameOrDefault(campaign.defaultCharacter));
    const Protagonist p = readCharacter(detail::loadAssetBytes(bundle, key));
    // A record without a portrait gets character.jpg from the campaign's folder; an absolute or
    // asset reference is kept as it is.
    QString portrait = p.portraitAsset.isEmpty() ? kDefaultPortrait : p.portraitAsset;
    if (!startsWithAny(portrait, {"assets/", "http://", "https://", "/"}) && !isDrivePath(portrait))
        portrait = folder + QLatin1Char('/') + portrait;
    return withPortrait(p, portrait);
}

// A single visited node is not progress by itself; it takes a move, a second node, a flag or
// completion.
bool madeProgress(const CampaignProgressRecord& r) {
    return r.moves > 0 || r.visitedNodeIds.size() > 1 || !r.flags.isEmpty() || r.isCompleted;
}

// What the clean-up looks for in each character: the campaign's slug and id, lower-cased and
// trimmed to serve as progress keys, and the path of the campaign's own portrait.
struct UninstallTarget {
    QString slugKey;
    QString idKey;
    QString campaignPortrait;
};

// One saved character during an uninstall. Any failure leaves the rest of this file's handling
// undone; the caller goes on with the next file.
void cleanUpCharacterFile(const QString& file, const QString& charactersDir, const UninstallTarget& target) {
    const Protagonist p = readCharacter(detail::readWholeFile(file));
    // Progress may be filed under the slug or the id. The slug is tried first, and a character
    // with neither has nothing to do with this campaign and is left alone.
    const CampaignProgressRecord* record = p.campaignProgress.find(target.slugKey);
    if (!record)
        record = p.campaignProgress.find(target.idKey);
    if (!record)
        return;
    const QString portraitCopy = charactersDir + QLatin1Char('/') +
                                 CharacterStorageService::fileStemFor(charactersDir, p) + QStringLiteral(".jpg");
    if (!madeProgress(*record)) {
        // The record found is one of those counted, so a size of 1 means this campaign is the only
        // one the character has entered, and the file is removed below.
        if (p.campaignProgress.size() > 1)
            return; // it still has runs in other campaigns
        // The portrait goes only after its record is gone, so a failed removal does not leave a
        // character without its picture.
        if (QFile::remove(file) && detail::isExistingFile(portraitCopy))
            QFile::remove(portraitCopy);
        return;
    }
    // The character has played, so it is kept and needs a picture outside the campaign's folder.
    // An existing copy is left as it is; otherwise the campaign's portrait is preferred over the
    // file the record names.
    if (!detail::isExistingFile(portraitCopy)) {
        const QString source = detail::isExistingFile(target.campaignPortrait) ? target.campaignPortrait
                               : detail::isExistingFile(p.portraitAsset)       ? p.portraitAsset
                                                                               : QString();
        // If the copy fails, the record is not rewritten and keeps its old reference.
        if (!source.isEmpty() && !copyFileAtomically(source, portraitCopy))
            return;
    }
    // Without a copy in place the old reference stays (for example a stock character's asset).
    const QString portrait = detail::isExistingFile(portraitCopy) ? portraitCopy : p.portraitAsset;
    // Only the portrait reference is changed; the progress in this campaign stays in the record.
    writeFileAtomically(file, json::dump(withPortrait(p, portrait).toJson()));
}

} // namespace

// The bundle is read from the member because the parameter has already been moved from. This needs
// m_campaigns declared before m_bundle, and a campaign service that is not null.
CharacterStorageService::CharacterStorageService(std::shared_ptr<const CampaignStorageService> campaigns)
    : m_campaigns(std::move(campaigns)), m_bundle(m_campaigns->bundle()) {}

CharacterStorageService::CharacterStorageService(AssetBundlePtr bundle)
    : CharacterStorageService(std::make_shared<const CampaignStorageService>(std::move(bundle))) {}

const DataPaths& CharacterStorageService::paths() const {
    return m_campaigns->paths();
}

// Turns a name into a file stem: "Kael Dawn" becomes "kael_dawn". Different names can give the
// same result, as "Kael/Dawn" does here, and fileStemFor tells those apart.
QString CharacterStorageService::baseName(const QString& characterName) {
    QString base;
    for (const QChar c : characterName.toLower()) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            base += QLatin1Char('_');
        else if (c.unicode() < 0x20 || QStringLiteral(":*?\"<>|").contains(c))
            base += percentEncoded(c);
        else
            base += c;
    }
    // Windows drops a trailing dot and opens a device for CON, NUL, COM1 and the like.
    if (base.endsWith(QLatin1Char('.')))
        base = base.chopped(1) + percentEncoded(QLatin1Char('.'));
    // Encoding the first letter is enough to break the match: "con" becomes "%63on".
    if (isDeviceName(base))
        base = percentEncoded(base.at(0)) + base.mid(1);
    // File names are limited to 255 bytes; leave room for ".json", a "~n" and the save's
    // temporary suffix.
    constexpr int kMaxBytes = 200;
    // The limit is on UTF-8 bytes, not characters, so a name in a non-Latin script reaches it with
    // fewer letters.
    if (base.toUtf8().size() > kMaxBytes) {
        // The digest covers the whole uncut name, so two long names that differ only near the end
        // still get different stems.
        const QByteArray digest =
            QCryptographicHash::hash(base.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        QString cut = base;
        // Leaves room for "~" and the 12 digest characters, so the cut part may take 200 - 12 - 1
        // = 187 bytes.
        while (cut.toUtf8().size() > kMaxBytes - digest.size() - 1)
            cut.chop(1);
        // Cutting goes by UTF-16 units and can split a surrogate pair; the half left over is
        // dropped so that the stem stays valid text.
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
        base = cut + QLatin1Char('~') + QString::fromLatin1(digest);
    }
    return base;
}

// Returns the first stem that is free or already this character's. With "Kael Dawn" saved as
// kael_dawn.json, "Kael/Dawn" gets "kael_dawn~2". The answer depends on the files present, so it
// can change after a save or a removal.
QString CharacterStorageService::fileStemFor(const QString& charactersDir, const Protagonist& protagonist) {
    const QString base = baseName(protagonist.name);
    const QString mergeKey = protagonist.mergeKey();
    for (int n = 1;; ++n) {
        const QString stem = n == 1 ? base : base + QStringLiteral("~%1").arg(n);
        const QString path = charactersDir + QLatin1Char('/') + stem + QStringLiteral(".json");
        if (!QFileInfo::exists(path) || fileBelongsTo(path, protagonist.name, mergeKey))
            return stem;
    }
}

// Asking for the folder also makes it when needed; an empty result means it cannot be used.
std::optional<QString> CharacterStorageService::_charactersDir() const {
    return madeFolder(paths().characters());
}

std::optional<QString> CharacterStorageService::_sessionFile() const {
    return paths().lastSessionFile();
}

QList<Protagonist> CharacterStorageService::loadSavedUserCharacters() const {
    QList<Protagonist> characters;
    const std::optional<QString> dir = _charactersDir();
    if (!dir || !QFileInfo(*dir).isDir())
        return characters;
    for (const QFileInfo& file : detail::jsonFilesIn(*dir)) {
        try {
            const Protagonist p = readCharacter(detail::readWholeFile(file.filePath()));
            // The portrait is resolved at load time, so callers get the character's own copy when
            // there is one, whatever the file says.
            characters.append(withPortrait(p, savedPortrait(*dir, p)));
        } catch (const std::exception&) {
            // A damaged file stays where it is and is skipped until a save replaces it.
        }
    }
    return characters;
}

QList<Protagonist> CharacterStorageService::loadBundledStockCharacters() const {
    QList<Protagonist> characters;
    if (!m_bundle)
        return characters;
    QStringList keys;
    QSet<QString> seen;
    // Keys are gathered in manifest order and a repeated key is taken once.
    for (const QString& key : m_bundle->manifestKeys()) {
        if (key.startsWith(QLatin1String("assets/characters/")) && key.endsWith(QLatin1String(".json")) &&
            !seen.contains(key)) {
            seen.insert(key);
            keys.append(key);
        }
    }
    // This character is tried even when the manifest does not list it; if the asset cannot be
    // loaded, the catch below leaves it out.
    const QString always = QStringLiteral("assets/characters/kaleen_shadowmend.json");
    if (!seen.contains(always))
        keys.append(always);
    for (const QString& key : keys) {
        try {
            const Protagonist p = readCharacter(detail::loadAssetBytes(m_bundle.get(), key));
            QString portrait = p.portraitAsset;
            // A bare file name is relative to the record's own asset folder: "hero.jpg" in a file
            // under assets/characters becomes "assets/characters/hero.jpg".
            if (!portrait.isEmpty() && !startsWithAny(portrait, {"assets/", "/", "http"}))
                portrait = key.left(key.lastIndexOf(QLatin1Char('/'))) + QLatin1Char('/') + portrait;
            characters.append(withPortrait(p, portrait));
        } catch (const std::exception&) {
            // A missing or broken stock character is left out.
        }
    }
    return characters;
}

std::optional<Protagonist> CharacterStorageService::loadCampaignDefaultCharacter(const CampaignManifest& campaign) const {
    try {
        if (!campaign.isBundled)
            return defaultFromDisk(campaign);
        // A campaign that carries its own bundle is read from that one, and the service's bundle
        // serves the rest.
        return defaultFromBundle(campaign, campaign.bundle ? campaign.bundle.get() : m_bundle.get());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[CharacterStorage] Error loading default hero for %1: %2")
                    .arg(campaign.slug, QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

QList<Protagonist> CharacterStorageService::mergeCharacters(const QList<CampaignManifest>& campaigns) const {
    OrderedMap<QString, Protagonist> merged;
    // Inserting under an existing key replaces the character there, so the order of the loops
    // below decides who wins a shared name.
    const auto add = [&merged](const Protagonist& p) { merged.insert(p.mergeKey(), p); };
    for (const Protagonist& p : loadBundledStockCharacters())
        add(p);
    // Shipped defaults first so that an installed campaign's default wins a shared name.
    for (const bool bundled : {true, false}) {
        for (const CampaignManifest& c : campaigns) {
            if (c.isBundled != bundled)
                continue;
            if (const std::optional<Protagonist> p = loadCampaignDefaultCharacter(c))
                add(*p);
        }
    }
    // Saved characters are added last, so a player's progress and changes win over the stock or
    // campaign version of the same name.
    for (const Protagonist& p : loadSavedUserCharacters())
        add(p);
    QList<Protagonist> result;
    result.reserve(static_cast<qsizetype>(merged.size()));
    for (const auto& entry : merged)
        result.append(entry.second);
    return result;
}

QList<Protagonist> CharacterStorageService::loadAllCharacters() const {
    return mergeCharacters(m_campaigns->loadAllInstalledCampaigns());
}

SaveResult CharacterStorageService::saveCharacter(const Protagonist& protagonist) const {
    // Each failure is logged with the character's name and handed back to the caller with the same
    // reason.
    const auto failed = [&protagonist](const QString& reason) {
        logLine(QStringLiteral("[CharacterStorage] Could not save %1: %2").arg(protagonist.name, reason));
        return SaveResult{reason};
    };
    const std::optional<QString> dir = _charactersDir();
    if (!dir)
        return failed(QStringLiteral("the characters folder cannot be created"));
    const QString base = *dir + QLatin1Char('/') + fileStemFor(*dir, protagonist);
    const QString portraitCopy = base + QStringLiteral(".jpg");
    QString portrait = protagonist.portraitAsset;
    QString error;
    // A portrait that is a file on disk is copied beside the record, so the character does not
    // depend on the source staying where it is. Bundle assets are kept as references.
    if (!portrait.isEmpty() && !portrait.startsWith(QLatin1String("assets/")) && detail::isExistingFile(portrait)) {
        // A failed copy saves nothing rather than a record pointing at a missing copy.
        if (portrait != portraitCopy && portraitCopyIsStale(portrait, portraitCopy) &&
            !copyFileAtomically(portrait, portraitCopy, &error))
            return failed(error);
        portrait = portraitCopy;
    } else if (detail::isExistingFile(portraitCopy)) {
        // A copy already under this stem wins over an asset reference or a path that leads
        // nowhere, as it does in savedPortrait.
        portrait = portraitCopy;
    }
    Protagonist saved = withPortrait(protagonist, portrait);
    // A missing id is filled in from the file about to be replaced, so this has to happen before
    // the write.
    if (saved.id.isEmpty())
        saved.id = idForSave(base + QStringLiteral(".json"));
    if (!writeFileAtomically(base + QStringLiteral(".json"), json::dump(saved.toJson()), &error))
        return failed(error);
    return {};
}

// Follows the same rule as saveCharacter but writes nothing. A newly made id is not stored until
// the returned record is saved, and calling this again before that gives a different one.
Protagonist CharacterStorageService::withCharacterId(const Protagonist& protagonist) const {
    if (!protagonist.id.isEmpty())
        return protagonist;
    Protagonist identified = protagonist;
    const std::optional<QString> dir = _charactersDir();
    // Without a characters folder there is no earlier file to take an id from, so a new one is
    // made.
    identified.id = dir ? idForSave(*dir + QLatin1Char('/') + fileStemFor(*dir, protagonist) + QStringLiteral(".json"))
                        : QUuid::createUuid().toString(QUuid::WithoutBraces);
    return identified;
}

SaveResult CharacterStorageService::updateCharacterCampaignProgress(const QString& campaignKey,
                                                                    const CampaignProgressRecord& record,
                                                                    const Protagonist& protagonist) const {
    // The map is copied and only this campaign's entry is replaced. The rest of the character is
    // saved as passed in, so an outdated record would overwrite newer values on disk.
    OrderedMap<QString, CampaignProgressRecord> progress = protagonist.campaignProgress;
    progress.insert(campaignKey, record);
    return saveCharacter(protagonist.copyWith(std::nullopt, std::nullopt, std::nullopt, progress));
}

SaveResult CharacterStorageService::saveLastSession(const QString& characterName, const QString& campaignKey) const {
    const std::optional<QString> file = _sessionFile();
    // Having no place for the session file counts as success, with nothing written.
    if (!file)
        return {};
    Json session = Json::object();
    session["last_character"] = json::str(characterName);
    session["last_campaign_id"] = json::str(campaignKey);
    const QByteArray bytes = json::dump(session);
    // Every step records the same session; rewriting (and syncing) it each time buys nothing.
    QFile current(*file);
    // The size test avoids reading a file that cannot match. A missing file fails to open and goes
    // on to the write.
    if (current.open(QIODevice::ReadOnly) && current.size() == bytes.size() && current.readAll() == bytes)
        return {};
    QString error;
    if (!writeFileAtomically(*file, bytes, &error)) {
        logLine(QStringLiteral("[CharacterStorage] Could not save the last session: %1").arg(error));
        return {error};
    }
    return {};
}

std::optional<LastSession> CharacterStorageService::getLastSession() const {
    const std::optional<QString> file = _sessionFile();
    if (!file || !detail::isExistingFile(*file))
        return std::nullopt;
    try {
        const Json session = json::parse(detail::readWholeFile(*file));
        if (!session.is_object())
            return std::nullopt;
        const auto character = session.find("last_character");
        const auto campaign = session.find("last_campaign_id");
        // Both members must be present and be strings; a partial session counts as none.
        if (character == session.end() || campaign == session.end() || !character->is_string() ||
            !campaign->is_string())
            return std::nullopt;
        return LastSession{json::qstr(character->get<std::string>()), json::qstr(campaign->get<std::string>())};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CharacterStorageService::handleCampaignUninstall(const CampaignManifest& campaign) const {
    handleCampaignUninstall(paths(), campaign);
}

// Has to run while the campaign's folder still exists, since its portrait can only be copied from
// there. Each character is handled on its own, so one unreadable file does not stop the others.
void CharacterStorageService::handleCampaignUninstall(const DataPaths& paths, const CampaignManifest& campaign) {
    const std::optional<QString> dir = madeFolder(paths.characters());
    if (!dir || !QFileInfo(*dir).isDir())
        return;
    // The keys are lower-cased and trimmed before the lookup, so the case used in the manifest
    // does not matter.
    const UninstallTarget target{campaign.slug.toLower().trimmed(), campaign.id.toLower().trimmed(),
                                 withForwardSlashes(campaign.path) + QStringLiteral("/character.jpg")};
    // The list is fixed before any file is deleted or rewritten.
    const QFileInfoList files = detail::jsonFilesIn(*dir);
    for (const QFileInfo& file : files) {
        try {
            cleanUpCharacterFile(file.filePath(), *dir, target);
        } catch (const std::exception&) {
            // An unreadable character stays as it is.
        }
    }
}

} // namespace talevar
