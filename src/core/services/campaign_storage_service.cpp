/*
 * Gathers campaigns from development folders, the user's campaigns folder and the shipped asset
 * bundle, and merges them so that an earlier source hides later campaigns with the same id or
 * slug. A manifest that fails to load is logged and left out, and the rest of the list still
 * loads. The same service starts catalog requests and package downloads, sweeps interrupted
 * installs, and deletes an installed campaign once its character and journal clean-up has run.
 * Failures while loading or deleting reach the caller as a shorter list, an empty optional or
 * false.
 */
#include "core/services/campaign_storage_service.h"

#include "core/journal/run_journal.h"
#include "core/json/json_reader.h"
#include "core/services/campaign_installer.h"
#include "core/services/character_storage_service.h"
#include "core/services/storage_files.h"
#include "core/util/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>
#include <utility>
#include <stdexcept>

namespace talevar {

namespace {

void logStorage(const QString& message) {
    logLine(QStringLiteral("[CampaignStorage] ") + message);
}

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// Ids and slugs are compared through this form, so " Ruins" and "ruins" count as the same
// campaign.
QString matchKey(const QString& text) {
    return text.toLower().trimmed();
}

// Deletes an installed campaign folder. A folder that is a symbolic link loses only the link:
// following it would empty whatever folder it points at.
void removeCampaignFolder(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        if (!QFile::remove(path))
            throw std::runtime_error(QStringLiteral("cannot remove link %1").arg(path).toStdString());
        return;
    }
    // A folder that is already gone is no error, so deleting such a campaign still succeeds.
    if (!info.isDir())
        return;
    if (!QDir(path).removeRecursively())
        throw std::runtime_error(QStringLiteral("cannot delete folder %1").arg(path).toStdString());
}

} // namespace

CampaignStorageService::CampaignStorageService(AssetBundlePtr bundle, DataPaths paths)
    : m_bundle(std::move(bundle)), m_paths(std::move(paths)) {}

CampaignStorageService::CampaignStorageService(AssetBundlePtr bundle)
    : CampaignStorageService(std::move(bundle), DataPaths::fromEnvironment()) {}

std::optional<QString> CampaignStorageService::_userCampaignsDir() const {
    return madeFolder(m_paths.campaigns());
}

QList<CampaignManifest> CampaignStorageService::loadUserCampaigns() const {
    QList<CampaignManifest> campaigns;
    const std::optional<QString> root = _userCampaignsDir();
    if (!root || !QFileInfo(*root).isDir())
        return campaigns;
    // Qt lists an unreadable folder as an empty one, so without this test the failure would look
    // like having no campaigns.
    if (!QFileInfo(*root).isReadable()) {
        logStorage(QStringLiteral("Failed reading downloaded campaigns: cannot list %1").arg(*root));
        return campaigns;
    }
    // Hidden folders are asked for too, so a campaign folder whose name starts with a dot is
    // found; that also brings in the staging folders, which the loop has to drop. Sorting by name
    // keeps the order the same from one load to the next.
    const QFileInfoList folders =
        QDir(*root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& folder : folders) {
        if (isStagingFolderName(folder.fileName()))
            continue; // an install in progress, or one a crash cut short
        const QString folderPath = folder.filePath();
        const QString manifestPath = folderPath + QStringLiteral("/campaign.json");
        // The try sits inside the loop so that one broken manifest costs only its own campaign.
        try {
            if (!detail::isExistingFile(manifestPath))
                continue; // not a campaign
            const Json json = json::parse(detail::readWholeFile(manifestPath));
            campaigns.append(CampaignManifest::fromJson(json, folderPath, false));
        } catch (const std::exception& e) {
            logStorage(QStringLiteral("Failed loading user campaign from %1: %2").arg(folderPath, errorText(e)));
        }
    }
    return campaigns;
}

QList<CampaignManifest> CampaignStorageService::loadShippedCampaigns() const {
    QList<CampaignManifest> campaigns;
    CampaignRegistry registry;
    try {
        registry = CampaignRegistry::fromJson(
            json::parse(detail::loadAssetBytes(m_bundle.get(), QStringLiteral("assets/registry.json"))));
    } catch (const std::exception& e) {
        // Without a registry there are no folders to visit; the empty list lets the other sources
        // still be shown.
        logStorage(QStringLiteral("Failed loading assets/registry.json: ") + errorText(e));
        return campaigns;
    }
    for (const QString& folder : registry.installedCampaignPaths) {
        try {
            const Json json =
                json::parse(detail::loadAssetBytes(m_bundle.get(), folder + QStringLiteral("/campaign.json")));
            campaigns.append(CampaignManifest::fromJson(json, folder, true, m_bundle));
        } catch (const std::exception& e) {
            logStorage(QStringLiteral("Failed parsing bundled campaign at %1: %2").arg(folder, errorText(e)));
        }
    }
    return campaigns;
}

std::optional<CampaignManifest> CampaignStorageService::loadDevelopmentCampaign(const QString& folder) const {
    try {
        const Json json = json::parse(detail::readWholeFile(folder + QStringLiteral("/campaign.json")));
        CampaignManifest campaign = CampaignManifest::fromJson(json, folder, false);
        campaign.isDevelopment = true;
        return campaign;
    } catch (const std::exception& e) {
        logStorage(QStringLiteral("Failed loading development campaign from %1: %2").arg(folder, errorText(e)));
        return std::nullopt;
    }
}

QList<CampaignManifest> CampaignStorageService::loadAllInstalledCampaigns() const {
    QList<CampaignManifest> all;
    for (const QString& folder : developmentFolders().list())
        if (std::optional<CampaignManifest> campaign = loadDevelopmentCampaign(folder))
            all.append(std::move(*campaign));
    QSet<QString> keys;
    // Works in two passes: first it picks the campaigns whose id and slug are both unseen, then it
    // records their keys. Ids and slugs share one set, so a development campaign with the slug
    // "ruins" also hides an installed one whose id is "Ruins".
    const auto addAfterKeys = [&](const QList<CampaignManifest>& source) {
        QList<CampaignManifest> kept;
        for (const CampaignManifest& c : source)
            if (!keys.contains(matchKey(c.id)) && !keys.contains(matchKey(c.slug)))
                kept.append(c);
        // Duplicates within one source stay; only earlier sources hide.
        for (const CampaignManifest& c : kept) {
            keys.insert(matchKey(c.id));
            keys.insert(matchKey(c.slug));
        }
        all += kept;
    };
    // Empties the result and runs the development campaigns through the same filter, which records
    // their keys; left in place, they would be listed twice.
    const QList<CampaignManifest> development = std::exchange(all, {});
    // The order of these three calls is the precedence: development, then installed, then shipped.
    addAfterKeys(development);
    addAfterKeys(loadUserCampaigns());
    addAfterKeys(loadShippedCampaigns());
    return all;
}

// The first campaign in list order that passes either test wins. A key that matches nothing gives
// the first campaign, so nullopt means the list is empty and not that the key is unknown; callers
// that need an exact match must compare the result themselves.
std::optional<CampaignManifest> CampaignStorageService::findCampaign(const QList<CampaignManifest>& campaigns,
                                                                     const QString& key) {
    for (const CampaignManifest& c : campaigns) {
        if (c.id == key || c.path.contains(key))
            return c;
    }
    if (campaigns.isEmpty())
        return std::nullopt;
    return campaigns.first();
}

// Falls back to the first chapter as findCampaign does to the first campaign, but here a path must
// equal the key in full.
std::optional<ChapterManifest> CampaignStorageService::findChapter(const CampaignManifest& campaign,
                                                                   const QString& key) {
    for (const ChapterManifest& c : campaign.chapters) {
        if (c.id == key || c.path == key)
            return c;
    }
    if (campaign.chapters.isEmpty())
        return std::nullopt;
    return campaign.chapters.first();
}

CatalogRequest* CampaignStorageService::fetchRemoteCatalog(QNetworkAccessManager& network,
                                                           std::chrono::milliseconds timeLimit) const {
    return new CatalogRequest(network, timeLimit);
}

CampaignInstall* CampaignStorageService::downloadAndInstallCampaign(QNetworkAccessManager& network,
                                                                    const QString& slug, const QString& downloadUrl,
                                                                    const PackageLimits& limits,
                                                                    const PackageCheck& check) const {
    // The lambda holds its own copy of the service, so it stays usable after this object is gone.
    // The folder is looked up, and made if missing, when the lambda is called and not here.
    return new CampaignInstall(
        network, slug, downloadUrl, [service = *this] { return service._userCampaignsDir(); }, limits, check);
}

void CampaignStorageService::sweepInterruptedInstalls() const {
    // Looked up without being made: a command that only reads a file creates no folders.
    const std::optional<QString> root = m_paths.campaigns();
    // Needs no try block, since sweep() never throws.
    if (root && QFileInfo(*root).isDir())
        CampaignInstaller(*root).sweep();
}

bool CampaignStorageService::deleteCampaign(const CampaignManifest& campaign) const {
    if (campaign.isBundled) {
        logStorage(QStringLiteral("Cannot delete bundled campaign: ") + campaign.slug);
        return false;
    }
    // An author's own folder is closed, never deleted.
    if (campaign.isDevelopment) {
        logStorage(QStringLiteral("Cannot delete development campaign: ") + campaign.slug);
        return false;
    }
    try {
        // The clean-up may still copy the campaign's character.jpg, so it runs first.
        CharacterStorageService::handleCampaignUninstall(m_paths, campaign);
        // Its journals go in the same clean-up; a data folder without journals gets none made.
        if (const std::optional<QString> journal = m_paths.journal(); journal && QFileInfo::exists(*journal))
            RunJournal(*journal).removeCampaign(campaign.campaignKey());
        // Runs last, so that a failure in the clean-up above leaves the campaign folder in place
        // and the deletion can be tried again. If this step itself fails, the result is false
        // although the character and journal clean-up has already been done.
        removeCampaignFolder(campaign.path);
        logStorage(QStringLiteral("Successfully uninstalled campaign: ") + campaign.slug);
        return true;
    } catch (const std::exception& e) {
        logStorage(QStringLiteral("Failed to uninstall campaign %1: %2").arg(campaign.slug, errorText(e)));
        return false;
    }
}

} // namespace talevar
