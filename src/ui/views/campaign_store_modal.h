#pragma once

#include "core/services/campaign_store_client.h"
#include "core/state/providers.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace talevar {

class AppContext;
class CatalogCard;

// The lower-cased, trimmed slug and id of every installed campaign.
QSet<QString> installedCampaignKeys(const QList<CampaignManifest>& campaigns);
// True when keys holds the entry's slug or id (lower-cased and trimmed; missing counts as "").
bool isCatalogEntryInstalled(const CatalogEntry& entry, const QSet<QString>& keys);
// The version of the installed campaign under each non-empty key of installedCampaignKeys;
// where campaigns share a key, the first in the list (a download before a shipped one) holds it.
using InstalledVersions = QHash<QString, std::optional<QString>>;
InstalledVersions installedCampaignVersions(const QList<CampaignManifest>& campaigns);
// True when the entry's version is newer than that of the installed campaign it names, found by
// its slug, else by its id. An entry or campaign without a version is never an update.
bool isCatalogEntryUpdate(const CatalogEntry& entry, const InstalledVersions& versions);

// The campaign store, shown in a modal sheet: the catalogue of the selected campaign server
// with one card per campaign and its install button ("Update" where the catalogue offers a newer
// version of an installed campaign), and the pill that switches between the production and the
// development server. One install runs at a time, and the server cannot be switched during it;
// after a successful one the sheet closes with the result true. Owns its catalogue request and
// its installed-set loader; an install outlives the sheet and then changes nothing on screen.
class CampaignStoreModal : public QWidget {
    Q_OBJECT
public:
    explicit CampaignStoreModal(AppContext& ctx, QWidget* parent = nullptr);
    ~CampaignStoreModal() override;

    bool isInstalling() const { return _isInstalling; }
    const std::optional<QString>& installingSlug() const { return _installingSlug; }
    const QSet<QString>& installedKeys() const { return _installedKeys; }
    bool isCatalogLoading() const { return m_catalogLoading; }

    // As tall as the header and everything the body shows (all the cards, or the empty
    // state), so the sheet grows with the catalogue up to its bound and scrolls beyond.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void _refreshStore();
    void _loadInstalledCampaigns();
    void _toggleServerEnvironment();
    void requestCatalog();
    void showCatalog(const QList<Json>& entries);
    void install(const CatalogEntry& entry);
    // Redraws the pill and every card's install button from the state.
    void redraw();

    AppContext& m_ctx;
    QPushButton* m_pill = nullptr;
    QWidget* m_header = nullptr;
    QStackedWidget* m_body = nullptr;
    QScrollArea* m_list = nullptr;
    QLabel* m_emptyText = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    QList<CatalogCard*> m_cards;
    CampaignListProvider* m_installed = nullptr;
    QPointer<CatalogRequest> m_catalogRequest;
    QPointer<CampaignInstall> m_install;
    bool m_catalogLoading = false;

    bool _isInstalling = false;
    std::optional<QString> _installingSlug;
    QSet<QString> _installedKeys;
    InstalledVersions m_installedVersions;
};

} // namespace talevar
