#include "server/static_export.h"

#include "core/services/atomic_file.h"
#include "server/log_text.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <stdexcept>
#include <unistd.h>

namespace talevar::server {

namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(printable(text).toStdString());
}

// The canonical form of a path that may not exist yet: its nearest existing ancestor resolved,
// the rest appended.
QString canonicalEvenIfMissing(const QString& path) {
    QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        rest.prepend(info.fileName());
        const QString parent = info.path();
        if (parent == existing)
            break;
        existing = parent;
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    for (const QString& piece : std::as_const(rest))
        canonical += QLatin1Char('/') + piece;
    return QDir::cleanPath(canonical);
}

void makeFolderFor(const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).path()))
        fail(QStringLiteral("cannot write %1").arg(path));
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    makeFolderFor(path);
    if (!writeFileAtomically(path, bytes))
        fail(QStringLiteral("cannot write %1").arg(path));
}

// Copies the open file into `path` atomically, a block at a time.
void writeFromFile(const QString& path, int fd, std::int64_t size) {
    makeFolderFor(path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1").arg(path));
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (std::int64_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd, block.data(), static_cast<std::size_t>(std::min<std::int64_t>(block.size(), size - done)), done);
        if (n <= 0 || out.write(block.constData(), n) != n) {
            out.cancelWriting();
            fail(QStringLiteral("cannot write %1").arg(path));
        }
        done += n;
    }
    if (!out.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// `alias` becomes another name of `target` (a hard link put in place by a rename), or a copy
// where the file system has no links.
void writeAlias(const QString& alias, const QString& target, int fd, std::int64_t size) {
    const QString temporary = alias + QStringLiteral(".link-tmp");
    QFile::remove(temporary);
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(temporary).constData()) == 0 &&
        ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(alias).constData()) == 0)
        return;
    QFile::remove(temporary);
    writeFromFile(alias, fd, size);
}

// Deletes what `written` does not name below `folder`/`area`; folders left empty go too.
void removeUnwritten(const QString& folder, const QString& area, const QSet<QString>& written) {
    const QString top = folder + QLatin1Char('/') + area;
    QDirIterator files(top, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!written.contains(QDir(folder).relativeFilePath(path)) && !QFile::remove(path))
            fail(QStringLiteral("cannot remove %1").arg(path));
    }
    QDirIterator folders(top, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList all;
    while (folders.hasNext())
        all.append(folders.next());
    std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& path : std::as_const(all))
        QDir().rmdir(path); // only when empty
}

} // namespace

int exportStaticStore(CampaignStore& store, const QString& folder, bool clean) {
    const QString root = QFileInfo(store.root()).canonicalFilePath();
    const QString target = canonicalEvenIfMissing(folder);
    // An export inside the root would be read back as part of the store by the next export.
    if (!root.isEmpty() && (target == root || target.startsWith(root + QLatin1Char('/'))))
        fail(QStringLiteral("the export folder %1 is inside the store folder %2").arg(folder, store.root()));

    // One snapshot throughout: files changing meanwhile fail the export rather than mix two states.
    const std::shared_ptr<const StoreSnapshot> snapshot = store.snapshot();
    QSet<QString> written;
    for (const StoreCampaign& campaign : snapshot->campaigns) {
        std::shared_ptr<const BuiltPackage> package;
        try {
            package = store.packages().build(snapshot->packageJob(campaign));
        } catch (const std::exception& e) {
            fail(QStringLiteral("the package of %1 cannot be built: %2").arg(campaign.slug, QString::fromUtf8(e.what())));
        }
        const QString hashedName = QStringLiteral("packages/%1-%2.zip").arg(campaign.slug, package->sha256);
        const QString plainName = QStringLiteral("packages/%1.zip").arg(campaign.slug);
        const QString hashed = folder + QLatin1Char('/') + hashedName;
        // Named by content: one already there holds these very bytes.
        if (QFileInfo(hashed).size() != package->size || !QFileInfo(hashed).isFile())
            writeFromFile(hashed, package->fd.get(), package->size);
        writeAlias(folder + QLatin1Char('/') + plainName, hashed, package->fd.get(), package->size);
        written << hashedName << plainName;
        if (const PackageFile* cover = campaign.cover ? campaign.file(*campaign.cover) : nullptr) {
            QString error;
            const UniqueFd fd = openRegularBelow(snapshot->root->get(), cover->sourcePath, cover->identity, error);
            if (!fd.valid())
                fail(QStringLiteral("cannot read the cover of %1: %2").arg(campaign.slug, error));
            const QString coverName = QStringLiteral("covers/%1/%2").arg(campaign.slug, cover->entryName);
            writeFromFile(folder + QLatin1Char('/') + coverName, fd.get(), cover->identity.size);
            written << coverName;
        }
    }
    // The catalogue goes last, so it never names a package that is not there yet.
    writeBytes(folder + QStringLiteral("/api/v1/campaigns"), CampaignStore::catalogueJson(snapshot->campaigns, store.packages()));
    if (clean) {
        removeUnwritten(folder, QStringLiteral("packages"), written);
        removeUnwritten(folder, QStringLiteral("covers"), written);
    }
    return static_cast<int>(snapshot->campaigns.size());
}

} // namespace talevar::server
