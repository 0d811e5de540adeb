/*
 * Draws a character's details in a scrolling sheet and carries out what its buttons and run cards
 * ask for. rebuild picks the character into m_shown, builds a picture block and the lists below
 * it, and swaps them in; it runs at construction and again on each change of the game state. The
 * free functions turn game data into the texts, fractions and rows shown. Heights are worked out
 * by hand in heightForWidth and fitPictureBlock, which have to agree. Edit and delete end in
 * closeAfterChange, while a run card goes through continueRun and may outlive the sheet.
 */
#include "ui/views/character_sheet_view.h"

#include "ui/views/character_backup_import.h"

#include "core/services/campaign_storage_service.h"
#include "core/services/character_editing.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "core/util/text.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/snack_bar.h"
#include "ui/views/character_edit_view.h"
#include "ui/widgets/modal_sheet_helper.h"
#include "ui/kit/theme.h"
#include "ui/widgets/coin_text_label.h"
#include "ui/widgets/dynamic_asset_image.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/gradient_shade.h"
#include "ui/widgets/icon_fallback.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/start_run.h"
#include "ui/widgets/tappable_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace talevar {

namespace {

const QString kBullet = QStringLiteral(" \u2022 ");
constexpr int kSideMargin = 20;
constexpr int kItemPicture = 52;

QLabel* makeLabel(const QString& text, const QFont& font, ColorRole color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Names and item texts come from data; with Qt's automatic format, one that looks like markup
    // would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    theme::setLabelRole(label, color);
    return label;
}

// The thin hit-point bar under "HIT POINTS".
class HitPointBar final : public QWidget {
public:
    // Takes a fraction already within 0 to 1, as hitPointFraction returns it; the bar does not
    // clamp it again.
    HitPointBar(double fraction, ColorRole color, QWidget* parent) : QWidget(parent), m_fraction(fraction) {
        setObjectName(QStringLiteral("hitPointBar"));
        setProperty("fraction", fraction);
        setProperty("barColor", theme::color(color));
        // The role is kept rather than a colour, so each repaint asks the theme anew.
        m_color = color;
        setFixedHeight(6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Half the height gives round ends: 3 at the fixed height of 6.
        const qreal r = height() / 2.0;
        p.setBrush(theme::color(ColorRole::Overlay, 38));
        p.drawRoundedRect(rect(), r, r);
        // The filled part lies over the full-width track: 0.6 of a 300 wide bar fills 180. At zero
        // the track alone remains.
        if (m_fraction > 0) {
            p.setBrush(theme::color(m_color));
            p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), r, r);
        }
    }

private:
    double m_fraction;
    ColorRole m_color;
};

// Continues a run once the campaign list is there; the sheet may have closed meanwhile.
void continueWithList(AppContext& ctx, const QList<CampaignManifest>& campaigns, const RunEntry& run,
                      const Protagonist& who, QPointer<QWidget> sheet) {
    // No target means that the run's campaign is not in the list; the click then has no effect.
    const std::optional<ContinueTarget> target = continueTarget(campaigns, run);
    if (!target)
        return;
    // The callback holds a guarded pointer and tests it again, as the sheet can disappear between
    // the request and the call.
    startRunLater(ctx.gameControllerProvider(), target->campaign, target->chapter, who, sheet.data(), [sheet] {
        if (!sheet)
            return;
        // Looked up before the dismissal, while the sheet is still inside its window.
        PageStack* stack = PageStack::inWindow(sheet);
        if (ModalSheet* modal = ModalSheet::of(sheet))
            modal->dismiss();
        if (stack)
            stack->popToFirst();
    });
}

} // namespace

// Gives the share of hit points left, for both the bar and the colour: 12 of 20 is 0.6, 25 of 20
// is cut to 1.0 and -3 of 20 to 0.0.
double hitPointFraction(int current, int max) {
    // Without a usable maximum the character counts as unhurt, which also avoids a division by
    // zero.
    if (max <= 0)
        return 1.0;
    return std::clamp(static_cast<double>(current) / static_cast<double>(max), 0.0, 1.0);
}

ColorRole hitPointRole(double fraction) {
    // The limit itself is still healthy: 6 of 20 gives 0.3 and Healthy, 5 of 20 gives 0.25 and
    // Wounded.
    return fraction >= 0.3 ? ColorRole::Healthy : ColorRole::Wounded;
}

QColor hitPointColor(double fraction) {
    // A colour as the theme has it at this moment; something that must follow a theme change needs
    // the role instead.
    return theme::color(hitPointRole(fraction));
}

QString modifierText(int modifier) {
    // A negative number brings its own sign, so 3 becomes "+3", 0 becomes "+0" and -1 stays "-1".
    return modifier >= 0 ? QStringLiteral("+") + QString::number(modifier) : QString::number(modifier);
}

QString skillBadgeText(int rank) {
    // A negative rank is shown as "+0", so the fixed plus sign cannot meet a minus.
    return QStringLiteral("+") + QString::number(std::max(rank, 0));
}

QString weightText(double weight) {
    // Six fixed decimals, then trailing zeros are cut down to one decimal at the least: 2.5 goes
    // from "2.500000" to "2.5 lbs", and 3 stops at "3.0 lbs".
    QString text = QString::number(weight, 'f', 6);
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    return text + QStringLiteral(" lbs");
}

// Merges an inventory item with its catalogue entry, field by field: a filled catalogue value
// wins, then the item's own. Name and picture have a last fallback made from the id; description
// and weight can stay empty or zero.
InventoryRow resolveInventoryRow(const InventoryItem& item, const std::optional<CampaignManifest>& sheetCampaign,
                                 const GameState& state) {
    // The sheet's own campaign goes before the one in play. With neither there is no entry, and
    // the item speaks for itself.
    const std::optional<CampaignManifest>& catalogue = sheetCampaign ? sheetCampaign : state.activeCampaign;
    const CampaignItem* entry = catalogue ? catalogue->items.find(item.id) : nullptr;

    InventoryRow row;
    row.quantity = item.qty;
    if (entry && !entry->name.isEmpty())
        row.name = entry->name;
    else if (!item.name.isEmpty())
        row.name = item.name;
    else
        row.name = humanizeIdentifier(item.id);
    row.description = entry && !entry->description.isEmpty() ? entry->description : item.description;
    // A catalogue weight of zero or less counts as not given.
    row.weight = entry && entry->weight > 0 ? entry->weight : item.weight;

    QString picture;
    if (entry && !entry->asset.isEmpty())
        picture = entry->asset;
    else if (!item.asset.isEmpty())
        picture = item.asset;
    else
        picture = QStringLiteral("item_") + item.id + QStringLiteral(".jpg");
    // Asset paths, web addresses ("http" also matches "https") and absolute paths are complete and
    // stay as they are. Other names are relative to the catalogue's folder or, without a
    // catalogue, are resolved by the game state.
    if (picture.startsWith(QLatin1String("assets/")) || picture.startsWith(QLatin1String("http")) ||
        picture.startsWith(QLatin1Char('/')))
        row.picture = picture;
    else if (catalogue)
        row.picture = catalogue->path + QLatin1Char('/') + picture;
    else
        row.picture = state.resolveAsset(picture);
    return row;
}

// A character handed to the sheet wins over the one in play; an empty result makes rebuild show
// its placeholder.
std::optional<Protagonist> sheetProtagonist(const std::optional<Protagonist>& given, const GameState& state) {
    if (given)
        return given;
    if (state.playerState)
        return state.playerState->protagonist;
    return std::nullopt;
}

QList<InventoryItem> sheetInventory(const Protagonist& shown, const std::optional<CampaignManifest>& campaign,
                                    const GameState& state) {
    if (campaign) {
        // With a campaign the items come from the character's saved record there. No record means
        // an empty list, not the inventory of the game in play.
        const CampaignProgressRecord* record = shown.progressFor(campaign->slug, campaign->id);
        return record ? record->inventory : QList<InventoryItem>();
    }
    return state.playerState ? state.playerState->inventory : QList<InventoryItem>();
}

RunLists splitRuns(const Protagonist& protagonist) {
    RunLists lists;
    for (const auto& [key, record] : protagonist.campaignProgress)
        (record.isCompleted ? lists.completed : lists.inProgress).append(RunEntry{key, record});
    return lists;
}

QString runTitle(const QString& key) {
    // replace works in place, hence the copy: "sunken_vault" becomes "SUNKEN VAULT" and the key
    // stays usable for lookups.
    return QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

QString runProgressText(const CampaignProgressRecord& record) {
    // Chapter "chapter_02" with 14 moves reads "Chapter: chapter 02 • Moves: 14".
    return QStringLiteral("Chapter: ") + QString(record.currentChapter).replace(QLatin1Char('_'), QLatin1Char(' ')) +
           kBullet + QStringLiteral("Moves: ") + QString::number(record.moves);
}

QString runWealthText(const CampaignProgressRecord& record) {
    return CoinTextLabel::coinSign() + QLatin1Char(' ') + QString::number(record.wealth);
}

QString completedRunText(const CampaignProgressRecord& record) {
    return QStringLiteral("Conquered") + kBullet + QStringLiteral("Score: ") + QString::number(record.score) + kBullet +
           runWealthText(record);
}

// Turns a stored run back into a campaign and chapter that can be started; empty when the key
// matches no campaign in the list.
std::optional<ContinueTarget> continueTarget(const QList<CampaignManifest>& campaigns, const RunEntry& run) {
    const std::optional<CampaignManifest> campaign = CampaignStorageService::findCampaign(campaigns, run.key);
    if (!campaign)
        return std::nullopt;
    return ContinueTarget{*campaign, CampaignStorageService::findChapter(*campaign, run.record.currentChapter)};
}

CharacterSheetView::CharacterSheetView(AppContext& ctx, std::optional<Protagonist> protagonist,
                                       std::optional<CampaignManifest> campaign,
                                       std::function<void(const Protagonist&)> onSelect, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_protagonist(std::move(protagonist)), m_campaign(std::move(campaign)),
      m_onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("characterSheetView"));
    setAccessibleName(QStringLiteral("Character sheet"));
    // No layout of its own: a layout would answer heightForWidth() for the view, from the scroll area.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("characterSheetScroll"));
    // The canvas follows the width of the viewport, so its labels wrap or elide instead of running
    // past the edge.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A Tab stop of its own, so the keys can scroll past the last card to the end of the sheet.
    m_scroll->setAccessibleName(QStringLiteral("Character details"));
    m_scroll->setAccessibleDescription(QStringLiteral("The arrow and page keys scroll"));
    // fitPictureBlock depends on the viewport's width, which also changes when the vertical scroll
    // bar comes or goes while the view keeps its size.
    m_scroll->viewport()->installEventFilter(this);

    // Needed for a handed-over character too, because its items may be resolved through the game
    // state.
    connect(&m_ctx.gameControllerProvider(), &GameController::stateChanged, this, &CharacterSheetView::rebuild);
    rebuild();
}

CharacterSheetView::~CharacterSheetView() = default;

// Makes the whole content anew instead of updating widgets. The new canvas is completed before the
// old one is taken out, and both block pointers are replaced on either path, so they do not keep
// pointing into the old canvas.
void CharacterSheetView::rebuild() {
    const GameState& state = m_ctx.gameControllerProvider().state();
    m_shown = sheetProtagonist(m_protagonist, state);

    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("characterSheetCanvas"));
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!m_shown) {
        m_pictureBlock = nullptr;
        m_lists = nullptr;
        auto* none = makeLabel(QStringLiteral("No character active."), theme::uiFont(theme::fontSizeTitle),
                               ColorRole::TextMuted, canvas);
        none->setObjectName(QStringLiteral("noCharacterLabel"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
    } else {
        m_pictureBlock = buildPictureBlock(*m_shown);
        column->addWidget(m_pictureBlock);
        m_lists = buildLists(*m_shown);
        column->addWidget(m_lists);
        column->addStretch();
    }
    // Later: a rebuild can come from inside a handler of the old content.
    if (QWidget* old = m_scroll->takeWidget()) {
        // takeWidget has released the old canvas, which setWidget would otherwise delete at once,
        // so hiding and deleting it is up to this code.
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(canvas);
    // The new block has no fixed height yet, and the viewport need not be resized by the swap, so
    // the event filter cannot be relied on here.
    fitPictureBlock();
    // The height hint depends on the content just replaced, so the surrounding layout has to ask
    // again.
    updateGeometry();
}

QSize CharacterSheetView::sizeHint() const {
    return {theme::sheetMaxWidth, heightForWidth(theme::sheetMaxWidth)};
}

// Adds the picture block and the lists as they would be at the given width, without laying them
// out. It reads the two layouts directly, since the scroll area between them and the view would
// give its own hint.
int CharacterSheetView::heightForWidth(int width) const {
    // Both are null while no character is shown; a fixed height then leaves room for the
    // placeholder line.
    if (!m_lists || !m_pictureBlock)
        return 240;
    // The sheet caps this at its own limit; beyond that the content scrolls.
    const QLayout* picture = m_pictureBlock->layout();
    // The same rule as in fitPictureBlock: at width 480 with texts needing 300 the picture counts
    // 480. If the two differed, the sheet would be given a height its content does not have.
    const int pictureHeight = std::max(width, picture->hasHeightForWidth() ? picture->totalHeightForWidth(width)
                                                                          : picture->totalMinimumSize().height());
    const QLayout* lists = m_lists->layout();
    const int listsHeight = lists->hasHeightForWidth() ? lists->totalHeightForWidth(width) : lists->totalSizeHint().height();
    return pictureHeight + listsHeight;
}

void CharacterSheetView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // With no layout on the view, the scroll area has to be sized here.
    m_scroll->setGeometry(rect());
}

// Watches without consuming: the event still goes on to the viewport.
bool CharacterSheetView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitPictureBlock();
    return QWidget::eventFilter(watched, event);
}

void CharacterSheetView::fitPictureBlock() {
    if (!m_pictureBlock)
        return;
    // A square as wide as the sheet, unless the texts over it need more height.
    const int width = m_scroll->viewport()->width();
    const QLayout* layout = m_pictureBlock->layout();
    const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalMinimumSize().height();
    // A viewport 360 wide whose texts need 410 gives a block 410 high; if they need 300, it is
    // 360.
    m_pictureBlock->setFixedHeight(std::max(width, needed));
}

// Starts a saved run again. With the campaign list at hand this happens at once, otherwise when
// the list has finished loading, even if the sheet has closed by then.
void CharacterSheetView::continueRun(const RunEntry& run) {
    if (!m_shown)
        return;
    CampaignListProvider& campaigns = m_ctx.campaignListProvider();
    campaigns.watch();
    AppContext& ctx = m_ctx;
    // A copy, since m_shown is replaced by each rebuild and disappears with the sheet while the
    // load may still be under way.
    const Protagonist who = *m_shown;
    QPointer<QWidget> self(this);
    if (!campaigns.isLoading()) {
        // A list without a value counts as empty, so no campaign is found and nothing starts.
        continueWithList(ctx, campaigns.value().value_or(QList<CampaignManifest>()), run, who, self);
        return;
    }
    // Shared, so that the lambda can undo its own connection, which is known after connect
    // returns. The connection's context is the provider and not this sheet, as closing the sheet
    // would otherwise drop the waiting run.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&campaigns, &AsyncProviderBase::changed, &campaigns,
                          [&ctx, &campaigns, connection, run, who, self] {
                              // Reports that arrive while loading goes on are passed over, and the
                              // wait continues.
                              if (campaigns.isLoading())
                                  return;
                              // Cut before continuing, so that a later reload of the list does not
                              // start the same run a second time.
                              QObject::disconnect(*connection);
                              continueWithList(ctx, campaigns.value().value_or(QList<CampaignManifest>()), run, who,
                                               self);
                          });
}

// Portrait, shade and texts share one area: the first two fill the block behind the layout, and
// creation order puts the shade over the portrait and the texts over both.
QWidget* CharacterSheetView::buildPictureBlock(const Protagonist& protagonist) {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("pictureBlock"));

    auto* portrait = new DynamicAssetImage(m_ctx.assetBundle(), nullptr, block);
    portrait->setObjectName(QStringLiteral("sheetPortrait"));
    portrait->setFallback(makeIconFallback(QStringLiteral("person"), 160, ColorRole::SurfaceLow));
    portrait->setAssetPath(protagonist.effectivePortraitPath());
    keepFillingParent(portrait);
    // Clear for the upper 35%, then darker to 200 of 255 (about 78%) at 62% of the height and 250
    // (about 98%) at the bottom, where the name and the scores stand.
    auto* shade = new GradientShade(Qt::Vertical,
                                    {{0.0, RoleColor::withAlpha(ColorRole::PictureShade, 0)},
                                     {0.35, RoleColor::withAlpha(ColorRole::PictureShade, 0)},
                                     {0.62, RoleColor::withAlpha(ColorRole::PictureShade, 200)},
                                     {1.0, RoleColor::withAlpha(ColorRole::PictureShade, 250)}},
                                    block);
    keepFillingParent(shade);

    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin);
    layout->setSpacing(theme::spacing);

    auto* topRow = new QHBoxLayout;
    // A character handed over (not the one in play) can be written to a backup file.
    QPushButton* exportButton = nullptr;
    if (m_protagonist) {
        exportButton = new QPushButton(QStringLiteral("Export\u2026"), block);
        exportButton->setObjectName(QStringLiteral("exportCharacterButton"));
        exportButton->setIcon(materialIcon(QStringLiteral("save_alt"), ColorRole::Accent, theme::iconSizeSmall + 2));
        exportButton->setToolTip(QStringLiteral("Write this character, its portrait and its journals to a file"));
        theme::setButtonVariant(exportButton, theme::ButtonVariant::Outline);
        connect(exportButton, &QPushButton::clicked, this, [this] {
            // The character is read at the click and tested, as it is optional.
            if (m_shown)
                exportCharacter(m_ctx, this, *m_shown);
        });
    }
    // A callback marks a sheet opened for choosing. The campaign then decides whether the button
    // starts a run or hands the character over.
    if (m_onSelect) {
        auto* select = new QPushButton(m_campaign ? QStringLiteral("Embark") : QStringLiteral("Select"), block);
        select->setObjectName(QStringLiteral("selectButton"));
        select->setIcon(materialIcon(m_campaign ? QStringLiteral("play_arrow") : QStringLiteral("check"), ColorRole::OnAccent,
                                     theme::iconSizeSmall + 2));
        theme::setButtonVariant(select, theme::ButtonVariant::Primary);
        select->setAccessibleDescription((m_campaign ? QStringLiteral("Start ") + m_campaign->title + QStringLiteral(" as ")
                                                     : QStringLiteral("Choose ")) +
                                         protagonist.name);
        // Lets Return press the button when it has the focus; a QPushButton outside a dialog is
        // not auto-default by itself.
        select->setAutoDefault(true);
        connect(select, &QPushButton::clicked, this, [this] {
            if (m_shown && m_onSelect)
                m_onSelect(*m_shown);
        });
        topRow->addWidget(select, 0, Qt::AlignTop);
        // Edit and delete belong to the selection, not to a character in play.
        topRow->addStretch();
        auto* edit = new QPushButton(QStringLiteral("Edit"), block);
        edit->setObjectName(QStringLiteral("editCharacterButton"));
        edit->setIcon(materialIcon(QStringLiteral("edit"), ColorRole::Accent, theme::iconSizeSmall + 2));
        theme::setButtonVariant(edit, theme::ButtonVariant::Outline);
        connect(edit, &QPushButton::clicked, this, &CharacterSheetView::editShown);
        auto* remove = new QPushButton(QStringLiteral("Delete\u2026"), block);
        remove->setObjectName(QStringLiteral("deleteCharacterButton"));
        remove->setIcon(materialIcon(QStringLiteral("delete"), ColorRole::Accent, theme::iconSizeSmall + 2));
        theme::setButtonVariant(remove, theme::ButtonVariant::Outline);
        connect(remove, &QPushButton::clicked, this, &CharacterSheetView::deleteShown);
        // Made earlier but placed here, which puts it to the right of the stretch and in front of
        // Edit.
        if (exportButton)
            topRow->addWidget(exportButton, 0, Qt::AlignTop);
        topRow->addWidget(edit, 0, Qt::AlignTop);
        topRow->addWidget(remove, 0, Qt::AlignTop);
    } else if (exportButton) {
        topRow->addStretch();
        topRow->addWidget(exportButton, 0, Qt::AlignTop);
    }
    layout->addLayout(topRow);
    // Takes the free height, pushing what follows down onto the dark part of the shade.
    layout->addStretch(1);

    auto* nameRow = new QHBoxLayout;
    auto* name = new ElidedLabel(protagonist.name, 1, block);
    name->setObjectName(QStringLiteral("sheetName"));
    name->setFont(theme::uiFont(theme::fontSizeHeadline + 5, QFont::Bold));
    name->setColor(ColorRole::Accent);
    nameRow->addWidget(name, 1);
    auto* levelClass = makeLabel(QStringLiteral("Level ") + QString::number(protagonist.level) + QLatin1Char(' ') +
                                     protagonist.characterClass,
                                 theme::uiFont(theme::fontSizeBody + 1, QFont::DemiBold), ColorRole::TextSecondary, block);
    levelClass->setObjectName(QStringLiteral("sheetLevelClass"));
    nameRow->addWidget(levelClass, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(nameRow);

    // Text and bar share one fraction and one role, so they cannot show different states.
    const double fraction = hitPointFraction(protagonist.health.current, protagonist.health.max);
    const ColorRole hpColor = hitPointRole(fraction);
    auto* hpRow = new QHBoxLayout;
    hpRow->addWidget(makeLabel(QStringLiteral("HIT POINTS"), theme::capsFont(), ColorRole::TextMuted, block));
    hpRow->addStretch();
    auto* hpText = makeLabel(QStringLiteral("HP %1 / %2").arg(protagonist.health.current).arg(protagonist.health.max),
                             theme::uiFont(theme::fontSizeBody, QFont::Bold), hpColor, block);
    hpText->setObjectName(QStringLiteral("hitPointsText"));
    // A plain label does not expose its role, so the colour is also kept as a property, as the bar
    // does with its own.
    hpText->setProperty("textColor", theme::color(hpColor));
    hpRow->addWidget(hpText);
    layout->addLayout(hpRow);
    layout->addWidget(new HitPointBar(fraction, hpColor, block));
    layout->addSpacing(theme::spacingSmall);

    // The tiles are made without a parent; they get the block as parent when this row is added to
    // its layout. Equal stretch gives them equal widths.
    auto* stats = new QHBoxLayout;
    stats->setSpacing(theme::spacing);
    // The label is shown as the map has it, while the modifier is looked up by its lower-case
    // form.
    for (const auto& [label, score] : protagonist.attributes.toMap())
        stats->addWidget(_buildCompactStat(label, score, protagonist.attributes.getModifier(label.toLower())), 1);
    layout->addLayout(stats);

    const OrderedMap<QString, int> skills = protagonist.skills.toMap();
    if (!skills.isEmpty()) {
        auto* badges = new QWidget(block);
        badges->setObjectName(QStringLiteral("skillBadges"));
        // Badges wrap onto more lines on a narrow sheet. That can make the block taller than its
        // width, which is why both height calculations ask for a height by width.
        auto* flow = new FlowLayout(badges, theme::spacing - 2);
        for (const auto& [label, rank] : skills)
            flow->addWidget(_buildSkillBadge(label, rank));
        layout->addWidget(badges);
    }
    return block;
}

// The last step after a saved edit or a deletion: the sheet's copy of the character is out of
// date, so the list is told to reload and the sheet closes. The dismissal comes last, as the sheet
// may not be usable after it.
void CharacterSheetView::closeAfterChange() {
    m_ctx.characterListProvider().invalidateAll();
    if (ModalSheet* sheet = ModalSheet::of(this))
        sheet->dismiss();
}

void CharacterSheetView::editShown() {
    if (!m_shown)
        return;
    // Checked before the edit sheet opens, so the user does not fill in a form that cannot be
    // kept.
    if (isStockCharacter(m_ctx.characterStorage(), *m_shown)) {
        showSnackBar(this, QStringLiteral("%1 is a stock character and cannot be changed; create a character of your own.")
                               .arg(m_shown->name));
        return;
    }
    ModalSheet* sheet = showTalevarModalSheet(this, new CharacterEditView(m_ctx, *m_shown));
    if (!sheet)
        return;
    QPointer<CharacterSheetView> self(this);
    connect(sheet, &ModalSheet::closed, this, [self](const QVariant& result) {
        // A valid result is the saved character's name. After a cancel it is invalid, and this
        // sheet stays open as it was.
        if (self && result.isValid())
            self->closeAfterChange();
    });
}

void CharacterSheetView::deleteShown() {
    if (!m_shown)
        return;
    if (isStockCharacter(m_ctx.characterStorage(), *m_shown)) {
        showSnackBar(this, QStringLiteral("%1 is a stock character and comes back anyway; it cannot be deleted.")
                               .arg(m_shown->name));
        return;
    }
    // Takes what the provider holds now without waiting for a load. With an empty list the
    // question still works, using readable keys in place of titles.
    const QList<CampaignManifest> campaigns =
        m_ctx.campaignListProvider().value().value_or(QList<CampaignManifest>());
    auto* dialog = new ConfirmDialog(this, QStringLiteral("Delete Character"), deleteQuestion(*m_shown, campaigns),
                                     QStringLiteral("Keep"), QStringLiteral("Delete"));
    dialog->setObjectName(QStringLiteral("deleteCharacterDialog"));
    // The question names this character, so this copy is the one deleted even if a rebuild changes
    // m_shown while the dialog is open.
    const Protagonist doomed = *m_shown;
    QPointer<CharacterSheetView> self(this);
    connect(dialog, &ConfirmDialog::confirmed, this, [self, doomed] {
        if (!self)
            return;
        const QString error = deleteCharacter(self->m_ctx.characterStorage(), doomed);
        // An empty text means success. On an error the message is shown, the list is not reloaded
        // and the sheet stays open.
        if (!error.isEmpty()) {
            showSnackBar(self, error);
            return;
        }
        self->closeAfterChange();
    });
}

QWidget* CharacterSheetView::buildLists(const Protagonist& protagonist) {
    const GameState& state = m_ctx.gameControllerProvider().state();
    auto* lists = new QWidget;
    lists->setObjectName(QStringLiteral("sheetLists"));
    auto* column = new QVBoxLayout(lists);
    column->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin + theme::spacing);
    column->setSpacing(theme::spacing + 2);

    const QList<InventoryItem> inventory = sheetInventory(protagonist, m_campaign, state);
    // An empty inventory leaves out its heading as well, whereas the two run sections keep theirs
    // and show a line in place of the cards.
    if (!inventory.isEmpty()) {
        column->addWidget(_buildSectionHeader(QStringLiteral("INVENTORY")));
        for (const InventoryItem& item : inventory)
            column->addWidget(buildItemRow(resolveInventoryRow(item, m_campaign, state)));
        column->addSpacing(theme::spacing);
    }

    // Needs lists as parent, so it is made here as a lambda that captures the pointer.
    auto emptyLine = [lists](const QString& text, const QString& objectName) {
        QFont font = theme::uiFont(theme::fontSizeBody);
        font.setItalic(true);
        auto* label = makeLabel(text, font, ColorRole::TextMuted, lists);
        label->setObjectName(objectName);
        return label;
    };
    // A run is in exactly one of the two lists, decided by its completed flag.
    const RunLists runs = splitRuns(protagonist);
    column->addWidget(_buildSectionHeader(QStringLiteral("CAMPAIGNS IN PROGRESS")));
    if (runs.inProgress.isEmpty())
        column->addWidget(emptyLine(QStringLiteral("No active campaigns in progress."), QStringLiteral("noRunsLabel")));
    for (const RunEntry& run : runs.inProgress)
        column->addWidget(buildRunCard(run));
    column->addSpacing(theme::spacing);

    column->addWidget(_buildSectionHeader(QStringLiteral("COMPLETION LOG")));
    if (runs.completed.isEmpty())
        column->addWidget(
            emptyLine(QStringLiteral("No completed campaign runs yet."), QStringLiteral("noCompletedLabel")));
    for (const RunEntry& run : runs.completed)
        column->addWidget(buildCompletedCard(run));
    return lists;
}

// Lays out an already resolved row: picture, then texts, then the count. Weight, description and
// count each appear just when they have something to say.
QWidget* CharacterSheetView::buildItemRow(const InventoryRow& row) {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("inventoryRow"));
    // The label may elide the name; the property keeps it whole.
    frame->setProperty("itemName", row.name);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(10, 10, 12, 10);
    layout->setSpacing(12);

    auto* picture = new DynamicAssetImage(m_ctx.assetBundle(), nullptr, frame);
    picture->setObjectName(QStringLiteral("itemPicture"));
    picture->setFallback(makeIconFallback(QStringLiteral("inventory_2"), 26, ColorRole::SurfaceLow));
    picture->setFixedSize(kItemPicture, kItemPicture);
    picture->setAssetPath(row.picture);
    layout->addWidget(picture, 0, Qt::AlignTop);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* top = new QHBoxLayout;
    auto* name = new ElidedLabel(row.name, 1, frame);
    name->setObjectName(QStringLiteral("itemName"));
    name->setFont(theme::uiFont(theme::fontSizeBody + 0.5, QFont::Bold));
    top->addWidget(name, 1);
    // Zero stands for an unknown weight after the merge in resolveInventoryRow, so no "0.0 lbs" is
    // shown.
    if (row.weight > 0) {
        auto* weight = makeLabel(weightText(row.weight), theme::uiFont(theme::fontSizeSmall), ColorRole::TextMuted, frame);
        weight->setObjectName(QStringLiteral("itemWeight"));
        top->addWidget(weight);
    }
    text->addLayout(top);
    if (!row.description.isEmpty()) {
        // Two lines at most, so a long description cannot stretch the row.
        auto* description = new ElidedLabel(row.description, 2, frame);
        description->setObjectName(QStringLiteral("itemDescription"));
        description->setFont(theme::uiFont(theme::fontSizeSmall + 0.5));
        description->setColor(ColorRole::TextSecondary);
        text->addWidget(description);
    }
    // Keeps the texts at the top when the picture is higher than they are.
    text->addStretch();
    layout->addLayout(text, 1);

    // A single item needs no "x1".
    if (row.quantity > 1) {
        auto* quantity = makeLabel(QStringLiteral("x") + QString::number(row.quantity),
                                   theme::uiFont(theme::fontSizeSmall + 0.5, QFont::Bold), ColorRole::OnAccent, frame);
        quantity->setObjectName(QStringLiteral("itemQuantity"));
        layout->addWidget(quantity, 0, Qt::AlignVCenter);
    }
    return frame;
}

QWidget* CharacterSheetView::buildRunCard(const RunEntry& run) {
    auto* card = new TappableCard;
    card->setObjectName(QStringLiteral("runCard"));
    // The untouched key, since the title has lost its underscores and its case.
    card->setProperty("runKey", run.key);
    card->setAccessibleName(runTitle(run.key));
    card->setAccessibleDescription(QStringLiteral("Continue: ") + runProgressText(run.record));
    card->setOutsideColor(ColorRole::Surface);
    card->setFillColor(ColorRole::SurfaceHigh);
    card->setBorderColor(RoleColor::withAlpha(ColorRole::Accent, 90));
    card->setCornerRadius(theme::radiusMedium);
    card->setMinimumHeight(64);

    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    layout->addWidget(materialIconLabel(QStringLiteral("explore"), ColorRole::Accent, 26, card));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* title = new ElidedLabel(runTitle(run.key), 1, card);
    title->setObjectName(QStringLiteral("runTitle"));
    title->setFont(theme::uiFont(theme::fontSizeBody + 0.5, QFont::Bold));
    text->addWidget(title);
    auto* progress = new ElidedLabel(runProgressText(run.record), 1, card);
    progress->setObjectName(QStringLiteral("runProgress"));
    progress->setFont(theme::uiFont(theme::fontSizeSmall + 0.5));
    progress->setColor(ColorRole::TextMuted);
    text->addWidget(progress);
    layout->addLayout(text, 1);

    auto* wealth = new QFrame(card);
    wealth->setObjectName(QStringLiteral("runWealthBadge"));
    // The badge lies on the card, so clicks on it have to pass through for the whole card to
    // respond.
    wealth->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* wealthLayout = new QHBoxLayout(wealth);
    wealthLayout->setContentsMargins(10, 3, 10, 3);
    auto* wealthText = new CoinTextLabel(runWealthText(run.record), wealth);
    wealthText->setObjectName(QStringLiteral("runWealth"));
    wealthText->setFont(theme::uiFont(theme::fontSizeSmall + 0.5, QFont::Bold));
    wealthText->setColor(ColorRole::Accent);
    wealthLayout->addWidget(wealthText);
    layout->addWidget(wealth, 0, Qt::AlignVCenter);

    // Captured by value: the entry belongs to a local list in buildLists that is gone when the
    // click comes.
    connect(card, &TappableCard::clicked, this, [this, run] { continueRun(run); });
    return card;
}

// A plain frame and not a tappable card: a completed run is shown for the record and cannot be
// continued from here.
QWidget* CharacterSheetView::buildCompletedCard(const RunEntry& run) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("completedRunCard"));
    card->setProperty("runKey", run.key);
    card->setMinimumHeight(64);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);
    layout->addWidget(materialIconLabel(QStringLiteral("military_tech"), ColorRole::Success, 26, card));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* title = new ElidedLabel(runTitle(run.key), 1, card);
    title->setObjectName(QStringLiteral("completedTitle"));
    title->setFont(theme::uiFont(theme::fontSizeBody + 0.5, QFont::Bold));
    title->setColor(ColorRole::Success);
    text->addWidget(title);
    auto* summary = new CoinTextLabel(completedRunText(run.record), card);
    summary->setObjectName(QStringLiteral("completedSummary"));
    summary->setFont(theme::uiFont(theme::fontSizeSmall + 0.5));
    summary->setColor(ColorRole::Success);
    // The coin has a colour setting of its own, so it is matched to the text here.
    summary->setCoinColor(ColorRole::Success);
    text->addWidget(summary);
    layout->addLayout(text, 1);
    layout->addWidget(materialIconLabel(QStringLiteral("check_circle"), ColorRole::Success, 24, card));
    return card;
}

// Made without a parent; the column it is added to supplies one.
QWidget* CharacterSheetView::_buildSectionHeader(const QString& text) {
    auto* header = makeLabel(text, theme::capsFont(theme::fontSizeBody, QFont::Bold), ColorRole::Accent, nullptr);
    header->setObjectName(QStringLiteral("sectionHeader"));
    // font() returns a copy, so the wider spacing takes effect through the second setFont.
    QFont font = header->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    header->setFont(font);
    return header;
}

// One tile with label, score and modifier stacked and centred: a score of 16 with modifier 3 reads
// "16" over "+3".
QWidget* CharacterSheetView::_buildCompactStat(const QString& label, int score, int modifier) {
    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("statTile"));
    tile->setProperty("statLabel", label);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(0);
    auto* name = makeLabel(label, theme::capsFont(theme::fontSizeSmall - 0.5), ColorRole::TextMuted, tile);
    name->setObjectName(QStringLiteral("statLabel"));
    auto* value = makeLabel(QString::number(score), theme::uiFont(theme::fontSizeTitle + 2, QFont::Bold),
                            ColorRole::TextPrimary, tile);
    value->setObjectName(QStringLiteral("statScore"));
    auto* mod = makeLabel(modifierText(modifier), theme::uiFont(theme::fontSizeSmall, QFont::Bold), ColorRole::Accent, tile);
    mod->setObjectName(QStringLiteral("statModifier"));
    for (QLabel* l : {name, value, mod}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    return tile;
}

// One badge with name and bonus side by side; the row of badges in buildPictureBlock takes it over
// and wraps it as a unit.
QWidget* CharacterSheetView::_buildSkillBadge(const QString& label, int rank) {
    auto* badge = new QFrame;
    badge->setObjectName(QStringLiteral("skillBadge"));
    badge->setProperty("skillLabel", label);
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(10, 3, 10, 3);
    layout->setSpacing(6);
    auto* name = makeLabel(label, theme::uiFont(theme::fontSizeSmall + 0.5), ColorRole::TextPrimary, badge);
    name->setObjectName(QStringLiteral("skillLabel"));
    auto* bonus = makeLabel(skillBadgeText(rank), theme::uiFont(theme::fontSizeSmall + 0.5, QFont::Bold), ColorRole::Accent, badge);
    bonus->setObjectName(QStringLiteral("skillBonus"));
    layout->addWidget(name);
    layout->addWidget(bonus);
    return badge;
}

} // namespace talevar
