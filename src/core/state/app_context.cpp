#include "core/state/app_context.h"

#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/campaign_folder_watcher.h"
#include "core/state/game_controller.h"

#include <QNetworkAccessManager>

#include <mutex>

namespace talevar {

struct AppContext::SharedHook {
    std::mutex mutex;
    CampaignListHook hook;

    CampaignListHook get() {
        const std::lock_guard lock(mutex);
        return hook;
    }
};

AppContext::AppContext(AssetBundlePtr bundle, RandomSourceFactory fixedDraws)
    : AppContext(std::move(bundle), DataPaths::fromEnvironment(), std::move(fixedDraws)) {}

AppContext::AppContext(AssetBundlePtr bundle, DataPaths paths, RandomSourceFactory fixedDraws)
    : m_bundle(std::move(bundle)), m_campaigns(std::make_shared<CampaignStorageService>(m_bundle, std::move(paths))),
      m_characters(std::make_shared<CharacterStorageService>(m_campaigns)),
      m_controller(std::make_unique<GameController>(m_campaigns, m_characters, std::move(fixedDraws))),
      m_campaignListLoaded(std::make_shared<SharedHook>()),
      m_campaignList(std::make_unique<CampaignListProvider>(
          [campaigns = m_campaigns, loaded = m_campaignListLoaded]() {
              QList<CampaignManifest> list = campaigns->loadAllInstalledCampaigns();
              if (const CampaignListHook hook = loaded->get())
                  hook(list);
              return list;
          })),
      m_characterLists(m_campaigns, m_characters) {}

AppContext::~AppContext() = default;

const DataPaths& AppContext::paths() const {
    return m_campaigns->paths();
}

QNetworkAccessManager& AppContext::network() {
    // Made on first use: the library's first frame needs no network.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

void AppContext::setCampaignListLoaded(CampaignListHook hook) {
    const std::lock_guard lock(m_campaignListLoaded->mutex);
    m_campaignListLoaded->hook = std::move(hook);
}

void AppContext::keepCampaignListCurrent() {
    const std::optional<QString> folder = paths().campaigns();
    if (m_campaignsWatcher || !folder)
        return;
    m_campaignsWatcher = std::make_unique<CampaignFolderWatcher>(*folder);
    QObject::connect(m_campaignsWatcher.get(), &CampaignFolderWatcher::changed, m_campaignList.get(),
                     [list = m_campaignList.get()] { list->refresh(); });
}

} // namespace talevar
