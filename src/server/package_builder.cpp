#include "server/package_builder.h"

#include "core/services/storage_files.h"

#include <zip.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace talevar::server {

namespace {

// The error stays owned by whoever holds it (a local error, the archive or a source).
[[noreturn]] void failZip(const QString& what, zip_error_t* error) {
    const QString text = QStringLiteral("%1: %2").arg(what, QString::fromUtf8(zip_error_strerror(error)));
    throw std::runtime_error(text.toStdString());
}

bool isCompressedPicture(const QString& name) {
    const QString lower = name.toLower();
    for (const char* suffix : {".jpg", ".jpeg", ".png", ".webp", ".gif"})
        if (lower.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

struct SourceDeleter {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceDeleter>;

// The bytes an in-memory zip source holds after its archive was closed.
QByteArray sourceBytes(zip_source_t* source) {
    if (zip_source_open(source) < 0)
        failZip(QStringLiteral("cannot read the package back"), zip_source_error(source));
    QByteArray bytes;
    char chunk[64 * 1024];
    zip_int64_t n = 0;
    while ((n = zip_source_read(source, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<qsizetype>(n));
    zip_source_close(source);
    if (n < 0)
        failZip(QStringLiteral("cannot read the package back"), zip_source_error(source));
    return bytes;
}

} // namespace

QByteArray buildPackage(const QList<PackageFile>& files) {
    zip_error_t error;
    zip_error_init(&error);
    SourcePtr target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target)
        failZip(QStringLiteral("cannot create the package"), &error);
    zip_t* archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, &error);
    if (!archive)
        failZip(QStringLiteral("cannot create the package"), &error);
    // zip_close frees the source it wrote to unless we keep a reference of our own.
    zip_source_keep(target.get());

    // libzip reads buffer sources only when the archive is closed: keep the bytes alive till then.
    std::vector<QByteArray> contents;
    contents.reserve(static_cast<std::size_t>(files.size()));
    try {
        for (const PackageFile& file : files) {
            contents.push_back(detail::readWholeFile(file.filePath));
            const QByteArray& bytes = contents.back();
            zip_source_t* source = zip_source_buffer(archive, bytes.constData(),
                                                     static_cast<zip_uint64_t>(bytes.size()), 0);
            const QByteArray name = file.entryName.toUtf8();
            const zip_int64_t index =
                source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0) {
                zip_source_free(source);
                failZip(QStringLiteral("cannot add %1 to the package").arg(file.entryName), zip_get_error(archive));
            }
            const auto entry = static_cast<zip_uint64_t>(index);
            zip_set_file_compression(archive, entry, isCompressedPicture(file.entryName) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
            // The folder's own times, so the same folder always gives the same package.
            if (file.modified.isValid())
                zip_file_set_mtime(archive, entry, static_cast<time_t>(file.modified.toSecsSinceEpoch()), 0);
        }
        if (zip_close(archive) < 0)
            failZip(QStringLiteral("cannot write the package"), zip_get_error(archive));
    } catch (...) {
        zip_discard(archive);
        throw;
    }
    return sourceBytes(target.get());
}

} // namespace talevar::server
