/*
 * Shows the saved characters as cards under a top bar and passes the one chosen to a run or back
 * to the campaign library. The constructor takes a shared list and redraws the body through
 * rebuildBody whenever that list reports a change; buildCard makes one card from the text and
 * picture helpers. A click on a card leads to openSheet, whose callback ends in selectCharacter.
 * There m_campaign decides the outcome: with a campaign the run starts, without one a library page
 * receives the character. openCreation leaves a name in m_selectAfterLoad, which the next finished
 * load uses up.
 */
#include "ui/views/character_selector_view.h"

#include "ui/views/character_backup_import.h"

#include "core/state/app_context.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/views/character_creation_view.h"
#include "ui/views/character_sheet_view.h"
#include "ui/widgets/dynamic_asset_image.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/gradient_shade.h"
#include "ui/widgets/icon_fallback.h"
#include "ui/widgets/modal_sheet_helper.h"
#include "ui/widgets/page_app_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/provider_body.h"
#include "ui/widgets/start_run.h"
#include "ui/widgets/tappable_card.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace talevar {

namespace {

// Also the side of the square portrait, so the picture fills the card from top to bottom.
constexpr int kCardHeight = 124;
constexpr int kMaxContentWidth = 820;
const QString kBullet = QStringLiteral(" \u2022 ");
const QString kWideBullet = QStringLiteral("  \u2022  ");

} // namespace

QString hitPointBadgeText(const Protagonist& protagonist) {
    return QStringLiteral("%1/%2 HP").arg(protagonist.health.current).arg(protagonist.health.max);
}

QString classLevelText(const Protagonist& protagonist) {
    return protagonist.characterClass + kBullet + QStringLiteral("Level ") + QString::number(protagonist.level);
}

QString characterStatsText(const Protagonist& protagonist) {
    const Attributes& a = protagonist.attributes;
    return QStringLiteral("AC ") + QString::number(protagonist.baseArmorClass) + kWideBullet + QStringLiteral("STR ") +
           QString::number(a.strength) + kWideBullet + QStringLiteral("DEX ") + QString::number(a.dexterity) +
           kWideBullet + QStringLiteral("INT ") + QString::number(a.intelligence);
}

QString cardBackgroundPath(const Protagonist& protagonist, const std::optional<CampaignManifest>& campaign) {
    const CampaignProgressRecord* record = nullptr;
    QString key;
    // A given campaign is the sole source: a character without a record in it gets no picture,
    // even when it has progress elsewhere. The folder is named by the slug also when the record
    // was found by id.
    if (campaign) {
        record = protagonist.progressFor(campaign->slug, campaign->id);
        key = campaign->slug;
    } else if (!protagonist.campaignProgress.isEmpty()) {
        key = protagonist.campaignProgress.at(0).first;
        record = &protagonist.campaignProgress.at(0).second;
    }
    if (!record || key.isEmpty())
        return {};
    // A record without a chapter shows the first one: slug "harbor" and an empty chapter give
    // assets/campaigns/harbor/chapter_01/cover.jpg.
    const QString chapter = record->currentChapter.isEmpty() ? QStringLiteral("chapter_01") : record->currentChapter;
    return QStringLiteral("assets/campaigns/") + key + QLatin1Char('/') + chapter + QStringLiteral("/cover.jpg");
}

CharacterSelectorView::CharacterSelectorView(AppContext& ctx, std::optional<CampaignManifest> campaign,
                                             std::optional<Protagonist> character, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_campaign(std::move(campaign)), m_character(std::move(character)) {
    QVBoxLayout* layout = setUpPage(this, QStringLiteral("characterSelectorView"));

    auto* bar = new PageAppBar(QStringLiteral("group"), QStringLiteral("SELECT CHARACTER"), this);
    connect(bar->setLeadingButton(QStringLiteral("arrow_back"), QStringLiteral("Campaign Library"),
                                  QStringLiteral("campaignLibraryButton")),
            &QToolButton::clicked, this, &CharacterSelectorView::backToLibrary);
    connect(bar->addActionButton(QStringLiteral("person_add"), QStringLiteral("Create Character"),
                                 QStringLiteral("createCharacterButton")),
            &QToolButton::clicked, this, &CharacterSelectorView::openCreation);
    auto* createShortcut = new QShortcut(QKeySequence::New, this);
    // Keeps the key to this page and its children; the default window-wide context would let it
    // fire while focus is elsewhere in the window.
    createShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(createShortcut, &QShortcut::activated, this, &CharacterSelectorView::openCreation);
    // window() is asked at the click, because the page may not be in its final window yet while it
    // is being constructed.
    connect(bar->addActionButton(QStringLiteral("input"), QStringLiteral("Import\u2026"),
                                 QStringLiteral("importCharacterButton")),
            &QToolButton::clicked, this, [this] { CharacterBackupImport::chooseAndStart(m_ctx, window()); });
    auto* importShortcut = new QShortcut(QKeySequence::Open, this);
    importShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    importShortcut->setWhatsThis(QStringLiteral("On the character selection: import a character from a backup file"));
    connect(importShortcut, &QShortcut::activated, this, [this] { CharacterBackupImport::chooseAndStart(m_ctx, window()); });
    // Nothing here resets m_character later, so the lambda can dereference it for as long as the
    // page lives.
    if (m_character) {
        connect(bar->addActionButton(QStringLiteral("health_and_safety"), QStringLiteral("Character"),
                                     QStringLiteral("characterButton")),
                &QToolButton::clicked, this, [this] { openSheet(*m_character); });
    }
    layout->addWidget(bar);

    m_body = new ProviderBody(kMaxContentWidth, this);
    m_body->setObjectName(QStringLiteral("characterListBody"));
    layout->addWidget(m_body, 1);

    m_list = m_ctx.characterListProvider().watch(m_campaign);
    // The signal covers later changes, so the state the list already has is drawn by the direct
    // call that follows. Both need m_body, which is why it is created first.
    connect(m_list.get(), &AsyncProviderBase::changed, this, &CharacterSelectorView::rebuildBody);
    rebuildBody();
}

CharacterSelectorView::~CharacterSelectorView() = default;

// Redraws the list in whatever state the provider is in, then selects the card of a just-created
// character if one is awaited. While the list is still loading the awaited name is kept for the
// next call.
void CharacterSelectorView::rebuildBody() {
    m_body->showProvider(*m_list, QStringLiteral("Error: "), QStringLiteral("No characters found."),
                         [this](const Protagonist& protagonist) { return buildCard(protagonist); });
    if (m_selectAfterLoad.isEmpty() || m_list->isLoading())
        return;
    // Taken out before the search, so the wish is spent even when no card matches and a later
    // reload does not pull the focus away again.
    const QString key = std::exchange(m_selectAfterLoad, QString());
    for (QWidget* card : findChildren<QWidget*>(QStringLiteral("characterCard"))) {
        // Compared in lower case without outer blanks, as openCreation stored it: " Sera" and
        // "sera" are the same. The first match wins.
        if (card->property("characterName").toString().toLower().trimmed() != key)
            continue;
        card->setProperty("selected", true);
        card->setFocus(Qt::OtherFocusReason);
        // The new card can lie below the visible part of a long list.
        if (auto* scroll = findChild<QScrollArea*>())
            scroll->ensureWidgetVisible(card);
        return;
    }
}

void CharacterSelectorView::openCreation() {
    if (ModalSheet::topSheet(this))
        return; // one sheet at a time; Ctrl+N under an open sheet does nothing
    auto* creation = new CharacterCreationView(m_ctx, platformRandomSourceFactory());
    ModalSheet* sheet = showTalevarModalSheet(this, creation);
    if (!sheet)
        return;
    QPointer<CharacterSelectorView> self(this);
    // An invalid result means the sheet closed without a created character; then neither the list
    // nor the selection is touched.
    connect(sheet, &ModalSheet::closed, this, [self](const QVariant& result) {
        if (!self || !result.isValid())
            return;
        // Set before the invalidation, because the reload may report back at once and rebuildBody
        // has to find the name by then.
        self->m_selectAfterLoad = result.toString().toLower().trimmed();
        self->m_ctx.characterListProvider().invalidateAll();
    });
}

// Builds one card without a parent; the body that asked for it takes it over. The portrait is on
// the left, the texts on the right over an optional chapter cover.
QWidget* CharacterSelectorView::buildCard(const Protagonist& protagonist) {
    auto* card = new TappableCard;
    card->setObjectName(QStringLiteral("characterCard"));
    // rebuildBody finds a new character's card by this property, so it holds the full name and not
    // the elided text of the label.
    card->setProperty("characterName", protagonist.name);
    card->setAccessibleName(protagonist.name);
    card->setAccessibleDescription(classLevelText(protagonist) + QStringLiteral(", ") + hitPointBadgeText(protagonist));
    card->setFixedHeight(kCardHeight);
    card->setFillColor(ColorRole::Surface);
    card->setBorderColor(ColorRole::AccentDark);
    card->setCornerRadius(theme::radiusMedium);

    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* portrait = new DynamicAssetImage(m_ctx.assetBundle(), nullptr, card);
    portrait->setObjectName(QStringLiteral("characterPortrait"));
    portrait->setFallback(makeIconFallback(QStringLiteral("person"), 48, ColorRole::SurfaceLow));
    portrait->setFixedSize(kCardHeight, kCardHeight);
    portrait->setAssetPath(protagonist.effectivePortraitPath());
    row->addWidget(portrait);

    auto* textArea = new QWidget(card);
    textArea->setObjectName(QStringLiteral("characterTextArea"));
    const QString backgroundPath = cardBackgroundPath(protagonist, m_campaign);
    // Siblings created later are drawn on top in Qt, so the cover comes first, then the shade,
    // then the labels.
    if (!backgroundPath.isEmpty()) {
        auto* background = new DynamicAssetImage(m_ctx.assetBundle(), nullptr, textArea);
        background->setObjectName(QStringLiteral("characterCardBackground"));
        background->setFallback(makeEmptyFallback());
        background->setAssetPath(backgroundPath);
        keepFillingParent(background);
        // Surface colour at 242 of 255 (about 95%) on the left keeps the text readable; 166 (about
        // 65%) on the right lets more of the cover through.
        auto* shade = new GradientShade(Qt::Horizontal,
                                        {{0.0, RoleColor::withAlpha(ColorRole::Surface, 242)}, {1.0, RoleColor::withAlpha(ColorRole::Surface, 166)}},
                                        textArea);
        keepFillingParent(shade);
    }
    auto* lines = new QVBoxLayout(textArea);
    lines->setContentsMargins(theme::spacingLarge + 2, theme::spacingLarge, theme::spacingLarge, theme::spacingLarge);
    lines->setSpacing(theme::spacingSmall + 2);

    auto* first = new QHBoxLayout;
    first->setSpacing(theme::spacing);
    auto* name = new ElidedLabel(protagonist.name, 1, textArea);
    name->setObjectName(QStringLiteral("characterName"));
    name->setFont(theme::uiFont(theme::fontSizeTitle + 1, QFont::Bold));
    name->setColor(ColorRole::Accent);
    // The name takes the spare width and is cut when too long, while the badge keeps its full
    // size.
    first->addWidget(name, 1);
    auto* hp = new QLabel(hitPointBadgeText(protagonist), textArea);
    hp->setObjectName(QStringLiteral("hitPointBadge"));
    hp->setFont(theme::uiFont(theme::fontSizeSmall + 0.5, QFont::Bold));
    // Lets a click on the badge reach the card beneath it.
    hp->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Same colour rule as the sheet's hit points.
    theme::setLabelRole(hp, hitPointRole(hitPointFraction(protagonist.health.current, protagonist.health.max)));
    first->addWidget(hp, 0, Qt::AlignVCenter);
    lines->addLayout(first);

    auto* classLevel = new ElidedLabel(classLevelText(protagonist), 1, textArea);
    classLevel->setObjectName(QStringLiteral("characterClassLevel"));
    classLevel->setFont(theme::uiFont(theme::fontSizeBody + 0.5, QFont::DemiBold));
    classLevel->setColor(ColorRole::TextPrimary);
    lines->addWidget(classLevel);

    auto* stats = new ElidedLabel(characterStatsText(protagonist), 1, textArea);
    stats->setObjectName(QStringLiteral("characterStats"));
    stats->setFont(theme::uiFont(theme::fontSizeBody - 0.5));
    stats->setColor(ColorRole::TextMuted);
    lines->addWidget(stats);
    lines->addStretch();
    row->addWidget(textArea, 1);

    // The lambda keeps its own copy, since the list may be reloaded before the click.
    connect(card, &TappableCard::clicked, this, [this, protagonist] { openSheet(protagonist); });
    return card;
}

void CharacterSelectorView::openSheet(const Protagonist& protagonist) {
    // The sheet's button hands back the character it shows; the callback needs the sheet to close it.
    QPointer<CharacterSelectorView> self(this);
    // The callback is handed to the constructor before the sheet's address is known. Both sides
    // share this holder, so the assignment below is seen by the lambda; the inner QPointer turns
    // null once the sheet is destroyed.
    auto sheetRef = std::make_shared<QPointer<QWidget>>();
    auto* sheet = new CharacterSheetView(m_ctx, protagonist, m_campaign, [self, sheetRef](const Protagonist& chosen) {
        if (self)
            self->selectCharacter(chosen, sheetRef->data());
    });
    *sheetRef = sheet;
    showTalevarModalSheet(this, sheet);
}

void CharacterSelectorView::selectCharacter(const Protagonist& chosen, QWidget* sheetContent) {
    if (m_campaign && m_campaign->chapters.isEmpty()) {
        // Nothing could start; say so and leave the sheet open.
        showSnackBar(this, noChaptersMessage(*m_campaign));
        return;
    }
    // The sheet goes first, so it does not stay open over the page that follows. Content that is
    // no longer inside a sheet is skipped.
    if (ModalSheet* sheet = ModalSheet::of(sheetContent))
        sheet->dismiss();
    PageStack* stack = PageStack::of(this);
    if (!m_campaign) {
        // The library this page came from takes the character; the stack does not grow.
        if (stack)
            stack->returnWith(new CampaignSelectorView(m_ctx, chosen));
        return;
    }
    // Requested before the pages are popped, as the call still reads this page's campaign and
    // takes the page itself.
    startRunLater(m_ctx.gameControllerProvider(), *m_campaign, m_campaign->chapters.first(), chosen, this);
    if (stack)
        stack->popToFirst();
}

void CharacterSelectorView::backToLibrary() {
    PageStack* stack = PageStack::of(this);
    if (!stack)
        return;
    // With a page beneath, that one is shown again as it was left. As the bottom page there is
    // nothing to return to, so a new library takes this place and keeps the character.
    if (stack->canPop())
        stack->pop();
    else
        stack->replaceTop(new CampaignSelectorView(m_ctx, m_character));
}

} // namespace talevar
