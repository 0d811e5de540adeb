#include "core/services/campaign_package.h"

#include "core/json/json_reader.h"
#include "core/models/campaign_models.h"
#include "core/util/text.h"
#include "core/services/storage_files.h"
#include "core/services/zip_library.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace talevar {

namespace {

// Unix file-type bits as zip tools store them in the upper half of the external attributes.
constexpr zip_uint32_t kUnixTypeMask = 0170000;
constexpr zip_uint32_t kUnixSymlink = 0120000;
constexpr std::size_t kCopyChunk = std::size_t{256} << 10;

struct ZipDiscard {
    void operator()(zip_t* archive) const { zipLibrary().zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zipLibrary().zip_fclose(file); }
};
using ZipEntryFile = std::unique_ptr<zip_file_t, ZipFileClose>;

QString sizeText(std::int64_t bytes) {
    constexpr std::int64_t kMiB = std::int64_t{1} << 20;
    if (bytes >= kMiB << 10 && bytes % (kMiB << 10) == 0)
        return QStringLiteral("%1 GiB").arg(bytes / (kMiB << 10));
    if (bytes >= kMiB && bytes % kMiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / kMiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// What a zip reader's error code means for a package that is known to exist, where its own
// message would mislead: "No such file" and "File already exists" name files on the disk.
std::optional<QString> damagedPackageMessage(int zipErrorCode) {
    switch (zipErrorCode) {
    case ZIP_ER_EXISTS:
        return QStringLiteral("The package is damaged: two of its entries have the same name.");
    case ZIP_ER_NOENT:
        // An entry whose size or offset is 0xFFFFFFFF says the real value is in a ZIP64 record.
        return QStringLiteral("The package is damaged: an entry marks its size as kept in a ZIP64 record, and the "
                              "package has no such record.");
    default:
        return std::nullopt;
    }
}

// The zip reader's own message for a failed open, unless it would mislead (see above).
ZipArchive openPackage(const QString& zipPath) {
    int code = ZIP_ER_OK;
    zip_t* archive = zipLibrary().zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        if (const std::optional<QString> damaged = damagedPackageMessage(code); damaged && QFileInfo::exists(zipPath))
            throw PackageError(*damaged);
        zip_error_t error;
        zipLibrary().zip_error_init_with_code(&error, code);
        const QString message = QString::fromUtf8(zipLibrary().zip_error_strerror(&error));
        zipLibrary().zip_error_fini(&error);
        throw PackageError(message);
    }
    return ZipArchive(archive);
}

// The reader's message for the archive's last error, or the clearer one for a damaged package.
QString archiveErrorText(zip_t* archive) {
    const int code = zipLibrary().zip_error_code_zip(zipLibrary().zip_get_error(archive));
    return damagedPackageMessage(code).value_or(QString::fromUtf8(zipLibrary().zip_strerror(archive)));
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zipLibrary().zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kUnixTypeMask) == kUnixSymlink;
}

ZipEntryFile openEntry(zip_t* archive, const PackageEntry& entry) {
    zip_file_t* file = zipLibrary().zip_fopen_index(archive, static_cast<zip_uint64_t>(entry.index), 0);
    if (!file)
        throw PackageError(QStringLiteral("Cannot read %1 from the package: %2").arg(entry.name, archiveErrorText(archive)));
    return ZipEntryFile(file);
}

// Reads one entry in chunks, holding it to its declared size; sink receives each chunk.
template <typename Sink>
void readEntry(zip_t* archive, const PackageEntry& entry, std::vector<char>& buffer, Sink sink) {
    ZipEntryFile file = openEntry(archive, entry);
    std::int64_t read = 0;
    for (;;) {
        const zip_int64_t n = zipLibrary().zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0)
            throw PackageError(QStringLiteral("Cannot read %1 from the package: %2")
                                   .arg(entry.name, QString::fromUtf8(zipLibrary().zip_file_strerror(file.get()))));
        if (n == 0)
            break;
        read += n;
        // Declared sizes decided the bounds, so an entry may never grow past its own.
        if (read > entry.size)
            throw PackageError(
                QStringLiteral("The package is damaged: %1 holds more data than its declared size.").arg(entry.name));
        sink(buffer.data(), n);
    }
    if (read != entry.size)
        throw PackageError(
            QStringLiteral("The package is damaged: %1 holds less data than its declared size.").arg(entry.name));
}

// The zip file's directory: safe entries in stored order with their declared sizes; unsafe
// names and links go to skipped. Throws PackageError past maxEntries or on an unreadable entry.
QList<PackageEntry> listEntries(zip_t* archive, int maxEntries, QStringList& skipped) {
    const zip_int64_t count = zipLibrary().zip_get_num_entries(archive, 0);
    if (count > maxEntries)
        throw PackageError(QStringLiteral("The package holds %1 entries; a campaign may hold at most %2.")
                               .arg(count)
                               .arg(maxEntries));
    QList<PackageEntry> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zipLibrary().zip_stat_init(&stat);
        if (zipLibrary().zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !stat.name ||
            !(stat.valid & ZIP_STAT_SIZE))
            throw PackageError(
                QStringLiteral("The package's entry %1 cannot be read: %2").arg(i).arg(archiveErrorText(archive)));
        PackageEntry entry;
        entry.index = i;
        entry.name = QString::fromUtf8(stat.name);
        entry.isDirectory = entry.name.endsWith(QLatin1Char('/'));
        const QString path = entry.isDirectory ? entry.name.chopped(1) : entry.name;
        if (!isSafePackageEntryName(path) || isSymbolicLink(archive, static_cast<zip_uint64_t>(i))) {
            skipped.append(entry.name);
            continue;
        }
        // Sizes past what a signed count holds are refused like any other oversized entry.
        entry.size = stat.size > zip_uint64_t(std::numeric_limits<std::int64_t>::max())
                         ? std::numeric_limits<std::int64_t>::max()
                         : static_cast<std::int64_t>(stat.size);
        if (entry.isDirectory)
            entry.size = 0;
        entries.append(entry);
    }
    return entries;
}

CampaignManifest checkManifest(zip_t* archive, const PackageEntry& manifest, const PackageLimits& limits) {
    if (manifest.size > limits.maxManifestBytes)
        throw PackageError(QStringLiteral("The package's campaign.json is larger than %1, too large for a campaign "
                                          "manifest.")
                               .arg(sizeText(limits.maxManifestBytes)));
    QByteArray text;
    std::vector<char> buffer(kCopyChunk);
    readEntry(archive, manifest, buffer, [&text](const char* data, zip_int64_t n) { text.append(data, n); });
    try {
        return CampaignManifest::fromJson(json::parse(text), QString(), false);
    } catch (const std::exception& e) {
        throw PackageError(QStringLiteral("The package's campaign.json cannot be read: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

PackageError::PackageError(const QString& message) : std::runtime_error(message.toStdString()) {}

bool isSafePackageEntryName(const QString& name) {
    return !name.contains(QLatin1Char('\\')) && staysInsideFolder(name);
}

PackagePlan validateCampaignPackage(const QString& zipPath, const PackageLimits& limits) {
    const ZipArchive archive = openPackage(zipPath);
    PackagePlan plan;
    plan.entries = listEntries(archive.get(), limits.maxEntries, plan.skipped);
    std::optional<PackageEntry> manifest;
    for (const PackageEntry& entry : plan.entries) {
        if (entry.isDirectory)
            continue;
        // Compared before adding, so huge declared sizes cannot overflow the sum.
        if (entry.size > limits.maxTotalBytes - plan.totalBytes)
            throw PackageError(QStringLiteral("The package would unpack to more than %1, the most a campaign may "
                                              "take.")
                                   .arg(sizeText(limits.maxTotalBytes)));
        plan.totalBytes += entry.size;
        if (entry.name == QLatin1String("campaign.json"))
            manifest = entry;
    }
    if (!manifest)
        throw PackageError(QStringLiteral("The package has no campaign.json at its root."));
    plan.manifest = checkManifest(archive.get(), *manifest, limits);
    return plan;
}

struct PackageReader::Archive {
    ZipArchive zip;
    std::vector<char> buffer = std::vector<char>(kCopyChunk);
};

PackageReader::PackageReader(const QString& zipPath) : m_archive(new Archive{openPackage(zipPath)}) {}

PackageReader::~PackageReader() = default;

QList<PackageEntry> PackageReader::entries(int maxEntries, QStringList* skipped) {
    QStringList left;
    QList<PackageEntry> list = listEntries(m_archive->zip.get(), maxEntries, left);
    if (skipped)
        *skipped = left;
    return list;
}

std::int64_t PackageReader::entryCount() const {
    return zipLibrary().zip_get_num_entries(m_archive->zip.get(), 0);
}

void PackageReader::read(const PackageEntry& entry, const Sink& sink) {
    readEntry(m_archive->zip.get(), entry, m_archive->buffer,
              [&sink](const char* data, zip_int64_t n) { sink(data, static_cast<std::int64_t>(n)); });
}

} // namespace talevar
