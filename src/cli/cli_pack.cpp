/*
 * Turns a campaign folder into a zip package and prints its size and SHA-256. runPack first
 * settles where the folder and the output lie, then runs the same check as the check command, and
 * builds the package last, so a refusal comes before the builder is called. Failing checks end
 * through failFinding, bad arguments and read or write errors through failBadInput.
 */
#include "cli/cli_pack.h"

#include "cli/cli_check.h"
#include "core/services/campaign_folder_name.h"
#include "packer/package_builder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace talevar::cli {

namespace {

const QString kUsage = QStringLiteral(
    "usage: talevar-cli pack CAMPAIGN_DIR [-o FILE] [--force]\n"
    "\n"
    "Checks the campaign folder as check does, then writes it as a store package: a zip file\n"
    "that the in-app store and the campaign server install as they are. Files and folders whose\n"
    "names start with '.' are left out. Entries are sorted, with fixed times and permissions,\n"
    "so the same folder always gives the same bytes.\n"
    "  -o, --output FILE  where to write the package (default: <slug>.zip in the current folder,\n"
    "                     the folder's name standing in for a missing slug)\n"
    "  --force            pack even when check finds errors\n"
    "Exit status: 0 packed, 1 not packed because check found errors, 2 wrong arguments or a\n"
    "folder or package that cannot be read or written.");

// The slug from campaign.json when it can be read, else the folder's name.
QString packageBaseName(const QString& folder) {
    // An unreadable manifest, an empty slug and a slug that is no valid folder name all lead to
    // the same fallback below.
    try {
        const CampaignManifest manifest = readCampaignFolder(folder);
        if (!manifest.slug.isEmpty() && isValidCampaignFolderName(manifest.slug))
            return manifest.slug;
    } catch (const std::exception&) {
        // check has reported why; the folder's name will do
    }
    // runPack passes a canonical path, which has no trailing slash; with one, fileName() would be
    // empty.
    return QFileInfo(folder).fileName();
}

// Hashes the finished file from disk, so the printed sum is that of the bytes stored there, as
// lower-case hex.
QByteArray sha256Of(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        failBadInput(QStringLiteral("%1: cannot be read back").arg(path));
    return hash.result().toHex();
}

} // namespace

int runPack(const CliContext& context, const QStringList& givenArgs) {
    QStringList args = givenArgs;
    // Arguments is told of the long name alone, so the short form is rewritten before parsing.
    for (QString& arg : args)
        if (arg == QLatin1String("-o"))
            arg = QStringLiteral("--output");
    const Arguments a(args, {QStringLiteral("--output")}, {QStringLiteral("--force")});
    if (a.helpRequested()) {
        printLine(kUsage);
        return kExitOk;
    }
    a.expectPositionals(1, QStringLiteral("pack CAMPAIGN_DIR"));
    // Kept as typed for the check and the messages; the canonical form below serves for comparing
    // paths.
    const QString given = a.positionals().first();
    if (!QFileInfo(given).isDir())
        failBadInput(QStringLiteral("%1: not a campaign folder").arg(given));
    if (!isCampaignFolder(given))
        failBadInput(QStringLiteral("%1: the folder holds no campaign.json").arg(given));
    const QString folder = QFileInfo(given).canonicalFilePath();

    // value_or evaluates its argument even when --output is given, so the manifest is read in both
    // cases. A relative name is resolved against the current folder.
    const QString output = QFileInfo(a.value(QStringLiteral("--output"))
                                         .value_or(packageBaseName(folder) + QStringLiteral(".zip")))
                               .absoluteFilePath();
    // A package inside the folder would be packed into the next package of that folder.
    const QString outputFolder = QFileInfo(QFileInfo(output).absolutePath()).canonicalFilePath();
    // Both sides are canonical, so a symbolic link cannot hide that they are the same place. The
    // added slash keeps siblings apart: "/a/gate-2" does not lie inside "/a/gate".
    if (outputFolder == folder || outputFolder.startsWith(folder + QLatin1Char('/')))
        failBadInput(QStringLiteral("%1: the package cannot go inside the folder it packs").arg(output));
    if (QFileInfo(output).isDir())
        failBadInput(QStringLiteral("%1: is a folder").arg(output));

    // --force lifts the refusal, not the check, which runs in both cases.
    const int errors = checkCampaignFolder(context, given);
    if (errors > 0 && !a.isSet(QStringLiteral("--force")))
        failFinding(QStringLiteral("%1: not packed: check found %2 %3 (--force packs anyway)")
                        .arg(given)
                        .arg(errors)
                        .arg(errors == 1 ? QStringLiteral("error") : QStringLiteral("errors")));

    // buildPackage gets just the bare descriptor from get(), so root must stay alive until that
    // call has returned.
    const UniqueFd root = openFolder(folder);
    if (!root.valid())
        failBadInput(QStringLiteral("%1: cannot be opened").arg(given));
    const QList<PackageFile> files = campaignFolderFiles(folder, folder);
    try {
        buildPackage(root.get(), files, output);
    } catch (const std::exception& e) {
        failBadInput(QStringLiteral("%1: not packed: %2").arg(output, QString::fromUtf8(e.what())));
    }
    // Size and hash are taken after buildPackage has returned, when the output file is complete.
    printLine(QStringLiteral("Packed %1 %2 into %3 (%4 bytes, sha256 %5)")
                  .arg(files.size())
                  .arg(files.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                  .arg(QDir::toNativeSeparators(output))
                  .arg(QFileInfo(output).size())
                  .arg(QString::fromLatin1(sha256Of(output))));
    return kExitOk;
}

} // namespace talevar::cli
