/*
 * Turns a campaign folder into a zip package in two stages joined by a list of PackageFile. The
 * scan walks the folder, notes each regular file's identity and sorts the list; the build then
 * registers one callback source per file with libzip. File contents are not read until zip_close,
 * which drives those callbacks, so the root descriptor must stay open for the whole build. A
 * failure inside a callback is kept as text in a string shared by the build's sources, because the
 * libzip error alone would not name the file.
 */
#include "packer/package_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace talevar {

namespace {

// The text is copied out of error before the throw, so the archive that owns the error can be
// discarded while the exception travels.
[[noreturn]] void failZip(const QString& what, zip_error_t* error) {
    const QString text = QStringLiteral("%1: %2").arg(what, QString::fromUtf8(zip_error_strerror(error)));
    throw std::runtime_error(text.toStdString());
}

// Goes by the name's ending alone, in any letter case: "Cover.PNG" counts, whatever its bytes are.
bool isCompressedPicture(const QString& name) {
    const QString lower = name.toLower();
    for (const char* suffix : {".jpg", ".jpeg", ".png", ".webp", ".gif"})
        if (lower.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

// A libzip source that opens its file only when libzip reads it (so a package of thousands of
// files never holds thousands of descriptors) and only through openRegularBelow.
struct FileSource {
    // Borrowed: the source never closes it.
    int rootFd = -1;
    PackageFile file;
    QString* firstError = nullptr; // the build's first failure, in words
    UniqueFd fd;
    std::int64_t remaining = 0;
    zip_error_t error{};

    // Records the failure twice: as a libzip code, which ZIP_SOURCE_ERROR hands back later, and as
    // text, where only the build's first reason is kept. The -1 tells libzip that the command
    // failed.
    zip_int64_t fail(int zipError, const QString& reason) {
        zip_error_set(&error, zipError, 0);
        if (firstError->isEmpty())
            *firstError = reason;
        return -1;
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto* self = static_cast<FileSource*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN: {
            QString reason;
            self->fd = openRegularBelow(self->rootFd, self->file.sourcePath, self->file.identity, reason);
            if (!self->fd.valid())
                return self->fail(ZIP_ER_OPEN, reason);
            // Reset at each open, so a source opened again is read from its start with the full
            // size allowed.
            self->remaining = self->file.identity.size;
            return 0;
        }
        case ZIP_SOURCE_READ: {
            // Never more than the scan saw: a file that grew since still gives the size the
            // entry declares, and one that shrank is an error rather than a short entry.
            const auto wanted = static_cast<std::int64_t>(std::min<zip_uint64_t>(length, zip_uint64_t(self->remaining)));
            // Zero means end of data to libzip. A 10-byte file asked for 8192 bytes gives 10, then
            // 0 on the next call; an empty file gives 0 at once.
            if (wanted == 0)
                return 0;
            const ssize_t n = ::read(self->fd.get(), data, static_cast<std::size_t>(wanted));
            if (n < 0)
                return self->fail(ZIP_ER_READ, QStringLiteral("%1: read error").arg(self->file.sourcePath));
            // The file ended while bytes were still owed.
            if (n == 0)
                return self->fail(ZIP_ER_READ,
                                  QStringLiteral("%1: the file changed since the folder was read").arg(self->file.sourcePath));
            // A short read is fine: what is left stays in remaining for the next call.
            self->remaining -= n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            // Assigning an empty UniqueFd closes the descriptor now, rather than when the source
            // is freed.
            self->fd = UniqueFd();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = static_cast<zip_uint64_t>(self->file.identity.size);
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        // The last command a source gets; self must not be used after the delete.
        case ZIP_SOURCE_FREE:
            zip_error_fini(&self->error);
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// Every entry's time in MS-DOS form: 1980-01-01 00:00. Set as it is stored, so that no time
// zone comes into it.
constexpr zip_uint16_t kEntryDosDate = (0 << 9) | (1 << 5) | 1;
// Midnight. The date above packs the years since 1980 from bit 9, the month from bit 5 and the day
// below, so 0, 1 and 1 give 33.
constexpr zip_uint16_t kEntryDosTime = 0;
// A regular file, read-write for its owner and readable by everyone (Unix mode 0100644).
constexpr zip_uint32_t kEntryAttributes = zip_uint32_t{0100644} << 16;

// The added slash keeps a sibling with the same beginning out: "/data/tale2/a.png" is not inside
// "/data/tale". An empty path is inside nothing.
bool isInside(const QString& canonicalPath, const QString& canonicalFolder) {
    return canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

void collectFiles(const QString& root, const QString& campaignRoot, const QString& folder, const QString& prefix,
                  const std::function<void(const QString&)>& onFolder, QList<PackageFile>& files) {
    if (onFolder)
        onFolder(folder);
    // Without QDir::Hidden, names starting with '.' are not listed.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = prefix + entry.fileName();
        QString source = entry.filePath();
        // Links are handled first because isDir() follows them: a linked folder would otherwise
        // pass for a real one and be walked.
        if (entry.isSymLink()) {
            if (entry.isDir())
                continue;
            source = entry.canonicalFilePath();
            if (!isInside(source, campaignRoot))
                continue;
        } else if (entry.isDir()) {
            collectFiles(root, campaignRoot, entry.filePath(), name + QLatin1Char('/'), onFolder, files);
            continue;
        }
        FileIdentity identity;
        if (!regularFileIdentity(source, identity))
            continue;
        // The entry keeps the name found in the folder, even for a link, while the source path is
        // that of the file it leads to. With root "/data", "/data/tale/img/a.png" becomes
        // "tale/img/a.png".
        files.append(PackageFile{name, source.mid(root.size() + 1), identity});
    }
}

} // namespace

QList<PackageFile> campaignFolderFiles(const QString& root, const QString& campaignFolder,
                                       const std::function<void(const QString&)>& onFolder) {
    QList<PackageFile> files;
    collectFiles(root, campaignFolder, campaignFolder, QString(), onFolder, files);
    sortPackageFiles(files);
    return files;
}

void sortPackageFiles(QList<PackageFile>& files) {
    const QString manifest = QString::fromLatin1(kPackageManifestName);
    // false sorts before true, so the manifest's pair comes first even against "a.png"; all other
    // names compare by their second member.
    std::stable_sort(files.begin(), files.end(), [&](const PackageFile& a, const PackageFile& b) {
        return std::pair(a.entryName != manifest, a.entryName) < std::pair(b.entryName != manifest, b.entryName);
    });
}

void buildPackage(int rootFd, const QList<PackageFile>& files, const QString& targetPath) {
    int errorCode = 0;
    const QByteArray target = QFile::encodeName(targetPath);
    zip_t* archive = zip_open(target.constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!archive) {
        // With no archive to ask, the error object is made from the bare code.
        zip_error_t error;
        zip_error_init_with_code(&error, errorCode);
        failZip(QStringLiteral("cannot create %1").arg(targetPath), &error);
    }
    // Declared outside the try block because the sources point to it and may live until
    // zip_discard in the handler.
    QString firstError;
    try {
        for (const PackageFile& file : files) {
            // Ours to delete only until zip_source_function succeeds; from then on the source owns
            // it and deletes it on ZIP_SOURCE_FREE.
            auto* state = new FileSource{rootFd, file, &firstError, {}, 0, {}};
            zip_error_init(&state->error);
            zip_source_t* source = zip_source_function(archive, &FileSource::callback, state);
            if (!source) {
                zip_error_fini(&state->error);
                delete state;
                failZip(QStringLiteral("cannot add %1 to the package").arg(file.entryName), zip_get_error(archive));
            }
            const QByteArray name = file.entryName.toUtf8();
            const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                // The archive takes over the source only when the add succeeds, so here it must be
                // freed by hand, which also deletes its state.
                zip_source_free(source);
                failZip(QStringLiteral("cannot add %1 to the package").arg(file.entryName), zip_get_error(archive));
            }
            const auto entry = static_cast<zip_uint64_t>(index);
            zip_set_file_compression(archive, entry, isCompressedPicture(file.entryName) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
            // Fixed times and permissions: the package depends on the files' names and bytes alone.
            if (zip_file_set_dostime(archive, entry, kEntryDosTime, kEntryDosDate, 0) < 0 ||
                zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, kEntryAttributes) < 0)
                failZip(QStringLiteral("cannot add %1 to the package").arg(file.entryName), zip_get_error(archive));
        }
        // libzip reads every source here, into a temporary file it renames to the target.
        if (zip_close(archive) < 0) {
            // The callback's own words name the file and the reason, so they win over libzip's
            // general message.
            if (!firstError.isEmpty())
                throw std::runtime_error(firstError.toStdString());
            failZip(QStringLiteral("cannot write the package"), zip_get_error(archive));
        }
    } catch (...) {
        // A failed zip_close leaves the archive open, so this one handler serves failures both
        // before and during the write; it drops the archive and its sources without writing.
        zip_discard(archive);
        throw;
    }
}

} // namespace talevar
