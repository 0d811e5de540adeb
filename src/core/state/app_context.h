#pragma once

#include "core/engine/random_source.h"
#include "core/services/asset_bundle.h"
#include "core/state/providers.h"

#include <memory>

class QNetworkAccessManager;

namespace talevar {

class CampaignStorageService;
class CharacterStorageService;
class GameController;

// Everything the screens watch, created once by the application; tests build their own.
// Owns the storage services, the one session controller and the providers.
class AppContext {
public:
    explicit AppContext(AssetBundlePtr bundle, RandomSourceFactory random = platformRandomSourceFactory());
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    const AssetBundlePtr& assetBundle() const { return m_bundle; }
    const CampaignStorageService& campaignStorage() const { return *m_campaigns; }
    const CharacterStorageService& characterStorage() const { return *m_characters; }

    // The application's one session controller.
    GameController& gameControllerProvider() { return *m_controller; }
    // The installed campaigns; loads on first watch, kept until invalidated.
    CampaignListProvider& campaignListProvider() { return *m_campaignList; }
    CharacterListProviderFamily& characterListProvider() { return m_characterLists; }
    // The one network manager of the store and of network pictures; lives on the UI thread.
    QNetworkAccessManager& network() { return *m_network; }

private:
    AssetBundlePtr m_bundle;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<const CampaignStorageService> m_campaigns;
    std::shared_ptr<const CharacterStorageService> m_characters;
    std::unique_ptr<GameController> m_controller;
    std::unique_ptr<CampaignListProvider> m_campaignList;
    CharacterListProviderFamily m_characterLists;
};

} // namespace talevar
