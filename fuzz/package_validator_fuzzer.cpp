// A campaign package is a zip file from a server. The input is the package: it is checked and,
// when the check passes, unpacked into a throw-away campaigns folder. Refusals are PackageError
// or the zip reader's std::runtime_error; whatever is written must stay inside the target
// folder, and a refused unpack must leave no staging folder behind.
#include "fuzz_support.h"

#include "core/services/campaign_installer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

bool onlyTargetFolderIn(const QString& campaignsDir) {
    const QStringList entries = QDir(campaignsDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return entries.isEmpty() || entries == QStringList{QStringLiteral("fuzzed")};
}

bool everythingInside(const QString& folder) {
    const QString root = QDir(folder).canonicalPath();
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() || !info.canonicalFilePath().startsWith(root + QLatin1Char('/')))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QTemporaryDir work;
    const QString zipPath = work.filePath(QStringLiteral("package.zip"));
    {
        QFile zip(zipPath);
        if (!zip.open(QIODevice::WriteOnly))
            return 0;
        zip.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const QString campaignsDir = work.filePath(QStringLiteral("campaigns"));
    QDir().mkpath(campaignsDir);

    // Small bounds keep every run fast; the checks are the same as at full size.
    talevar::PackageLimits limits;
    limits.maxTotalBytes = 4 << 20;
    limits.maxEntries = 200;
    limits.maxManifestBytes = 1 << 20;
    talevar::PackagePlan plan;
    try {
        plan = talevar::validateCampaignPackage(zipPath, limits);
    } catch (const std::runtime_error&) {
        return 0;
    } catch (const std::exception& e) {
        talevar::fuzz::unexpectedException(e);
    }
    if (plan.totalBytes > limits.maxTotalBytes || plan.entries.size() > limits.maxEntries)
        talevar::fuzz::invariantBroken("a plan over the bounds passed the check");
    for (const talevar::PackageEntry& entry : plan.entries)
        if (!talevar::isSafePackageEntryName(entry.name))
            talevar::fuzz::invariantBroken("an unsafe entry name reached the plan");
    try {
        talevar::CampaignInstaller(campaignsDir, limits).install(zipPath, plan, QStringLiteral("fuzzed"));
    } catch (const std::runtime_error&) {
        if (!onlyTargetFolderIn(campaignsDir))
            talevar::fuzz::invariantBroken("a refused unpack left a staging folder");
        return 0;
    } catch (const std::exception& e) {
        talevar::fuzz::unexpectedException(e);
    }
    if (!onlyTargetFolderIn(campaignsDir) || !everythingInside(campaignsDir + QStringLiteral("/fuzzed")))
        talevar::fuzz::invariantBroken("an unpack wrote outside its target folder");
    return 0;
}
