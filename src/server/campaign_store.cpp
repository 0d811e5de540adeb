#include "server/campaign_store.h"

#include "core/services/storage_files.h"
#include "core/util/log.h"
#include "core/util/text.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <utility>

namespace talevar::server {

namespace {

const QString kManifestName = QStringLiteral("campaign.json");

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

// Regular files below `folder`, hidden entries left out. Symbolic links count only when they
// lead to a file inside the campaign folder; linked folders are not followed (no loops, no way out).
void collectFiles(const QString& folder, const QString& prefix, const QString& campaignFolder,
                  QList<PackageFile>& files) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() && (entry.isDir() || !isInside(entry.canonicalFilePath(), campaignFolder)))
            continue;
        const QString name = prefix + entry.fileName();
        if (entry.isDir())
            collectFiles(entry.filePath(), name + QLatin1Char('/'), campaignFolder, files);
        else if (entry.isFile())
            files.append(PackageFile{name, entry.filePath(), entry.size(), entry.lastModified()});
    }
}

QList<PackageFile> packageFiles(const QString& campaignFolder) {
    QList<PackageFile> files;
    collectFiles(campaignFolder, QString(), campaignFolder, files);
    // campaign.json leads the package; the rest keep a stable order.
    std::stable_sort(files.begin(), files.end(), [](const PackageFile& a, const PackageFile& b) {
        return std::pair(a.entryName != kManifestName, a.entryName) <
               std::pair(b.entryName != kManifestName, b.entryName);
    });
    return files;
}

// The cover as an entry of the package, when the manifest's cover is a file of the folder.
std::optional<QString> coverEntry(const StoreCampaign& campaign) {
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
    const QString entryName = QDir::cleanPath(relative);
    if (!campaign.file(entryName))
        return std::nullopt;
    return entryName;
}

} // namespace

const PackageFile* StoreCampaign::file(const QString& entryName) const {
    const auto it = std::find_if(files.begin(), files.end(),
                                 [&](const PackageFile& f) { return f.entryName == entryName; });
    return it == files.end() ? nullptr : &*it;
}

CampaignStore::CampaignStore(QString root) : m_root(std::move(root)) {}

QList<StoreCampaign> CampaignStore::scan() {
    QList<StoreCampaign> campaigns;
    QSet<QString> warnings;
    const QString root = QFileInfo(m_root).canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        warnings.insert(QStringLiteral("warning: the store folder %1 does not exist").arg(m_root));
    const QFileInfoList folders = root.isEmpty()
                                      ? QFileInfoList()
                                      : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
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
        campaign.files = packageFiles(folder);
        const PackageFile* manifestFile = campaign.file(kManifestName);
        if (!manifestFile) {
            skip(QStringLiteral("no campaign.json"));
            continue;
        }
        try {
            const Json json = json::parse(detail::readWholeFile(manifestFile->filePath));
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
        const auto taken = std::find_if(campaigns.begin(), campaigns.end(),
                                        [&](const StoreCampaign& c) { return c.slug == campaign.slug; });
        if (taken != campaigns.end()) {
            skip(QStringLiteral("the slug \"%1\" is already used by %2").arg(campaign.slug, taken->folder));
            continue;
        }
        campaign.cover = coverEntry(campaign);
        for (const PackageFile& file : std::as_const(campaign.files))
            campaign.totalBytes += file.size;
        campaigns.append(std::move(campaign));
    }

    std::lock_guard lock(m_mutex);
    for (const QString& warning : std::as_const(warnings))
        if (!m_warned.contains(warning))
            logLine(warning);
    m_warned = warnings;
    return campaigns;
}

std::optional<StoreCampaign> CampaignStore::find(const QString& slug) {
    for (StoreCampaign& campaign : scan())
        if (campaign.slug == slug)
            return std::move(campaign);
    return std::nullopt;
}

QByteArray CampaignStore::package(const StoreCampaign& campaign) {
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_packages.find(campaign.slug);
        if (it != m_packages.end() && it->second.files == campaign.files)
            return it->second.bytes;
    }
    // Built outside the lock so one large package does not hold up the other requests.
    QByteArray bytes = buildPackage(campaign.files);
    std::lock_guard lock(m_mutex);
    m_packages[campaign.slug] = CachedPackage{campaign.files, bytes};
    return bytes;
}

QByteArray CampaignStore::catalogue(const QList<StoreCampaign>& campaigns) {
    Json list = Json::array();
    for (const StoreCampaign& campaign : campaigns) {
        const CampaignManifest& m = campaign.manifest;
        Json entry = Json::object();
        entry["slug"] = json::str(campaign.slug);
        entry["id"] = json::str(m.id);
        entry["title"] = json::str(m.title);
        entry["author"] = json::str(m.author);
        entry["description"] = json::str(m.description);
        entry["size"] = json::str(humanSize(campaign.totalBytes));
        if (campaign.cover)
            entry["cover_url"] = json::str(coverUrl(campaign.slug, *campaign.cover));
        entry["download_url"] = json::str(packageUrl(campaign.slug));
        list.push_back(std::move(entry));
    }
    return json::dump(list);
}

namespace {
QString urlPiece(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

QString CampaignStore::packageUrl(const QString& slug) {
    return QStringLiteral("/packages/") + urlPiece(slug) + QStringLiteral(".zip");
}

QString CampaignStore::coverUrl(const QString& slug, const QString& entryName) {
    QStringList pieces;
    for (const QString& piece : entryName.split(QLatin1Char('/')))
        pieces.append(urlPiece(piece));
    return QStringLiteral("/covers/") + urlPiece(slug) + QLatin1Char('/') + pieces.join(QLatin1Char('/'));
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
