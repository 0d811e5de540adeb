#pragma once

#include "core/models/campaign_models.h"
#include "core/models/character_models.h"
#include "core/services/asset_bundle.h"
#include "core/services/data_paths.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

namespace talevar {

class CampaignStorageService;

// The character and campaign the application resumes at start-up.
struct LastSession {
    QString lastCharacter;
    QString lastCampaignId; // campaign key: slug, else id

    bool operator==(const LastSession&) const = default;
};

// How a save ended: an empty error on success, else the reason it failed (already logged).
struct SaveResult {
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads every playable character (stock characters of the bundle, campaign defaults, the user's
// saved characters) and saves characters with their progress below <documents>/Talevar/characters.
// Holds the campaign storage it was given, whose bundle and folders it uses. Nothing throws;
// unreadable files are skipped, and only a failed campaign default is logged ("[CharacterStorage] "
// prefix). Writes go through writeFileAtomically.
class CharacterStorageService {
public:
    explicit CharacterStorageService(std::shared_ptr<const CampaignStorageService> campaigns);
    // Over a campaign storage with the folders the environment names when it is made.
    explicit CharacterStorageService(AssetBundlePtr bundle);
    // The same without a bundle (no stock characters or shipped campaigns).
    explicit CharacterStorageService(std::nullptr_t) : CharacterStorageService(AssetBundlePtr()) {}

    const DataPaths& paths() const;

    // mergeCharacters over the campaigns CampaignStorageService lists now.
    QList<Protagonist> loadAllCharacters() const;
    // assets/characters/*.json in manifest order, then kaleen_shadowmend.json unless listed.
    QList<Protagonist> loadBundledStockCharacters() const;
    // The campaign's default character with its portrait made relative to the campaign, or nothing.
    std::optional<Protagonist> loadCampaignDefaultCharacter(const CampaignManifest& campaign) const;
    // Every readable character file of the characters folder, with portraits fixed up.
    QList<Protagonist> loadSavedUserCharacters() const;
    // One character per merge key: stock, shipped defaults, installed defaults, saved, a later
    // source replacing an earlier one in the earlier one's place.
    QList<Protagonist> mergeCharacters(const QList<CampaignManifest>& campaigns) const;

    // Writes <file>.json, first copying a portrait file on disk to <file>.jpg unless that copy
    // is already up to date. <file> is the base name, or, when that file holds another
    // character (another merge key), the base name with "~2", "~3", ... appended. A character
    // without an id is written with the id of the file it replaces, else with a new one.
    SaveResult saveCharacter(const Protagonist& protagonist) const;
    // The character with the id its next save writes: its own, else that of its saved file,
    // else a new UUID. A caller that keeps the character keeps it with this id.
    Protagonist withCharacterId(const Protagonist& protagonist) const;
    // Saves the character with `record` set as its progress under `campaignKey`.
    SaveResult updateCharacterCampaignProgress(const QString& campaignKey, const CampaignProgressRecord& record,
                                               const Protagonist& protagonist) const;
    // Writes the record unless the file already holds exactly that.
    SaveResult saveLastSession(const QString& characterName, const QString& campaignKey) const;
    std::optional<LastSession> getLastSession() const;

    // Before an installed campaign's folder is deleted: drops saved characters that were only
    // started there and never moved, and gives those that made progress a portrait of their own.
    void handleCampaignUninstall(const CampaignManifest& campaign) const;
    // The same over the characters folder of `paths` (campaign storage runs it before it deletes).
    static void handleCampaignUninstall(const DataPaths& paths, const CampaignManifest& campaign);

    // Name lower-cased, with spaces, "/" and backslashes turned into "_", and whatever a file
    // system refuses in a name encoded as %XX (: * ? " < > |, control characters, a trailing
    // dot, device names such as CON or COM1); very long names are shortened with a hash.
    static QString baseName(const QString& characterName);
    // The file stem a character is saved under in `charactersDir` (see saveCharacter).
    static QString fileStemFor(const QString& charactersDir, const Protagonist& protagonist);
    // <documents>/Talevar/characters, created when missing; nothing when it cannot be had.
    std::optional<QString> _charactersDir() const;
    // <documents>/last_session.json (it need not exist); nothing without a documents folder.
    std::optional<QString> _sessionFile() const;

private:
    std::shared_ptr<const CampaignStorageService> m_campaigns;
    AssetBundlePtr m_bundle;
};

} // namespace talevar
