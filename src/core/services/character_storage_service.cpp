#include "core/services/character_storage_service.h"

#include "core/json/json_reader.h"
#include "core/services/atomic_file.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/documents_folder.h"
#include "core/services/storage_files.h"
#include "core/util/log.h"
#include "core/util/ordered_map.h"
#include "core/util/text.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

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

QString savedPortrait(const QString& charactersDir, const Protagonist& p) {
    const QString ownCopy = charactersDir + QLatin1Char('/') + CharacterStorageService::baseName(p.name) +
                            QStringLiteral(".jpg");
    if (detail::isExistingFile(ownCopy))
        return ownCopy;
    const QString& portrait = p.portraitAsset;
    if (!startsWithAny(portrait, {"assets/", "http"}) && !isDrivePath(portrait)) {
        const QString beside = charactersDir + QLatin1Char('/') + portrait;
        if (detail::isExistingFile(beside))
            return beside;
    }
    return portrait;
}

QString fileNameOrDefault(const std::optional<QString>& name) {
    return name && !name->isEmpty() ? *name : kDefaultCharacterFile;
}

// An installed campaign comes from a server, so its default character may only name files inside
// its own folder: a file name or portrait that is absolute or climbs out with ".." counts as absent.
std::optional<Protagonist> defaultFromDisk(const CampaignManifest& campaign) {
    const QString folder = withForwardSlashes(campaign.path);
    QString fileName = fileNameOrDefault(campaign.defaultCharacter);
    if (!detail::staysInsideFolder(fileName))
        fileName = kDefaultCharacterFile;
    QString file = folder + QLatin1Char('/') + fileName;
    if (!detail::isExistingFile(file)) {
        file = folder + QLatin1Char('/') + kDefaultCharacterFile;
        if (!detail::isExistingFile(file))
            return std::nullopt;
    }
    const Protagonist p = readCharacter(detail::readWholeFile(file));
    QString portrait = p.portraitAsset;
    if (!startsWithAny(portrait, {"assets/", "http://", "https://"})) {
        if (!detail::staysInsideFolder(portrait))
            portrait = kDefaultPortrait;
        portrait = folder + QLatin1Char('/') + portrait;
    }
    return withPortrait(p, portrait);
}

Protagonist defaultFromBundle(const CampaignManifest& campaign, const AssetBundle* bundle) {
    const QString folder = collapseDoubleSlashes(campaign.path);
    const QString key = collapseDoubleSlashes(campaign.path + QLatin1Char('/') + fileNameOrDefault(campaign.defaultCharacter));
    const Protagonist p = readCharacter(detail::loadAssetBytes(bundle, key));
    QString portrait = p.portraitAsset.isEmpty() ? kDefaultPortrait : p.portraitAsset;
    if (!startsWithAny(portrait, {"assets/", "http://", "https://", "/"}) && !isDrivePath(portrait))
        portrait = folder + QLatin1Char('/') + portrait;
    return withPortrait(p, portrait);
}

bool madeProgress(const CampaignProgressRecord& r) {
    return r.moves > 0 || r.visitedNodeIds.size() > 1 || !r.flags.isEmpty() || r.isCompleted;
}

struct UninstallTarget {
    QString slugKey;
    QString idKey;
    QString campaignPortrait;
};

// One saved character during an uninstall. Any failure leaves the rest of this file's handling
// undone; the caller goes on with the next file.
void cleanUpCharacterFile(const QString& file, const QString& charactersDir, const UninstallTarget& target) {
    const Protagonist p = readCharacter(detail::readWholeFile(file));
    const CampaignProgressRecord* record = p.campaignProgress.find(target.slugKey);
    if (!record)
        record = p.campaignProgress.find(target.idKey);
    if (!record)
        return;
    const QString portraitCopy =
        charactersDir + QLatin1Char('/') + CharacterStorageService::baseName(p.name) + QStringLiteral(".jpg");
    if (!madeProgress(*record)) {
        if (p.campaignProgress.size() > 1)
            return; // it still has runs in other campaigns
        if (QFile::remove(file) && detail::isExistingFile(portraitCopy))
            QFile::remove(portraitCopy);
        return;
    }
    if (!detail::isExistingFile(portraitCopy)) {
        const QString source = detail::isExistingFile(target.campaignPortrait) ? target.campaignPortrait
                               : detail::isExistingFile(p.portraitAsset)       ? p.portraitAsset
                                                                               : QString();
        if (!source.isEmpty() && !copyFileAtomically(source, portraitCopy))
            return;
    }
    // Without a copy in place the old reference stays (for example a stock character's asset).
    const QString portrait = detail::isExistingFile(portraitCopy) ? portraitCopy : p.portraitAsset;
    writeFileAtomically(file, json::dump(withPortrait(p, portrait).toJson()));
}

} // namespace

CharacterStorageService::CharacterStorageService(AssetBundlePtr bundle) : m_bundle(std::move(bundle)) {}

QString CharacterStorageService::baseName(const QString& characterName) {
    QString base = characterName.toLower();
    base.replace(QLatin1Char(' '), QLatin1Char('_'));
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    base.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return base;
}

std::optional<QString> CharacterStorageService::_charactersDir() const {
    return documentsSubfolder(QStringLiteral("/Talevar/characters"));
}

std::optional<QString> CharacterStorageService::_sessionFile() const {
    const std::optional<QString> documents = documentsFolder();
    if (!documents)
        return std::nullopt;
    return *documents + QStringLiteral("/last_session.json");
}

QList<Protagonist> CharacterStorageService::loadSavedUserCharacters() const {
    QList<Protagonist> characters;
    const std::optional<QString> dir = _charactersDir();
    if (!dir || !QFileInfo(*dir).isDir())
        return characters;
    for (const QFileInfo& file : detail::jsonFilesIn(*dir)) {
        try {
            const Protagonist p = readCharacter(detail::readWholeFile(file.filePath()));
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
    for (const QString& key : m_bundle->manifestKeys()) {
        if (key.startsWith(QLatin1String("assets/characters/")) && key.endsWith(QLatin1String(".json")) &&
            !seen.contains(key)) {
            seen.insert(key);
            keys.append(key);
        }
    }
    const QString always = QStringLiteral("assets/characters/kaleen_shadowmend.json");
    if (!seen.contains(always))
        keys.append(always);
    for (const QString& key : keys) {
        try {
            const Protagonist p = readCharacter(detail::loadAssetBytes(m_bundle.get(), key));
            QString portrait = p.portraitAsset;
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
        return defaultFromBundle(campaign, campaign.bundle ? campaign.bundle.get() : m_bundle.get());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[CharacterStorage] Error loading default hero for %1: %2")
                    .arg(campaign.slug, QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

QList<Protagonist> CharacterStorageService::mergeCharacters(const QList<CampaignManifest>& campaigns) const {
    OrderedMap<QString, Protagonist> merged;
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
    for (const Protagonist& p : loadSavedUserCharacters())
        add(p);
    QList<Protagonist> result;
    result.reserve(static_cast<qsizetype>(merged.size()));
    for (const auto& entry : merged)
        result.append(entry.second);
    return result;
}

QList<Protagonist> CharacterStorageService::loadAllCharacters() const {
    return mergeCharacters(CampaignStorageService(m_bundle).loadAllInstalledCampaigns());
}

void CharacterStorageService::saveCharacter(const Protagonist& protagonist) const {
    const std::optional<QString> dir = _charactersDir();
    if (!dir)
        return;
    const QString base = *dir + QLatin1Char('/') + baseName(protagonist.name);
    const QString portraitCopy = base + QStringLiteral(".jpg");
    QString portrait = protagonist.portraitAsset;
    if (!portrait.isEmpty() && !portrait.startsWith(QLatin1String("assets/")) && detail::isExistingFile(portrait)) {
        // A failed copy saves nothing rather than a record pointing at a missing copy.
        if (portrait != portraitCopy && !copyFileAtomically(portrait, portraitCopy))
            return;
        portrait = portraitCopy;
    } else if (detail::isExistingFile(portraitCopy)) {
        portrait = portraitCopy;
    }
    writeFileAtomically(base + QStringLiteral(".json"), json::dump(withPortrait(protagonist, portrait).toJson()));
}

void CharacterStorageService::updateCharacterCampaignProgress(const QString& campaignKey,
                                                              const CampaignProgressRecord& record,
                                                              const Protagonist& protagonist) const {
    OrderedMap<QString, CampaignProgressRecord> progress = protagonist.campaignProgress;
    progress.insert(campaignKey, record);
    saveCharacter(protagonist.copyWith(std::nullopt, std::nullopt, std::nullopt, progress));
}

void CharacterStorageService::saveLastSession(const QString& characterName, const QString& campaignKey) const {
    const std::optional<QString> file = _sessionFile();
    if (!file)
        return;
    Json session = Json::object();
    session["last_character"] = json::str(characterName);
    session["last_campaign_id"] = json::str(campaignKey);
    writeFileAtomically(*file, json::dump(session));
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
        if (character == session.end() || campaign == session.end() || !character->is_string() ||
            !campaign->is_string())
            return std::nullopt;
        return LastSession{json::qstr(character->get<std::string>()), json::qstr(campaign->get<std::string>())};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CharacterStorageService::handleCampaignUninstall(const CampaignManifest& campaign) const {
    const std::optional<QString> dir = _charactersDir();
    if (!dir || !QFileInfo(*dir).isDir())
        return;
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
