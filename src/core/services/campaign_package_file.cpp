/*
 * Reading checks a package's name and existence first, then validates its contents and derives the
 * folder slug, and installing hands that stored plan to the installer, so both calls need the same
 * limits and an unchanged file in between.
 */
#include "core/services/campaign_package_file.h"

#include "core/services/campaign_folder_name.h"
#include "core/services/data_paths.h"

#include <QFileInfo>

namespace talevar {

bool isCampaignPackageFileName(const QString& path) {
    // Only the text after the last dot counts: "ruins.v2.ZIP" gives "ZIP" and passes,
    // "ruins.zip.bak" gives "bak" and is refused.
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("talevar"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0;
}

CampaignPackageFile CampaignPackageFile::read(const QString& path, const QString& campaignsDir,
                                              const PackageLimits& limits) {
    const QFileInfo info(path);
    if (!isCampaignPackageFileName(path))
        throw PackageError(QStringLiteral("%1 is not a campaign package: a package's name ends in .talevar or .zip.")
                               .arg(info.fileName()));
    if (!info.isFile())
        throw PackageError(QStringLiteral("There is no package file at %1.").arg(path));
    CampaignPackageFile file;
    // Kept absolute, so that a later install finds the same file even if the working directory has
    // changed.
    file.path = info.absoluteFilePath();
    file.fileBytes = info.size();
    file.plan = validateCampaignPackage(file.path, limits);
    file.slug = file.plan.manifest.campaignKey();
    // Checked before the slug becomes part of a path below.
    if (!isValidCampaignFolderName(file.slug))
        throw PackageError(invalidSlugMessage(file.slug));
    file.replacesInstalled = QFileInfo(campaignsDir + QLatin1Char('/') + file.slug).isDir();
    return file;
}

void CampaignPackageFile::install(const QString& campaignsDir, const PackageLimits& limits,
                                  const UnpackProgress& progress) const {
    if (!madeFolder(campaignsDir))
        throw std::runtime_error(QStringLiteral("Cannot create the campaigns folder %1").arg(campaignsDir).toStdString());
    CampaignInstaller(campaignsDir, limits).install(path, plan, slug, progress);
}

} // namespace talevar
