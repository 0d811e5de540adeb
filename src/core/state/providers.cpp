/*
 * Builds the character lists offered on screen and shares one provider among the screens that ask
 * for the same campaign. The family keeps only weak references, so the callers' shared pointers
 * decide how long a member lives, and its loader runs characterListFor for the campaign it was
 * created with.
 */
#include "core/state/providers.h"

#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"

namespace talevar {

QList<Protagonist> characterListFor(const CampaignStorageService& campaigns, const CharacterStorageService& characters,
                                    const std::optional<CampaignManifest>& campaign) {
    QList<Protagonist> merged = characters.mergeCharacters(campaigns.loadAllInstalledCampaigns());
    if (!campaign)
        return merged;
    const std::optional<Protagonist> hero = characters.loadCampaignDefaultCharacter(*campaign);
    if (!hero)
        return merged;
    const QString key = hero->mergeKey();
    QList<Protagonist> result;
    std::optional<Protagonist> first;
    // Only the first match moves to the front; the rest keep their order. With hero H, a merged
    // list A, H, B becomes H, A, B, while A, B gains the hero as loaded and becomes H, A, B too.
    for (const Protagonist& p : merged) {
        if (!first && p.mergeKey() == key)
            first = p;
        else
            result.append(p);
    }
    result.prepend(first ? *first : *hero);
    return result;
}

CharacterListProviderFamily::CharacterListProviderFamily(std::shared_ptr<const CampaignStorageService> campaigns,
                                                         std::shared_ptr<const CharacterStorageService> characters)
    : m_campaigns(std::move(campaigns)), m_characters(std::move(characters)) {}

std::shared_ptr<CharacterListProvider> CharacterListProviderFamily::watch(const std::optional<CampaignManifest>& campaign) {
    // The prefix keeps a campaign whose path is "none" apart from the entry for no campaign.
    const QString key = campaign ? QStringLiteral("campaign:") + campaign->path : QStringLiteral("none");
    if (auto existing = m_members.value(key).lock())
        return existing;
    // The loader captures these copies instead of the family, so a member can outlive it.
    auto campaigns = m_campaigns;
    auto characters = m_characters;
    auto member = std::make_shared<CharacterListProvider>(
        [campaigns, characters, campaign]() { return characterListFor(*campaigns, *characters, campaign); });
    m_members.insert(key, member);
    member->watch();
    return member;
}

void CharacterListProviderFamily::invalidateAll() {
    // Entries whose member has expired are dropped here; a live one is held by the lock while it
    // is invalidated.
    for (auto it = m_members.begin(); it != m_members.end();) {
        if (auto member = it->lock()) {
            member->invalidate();
            ++it;
        } else {
            it = m_members.erase(it);
        }
    }
}

} // namespace talevar
