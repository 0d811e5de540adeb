#pragma once

#include "core/models/game_models.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace talevar {

class AppContext;
class ProviderBody;

// The chapter a library card starts: the first installed chapter, else the first listed
// one, else (a campaign without chapters) the placeholder "ch_01" / "chapter_01".
ChapterManifest chapterToStart(const CampaignManifest& campaign);
// "1 Chapter Installed" below two listed chapters, else "Installed 2 of 5 Chapters".
QString chapterChipText(const CampaignManifest& campaign);
// The question of the uninstall confirmation.
QString uninstallConfirmationText(const CampaignManifest& campaign);

// The campaign library, home screen while no game runs: one cover card per installed
// campaign from campaignListProvider. A card starts the campaign with the chosen character,
// or opens the character selection for it when none is chosen; downloaded campaigns can be
// uninstalled, and the campaign store opens from the app bar. Keeps no state beyond the
// chosen character; it navigates through the PageStack that holds it (the main window hosts
// it as the stack's first page).
class CampaignSelectorView : public QWidget {
    Q_OBJECT
public:
    CampaignSelectorView(AppContext& ctx, std::optional<Protagonist> character, QWidget* parent = nullptr);
    ~CampaignSelectorView() override;

    const std::optional<Protagonist>& character() const { return m_character; }

    // Asks whether to uninstall campaign and, when confirmed and done, reloads the campaign
    // and character lists; the focus then goes to the card after the removed one, else the
    // one before it, else the store button. Returns at once; the question is a ConfirmDialog
    // named "uninstallDialog" over the window.
    void confirmUninstall(const CampaignManifest& campaign);
    // Opens a campaign folder to play straight from disk (a development folder); a folder
    // without a readable campaign says so in a snack bar.
    void openDevelopmentFolder(const QString& folder);

private:
    void rebuildBody();
    // After a reload that an uninstall started: focuses the first card shown of the campaign
    // folders named, else the store button.
    void placeFocusAfterUninstall(const QStringList& campaignPaths);
    QWidget* buildCard(const CampaignManifest& campaign);
    void openCampaign(const CampaignManifest& campaign);
    void openCharacterSelection();
    // Opens the campaign store; an install there reloads the campaign list.
    void openStore();
    // Asks for a campaign package file and offers to install it.
    void installFromFile();
    void chooseDevelopmentFolder();
    void openCharacterSheet();
    void uninstall(const CampaignManifest& campaign);

    AppContext& m_ctx;
    std::optional<Protagonist> m_character;
    ProviderBody* m_body = nullptr;
    QWidget* m_storeButton = nullptr;
    // Set by an uninstall until the reloaded list is shown: where the focus goes then.
    std::optional<QStringList> m_focusAfterReload;
};

} // namespace talevar
