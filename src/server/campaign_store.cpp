/*
 * Turns a folder tree of campaigns into immutable snapshots and a ready-to-send catalogue.
 * snapshot() asks changedSinceScan() whether the disk moved on and, if so, runs scan(), which
 * lists the folders, checks their manifests, requests package builds and replaces the watch.
 * catalogue() renders the latest snapshot and keeps the result until the scan count or the cache's
 * generation differs. The mutable state sits under m_mutex, while callers hold shared pointers to
 * const results that a later scan replaces but does not alter.
 */
#include "server/campaign_store.h"

#include "core/util/log.h"
#include "core/util/text.h"
#include "server/log_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace talevar::server {

namespace {

const QString kManifestName = QStringLiteral("campaign.json");
constexpr int kRescanWithoutWatchMs = 1000;

// Both paths must be canonical, since this compares text only. The added slash keeps
// "/store-old/x" from counting as inside "/store". An empty path, which canonicalFilePath() gives
// for something that no longer exists, is not inside either.
bool isInside(const QString& canonicalPath, const QString& canonicalFolder) {
    return canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

// The slug names the folder the client unpacks into, so it must be one plain folder name.
bool isUsableSlug(const QString& slug) {
    if (slug.isEmpty() || slug == QLatin1String(".") || slug == QLatin1String(".."))
        return false;
    return std::none_of(slug.begin(), slug.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
}

// The cover as an entry of the package, when the manifest's cover is a file of the folder.
std::optional<QString> coverEntry(const StoreCampaign& campaign) {
    // Needs campaign.manifest and campaign.files filled in first, as the result must name one of
    // the listed files.
    const CampaignManifest& manifest = campaign.manifest;
    if (manifest.coverAsset.startsWith(QLatin1String("assets/")))
        return std::nullopt; // a picture of the application's own bundle, not of this folder
    const QString resolved = manifest.resolvedCoverPath();
    const QString prefix = manifest.path + QLatin1Char('/');
    if (!resolved.startsWith(prefix))
        return std::nullopt;
    const QString relative = resolved.mid(prefix.size());
    if (!staysInsideFolder(relative))
        return std::nullopt;
    // Entry names are compared exactly, so "art/./cover.png" has to become "art/cover.png" before
    // the lookup.
    const QString entryName = QDir::cleanPath(relative);
    if (!campaign.file(entryName))
        return std::nullopt;
    return entryName;
}

// Reads the whole file through the root handle, expecting the size recorded when the folder was
// listed. Throws on failure; scan() catches that and skips just the one campaign.
QByteArray readBelow(int rootFd, const PackageFile& file) {
    QString error;
    const UniqueFd fd = openRegularBelow(rootFd, file.sourcePath, file.identity, error);
    if (!fd.valid())
        throw std::runtime_error(error.toStdString());
    QByteArray bytes(static_cast<qsizetype>(file.identity.size), Qt::Uninitialized);
    qsizetype done = 0;
    // pread may return less than asked, so each round continues at offset `done`: a 5000-byte file
    // read as 4096 bytes first gets its other 904 from offset 4096. An early end of file counts as
    // a failure, so no uninitialized tail is returned.
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd.get(), bytes.data() + done, static_cast<std::size_t>(bytes.size() - done), done);
        if (n <= 0)
            throw std::runtime_error(QStringLiteral("%1: cannot be read").arg(file.sourcePath).toStdString());
        done += n;
    }
    return bytes;
}

} // namespace

// One inotify instance over every folder a scan read. Made anew for each scan, before the
// folders are listed, so a change during the scan is seen by the next request.
class CampaignStore::Watch {
public:
    Watch() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) { m_complete = m_fd.valid(); }

    // inotify does not cover subfolders, so each folder needs its own call. After the first
    // failure further calls do nothing, which keeps the first error text for the warning.
    void add(const QString& folder) {
        if (!m_complete)
            return;
        // IN_ONLYDIR and IN_DONT_FOLLOW make the call fail for a path that is no folder or is
        // itself a link; that failure then switches the store to the timer.
        constexpr std::uint32_t mask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                       IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR;
        if (::inotify_add_watch(m_fd.get(), QFile::encodeName(folder).constData(), mask) < 0) {
            m_complete = false;
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    // False when some folder could not be watched: the store then rescans on a timer.
    bool complete() const { return m_complete; }
    const QString& error() const { return m_error; }
    // True when anything happened below a watched folder since the last call.
    bool changed() {
        // Must hold at least one event with the longest file name, or read fails without
        // delivering it.
        char buffer[16 * 1024];
        bool any = false;
        // Empties the queue and ignores what the events say, because any of them leads to a full
        // rescan. The loop ends only because the descriptor is non-blocking: with nothing left,
        // read returns -1.
        while (::read(m_fd.get(), buffer, sizeof buffer) > 0)
            any = true;
        return any;
    }

private:
    UniqueFd m_fd;
    // Once false it stays false for this instance; only the next scan's new Watch can be complete
    // again.
    bool m_complete = false;
    QString m_error;
};

// The pointer leads into `files` and is valid only while that list is unchanged.
const PackageFile* StoreCampaign::file(const QString& entryName) const {
    const auto it = std::find_if(files.begin(), files.end(),
                                 [&](const PackageFile& f) { return f.entryName == entryName; });
    return it == files.end() ? nullptr : &*it;
}

// The first match wins, but scan() admits each slug once. The pointer leads into `campaigns`, so
// it must not be kept across an append.
const StoreCampaign* StoreSnapshot::find(const QString& slug) const {
    const auto it = std::find_if(campaigns.begin(), campaigns.end(), [&](const StoreCampaign& c) { return c.slug == slug; });
    return it == campaigns.end() ? nullptr : &*it;
}

// Key, file list and root handle all come from the same scan, so a job does not mix two states of
// the disk.
PackageJob StoreSnapshot::packageJob(const StoreCampaign& campaign) const {
    return PackageJob{campaign.packageKey, campaign.slug, root, campaign.files};
}

CampaignStore::CampaignStore(QString root, PackageCache& packages) : m_root(std::move(root)), m_packages(packages) {}

CampaignStore::~CampaignStore() = default;

// Call with m_mutex held, and scan when it returns true: asking the watch uses up its events, so
// an ignored answer would lose the change. Without a complete watch the age of the last scan
// decides instead.
bool CampaignStore::changedSinceScan() {
    if (!m_snapshot || !m_watch)
        return true;
    if (!m_watch->complete())
        return m_sinceScan.elapsed() >= kRescanWithoutWatchMs;
    return m_watch->changed();
}

std::shared_ptr<const StoreSnapshot> CampaignStore::snapshot() {
    // Held during the scan too, so threads that arrive together wait for one scan instead of each
    // starting their own.
    std::lock_guard lock(m_mutex);
    if (changedSinceScan()) {
        m_snapshot = scan();
        // Tells catalogue() that its stored document belongs to an older scan.
        ++m_scanCount;
    }
    return m_snapshot;
}

namespace {

} // namespace

// Runs with m_mutex held. A folder that fails a check is skipped with a warning and the others go
// on; a missing root gives an empty snapshot, not an error.
std::shared_ptr<const StoreSnapshot> CampaignStore::scan() {
    auto snapshot = std::make_shared<StoreSnapshot>();
    auto watch = std::make_unique<Watch>();
    QSet<QString> warnings;
    // Empty when the root does not exist. The links are resolved here so that the inside check
    // below compares like with like.
    const QString root = QFileInfo(m_root).canonicalFilePath();
    UniqueFd rootFd = root.isEmpty() ? UniqueFd() : openFolder(root);
    if (!rootFd.valid())
        warnings.insert(QStringLiteral("warning: the store folder %1 does not exist").arg(m_root));
    // A missing root cannot be watched either: it is looked for again on the timer.
    watch->add(root.isEmpty() ? m_root : root);
    snapshot->root = std::make_shared<const UniqueFd>(std::move(rootFd));
    // Sorting by name settles duplicate slugs: if folders "a" and "b" both claim "x", "a" is
    // offered and "b" is skipped. Links to folders are listed as well, hence the canonical path
    // check.
    const QFileInfoList folders = snapshot->root->valid()
                                      ? QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)
                                      : QFileInfoList();
    for (const QFileInfo& folderInfo : folders) {
        const auto skip = [&](const QString& reason) {
            warnings.insert(QStringLiteral("warning: skipping campaign folder %1: %2").arg(folderInfo.filePath(), reason));
        };
        const QString folder = folderInfo.canonicalFilePath();
        if (!isInside(folder, root)) {
            skip(QStringLiteral("it is a link that leads outside the store folder"));
            continue;
        }
        StoreCampaign campaign;
        campaign.folder = folder;
        // campaign.json leads the package; the rest follow by name.
        campaign.files = campaignFolderFiles(root, folder, [&](const QString& path) { watch->add(path); });
        const PackageFile* manifestFile = campaign.file(kManifestName);
        if (!manifestFile) {
            skip(QStringLiteral("no campaign.json"));
            continue;
        }
        // Covers reading, parsing and converting alike: an exception from any of them costs only
        // this folder.
        try {
            const Json json = json::parse(readBelow(snapshot->root->get(), *manifestFile));
            campaign.manifest = CampaignManifest::fromJson(json, folder, false);
        } catch (const std::exception& e) {
            skip(QStringLiteral("campaign.json cannot be read: ") + QString::fromUtf8(e.what()));
            continue;
        }
        campaign.slug = campaign.manifest.slug.isEmpty() ? folderInfo.fileName() : campaign.manifest.slug;
        if (!isUsableSlug(campaign.slug)) {
            skip(QStringLiteral("the slug \"%1\" is not a plain folder name").arg(campaign.slug));
            continue;
        }
        // Must come before the append, since it searches the campaigns accepted so far.
        if (const StoreCampaign* taken = snapshot->find(campaign.slug)) {
            skip(QStringLiteral("the slug \"%1\" is already used by %2").arg(campaign.slug, taken->folder));
            continue;
        }
        campaign.cover = coverEntry(campaign);
        for (const PackageFile& file : std::as_const(campaign.files)) {
            campaign.totalBytes += file.identity.size;
            campaign.modifiedNs = std::max(campaign.modifiedNs, file.identity.modifiedNs);
        }
        // Taken from the final file list; the same key later finds the build in the cache and
        // protects it in keepOnly().
        campaign.packageKey = packageKey(campaign.files);
        snapshot->campaigns.append(std::move(campaign));
    }

    // Logged once in the store's lifetime, as the flag is not reset. A missing root is left out
    // because it already has its own warning.
    if (snapshot->root->valid() && !watch->complete() && !m_watchWarned) {
        m_watchWarned = true;
        logLine(printable(QStringLiteral("warning: cannot watch %1 for changes (%2): reading it again at most once a second")
                              .arg(root, watch->error())));
    }
    // The old watch goes only now, with its unread events. Changes made since this scan began are
    // queued in the new one.
    m_watch = std::move(watch);
    m_sinceScan.start();
    for (const QString& warning : std::as_const(warnings))
        if (!m_warned.contains(warning))
            logLine(printable(warning));
    // Replaced, not merged: a warning absent from one scan is forgotten and logged again if it
    // returns.
    m_warned = warnings;

    // Packages are built as soon as a campaign is seen, so the catalogue can name their hash;
    // the builds of campaigns that changed or went are dropped.
    QSet<QByteArray> keys;
    // Requests only what the cache lacks. The callback is empty because catalogueJson() looks for
    // the finished package itself.
    for (const StoreCampaign& campaign : std::as_const(snapshot->campaigns)) {
        keys.insert(campaign.packageKey);
        if (!m_packages.find(campaign.packageKey))
            m_packages.request(snapshot->packageJob(campaign), [](auto&&...) {});
    }
    m_packages.keepOnly(keys);
    return snapshot;
}

void CampaignStore::buildAll() {
    // The lock is released once snapshot() returns, so other threads can use the store during the
    // builds; the shared pointer keeps the list alive even if a rescan replaces it.
    const std::shared_ptr<const StoreSnapshot> current = snapshot();
    for (const StoreCampaign& campaign : current->campaigns) {
        try {
            m_packages.build(current->packageJob(campaign));
        } catch (const std::exception&) {
            // Logged by the cache; the catalogue offers the campaign without a hash.
        }
    }
}

std::shared_ptr<const CatalogueDocument> CampaignStore::catalogue() {
    snapshot();
    std::lock_guard lock(m_mutex);
    // Taken again under the lock instead of using the value returned above: another thread may
    // have scanned in between, and the snapshot must match m_scanCount.
    const std::shared_ptr<const StoreSnapshot> current = m_snapshot;
    // Read before the packages are looked up. If it moves on while the document is written, the
    // next call sees a difference and renders again.
    const std::uint64_t generation = m_packages.generation();
    if (m_catalogue && m_catalogueScan == m_scanCount && m_catalogueGeneration == generation)
        return m_catalogue;
    auto document = std::make_shared<CatalogueDocument>();
    document->json = catalogueJson(current->campaigns, m_packages);
    document->gzip = gzipCompress(document->json);
    // The first 32 hex digits of the hash, in quotes. It depends on the JSON alone, so a rescan
    // that yields the same catalogue keeps the tag and clients' copies stay valid.
    document->etag = '"' + QCryptographicHash::hash(document->json, QCryptographicHash::Sha256).toHex().left(32) + '"';
    for (const StoreCampaign& campaign : current->campaigns)
        document->modifiedNs = std::max(document->modifiedNs, campaign.modifiedNs);
    m_catalogue = document;
    m_catalogueScan = m_scanCount;
    m_catalogueGeneration = generation;
    return m_catalogue;
}

QByteArray CampaignStore::catalogueJson(const QList<StoreCampaign>& campaigns, const PackageCache& packages) {
    Json list = Json::array();
    for (const StoreCampaign& campaign : campaigns) {
        const CampaignManifest& m = campaign.manifest;
        Json entry = Json::object();
        entry["slug"] = json::str(campaign.slug);
        entry["id"] = json::str(m.id);
        entry["title"] = json::str(m.title);
        entry["author"] = json::str(m.author);
        entry["description"] = json::str(m.description);
        if (m.version)
            entry["version"] = json::str(*m.version);
        // The total of the campaign's files, not of the zip; the zip's own size is package_size
        // below.
        entry["size"] = json::str(humanSize(campaign.totalBytes));
        if (campaign.cover)
            entry["cover_url"] = json::str(coverUrl(campaign.slug, *campaign.cover));
        // Looked up once, so that address, hash and size describe the same build even if the cache
        // changes meanwhile.
        const std::shared_ptr<const BuiltPackage> package = packages.find(campaign.packageKey);
        entry["download_url"] = json::str(packageUrl(campaign.slug, package ? package->sha256 : QString()));
        if (package) {
            entry["package_sha256"] = json::str(package->sha256);
            entry["package_size"] = static_cast<std::int64_t>(package->size);
        }
        list.push_back(std::move(entry));
    }
    return json::dump(list);
}

namespace {
QString urlPiece(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

// Slug "my quest" with hash "ab12" gives "/packages/my%20quest-ab12.zip"; without a hash it is
// "/packages/my%20quest.zip".
QString CampaignStore::packageUrl(const QString& slug, const QString& sha256) {
    // Named by content, a package's address never changes meaning, so caches may keep it.
    const QString name = sha256.isEmpty() ? slug : slug + QLatin1Char('-') + sha256;
    return QStringLiteral("/packages/") + urlPiece(name) + QStringLiteral(".zip");
}

// Each piece is encoded on its own, because encoding the whole name would turn its slashes into
// %2F. "art/big cover.png" ends as "art/big%20cover.png".
QString CampaignStore::coverUrl(const QString& slug, const QString& entryName) {
    QStringList pieces;
    for (const QString& piece : entryName.split(QLatin1Char('/')))
        pieces.append(urlPiece(piece));
    return QStringLiteral("/covers/") + urlPiece(slug) + QLatin1Char('/') + pieces.join(QLatin1Char('/'));
}

// Returns an empty array when compression fails; even empty input gives a non-empty gzip stream,
// so the two can be told apart.
QByteArray gzipCompress(const QByteArray& bytes) {
    z_stream stream{};
    // 15 window bits + 16: a gzip header and trailer instead of zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the worst case for these settings, so it must follow deflateInit2, and
    // one deflate call with Z_FINISH is enough.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

QString humanSize(qint64 bytes) {
    if (bytes < 1000)
        return QStringLiteral("%1 B").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // 999 960 bytes would print as "1000.0 KB": move up before rounding does.
    while (value >= 999.95 && unit + 1 < std::size(units)) {
        value /= 1000.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

// Only the end of the name counts, in any letter case: "Cover.JPG" is image/jpeg. An unknown
// ending is sent as plain bytes.
const char* contentTypeFor(const QString& name) {
    const QString lower = name.toLower();
    struct Type {
        const char* suffix;
        const char* type;
    };
    static const Type types[] = {
        {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".png", "image/png"},
        {".webp", "image/webp"}, {".gif", "image/gif"},  {".zip", "application/zip"},
        {".json", kCatalogueContentType},
    };
    for (const Type& t : types)
        if (lower.endsWith(QLatin1String(t.suffix)))
            return t.type;
    return "application/octet-stream";
}

} // namespace talevar::server
