#include "core/state/app_context.h"

#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/game_controller.h"

#include <QNetworkAccessManager>

namespace talevar {

AppContext::AppContext(AssetBundlePtr bundle, RandomSourceFactory random)
    : m_bundle(std::move(bundle)), m_network(std::make_unique<QNetworkAccessManager>()), m_campaigns(std::make_shared<CampaignStorageService>(m_bundle)),
      m_characters(std::make_shared<CharacterStorageService>(m_bundle)),
      m_controller(std::make_unique<GameController>(m_campaigns, m_characters, std::move(random))),
      m_campaignList(std::make_unique<CampaignListProvider>(
          [campaigns = m_campaigns]() { return campaigns->loadAllInstalledCampaigns(); })),
      m_characterLists(m_campaigns, m_characters) {}

AppContext::~AppContext() = default;

} // namespace talevar
