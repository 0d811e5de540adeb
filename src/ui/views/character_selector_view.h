#pragma once

#include "core/models/game_models.h"
#include "core/state/providers.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace talevar {

class AppContext;
class ProviderBody;

// "12/20 HP": the hit-point badge of a character card.
QString hitPointBadgeText(const Protagonist& protagonist);
// "Rogue • Level 3".
QString classLevelText(const Protagonist& protagonist);
// "AC 14  •  STR 10  •  DEX 16  •  INT 12" (scores, not modifiers).
QString characterStatsText(const Protagonist& protagonist);
// The chapter cover drawn behind a card's text: from the character's record for campaign
// (slug, else id) or, without a campaign, from its first record. Empty for no picture.
QString cardBackgroundPath(const Protagonist& protagonist, const std::optional<CampaignManifest>& campaign);

// The full-page character selection, for one campaign or (without one) to browse. Lists
// the characterListProvider member of its campaign as cards; a card opens the character
// sheet, whose "Embark" starts the campaign and whose "Select" takes the character back to
// a campaign library. Holds its list member while it lives.
class CharacterSelectorView : public QWidget {
    Q_OBJECT
public:
    CharacterSelectorView(AppContext& ctx, std::optional<CampaignManifest> campaign,
                          std::optional<Protagonist> character, QWidget* parent = nullptr);
    ~CharacterSelectorView() override;

    const std::optional<CampaignManifest>& campaign() const { return m_campaign; }
    const std::optional<Protagonist>& character() const { return m_character; }

    // What the sheet's "Embark" / "Select" does with the chosen character; sheetContent is
    // the sheet's content, closed on the way.
    void selectCharacter(const Protagonist& chosen, QWidget* sheetContent);

    // Opens the Create Character sheet (the top bar's button, Ctrl+N); a created character is
    // selected in the refreshed list.
    void openCreation();

private:
    void rebuildBody();
    QWidget* buildCard(const Protagonist& protagonist);
    void openSheet(const Protagonist& protagonist);
    void backToLibrary();

    AppContext& m_ctx;
    std::optional<CampaignManifest> m_campaign;
    std::optional<Protagonist> m_character;
    std::shared_ptr<CharacterListProvider> m_list;
    ProviderBody* m_body = nullptr;
    QString m_selectAfterLoad; // identity of a just-created character to select once listed
};

} // namespace talevar
