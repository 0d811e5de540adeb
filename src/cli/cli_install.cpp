/*
 * Installs one campaign package from a file into the user's campaigns folder and reports where it
 * went. runInstall finds the folder through CampaignStorageService, then lets CampaignPackageFile
 * read the package before it installs it; a PackageError from either step ends the command as bad
 * input.
 */
#include "cli/cli_install.h"

#include "core/services/campaign_package_file.h"
#include "core/services/campaign_storage_service.h"

namespace talevar::cli {

namespace {

const QString kUsage = QStringLiteral(
    "usage: talevar-cli install FILE\n"
    "\n"
    "Installs the campaign package FILE (.talevar, or .zip) into the documents folder, checked and\n"
    "unpacked as the campaign store does. A campaign of the same slug is replaced; players' progress\n"
    "and journals are kept.");

} // namespace

int runInstall(const CliContext& context, const QStringList& args) {
    const Arguments a(args, {});
    if (a.helpRequested()) {
        printLine(kUsage);
        return kExitOk;
    }
    a.expectPositionals(1, QStringLiteral("install FILE"));
    const CampaignStorageService storage(context.bundle, context.paths);
    // Empty when there is no documents folder; the check has to come before the dereferences
    // below.
    const std::optional<QString> campaignsDir = storage._userCampaignsDir();
    if (!campaignsDir)
        failBadInput(QStringLiteral("there is no documents folder to install into"));
    try {
        const CampaignPackageFile file = CampaignPackageFile::read(a.positionals().first(), *campaignsDir);
        file.install(*campaignsDir);
        // replacesInstalled and slug are fields of the const object that read returned. The
        // arguments go in through one arg call, so a title containing "%3" is printed literally
        // and not filled in.
        printLine(QStringLiteral("%1 \"%2\" into %3/%4")
                      .arg(file.replacesInstalled ? QStringLiteral("Updated") : QStringLiteral("Installed"),
                           file.manifest().title, *campaignsDir, file.slug));
    } catch (const PackageError& e) {
        failBadInput(e.message());
    }
    return kExitOk;
}

} // namespace talevar::cli
