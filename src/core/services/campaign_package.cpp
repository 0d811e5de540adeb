#include "core/services/campaign_package.h"

#include "core/json/json_reader.h"
#include "core/models/campaign_models.h"
#include "core/util/text.h"
#include "core/services/storage_files.h"
#include "core/services/zip_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace talevar {

namespace fs = std::filesystem;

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

// The zip reader's own message for a failed open, passed on unchanged.
ZipArchive openPackage(const QString& zipPath) {
    int code = ZIP_ER_OK;
    zip_t* archive = zipLibrary().zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t error;
        zipLibrary().zip_error_init_with_code(&error, code);
        const QString message = QString::fromUtf8(zipLibrary().zip_error_strerror(&error));
        zipLibrary().zip_error_fini(&error);
        throw PackageError(message);
    }
    return ZipArchive(archive);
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
        throw PackageError(QStringLiteral("Cannot read %1 from the package: %2")
                               .arg(entry.name, QString::fromUtf8(zipLibrary().zip_strerror(archive))));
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

void checkManifest(zip_t* archive, const PackageEntry& manifest, const PackageLimits& limits) {
    if (manifest.size > limits.maxManifestBytes)
        throw PackageError(QStringLiteral("The package's campaign.json is larger than %1, too large for a campaign "
                                          "manifest.")
                               .arg(sizeText(limits.maxManifestBytes)));
    QByteArray text;
    std::vector<char> buffer(kCopyChunk);
    readEntry(archive, manifest, buffer, [&text](const char* data, zip_int64_t n) { text.append(data, n); });
    try {
        CampaignManifest::fromJson(json::parse(text), QString(), false);
    } catch (const std::exception& e) {
        throw PackageError(QStringLiteral("The package's campaign.json cannot be read: ") + QString::fromUtf8(e.what()));
    }
}

void createFolder(const QString& path) {
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        throw std::runtime_error(QStringLiteral("Cannot create the folder %1").arg(path).toStdString());
}

// Moves every entry of `from` that `to` lacks into `to`, descending into folders both hold;
// records each move so that it can be undone. A folder that the package turns into a file
// would lose what it holds, so that fails.
void moveUnheldEntries(const fs::path& from, const fs::path& to, const fs::path& root,
                       std::vector<std::pair<fs::path, fs::path>>& moved) {
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(from))
        entries.push_back(e);
    for (const fs::directory_entry& e : entries) {
        const fs::path dest = to / e.path().filename();
        const fs::file_status destStatus = fs::symlink_status(dest);
        const bool isFolder = e.is_directory() && !e.is_symlink();
        if (!fs::exists(destStatus)) {
            fs::rename(e.path(), dest);
            moved.emplace_back(e.path(), dest);
        } else if (isFolder && fs::is_directory(destStatus)) {
            moveUnheldEntries(e.path(), dest, root, moved);
        } else if (isFolder) {
            throw PackageError(QStringLiteral("The package holds a file where the installed campaign has the folder %1.")
                                   .arg(QString::fromStdString(e.path().lexically_relative(root).generic_string())));
        }
        // Otherwise the package holds this file and replaces it.
    }
}

// Puts the unpacked staging folder in place of target, keeping the target's files that the
// package does not hold. On failure everything is moved back; should even that fail,
// stagingHoldsUserFiles is set so the caller does not delete what was moved.
void mergeIntoTarget(const fs::path& staging, const fs::path& target, bool& stagingHoldsUserFiles) {
    const fs::file_status targetStatus = fs::symlink_status(target);
    if (!fs::exists(targetStatus)) {
        fs::rename(staging, target);
        return;
    }
    if (!fs::is_directory(targetStatus))
        throw PackageError(QStringLiteral("Something other than a folder is in the way at %1.")
                               .arg(QString::fromStdString(target.generic_string())));

    std::vector<std::pair<fs::path, fs::path>> moved;
    fs::path previous = staging;
    previous += "-previous";
    bool swappedOut = false;
    try {
        moveUnheldEntries(target, staging, target, moved);
        fs::rename(target, previous);
        swappedOut = true;
        fs::rename(staging, target);
    } catch (...) {
        std::error_code failed;
        if (swappedOut)
            fs::rename(previous, target, failed);
        for (auto it = moved.rbegin(); it != moved.rend() && !failed; ++it)
            fs::rename(it->second, it->first, failed);
        stagingHoldsUserFiles = static_cast<bool>(failed);
        throw;
    }
    // What is left there are only the files the package replaced.
    std::error_code ignored;
    fs::remove_all(previous, ignored);
}

fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

} // namespace

PackageError::PackageError(const QString& message) : std::runtime_error(message.toStdString()) {}

bool isSafePackageEntryName(const QString& name) {
    return !name.contains(QLatin1Char('\\')) && staysInsideFolder(name);
}

bool isValidCampaignSlug(const QString& slug) {
    return !slug.isEmpty() && !slug.contains(QLatin1Char('/')) && !slug.contains(QLatin1Char('\\')) &&
           slug != QLatin1String(".") && slug != QLatin1String("..");
}

QString invalidSlugMessage(const QString& slug) {
    return QStringLiteral("Invalid campaign slug \"%1\": it must name a single folder.").arg(slug);
}

bool isStagingFolderName(const QString& name) {
    return name.startsWith(QLatin1String(kStagingFolderPrefix));
}

PackagePlan validateCampaignPackage(const QString& zipPath, const PackageLimits& limits) {
    const ZipArchive archive = openPackage(zipPath);
    const zip_int64_t count = zipLibrary().zip_get_num_entries(archive.get(), 0);
    if (count > limits.maxEntries)
        throw PackageError(QStringLiteral("The package holds %1 entries; a campaign may hold at most %2.")
                               .arg(count)
                               .arg(limits.maxEntries));

    PackagePlan plan;
    std::optional<PackageEntry> manifest;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zipLibrary().zip_stat_init(&stat);
        if (zipLibrary().zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !stat.name ||
            !(stat.valid & ZIP_STAT_SIZE))
            throw PackageError(QStringLiteral("The package's entry %1 cannot be read: %2")
                                   .arg(i)
                                   .arg(QString::fromUtf8(zipLibrary().zip_strerror(archive.get()))));
        PackageEntry entry;
        entry.index = i;
        entry.name = QString::fromUtf8(stat.name);
        entry.isDirectory = entry.name.endsWith(QLatin1Char('/'));
        const QString path = entry.isDirectory ? entry.name.chopped(1) : entry.name;
        if (!isSafePackageEntryName(path) || isSymbolicLink(archive.get(), static_cast<zip_uint64_t>(i))) {
            plan.skipped.append(entry.name);
            continue;
        }
        if (!entry.isDirectory) {
            // Compared before adding, so huge declared sizes cannot overflow the sum.
            if (stat.size > static_cast<zip_uint64_t>(limits.maxTotalBytes - plan.totalBytes))
                throw PackageError(QStringLiteral("The package would unpack to more than %1, the most a campaign may "
                                                  "take.")
                                       .arg(sizeText(limits.maxTotalBytes)));
            entry.size = static_cast<std::int64_t>(stat.size);
            plan.totalBytes += entry.size;
            if (entry.name == QLatin1String("campaign.json"))
                manifest = entry;
        }
        plan.entries.append(entry);
    }
    if (!manifest)
        throw PackageError(QStringLiteral("The package has no campaign.json at its root."));
    checkManifest(archive.get(), *manifest, limits);
    return plan;
}

void unpackCampaignPackage(const QString& zipPath, const PackagePlan& plan, const QString& campaignsDir,
                           const QString& slug, const UnpackProgress& progress) {
    if (!isValidCampaignSlug(slug))
        throw PackageError(invalidSlugMessage(slug));
    const ZipArchive archive = openPackage(zipPath);

    QTemporaryDir staging(campaignsDir + QLatin1Char('/') + QLatin1String(kStagingFolderPrefix) +
                          QStringLiteral("XXXXXX"));
    if (!staging.isValid())
        throw std::runtime_error(QStringLiteral("Cannot create a staging folder in %1: %2")
                                     .arg(campaignsDir, staging.errorString())
                                     .toStdString());
    // Temporary folders are private to their owner; a campaign folder is an ordinary one.
    QFile::setPermissions(staging.path(), QFile::permissions(campaignsDir));

    std::vector<char> buffer(kCopyChunk);
    std::int64_t written = 0;
    for (const PackageEntry& entry : plan.entries) {
        const QString path = staging.path() + QLatin1Char('/') + entry.name;
        if (entry.isDirectory) {
            createFolder(path);
            continue;
        }
        createFolder(QFileInfo(path).path());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()).toStdString());
        readEntry(archive.get(), entry, buffer, [&](const char* data, zip_int64_t n) {
            // Every entry is held to its declared size, and the declared sizes to the bound.
            written += n;
            if (out.write(data, n) != n)
                throw std::runtime_error(
                    QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()).toStdString());
            if (progress)
                progress(written, plan.totalBytes);
        });
        if (!out.flush())
            throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()).toStdString());
    }

    bool stagingHoldsUserFiles = false;
    try {
        mergeIntoTarget(nativePath(staging.path()), nativePath(campaignsDir + QLatin1Char('/') + slug),
                        stagingHoldsUserFiles);
    } catch (const fs::filesystem_error& e) {
        staging.setAutoRemove(!stagingHoldsUserFiles);
        throw std::runtime_error(QStringLiteral("Cannot move the campaign into place: %1")
                                     .arg(QString::fromLocal8Bit(e.what()))
                                     .toStdString());
    } catch (...) {
        staging.setAutoRemove(!stagingHoldsUserFiles);
        throw;
    }
    // The staging folder is the campaign folder now.
    staging.setAutoRemove(false);
}

} // namespace talevar
