#pragma once

#include "core/json/json_reader.h"
#include "core/models/campaign_models.h"
#include "packer/package_builder.h"
#include "server/package_cache.h"
#include "packer/safe_files.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace talevar::server {

// One campaign folder of the store root as the catalogue offers it.
struct StoreCampaign {
    QString slug;   // the catalogue key: the manifest's slug, else the folder name
    QString folder; // canonical path of the campaign folder
    CampaignManifest manifest;
    QList<PackageFile> files;     // what the package holds, campaign.json first
    std::optional<QString> cover; // entry name of the cover picture when the folder holds it
    qint64 totalBytes = 0;
    std::int64_t modifiedNs = 0; // the newest file's time
    QByteArray packageKey;       // names these files as they are now (see packageKey)

    // The package file with this entry name, or nullptr.
    const PackageFile* file(const QString& entryName) const;
};

// The store as one scan saw it. Never changes; a change on disk gives a new snapshot.
struct StoreSnapshot {
    QList<StoreCampaign> campaigns; // ordered by folder name
    std::shared_ptr<const UniqueFd> root; // files are opened below this handle only

    const StoreCampaign* find(const QString& slug) const; // compared as a key, never a path
    PackageJob packageJob(const StoreCampaign& campaign) const;
};

// The catalogue as sent: its bytes, gzip-compressed bytes and validators.
struct CatalogueDocument {
    QByteArray json;
    QByteArray gzip;
    QByteArray etag;          // quoted, as sent in the ETag header
    std::int64_t modifiedNs = 0; // the newest file of any campaign
};

// Reads the campaign folders below one root, keeps what it found in memory and reads the disk
// again only after the root changed (watched with inotify; without watches, at most once a
// second). Packages are built on disk, in the background as soon as a campaign appears or
// changes. Safe to call from several threads.
class CampaignStore {
public:
    CampaignStore(QString root, PackageCache& packages);
    ~CampaignStore();
    CampaignStore(const CampaignStore&) = delete;
    CampaignStore& operator=(const CampaignStore&) = delete;

    const QString& root() const { return m_root; }
    PackageCache& packages() { return m_packages; }

    // The store as it is now. A folder without a readable campaign.json, with an unusable slug
    // or a slug taken by an earlier folder is left out with one warning line (repeated only
    // after the folder was fine or gone in between).
    std::shared_ptr<const StoreSnapshot> snapshot();
    // The catalogue of the current snapshot. A campaign whose package is built carries its
    // SHA-256 and size and a download address named by that hash; one still being built has
    // the plain address and neither field.
    std::shared_ptr<const CatalogueDocument> catalogue();
    // Builds every package of the current snapshot that is not built yet and waits for them.
    // A package that cannot be built is logged and left out.
    void buildAll();

    // The catalogue document the store client reads (a JSON array, compact UTF-8).
    static QByteArray catalogueJson(const QList<StoreCampaign>& campaigns, const PackageCache& packages);
    // Server-relative references of a campaign's package (by hash when known) and cover.
    static QString packageUrl(const QString& slug, const QString& sha256 = {});
    static QString coverUrl(const QString& slug, const QString& entryName);

private:
    class Watch;

    std::shared_ptr<const StoreSnapshot> scan();
    bool changedSinceScan();

    QString m_root;
    PackageCache& m_packages;
    std::mutex m_mutex;
    std::unique_ptr<Watch> m_watch;
    QElapsedTimer m_sinceScan;
    std::shared_ptr<const StoreSnapshot> m_snapshot;
    std::shared_ptr<const CatalogueDocument> m_catalogue;
    std::uint64_t m_scanCount = 0;
    std::uint64_t m_catalogueScan = 0;
    std::uint64_t m_catalogueGeneration = 0;
    QSet<QString> m_warned;
    bool m_watchWarned = false;
};

// "812 B", "14.2 KB", "2.4 MB", "1.1 GB" (powers of 1000).
QString humanSize(qint64 bytes);

// The content type a file is served with, from its name.
const char* contentTypeFor(const QString& name);

// Gzip form of `bytes` (RFC 1952), for clients that accept it.
QByteArray gzipCompress(const QByteArray& bytes);

inline constexpr const char* kCatalogueContentType = "application/json; charset=utf-8";

} // namespace talevar::server
