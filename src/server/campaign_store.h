#pragma once

#include "core/json/json_reader.h"
#include "core/models/campaign_models.h"
#include "server/package_builder.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <mutex>
#include <optional>

namespace talevar::server {

// One campaign folder of the store root as the catalogue offers it.
struct StoreCampaign {
    QString slug;   // the catalogue key: the manifest's slug, else the folder name
    QString folder; // canonical path of the campaign folder
    CampaignManifest manifest;
    QList<PackageFile> files;  // what the package holds, campaign.json first
    std::optional<QString> cover; // entry name of the cover picture when the folder holds it
    qint64 totalBytes = 0;

    // The package file with this entry name, or nullptr.
    const PackageFile* file(const QString& entryName) const;
};

// Reads the campaign folders below one root and builds what the store serves from them.
// Every call looks at the disk anew, so edits show at the next request; built packages are
// kept in memory until a file of their folder changes. Safe to call from several threads.
class CampaignStore {
public:
    explicit CampaignStore(QString root);

    const QString& root() const { return m_root; }

    // Every readable campaign folder, ordered by folder name. A folder without a readable
    // campaign.json, with an unusable slug or a slug taken by an earlier folder is left out
    // with one warning line (repeated only after the folder was fine or gone in between).
    QList<StoreCampaign> scan();
    // The campaign with this catalogue slug; compared as a key, never used as a path.
    std::optional<StoreCampaign> find(const QString& slug);

    // The zip package of a campaign, built now or taken from memory when no file of the
    // folder changed since. Throws std::runtime_error when the package cannot be built.
    QByteArray package(const StoreCampaign& campaign);

    // The catalogue document the store client reads (a JSON array, compact UTF-8).
    static QByteArray catalogue(const QList<StoreCampaign>& campaigns);
    // Server-relative references of a campaign's package and cover.
    static QString packageUrl(const QString& slug);
    static QString coverUrl(const QString& slug, const QString& entryName);

private:
    struct CachedPackage {
        QList<PackageFile> files;
        QByteArray bytes;
    };

    QString m_root;
    std::mutex m_mutex;
    QSet<QString> m_warned;
    std::map<QString, CachedPackage> m_packages;
};

// "812 B", "14.2 KB", "2.4 MB", "1.1 GB" (powers of 1000).
QString humanSize(qint64 bytes);

// The content type a file is served with, from its name.
const char* contentTypeFor(const QString& name);

inline constexpr const char* kCatalogueContentType = "application/json; charset=utf-8";

} // namespace talevar::server
