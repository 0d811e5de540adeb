#pragma once

#include "core/models/campaign_models.h"
#include "core/services/asset_bundle.h"
#include "core/services/campaign_package.h"
#include "core/services/campaign_store_client.h"
#include "core/services/data_paths.h"
#include "core/services/development_folders.h"

#include <QList>
#include <QString>

#include <optional>

namespace talevar {

// Finds the campaigns the user can play: those installed below the documents folder and those
// shipped in the asset bundle, and uninstalls installed ones. Holds the bundle pointer and the
// folders it was given; every call looks at the disk anew. Nothing throws: failures are logged
// with the "[CampaignStorage] " prefix and end in a shorter list or a false result.
class CampaignStorageService {
public:
    CampaignStorageService(AssetBundlePtr bundle, DataPaths paths);
    // With the folders the environment names when it is made (DataPaths::fromEnvironment).
    explicit CampaignStorageService(AssetBundlePtr bundle);

    const AssetBundlePtr& bundle() const { return m_bundle; }
    const DataPaths& paths() const { return m_paths; }

    // The campaigns of the open development folders (in the order they were opened), then the
    // installed campaigns (folders sorted by name), then the shipped campaigns of the registry;
    // a campaign is left out when one listed before it shares its id or slug (compared
    // lower-cased and trimmed).
    QList<CampaignManifest> loadAllInstalledCampaigns() const;

    // The development folders kept in the settings file of these folders.
    DevelopmentFolders developmentFolders() const { return DevelopmentFolders(m_paths.settingsFile()); }
    // The campaign of a folder on disk, marked isDevelopment; nothing (after a log line) when its
    // campaign.json is missing or cannot be read.
    std::optional<CampaignManifest> loadDevelopmentCampaign(const QString& folder) const;

    // First campaign whose id equals `key` or whose path contains it; else the first campaign.
    static std::optional<CampaignManifest> findCampaign(const QList<CampaignManifest>& campaigns, const QString& key);
    // First chapter whose id or path equals `key`; else the first chapter.
    static std::optional<ChapterManifest> findChapter(const CampaignManifest& campaign, const QString& key);

    // Refuses shipped campaigns. Otherwise runs the character clean-up for the campaign while its
    // folder still exists, then deletes the folder. True when the campaign is gone.
    bool deleteCampaign(const CampaignManifest& campaign) const;

    // Requests the catalogue of the server ApiConfig selects now. The request delivers its
    // entries through CatalogRequest::finished() and never fails (see there).
    CatalogRequest* fetchRemoteCatalog(QNetworkAccessManager& network,
                                       std::chrono::milliseconds timeLimit = kCatalogTimeLimit) const;

    // Downloads downloadUrl (resolved through ApiConfig), checks it against what the catalogue
    // says of the package, and installs it into the campaign folder named slug. Ends in
    // CampaignInstall::succeeded() or failed(message); a failed install leaves the campaigns
    // folder exactly as it was.
    CampaignInstall* downloadAndInstallCampaign(QNetworkAccessManager& network, const QString& slug,
                                                const QString& downloadUrl, const PackageLimits& limits = {},
                                                const PackageCheck& check = {}) const;

    // Finishes or undoes the installs into the campaigns folder that a crash cut short (see
    // CampaignInstaller::sweep). Run once at start-up, before the library is first read.
    void sweepInterruptedInstalls() const;

    // <documents>/Talevar/campaigns, created when missing; nothing when it cannot be had.
    std::optional<QString> _userCampaignsDir() const;

private:
    QList<CampaignManifest> loadUserCampaigns() const;
    QList<CampaignManifest> loadShippedCampaigns() const;

    AssetBundlePtr m_bundle;
    DataPaths m_paths;
};

} // namespace talevar
