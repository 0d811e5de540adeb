#pragma once

#include "core/engine/random_source.h"
#include "core/services/asset_bundle.h"
#include "core/services/data_paths.h"
#include "core/services/reader_settings.h"
#include "core/state/providers.h"

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace talevar {

class CampaignFolderWatcher;
class CampaignStorageService;
class CharacterStorageService;
class GameController;
class LiveReload;

// Everything the screens watch, created once by the application; tests build their own.
// Owns the storage services, the one session controller and the providers, all over the one
// set of folders it is given.
class AppContext {
public:
    // `fixedDraws`, when given, makes every roll of the controller instead of each run's own
    // generator (tests).
    AppContext(AssetBundlePtr bundle, DataPaths paths, RandomSourceFactory fixedDraws = {});
    // With the folders the environment names when it is made (DataPaths::fromEnvironment).
    explicit AppContext(AssetBundlePtr bundle, RandomSourceFactory fixedDraws = {});
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    const AssetBundlePtr& assetBundle() const { return m_bundle; }
    const DataPaths& paths() const;
    const CampaignStorageService& campaignStorage() const { return *m_campaigns; }
    const CharacterStorageService& characterStorage() const { return *m_characters; }

    // The application's one session controller.
    GameController& gameControllerProvider() { return *m_controller; }
    // The installed campaigns; loads on first watch, kept until invalidated.
    CampaignListProvider& campaignListProvider() { return *m_campaignList; }
    // Called on the loading thread after each successful load of the campaign list, before the
    // list reaches the UI thread; the application starts decoding the covers there. A load
    // already under way may still call the previous one.
    using CampaignListHook = std::function<void(const QList<CampaignManifest>&)>;
    void setCampaignListLoaded(CampaignListHook hook);
    // From now on the campaign list refreshes itself, without a flash of loading, whenever
    // campaigns appear in or go from the campaigns folder by other means than this process.
    // Does nothing without a documents folder, or when called again.
    void keepCampaignListCurrent();
    CharacterListProviderFamily& characterListProvider() { return m_characterLists; }
    // The one network manager of the store and of network pictures; made and used on the UI thread.
    QNetworkAccessManager& network();
    // The reader's preferences (story text size); in memory until the application gives it a file.
    ReaderSettings& readerSettings() { return m_readerSettings; }

    // Development folders: campaigns played straight from an author's folder, kept open in the
    // settings file until closed, and reloaded live while they are played.
    LiveReload& liveReload() { return *m_liveReload; }
    // Keeps `folder` open and lists its campaign first. Returns the campaign, or nothing with
    // `error` set when the folder holds no readable campaign.json or cannot be kept.
    std::optional<CampaignManifest> openDevelopmentFolder(const QString& folder, QString* error = nullptr);
    // Stops listing and watching `folder`; its files and the progress made in it stay.
    void closeDevelopmentFolder(const QString& folder);
    // Watches the development folders the settings file lists (start-up).
    void watchDevelopmentFolders();

    // The debug panel opens in every campaign, not only in development folders (--debug).
    bool debugEverywhere() const { return m_debugEverywhere; }
    void setDebugEverywhere(bool on) { m_debugEverywhere = on; }

private:
    AssetBundlePtr m_bundle;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<const CampaignStorageService> m_campaigns;
    std::shared_ptr<const CharacterStorageService> m_characters;
    std::unique_ptr<GameController> m_controller;
    // Shared with the loader, which runs on worker threads.
    struct SharedHook;
    std::shared_ptr<SharedHook> m_campaignListLoaded;
    std::unique_ptr<CampaignListProvider> m_campaignList;
    std::unique_ptr<CampaignFolderWatcher> m_campaignsWatcher;
    CharacterListProviderFamily m_characterLists;
    ReaderSettings m_readerSettings;
    std::unique_ptr<LiveReload> m_liveReload;
    bool m_debugEverywhere = false;
};

} // namespace talevar
