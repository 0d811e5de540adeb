/*
 * Wires the storage services, session controller, campaign list and live reload together and keeps
 * them in step. The campaign list loads through a lambda that reads the installed campaigns and
 * then passes them to the current hook, which a mutex guards because loading happens on worker
 * threads. Opening or closing a development folder changes the stored list first, then rebuilds
 * the watches from it and invalidates the campaign list.
 */
#include "core/state/app_context.h"

#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/campaign_folder_watcher.h"
#include "core/state/game_controller.h"
#include "core/state/live_reload.h"

#include <QNetworkAccessManager>

#include <mutex>

namespace talevar {

struct AppContext::SharedHook {
    std::mutex mutex;
    CampaignListHook hook;

    // Hands out a copy so the hook runs without the mutex held: a slow hook does not block
    // setCampaignListLoaded, and replacing it leaves the running copy intact.
    CampaignListHook get() {
        const std::lock_guard lock(mutex);
        return hook;
    }
};

AppContext::AppContext(AssetBundlePtr bundle, RandomSourceFactory fixedDraws)
    : AppContext(std::move(bundle), DataPaths::fromEnvironment(), std::move(fixedDraws)) {}

// Members initialise in the header's declaration order, which matters here because later ones are
// built from earlier ones. LiveReload is declared last and so destroyed first, while the
// controller and list it was given still exist. The loader captures shared pointers instead of
// this, so a load still running on a worker keeps what it uses alive.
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
      m_characterLists(m_campaigns, m_characters),
      m_liveReload(std::make_unique<LiveReload>(*m_controller, m_campaigns, m_campaignList.get())) {}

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

std::optional<CampaignManifest> AppContext::openDevelopmentFolder(const QString& folder, QString* error) {
    const QString clean = DevelopmentFolders::normalised(folder);
    const auto fail = [error](const QString& why) -> std::optional<CampaignManifest> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!holdsCampaign(clean))
        return fail(QStringLiteral("%1 holds no campaign.json").arg(clean));
    std::optional<CampaignManifest> campaign = m_campaigns->loadDevelopmentCampaign(clean);
    if (!campaign)
        return fail(QStringLiteral("The campaign.json of %1 cannot be read; talevar-cli check tells why").arg(clean));
    // Reached only after the manifest has loaded, so a folder without a readable campaign is not
    // added to the open ones.
    if (!m_campaigns->developmentFolders().open(clean))
        return fail(QStringLiteral("The list of open campaign folders cannot be saved"));
    watchDevelopmentFolders();
    m_campaignList->invalidate();
    return campaign;
}

void AppContext::closeDevelopmentFolder(const QString& folder) {
    m_campaigns->developmentFolders().close(folder);
    watchDevelopmentFolders();
    m_campaignList->invalidate();
}

void AppContext::watchDevelopmentFolders() {
    m_liveReload->watchFolders(m_campaigns->developmentFolders().list());
}

void AppContext::keepCampaignListCurrent() {
    const std::optional<QString> folder = paths().campaigns();
    if (m_campaignsWatcher || !folder)
        return;
    m_campaignsWatcher = std::make_unique<CampaignFolderWatcher>(*folder);
    // The list is also the connection's context object, so the connection ends with it and the
    // captured raw pointer is not used afterwards.
    QObject::connect(m_campaignsWatcher.get(), &CampaignFolderWatcher::changed, m_campaignList.get(),
                     [list = m_campaignList.get()] { list->refresh(); });
}

} // namespace talevar
