#pragma once

#include "core/models/game_models.h"
#include "core/state/async_provider.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

namespace talevar {

class CampaignStorageService;
class CharacterStorageService;

using CampaignListProvider = AsyncProvider<QList<CampaignManifest>>;
using CharacterListProvider = AsyncProvider<QList<Protagonist>>;

// The characters offered for a campaign: every known character merged by name, with the
// campaign's default character (its saved copy when there is one) first. Without a
// campaign, the merged list as it is.
QList<Protagonist> characterListFor(const CampaignStorageService& campaigns, const CharacterStorageService& characters,
                                    const std::optional<CampaignManifest>& campaign);

// The characterListProvider family: one member per campaign argument (or none). A member
// lives while some screen holds it; every watch of a new member loads afresh.
class CharacterListProviderFamily {
public:
    CharacterListProviderFamily(std::shared_ptr<const CampaignStorageService> campaigns,
                                std::shared_ptr<const CharacterStorageService> characters);

    // The member for this campaign; it starts loading on its first watch().
    std::shared_ptr<CharacterListProvider> watch(const std::optional<CampaignManifest>& campaign);
    // Makes every live member load again.
    void invalidateAll();

private:
    std::shared_ptr<const CampaignStorageService> m_campaigns;
    std::shared_ptr<const CharacterStorageService> m_characters;
    QHash<QString, std::weak_ptr<CharacterListProvider>> m_members;
};

} // namespace talevar
