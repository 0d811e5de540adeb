/*
 * Builds the campaign library page: a bar of actions above a body that is refilled from the
 * campaign list provider whenever that reports a change. Clicking a card leads on to the character
 * selection when no character is held, else into a run. An uninstall reaches across several calls:
 * it notes the neighbouring cards, parks the focus on the body and invalidates the lists, and a
 * later rebuild places the focus once loading is over. Cards are matched across such reloads by
 * their campaignPath property, so a card must carry it.
 */
#include "ui/views/campaign_selector_view.h"

#include "core/models/campaign_version.h"
#include "core/services/campaign_storage_service.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "ui/kit/chip.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/views/campaign_store_modal.h"
#include "ui/views/character_selector_view.h"
#include "ui/views/character_sheet_view.h"
#include "ui/views/package_file_install.h"
#include "ui/widgets/dynamic_asset_image.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/gradient_shade.h"
#include "ui/views/settings_view.h"
#include "ui/widgets/modal_sheet_helper.h"
#include "ui/widgets/page_app_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/provider_body.h"
#include "ui/widgets/start_run.h"
#include "ui/widgets/tappable_card.h"
#include "ui/widgets/wrap_row.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace talevar {

namespace {

// Fixed for each card whatever its texts; these are elided to one line for title and author and
// three for the description, so long texts cannot stretch a card.
constexpr int kCardHeight = 280;
constexpr int kMaxContentWidth = 960;
// The chips stay beside the title only while the title keeps at least this much room.
constexpr int kMinTitleWidth = 220;

} // namespace

// Installed chapters win over the listed order: with chapters 1, 2 and 3 listed and only 2
// installed, chapter 2 is returned, not 1.
ChapterManifest chapterToStart(const CampaignManifest& campaign) {
    const QList<ChapterManifest> installed = campaign.installedChapters();
    if (!installed.isEmpty())
        return installed.first();
    if (!campaign.chapters.isEmpty())
        return campaign.chapters.first();
    // Reached only when the campaign lists no chapters. It gives the function a result for any
    // manifest, so openCampaign needs no case for a missing chapter.
    return ChapterManifest{QStringLiteral("ch_01"), 1, QStringLiteral("Introduction"), QStringLiteral("chapter_01")};
}

// Serves both the chip on the card and the start of the card's accessible description, so the two
// cannot drift apart.
QString chapterChipText(const CampaignManifest& campaign) {
    const qsizetype installed = campaign.installedChapters().size();
    const qsizetype total = campaign.chapters.size();
    if (total < 2)
        return QString::number(installed) + QStringLiteral(" Chapter Installed");
    return QStringLiteral("Installed %1 of %2 Chapters").arg(installed).arg(total);
}

QString uninstallConfirmationText(const CampaignManifest& campaign) {
    // The title is joined with + rather than put in through arg(), so a title that itself holds
    // something like "%1" stays as written.
    return QStringLiteral("Are you sure you want to uninstall \"") + campaign.title +
           QStringLiteral("\"? Downloaded assets will be deleted from device storage.");
}

CampaignSelectorView::CampaignSelectorView(AppContext& ctx, std::optional<Protagonist> character, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_character(std::move(character)) {
    // The bar, the shortcuts and the body are set up first and the provider is attached last,
    // because rebuildBody() needs m_body to exist.
    QVBoxLayout* layout = setUpPage(this, QStringLiteral("campaignSelectorView"));

    auto* bar = new PageAppBar(QStringLiteral("bookmarks"), QStringLiteral("CAMPAIGN LIBRARY"), this);
    connect(bar->setLeadingButton(QStringLiteral("group"), QStringLiteral("Select Character"),
                                  QStringLiteral("selectCharacterButton")),
            &QToolButton::clicked, this, &CampaignSelectorView::openCharacterSelection);
    QToolButton* store = bar->addActionButton(QStringLiteral("storefront"), QStringLiteral("Campaign Store"),
                                              QStringLiteral("campaignStoreButton"));
    connect(store, &QToolButton::clicked, this, &CampaignSelectorView::openStore);
    // Kept as the last resort for the focus after an uninstall, when no neighbouring card is left
    // to take it.
    m_storeButton = store;
    QToolButton* fromFile = bar->addActionButton(QStringLiteral("folder_open"), QStringLiteral("Install from file…"),
                                                 QStringLiteral("installFromFileButton"));
    connect(fromFile, &QToolButton::clicked, this, &CampaignSelectorView::installFromFile);
    QToolButton* folder = bar->addActionButton(QStringLiteral("create_new_folder"),
                                               QStringLiteral("Open campaign folder… (Ctrl+Shift+O)"),
                                               QStringLiteral("openCampaignFolderButton"));
    connect(folder, &QToolButton::clicked, this, &CampaignSelectorView::chooseDevelopmentFolder);
    auto* folderShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+O")), this);
    // Limits the shortcut to moments when the focus is on this page or inside it, so it does not
    // fire from a page or window outside it.
    folderShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    folderShortcut->setWhatsThis(QStringLiteral("Play a campaign straight from its folder"));
    connect(folderShortcut, &QShortcut::activated, this, &CampaignSelectorView::chooseDevelopmentFolder);
    // The platform's standard Open key, Ctrl+O on most systems, installs a package; the variant
    // with Shift above plays from a folder instead.
    auto* openShortcut = new QShortcut(QKeySequence::Open, this);
    openShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    openShortcut->setWhatsThis(QStringLiteral("Install a campaign from a package file"));
    connect(openShortcut, &QShortcut::activated, this, &CampaignSelectorView::installFromFile);
    // Decided once, at construction: nothing in this class changes m_character later, so the
    // button need not be shown or hidden afterwards.
    if (m_character) {
        connect(bar->addActionButton(QStringLiteral("health_and_safety"), QStringLiteral("Character"),
                                     QStringLiteral("characterButton")),
                &QToolButton::clicked, this, &CampaignSelectorView::openCharacterSheet);
    }
    QToolButton* settings = bar->addActionButton(QStringLiteral("settings"), QStringLiteral("Settings (Ctrl+,)"),
                                                 QStringLiteral("settingsButton"));
    settings->setAccessibleDescription(QStringLiteral("Theme, reading font, text size, spacing and motion"));
    connect(settings, &QToolButton::clicked, this, [this] { openSettingsSheet(this, m_ctx.readerSettings()); });
    layout->addWidget(bar);

    m_body = new ProviderBody(kMaxContentWidth, this);
    m_body->setObjectName(QStringLiteral("libraryBody"));
    layout->addWidget(m_body, 1);

    CampaignListProvider& campaigns = m_ctx.campaignListProvider();
    // Connected before watch(), so a change reported during that call is not missed. The direct
    // rebuildBody() below fills the page even if watch() reports nothing.
    connect(&campaigns, &AsyncProviderBase::changed, this, &CampaignSelectorView::rebuildBody);
    campaigns.watch();
    rebuildBody();
}

CampaignSelectorView::~CampaignSelectorView() = default;

void CampaignSelectorView::installFromFile() {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Install from file"), QString(),
                                                      QStringLiteral("Campaign packages (*.talevar *.zip)"));
    // The dialog returns an empty path when the user cancels, and then nothing happens.
    if (!path.isEmpty())
        PackageFileInstall::start(m_ctx, window(), path);
}

// Shared by the app bar button and Ctrl+Shift+O. It only asks for the folder; the opening is a
// separate public method, so a caller that already has a path can skip the dialog.
void CampaignSelectorView::chooseDevelopmentFolder() {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Open campaign folder"));
    if (!folder.isEmpty())
        openDevelopmentFolder(folder);
}

void CampaignSelectorView::openDevelopmentFolder(const QString& folder) {
    // Filled in by the context and read only when opening fails. On success this method does
    // nothing more to the page itself.
    QString error;
    if (!m_ctx.openDevelopmentFolder(folder, &error))
        showSnackBar(window(), error);
}

// Runs once from the constructor and then on each changed signal of the provider, so it must cope
// with a list that is still loading as well as with a finished one.
void CampaignSelectorView::rebuildBody() {
    CampaignListProvider& campaigns = m_ctx.campaignListProvider();
    m_body->showProvider(campaigns, QStringLiteral("Failed to load campaigns:\n"), QStringLiteral("No campaigns installed."),
                         [this](const CampaignManifest& campaign) { return buildCard(campaign); });
    // A reload can report a change while it is still loading. The pending paths are kept through
    // such calls and used at the first rebuild where loading is over.
    if (m_focusAfterReload && !campaigns.isLoading()) {
        // Takes the paths out and clears the member in one step, so a later, unrelated rebuild
        // cannot move the focus again.
        const QStringList paths = *std::exchange(m_focusAfterReload, std::nullopt);
        // Unless the reader has put the focus somewhere else meanwhile.
        if (QWidget* focused = QApplication::focusWidget(); !focused || focused == m_body)
            placeFocusAfterUninstall(paths);
    }
}

// Returns a card without a parent, for the body to place. The campaign is a reference that need
// not outlive this call, so the click handlers below capture copies of what they use.
QWidget* CampaignSelectorView::buildCard(const CampaignManifest& campaign) {
    auto* card = new TappableCard;
    card->setObjectName(QStringLiteral("campaignCard"));
    card->setProperty("campaignTitle", campaign.title);
    // The identity of the card: uninstall() and placeFocusAfterUninstall() look it up, since a
    // pointer to a card says nothing about the cards built after a reload.
    card->setProperty("campaignPath", campaign.path);
    card->setAccessibleName(campaign.title);
    card->setAccessibleDescription(chapterChipText(campaign) + QStringLiteral(". ") + campaign.description);
    card->setFixedHeight(kCardHeight);
    card->setCornerRadius(theme::radiusLarge);
    card->setFillColor(ColorRole::Surface);
    card->setBorderColor(ColorRole::AccentDark);

    // Cover and shade stay outside the content layout and follow the card's size through
    // keepFillingParent(). They are created before the content so that the texts and chips are
    // stacked above them.
    auto* cover = new DynamicAssetImage(m_ctx.assetBundle(), nullptr, card);
    cover->setObjectName(QStringLiteral("campaignCover"));
    cover->setAssetPath(campaign.resolvedCoverPath());
    keepFillingParent(cover);
    // Darkens the picture towards the bottom, where the description lies. The alpha goes from 90
    // through 150 at 0.45, which is 126 pixels down a card of 280, to 240.
    auto* shade = new GradientShade(Qt::Vertical,
                                    {{0.0, RoleColor::withAlpha(ColorRole::PictureShade, 90)},
                                     {0.45, RoleColor::withAlpha(ColorRole::PictureShade, 150)},
                                     {1.0, RoleColor::withAlpha(ColorRole::PictureShade, 240)}},
                                    card);
    keepFillingParent(shade);

    auto* content = new QVBoxLayout(card);
    content->setContentsMargins(theme::spacingHuge, theme::spacingLarge + 4, theme::spacingHuge, theme::spacingLarge + 4);
    content->setSpacing(theme::spacing);

    auto* heading = new QWidget;
    auto* headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(0, 0, 0, 0);
    headingColumn->setSpacing(2);
    auto* title = new ElidedLabel(campaign.title, 1, heading);
    title->setObjectName(QStringLiteral("campaignTitle"));
    title->setFont(theme::uiFont(theme::fontSizeHeadline + 2, QFont::Bold));
    title->setColor(ColorRole::Accent);
    headingColumn->addWidget(title);
    auto* author = new ElidedLabel(QStringLiteral("by ") + campaign.author, 1, heading);
    author->setObjectName(QStringLiteral("campaignAuthor"));
    author->setFont(theme::uiFont(theme::fontSizeBody));
    author->setColor(ColorRole::TextSecondary);
    headingColumn->addWidget(author);

    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("campaignChips"));
    auto* chipFlow = new FlowLayout(chips, theme::spacing);
    // The order of the tests matters: a development folder gets Close and never Uninstall,
    // whatever its isBundled says. A bundled campaign gets neither chip, and any other gets
    // Uninstall.
    if (campaign.isDevelopment) {
        auto* badge = new Chip(QStringLiteral("construction"), QStringLiteral("Development"), Chip::Tone::Accent, chips);
        badge->setObjectName(QStringLiteral("developmentChip"));
        badge->setToolTip(QStringLiteral("Played from ") + campaign.path);
        chipFlow->addWidget(badge);
        auto* close = new Chip(QStringLiteral("close"), QStringLiteral("Close"), Chip::Tone::Neutral, chips);
        close->setObjectName(QStringLiteral("closeFolderChip"));
        close->setClickable(true);
        close->setToolTip(QStringLiteral("Close the campaign folder (its files stay)"));
        close->setAccessibleName(QStringLiteral("Close"));
        close->setAccessibleDescription(QStringLiteral("Close the campaign folder of ") + campaign.title);
        // Copies the path alone, as closing needs nothing else from the manifest.
        connect(close, &Chip::clicked, this, [this, path = campaign.path] { m_ctx.closeDevelopmentFolder(path); });
        chipFlow->addWidget(close);
    } else if (!campaign.isBundled) {
        auto* uninstall = new Chip(QStringLiteral("delete"), QStringLiteral("Uninstall"), Chip::Tone::Danger, chips);
        uninstall->setObjectName(QStringLiteral("uninstallChip"));
        uninstall->setClickable(true);
        uninstall->setToolTip(QStringLiteral("Uninstall Campaign"));
        uninstall->setAccessibleName(QStringLiteral("Uninstall"));
        uninstall->setAccessibleDescription(QStringLiteral("Uninstall ") + campaign.title);
        // Copies the whole manifest: the question needs its title, and the deletion after the
        // answer needs the rest.
        connect(uninstall, &Chip::clicked, this, [this, campaign] { confirmUninstall(campaign); });
        chipFlow->addWidget(uninstall);
    }
    auto* chapters = new Chip(QStringLiteral("menu_book"), chapterChipText(campaign), Chip::Tone::Neutral, chips);
    chapters->setObjectName(QStringLiteral("chapterChip"));
    chipFlow->addWidget(chapters);
    // A campaign whose label is empty gets no chip. The dereference of campaign.version below
    // relies on this: a missing version must give an empty label.
    if (const QString version = versionLabel(campaign.version); !version.isEmpty()) {
        auto* versionChip = new Chip(QStringLiteral("local_offer"), version, Chip::Tone::Neutral, chips);
        versionChip->setObjectName(QStringLiteral("versionChip"));
        versionChip->setAccessibleName(QStringLiteral("Version ") + campaign.version->trimmed());
        chipFlow->addWidget(versionChip);
    }

    // The chips go under the title when the card is too narrow for both.
    auto* top = new WrapRow(heading, chips, kMinTitleWidth, card);
    top->setSpacing(theme::spacing);
    content->addWidget(top);
    // Takes up the spare height, which keeps the heading and chips at the top and the description
    // at the bottom of the card.
    content->addStretch();

    auto* description = new ElidedLabel(campaign.description, 3, card);
    description->setObjectName(QStringLiteral("campaignDescription"));
    description->setFont(theme::uiFont(theme::fontSizeBody + 1));
    description->setColor(ColorRole::TextPrimary);
    content->addWidget(description);

    connect(card, &TappableCard::clicked, this, [this, campaign] { openCampaign(campaign); });
    return card;
}

// Without a character the campaign is handed to the selection page and no run starts here; with
// one, the run starts at the chapter chosen by chapterToStart(). Outside a page stack the first
// case does nothing.
void CampaignSelectorView::openCampaign(const CampaignManifest& campaign) {
    PageStack* stack = PageStack::of(this);
    if (!m_character) {
        if (stack)
            stack->push(new CharacterSelectorView(m_ctx, campaign, std::nullopt));
        return;
    }
    // The run is requested before the stack is popped, so the character is read while this page is
    // sure to exist.
    startRunLater(m_ctx.gameControllerProvider(), campaign, chapterToStart(campaign), *m_character, this);
    if (stack)
        stack->popToFirst();
}

// The counterpart of the push in openCampaign(): here the current character is passed and no
// campaign, there the campaign and no character.
void CampaignSelectorView::openCharacterSelection() {
    if (PageStack* stack = PageStack::of(this))
        stack->push(new CharacterSelectorView(m_ctx, std::nullopt, m_character));
}

void CampaignSelectorView::openStore() {
    ModalSheet* sheet = showTalevarModalSheet(this, new CampaignStoreModal(m_ctx));
    if (!sheet)
        return;
    // The store finishes its sheet with true after an install. A sheet closed without a result
    // gives an invalid variant, which reads as false, and the list is left as it is.
    connect(sheet, &ModalSheet::closed, this, [this](const QVariant& result) {
        if (result.toBool())
            m_ctx.campaignListProvider().invalidate();
    });
}

void CampaignSelectorView::openCharacterSheet() {
    // The button exists only with a character, but the method checks again, so that calling it
    // without one does nothing.
    if (m_character)
        showTalevarModalSheet(this, new CharacterSheetView(m_ctx, m_character, std::nullopt, {}));
}

void CampaignSelectorView::confirmUninstall(const CampaignManifest& campaign) {
    auto* dialog = new ConfirmDialog(this, QStringLiteral("Uninstall Campaign"), uninstallConfirmationText(campaign),
                                     QStringLiteral("Cancel"), QStringLiteral("Uninstall"));
    dialog->setObjectName(QStringLiteral("uninstallDialog"));
    dialog->titleLabel()->setObjectName(QStringLiteral("uninstallDialogTitle"));
    dialog->textLabel()->setObjectName(QStringLiteral("uninstallDialogText"));
    dialog->cancelButton()->setObjectName(QStringLiteral("uninstallCancelButton"));
    dialog->confirmButton()->setObjectName(QStringLiteral("uninstallConfirmButton"));
    theme::setButtonVariant(dialog->confirmButton(), theme::ButtonVariant::Danger);
    // The answer comes after this method has returned, so the handler owns a copy of the manifest.
    // Cancelling does not reach uninstall().
    connect(dialog, &ConfirmDialog::confirmed, this, [this, campaign] { uninstall(campaign); });
}

void CampaignSelectorView::uninstall(const CampaignManifest& campaign) {
    // The neighbours of the card that goes: the next one, then the previous one.
    QStringList neighbours;
    // Read before anything is deleted or reloaded, while the removed card still has its place in
    // the row. With cards A, B and C, removing B notes C then A, removing C notes only B, and
    // removing a lone card notes nothing.
    const QList<QWidget*> cards = m_body->cards();
    const auto removed = std::find_if(cards.cbegin(), cards.cend(), [&](const QWidget* card) {
        return card->property("campaignPath").toString() == campaign.path;
    });
    // When the card is not among those shown, the list of neighbours stays empty and the focus
    // will end on the store button.
    if (removed != cards.cend()) {
        const qsizetype index = removed - cards.cbegin();
        if (index + 1 < cards.size())
            neighbours.append(cards.at(index + 1)->property("campaignPath").toString());
        if (index > 0)
            neighbours.append(cards.at(index - 1)->property("campaignPath").toString());
    }
    // A failed deletion ends here, before the focus or either list has been touched.
    if (!m_ctx.campaignStorage().deleteCampaign(campaign))
        return;
    // The body holds the focus while the list reloads, so no key lands on a control the
    // reader did not choose; the reloaded list then hands it on.
    m_focusAfterReload = neighbours;
    // The noted paths and this focus must both be in place before invalidate(), because
    // rebuildBody() reads the paths and moves the focus only if the body, or nothing, holds it.
    m_body->setFocus(Qt::OtherFocusReason);
    m_ctx.campaignListProvider().invalidate();
    m_ctx.characterListProvider().invalidateAll();
}

void CampaignSelectorView::placeFocusAfterUninstall(const QStringList& campaignPaths) {
    // The outer loop runs over the paths, so their order decides and not that of the cards: for C
    // then A, all cards are searched for C before A is considered, even though A is shown first.
    for (const QString& path : campaignPaths) {
        for (QWidget* card : m_body->cards()) {
            if (card->property("campaignPath").toString() == path) {
                m_body->focusCard(card);
                return;
            }
        }
    }
    // Reached when no path was noted or none of them is among the cards shown, for instance after
    // the last campaign has gone.
    m_storeButton->setFocus(Qt::OtherFocusReason);
}

} // namespace talevar
