/*
 * Shows the remote campaign catalogue in a sheet and installs entries from it. Two loads run
 * independently: the catalogue request creates the cards, while the list of installed campaigns
 * supplies keys and versions. redraw() combines both with the state of the running install and
 * sets the look of each card's button, so it has to be called after any of these changes. One
 * install runs at a time, and the server cannot be switched meanwhile. A successful install closes
 * the sheet with the result true, provided its catalogue is still the one on show.
 */
#include "ui/views/campaign_store_modal.h"

#include "core/models/campaign_version.h"
#include "core/services/api_config.h"
#include "core/services/campaign_storage_service.h"
#include "core/state/app_context.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/widgets/dynamic_asset_image.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/wrap_row.h"

#include <QBitmap>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace talevar {

namespace {

constexpr int kCoverSize = 64;
// Fixed, so a button keeps its size while its text changes between "Install", "Updating..." and
// "Installed", and the texts beside it do not shift.
constexpr int kInstallButtonWidth = 148;
constexpr int kInstallButtonHeight = 38;
// Used twice: as the maximum width of the content and as the cap in heightForWidth(). Both must
// agree, or the height would be worked out for a width the content never has.
constexpr int kMaxContentWidth = 760;
// A catalogue entry's button stays beside its texts only while they keep this much room.
constexpr int kMinTextWidth = 180;
// Room for the spinner and the empty state; the list is as tall as its cards.
constexpr int kMinBodyHeight = 220;

// The values are used directly as indexes into the stacked body, so the constructor has to add the
// pages in this order.
enum BodyPage { SpinnerPage, EmptyPage, ListPage };

// Both sides of a comparison must pass through here: " Dark-Keep " and "dark-keep" then give the
// same key. Inner spaces are kept.
QString matchKey(const QString& text) {
    return text.toLower().trimmed();
}

QLabel* textLabel(const QString& text, const QFont& font, ColorRole color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this a QLabel guesses the format and would render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    theme::setLabelRole(label, color);
    return label;
}

// A push button that Enter and Return press too when it has the focus.
QPushButton* keyboardButton(const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setAutoDefault(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Clips a widget to a rounded rectangle.
void roundCorners(QWidget* widget, int radius) {
    // The mask is made from the size at the time of the call and does not follow later resizing,
    // so the widget must already have its final size.
    QBitmap mask(widget->size());
    // In a mask, color0 pixels are cut away and color1 pixels are shown: everything starts hidden,
    // and the rounded rectangle then opens the visible part.
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setBrush(Qt::color1);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(mask.rect(), radius, radius);
    // Painting has to be finished before the bitmap is handed over as a mask.
    painter.end();
    widget->setMask(mask);
}

// A material glyph that keeps its colour when its button is disabled (a QLabel's pixmap
// would be greyed with it): the "Installed" check stays green.
class ButtonGlyph : public QWidget {
public:
    ButtonGlyph(int size, QWidget* parent) : QWidget(parent), m_size(size) {
        setFixedSize(size, size);
        // The glyph lies on top of a button; presses must pass through it to reach that button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setGlyph(const QString& name, RoleColor color) {
        m_name = name;
        m_color = color;
        update();
    }
    // Lets the card repaint the current glyph in another colour without having to know which one
    // it is.
    const QString& glyph() const { return m_name; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour role is resolved at each paint and not stored as a fixed colour, so a repaint
        // after a theme change uses the new theme.
        paintMaterialIcon(painter, rect(), m_name, theme::color(m_color), m_size);
    }

private:
    QString m_name;
    RoleColor m_color = ColorRole::OnAccent;
    int m_size;
};

} // namespace

// Puts slugs and ids into one set, so that an entry can match by either. A campaign with slug
// "Dark-Keep" and id "K7" adds "dark-keep" and "k7".
QSet<QString> installedCampaignKeys(const QList<CampaignManifest>& campaigns) {
    QSet<QString> keys;
    for (const CampaignManifest& c : campaigns) {
        keys.insert(matchKey(c.slug));
        keys.insert(matchKey(c.id));
    }
    return keys;
}

bool isCatalogEntryInstalled(const CatalogEntry& entry, const QSet<QString>& keys) {
    return keys.contains(matchKey(entry.slug)) || keys.contains(matchKey(entry.id));
}

// Maps both the slug and the id of a campaign to its version. Empty keys are left out, so
// campaigns that lack a slug or id do not share an entry. If a key occurs twice, the first
// campaign in the list keeps it.
InstalledVersions installedCampaignVersions(const QList<CampaignManifest>& campaigns) {
    InstalledVersions versions;
    for (const CampaignManifest& c : campaigns) {
        for (const QString& key : {matchKey(c.slug), matchKey(c.id)})
            if (!key.isEmpty() && !versions.contains(key))
                versions.insert(key, c.version);
    }
    return versions;
}

// The slug decides when it is known; the id is looked up only if it is not. An entry found under
// neither is no update but a first install. With 1.1.0 installed, an offered 1.2.0 counts as an
// update and an offered 1.1.0 does not.
bool isCatalogEntryUpdate(const CatalogEntry& entry, const InstalledVersions& versions) {
    auto installed = versions.constFind(matchKey(entry.slug));
    if (installed == versions.cend())
        installed = versions.constFind(matchKey(entry.id));
    return installed != versions.cend() && isNewerVersion(entry.version, *installed);
}

// One catalogue entry: cover, texts and the install button, whose look follows the sheet's
// state through setButtonState().
class CatalogCard : public QFrame {
public:
    // Disabled means the entry could be installed but has to wait for another install. Installed
    // also disables the button, but with its own text and look.
    enum class ButtonState { Install, Disabled, Installing, Installed };

    CatalogCard(const CatalogEntry& entry, AppContext& ctx, QWidget* parent) : QFrame(parent), m_entry(entry) {
        setObjectName(QStringLiteral("catalogCard"));
        setProperty("campaignSlug", entry.slug);
        setProperty("campaignTitle", entry.title);
        setAccessibleName(entry.title);
        // As tall as its content at its width: a narrow card puts its button under its texts.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(theme::spacingLarge, theme::spacingLarge, theme::spacingLarge, theme::spacingLarge);
        row->setSpacing(theme::spacingLarge);

        // An entry without a cover gets no placeholder; its texts begin at the left edge of the
        // row instead.
        if (entry.coverUrl) {
            auto* cover = new DynamicAssetImage(ctx.assetBundle(), &ctx.network(), this);
            cover->setObjectName(QStringLiteral("catalogCover"));
            cover->setBoxWidth(kCoverSize);
            cover->setBoxHeight(kCoverSize);
            cover->setFixedSize(kCoverSize, kCoverSize);
            // Has to follow setFixedSize(), since the mask is cut to the size the cover has now.
            roundCorners(cover, theme::radiusSmall);
            cover->setAssetPath(ApiConfig::resolveAssetUrl(*entry.coverUrl));
            row->addWidget(cover, 0, Qt::AlignTop);
        }

        auto* textBlock = new QWidget(this);
        auto* texts = new QVBoxLayout(textBlock);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(theme::spacingSmall);
        auto* title = new ElidedLabel(entry.title, 1, textBlock);
        title->setObjectName(QStringLiteral("catalogTitle"));
        title->setFont(theme::uiFont(theme::fontSizeTitle, QFont::Bold));
        title->setColor(ColorRole::TextPrimary);
        texts->addWidget(title);
        auto* byline = new ElidedLabel(entry.byline(), 1, textBlock);
        byline->setObjectName(QStringLiteral("catalogByline"));
        byline->setFont(theme::uiFont(theme::fontSizeBody));
        byline->setColor(ColorRole::Accent);
        texts->addWidget(byline);
        // An empty description gets no label at all, which also saves the spacing that an empty
        // one would take.
        if (!entry.description.isEmpty()) {
            auto* description = new ElidedLabel(entry.description, 2, textBlock);
            description->setObjectName(QStringLiteral("catalogDescription"));
            description->setFont(theme::uiFont(theme::fontSizeBody));
            description->setColor(ColorRole::TextSecondary);
            texts->addWidget(description);
        }

        m_button = keyboardButton(QStringLiteral("installButton"), this);
        m_button->setFixedSize(kInstallButtonWidth, kInstallButtonHeight);
        theme::setButtonVariant(m_button, theme::ButtonVariant::Primary);
        // The button has no text or icon of its own; a layout inside it holds glyph, ring and
        // label. The stretches at both ends keep whichever of them are visible centred.
        auto* inner = new QHBoxLayout(m_button);
        inner->setContentsMargins(theme::spacing, 0, theme::spacing, 0);
        inner->setSpacing(theme::spacing);
        inner->addStretch();
        m_icon = new ButtonGlyph(theme::iconSizeSmall + 2, m_button);
        m_icon->setObjectName(QStringLiteral("installIcon"));
        inner->addWidget(m_icon);
        m_ring = new ProgressSpinner(m_button, theme::iconSizeSmall + 2, 2);
        m_ring->setObjectName(QStringLiteral("installRing"));
        m_ring->setColor(ColorRole::OnAccent);
        inner->addWidget(m_ring);
        m_text = new QLabel(m_button);
        m_text->setObjectName(QStringLiteral("installText"));
        m_text->setFont(theme::uiFont(theme::fontSizeBody, QFont::DemiBold));
        inner->addWidget(m_text);
        inner->addStretch();
        m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The button goes under the texts when the card is too narrow for both.
        auto* main = new WrapRow(textBlock, m_button, kMinTextWidth, this);
        main->setSpacing(theme::spacingLarge);
        main->setVerticalAlignment(Qt::AlignVCenter);
        row->addWidget(main, 1);
    }

    const CatalogEntry& entry() const { return m_entry; }
    QPushButton* button() const { return m_button; }

    // `update`: the entry replaces an older installed version, so Install reads "Update".
    void setButtonState(ButtonState state, std::optional<double> fraction, bool update = false) {
        // Exactly one of ring and glyph is visible at a time. A hidden widget takes no room in the
        // layout, so the two share one place beside the text.
        m_ring->setVisible(state == ButtonState::Installing);
        m_ring->setProgress(fraction);
        m_icon->setVisible(state != ButtonState::Installing);
        // A disabled button cannot hold the focus, and Qt would pass it on to the next control
        // that can (the server switch). The card holds it meanwhile, so the keyboard stays on
        // this entry, and hands it back when the button is usable again.
        const bool enabled = state == ButtonState::Install;
        if (!enabled && m_button->hasFocus())
            setFocus(Qt::OtherFocusReason);
        // The order around this line matters: the focus is taken off before disabling, and given
        // back only after enabling, because a disabled button cannot accept it.
        m_button->setEnabled(enabled);
        if (enabled && hasFocus())
            m_button->setFocus(Qt::OtherFocusReason);
        RoleColor color = ColorRole::OnAccent;
        QString look = QStringLiteral("install");
        switch (state) {
        // Both states share icon and text. Disabled differs by its dimmed colour and its look, so
        // an entry that waits still says what it offers.
        case ButtonState::Install:
        case ButtonState::Disabled:
            if (update)
                setIconAndText(QStringLiteral("update"), QStringLiteral("Update"));
            else
                setIconAndText(QStringLiteral("download"), QStringLiteral("Install"));
            if (state == ButtonState::Disabled) {
                color = {ColorRole::OnAccent, 0.6};
                look = QStringLiteral("disabled");
            }
            break;
        // Leaves the glyph's name alone, as the glyph is hidden in this state.
        case ButtonState::Installing:
            m_text->setText(update ? QStringLiteral("Updating...") : QStringLiteral("Installing..."));
            break;
        case ButtonState::Installed:
            color = ColorRole::Success;
            look = QStringLiteral("installed");
            setIconAndText(QStringLiteral("check_circle"), QStringLiteral("Installed"));
            break;
        }
        theme::setStyleProperty(m_text, "state", look);
        // setIconAndText() has put the glyph into the default colour; this gives the same glyph
        // the colour of the state, so it must come after the switch.
        m_icon->setGlyph(m_icon->glyph(), color);
        // The "Installed" button is a quiet, disabled outline; the others keep the gold fill.
        theme::setButtonVariant(m_button, state == ButtonState::Installed ? theme::ButtonVariant::Outline
                                                                          : theme::ButtonVariant::Primary);
        m_state = state;
        // The label is a separate widget inside the button, so its text is repeated here as the
        // description of the card, read after all the changes above.
        setAccessibleDescription(m_text->text());
    }
    ButtonState buttonState() const { return m_state; }

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        if (!hasFocus())
            return;
        // The card holds the focus only while its button cannot: ring it as a button would be.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(theme::color(ColorRole::FocusRing), 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 pixels wide is centred on its path. Moving the path in by 1 makes the ring cover
        // pixels 0 to 2 from the edge, so none of it is clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), theme::radiusMedium, theme::radiusMedium);
    }
    // Repaints on both gain and loss of the focus, so the ring appears and goes again with it.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        return QFrame::event(event);
    }

private:
    void setIconAndText(const QString& icon, const QString& text) {
        m_icon->setGlyph(icon, ColorRole::OnAccent);
        m_text->setText(text);
    }

    CatalogEntry m_entry;
    QPushButton* m_button = nullptr;
    ButtonGlyph* m_icon = nullptr;
    ProgressSpinner* m_ring = nullptr;
    QLabel* m_text = nullptr;
    ButtonState m_state = ButtonState::Install;
};

// Builds the header and the three body pages, then sets up the installed list and starts both
// loads. The pages must exist first, because requesting the catalogue switches to the spinner at
// once.
CampaignStoreModal::CampaignStoreModal(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("campaignStoreModal"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(this);
    content->setMaximumWidth(kMaxContentWidth);
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(theme::spacingHuge, theme::spacing, theme::spacingHuge, theme::spacingHuge);
    column->setSpacing(theme::spacingLarge);

    auto* heading = new QWidget(content);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(theme::spacing);
    headingRow->addWidget(materialIconLabel(QStringLiteral("shopping_bag"), ColorRole::Accent, theme::iconSize, heading));
    auto* title = textLabel(QStringLiteral("CAMPAIGN STORE"), theme::capsFont(theme::fontSizeTitle, QFont::Bold),
                            ColorRole::TextPrimary, heading);
    title->setObjectName(QStringLiteral("storeTitle"));
    headingRow->addWidget(title);
    headingRow->addStretch();
    m_pill = keyboardButton(QStringLiteral("environmentPill"), content);
    m_pill->setFont(theme::uiFont(theme::fontSizeSmall + 0.5, QFont::DemiBold));
    connect(m_pill, &QPushButton::clicked, this, &CampaignStoreModal::_toggleServerEnvironment);
    // The pill goes under the title when the sheet is too narrow for both.
    auto* header = new WrapRow(heading, m_pill, heading->sizeHint().width(), content);
    header->setSpacing(theme::spacing);
    header->setVerticalAlignment(Qt::AlignVCenter);
    column->addWidget(header);
    m_header = header;

    m_body = new QStackedWidget(content);
    m_body->setObjectName(QStringLiteral("storeBody"));
    auto* spinnerPage = new QWidget(m_body);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    auto* spinner = new ProgressSpinner(spinnerPage);
    spinner->setObjectName(QStringLiteral("catalogSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(spinnerPage);

    auto* emptyPage = new QWidget(m_body);
    emptyPage->setObjectName(QStringLiteral("emptyCatalog"));
    auto* emptyLayout = new QVBoxLayout(emptyPage);
    emptyLayout->setSpacing(theme::spacingLarge);
    emptyLayout->addStretch();
    emptyLayout->addWidget(materialIconLabel(QStringLiteral("cloud_off"), ColorRole::TextMuted, 48, emptyPage), 0,
                           Qt::AlignHCenter);
    // Starts empty; the text is set when a request finishes, as it names the server that was
    // asked.
    m_emptyText = textLabel(QString(), theme::uiFont(theme::fontSizeBody + 1), ColorRole::TextSecondary, emptyPage);
    m_emptyText->setObjectName(QStringLiteral("emptyCatalogText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    emptyLayout->addWidget(m_emptyText);
    auto* retry = keyboardButton(QStringLiteral("retryButton"), emptyPage);
    retry->setText(QStringLiteral("Retry"));
    retry->setIcon(materialIcon(QStringLiteral("refresh"), ColorRole::Accent, theme::iconSizeSmall + 2));
    theme::setButtonVariant(retry, theme::ButtonVariant::Outline);
    // Asks for the catalogue again but leaves the installed list alone, which a failed catalogue
    // request does not affect.
    connect(retry, &QPushButton::clicked, this, &CampaignStoreModal::requestCatalog);
    emptyLayout->addWidget(retry, 0, Qt::AlignHCenter);
    emptyLayout->addStretch();
    m_body->addWidget(emptyPage);

    auto* scroll = new QScrollArea(m_body);
    m_list = scroll;
    scroll->setObjectName(QStringLiteral("catalogList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is a Tab stop of its own, for scrolling past entries whose buttons take no
    // focus. Its ring is a frame that is always there (clear until focused), so the cards sit
    // inside it and never cover it, and focusing never shifts them.
    auto* cards = new QWidget(scroll);
    m_cardColumn = new QVBoxLayout(cards);
    m_cardColumn->setContentsMargins(2, 2, 2, 2);
    m_cardColumn->setSpacing(theme::spacing + 4);
    // The stretch stays the last item for as long as the sheet lives. It takes up spare height so
    // that a few cards sit at the top, and new cards are inserted before it.
    m_cardColumn->addStretch(1);
    scroll->setWidget(cards);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);

    // The loader runs on a worker and may outlive the sheet and the context, so it holds its
    // own copy of the (stateless) service.
    m_installed = new CampaignListProvider(
        [campaigns = m_ctx.campaignStorage()]() { return campaigns.loadAllInstalledCampaigns(); }, this);
    connect(m_installed, &AsyncProviderBase::changed, this, [this] {
        // While the list is loading, or when it fails, the previous keys and versions stay in use,
        // so the buttons do not fall back to "Install" during a reload.
        if (m_installed->status() != AsyncStatus::Loaded)
            return;
        _installedKeys = installedCampaignKeys(*m_installed->value());
        m_installedVersions = installedCampaignVersions(*m_installed->value());
        redraw();
    });

    _refreshStore();
    // Gives the pill its text and look right away, without waiting for either load to answer.
    redraw();
}

CampaignStoreModal::~CampaignStoreModal() = default;

// Adds up the margins, the header, the spacing and the current page for a given width. The inner
// width is capped: if the side margins came to 48 in all, a width of 700 would leave 652, while
// 900 would leave 852 and so be cut to 760. The result changes with the page shown, so switching
// pages has to be followed by updateGeometry().
int CampaignStoreModal::heightForWidth(int width) const {
    const QMargins margins = layout()->contentsMargins() + m_body->parentWidget()->layout()->contentsMargins();
    const int inner = std::min(width - margins.left() - margins.right(), kMaxContentWidth);
    int body = kMinBodyHeight;
    if (m_body->currentIndex() == ListPage) {
        // The list asks for the height of all its cards, without the minimum that the other pages
        // have.
        body = ModalSheet::heightToShowAll(m_list, inner);
    } else if (const QLayout* page = m_body->currentWidget()->layout()) {
        // The empty page wraps its text, so its height depends on the width and can grow beyond
        // the minimum; a page without such content uses its plain size hint.
        body = std::max(kMinBodyHeight, page->hasHeightForWidth() ? page->totalHeightForWidth(inner)
                                                                  : page->totalSizeHint().height());
    }
    const int spacing = m_body->parentWidget()->layout()->spacing();
    return margins.top() + m_header->heightForWidth(inner) + spacing + body + margins.bottom();
}

QSize CampaignStoreModal::sizeHint() const {
    return {theme::sheetMaxWidth, heightForWidth(theme::sheetMaxWidth)};
}

// The two loads may finish in either order. Both handlers work from whatever is known by then, and
// the later one completes the picture.
void CampaignStoreModal::_refreshStore() {
    requestCatalog();
    _loadInstalledCampaigns();
}

void CampaignStoreModal::_loadInstalledCampaigns() {
    // Only starts the load; the result arrives through the changed handler set up in the
    // constructor.
    m_installed->invalidate();
}

void CampaignStoreModal::_toggleServerEnvironment() {
    // The pill is disabled during an install, but the method holds the rule itself as well, so it
    // does not depend on a redraw having happened.
    if (_isInstalling)
        return;
    // The setting is flipped before the refresh, which sends a new catalogue request, and before
    // the redraw, which shows the label of the server now chosen.
    ApiConfig::setUseProductionServer(!ApiConfig::useProductionServer());
    _refreshStore();
    redraw();
}

void CampaignStoreModal::requestCatalog() {
    // A newer request replaces the one shown; the older one's answer is dropped.
    if (m_catalogRequest)
        disconnect(m_catalogRequest, nullptr, this, nullptr);
    // Besides marking the load, this tells a running install that its cards are no longer on show,
    // although m_cards keeps them until the new catalogue arrives.
    m_catalogLoading = true;
    m_body->setCurrentIndex(SpinnerPage);
    updateGeometry();
    CatalogRequest* request = m_ctx.campaignStorage().fetchRemoteCatalog(m_ctx.network());
    m_catalogRequest = request;
    // Copied while the request is at hand, so the handler can name the address without going back
    // to the request.
    const QString base = request->baseUrl();
    connect(request, &CatalogRequest::finished, this, [this, base](const QList<Json>& entries) {
        m_emptyText->setText(QStringLiteral("No campaigns found at ") + base);
        showCatalog(entries);
    });
}

void CampaignStoreModal::showCatalog(const QList<Json>& entries) {
    m_catalogLoading = false;
    // Deletes the old cards at once, which also takes them out of the layout and leaves just the
    // stretch. The list must be cleared with them, since redraw() goes through its pointers.
    qDeleteAll(m_cards);
    m_cards.clear();
    // A failed request and an empty catalogue are not told apart here: an empty list leads to the
    // page with the Retry button.
    if (entries.isEmpty()) {
        m_body->setCurrentIndex(EmptyPage);
        updateGeometry();
        return;
    }
    for (const Json& json : entries) {
        auto* card = new CatalogCard(CatalogEntry::fromJson(json), m_ctx, m_cardColumn->parentWidget());
        // The connection belongs to the card's own button and ends when the card is deleted, so
        // the captured pointer is not used after that.
        connect(card->button(), &QPushButton::clicked, this, [this, card] { install(card->entry()); });
        // Inserts before the closing stretch, which keeps the order of the catalogue. With two
        // cards present the count is 3, so the third card goes in at index 2, behind both.
        m_cardColumn->insertWidget(m_cardColumn->count() - 1, card);
        m_cards.append(card);
    }
    m_body->setCurrentIndex(ListPage);
    updateGeometry();
    // A new card has no button text or glyph until setButtonState() has run once, so this call is
    // needed even if nothing else has changed.
    redraw();
}

// Marks the install as running and redraws before the download is started, so the button changes
// at once. A second click during an install, on this card or another, is ignored.
void CampaignStoreModal::install(const CatalogEntry& entry) {
    if (_isInstalling)
        return;
    _isInstalling = true;
    // Kept as a copy of the slug and not as a pointer to the card, because a new catalogue can
    // delete the card while the install goes on.
    _installingSlug = entry.slug;
    redraw();

    CampaignInstall* job = m_ctx.campaignStorage().downloadAndInstallCampaign(m_ctx.network(), entry.slug,
                                                                              entry.downloadUrl, {}, entry.package);
    m_install = job;
    // The card that started the install is gone once another catalogue has replaced the list.
    const QList<CatalogCard*> cardsAtStart = m_cards;
    // The saved pointers are only compared and never followed, as their cards may be gone by then.
    // The loading flag is needed too, because m_cards still equals the saved list while a new
    // catalogue is on its way.
    auto cardStillShown = [this, cardsAtStart] { return !m_catalogLoading && m_cards == cardsAtStart; };
    // Shared by success and failure. The flags are cleared before redraw(), which reads them to
    // free the other buttons and the pill; the installed list is then loaded again.
    auto finished = [this] {
        _isInstalling = false;
        _installingSlug.reset();
        redraw();
        _loadInstalledCampaigns();
    };
    connect(job, &CampaignInstall::progressChanged, this, &CampaignStoreModal::redraw);
    connect(job, &CampaignInstall::succeeded, this, [this, cardStillShown, finished] {
        if (cardStillShown()) {
            // The result true tells whoever opened the sheet that something was installed; the
            // campaign library reloads its list on it. Outside a sheet there is nothing to close.
            if (ModalSheet* sheet = ModalSheet::of(this))
                sheet->finish(true);
        }
        finished();
    });
    // A failure leaves the sheet open so that another attempt is possible. The message is shown
    // only while the list the install came from is still there.
    connect(job, &CampaignInstall::failed, this, [this, cardStillShown, finished](const QString& message) {
        if (cardStillShown())
            showSnackBar(this, QStringLiteral("Error: ") + message);
        finished();
    });
}

// Derives the whole look from the current state and stores nothing itself, so it can be called at
// any time and as often as needed, as it is for each step of progress.
void CampaignStoreModal::redraw() {
    const bool production = ApiConfig::useProductionServer();
    m_pill->setText(ApiConfig::serverLabel());
    // Its look comes from the application style sheet, by this property.
    theme::setStyleProperty(m_pill, "production", production);
    // A switch mid-install would replace the catalogue the install came from, card and all.
    m_pill->setEnabled(!_isInstalling);
    m_pill->setToolTip(_isInstalling ? QStringLiteral("The campaign server cannot be switched while a campaign installs")
                                     : QStringLiteral("Switch campaign server"));

    // Without a job there is no fraction. The value goes to each card alike, but the ring that
    // shows it is visible only on the one that is installing.
    const std::optional<double> fraction = m_install ? m_install->fraction() : std::nullopt;
    for (CatalogCard* card : m_cards) {
        const CatalogEntry& entry = card->entry();
        // An installed campaign that the catalogue offers in a newer version is installed again.
        const bool update = isCatalogEntryUpdate(entry, m_installedVersions);
        // The first matching case wins. With 1.0 installed and 1.0 offered the card reads
        // "Installed", even while another entry installs. With 1.1 offered it counts as an update,
        // so it skips that case: "Update" when idle, "Updating..." during its own install, and a
        // dimmed "Update" during another one.
        CatalogCard::ButtonState state = CatalogCard::ButtonState::Install;
        if (!update && isCatalogEntryInstalled(entry, _installedKeys))
            state = CatalogCard::ButtonState::Installed;
        else if (_isInstalling && _installingSlug == entry.slug)
            state = CatalogCard::ButtonState::Installing;
        else if (_isInstalling)
            state = CatalogCard::ButtonState::Disabled;
        card->setButtonState(state, fraction, update);
    }
}

} // namespace talevar
