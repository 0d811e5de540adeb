#pragma once

#include "core/models/campaign_models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace talevar {

// The bounds every campaign package install keeps to, in one place. Tests shrink them.
struct PackageLimits {
    // Sum of the unpacked sizes of the files written, declared and real.
    std::int64_t maxTotalBytes = std::int64_t{1} << 30;
    // Entries in the zip file, whatever they are.
    int maxEntries = 10000;
    // campaign.json is read whole to check it, so it has a bound of its own.
    std::int64_t maxManifestBytes = std::int64_t{8} << 20;
    // A download that receives nothing for this long fails; the total time is unlimited.
    std::chrono::milliseconds stallTimeout{60000};
};

// A package that must not be installed; the message says why, for the user.
class PackageError : public std::runtime_error {
public:
    explicit PackageError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// One entry of a package that will be written.
struct PackageEntry {
    std::int64_t index = 0; // position in the zip file
    QString name;           // "/"-separated path below the campaign folder
    bool isDirectory = false;
    std::int64_t size = 0; // declared unpacked size
};

// What an install of a package writes, decided before anything is written.
struct PackagePlan {
    QList<PackageEntry> entries; // in stored order
    QStringList skipped;         // unsafe names (absolute, "..", backslash, drive) and links
    std::int64_t totalBytes = 0; // declared sum over the file entries written
    CampaignManifest manifest;   // the package's campaign.json, as read when it was checked
};

// True for an entry name that stays below the campaign folder: not empty, not absolute, no
// backslash, no drive or other colon, no ".." piece.
bool isSafePackageEntryName(const QString& name);

// Reads the zip file's directory and checks it against limits: the entry count, the declared
// total, and a readable campaign manifest at the root. Unsafe entries and symbolic links are
// left out of the plan (listed in skipped). Throws PackageError naming the problem; a file
// that is not a zip file fails with the zip reader's own message, a damaged one (two entries of
// one name, a ZIP64 record that is missing) with a message that says so. Writes nothing.
PackagePlan validateCampaignPackage(const QString& zipPath, const PackageLimits& limits = {});

// An opened package whose entries are read one after the other, each held to its declared size.
class PackageReader {
public:
    // Throws PackageError when the file cannot be opened as a zip file.
    explicit PackageReader(const QString& zipPath);
    ~PackageReader();
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    // The entries in stored order with their declared sizes, as validateCampaignPackage lists
    // them: unsafe names and links are left out (and named in skipped, when given). Throws
    // PackageError past maxEntries or when an entry cannot be listed.
    QList<PackageEntry> entries(int maxEntries, QStringList* skipped = nullptr);
    // Entries in the zip file's directory, whatever they are.
    std::int64_t entryCount() const;

    using Sink = std::function<void(const char* data, std::int64_t size)>;
    // Hands the entry's content to sink in chunks. Throws PackageError when the entry cannot be
    // read or holds more or less data than it declares.
    void read(const PackageEntry& entry, const Sink& sink);

private:
    struct Archive;
    std::unique_ptr<Archive> m_archive;
};

} // namespace talevar
