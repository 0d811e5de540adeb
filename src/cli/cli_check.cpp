/*
 * Runs the content checks on a campaign folder or a story file and turns the findings into printed
 * lines and a result. The check command picks the checker by the kind of path and returns an exit
 * status, while checkCampaignFolder runs only the campaign check and returns a count of errors.
 * Both print through printFindings and turn unreadable input into a bad-input failure.
 */
#include "cli/cli_check.h"

#include "core/check/content_checker.h"

#include <QFileInfo>

namespace talevar::cli {

namespace {

const QString kUsage =
    QStringLiteral("usage: talevar-cli check CAMPAIGN_DIR|STORY_FILE\n"
                   "\n"
                   "Reads a campaign folder (campaign.json, its default character and every chapter) or one\n"
                   "story file as the application does, and prints one line per finding:\n"
                   "  error|warning: <file>: <where>: <what>\n"
                   "then a last line with the counts. Errors break a run; warnings confuse a reader: unknown\n"
                   "keys, condition terms the engine treats as always true, attribute and skill names no\n"
                   "character has, a node key that differs from its id, a DC no character can make or miss,\n"
                   "items the campaign does not list, flags and items never set or given. Unreadable JSON is\n"
                   "reported with its line and column. The file format is described in docs/format.md.\n"
                   "Exit status 1 when there is at least one finding, error or warning.");

// Prints one line per finding and the counts; the exit status.
int printFindings(const Findings& findings) {
    int errors = 0;
    int warnings = 0;
    for (const Finding& f : findings) {
        (f.isError ? errors : warnings) += 1;
        // The separator belongs to this part, so a finding without a place prints "error: a.json:
        // text" and not an empty field between two colons.
        const QString where = f.where.isEmpty() ? QString() : f.where + QStringLiteral(": ");
        printLine(QStringLiteral("%1: %2: %3%4")
                      .arg(f.isError ? QStringLiteral("error") : QStringLiteral("warning"), f.file, where, f.what));
    }
    // Printed even when nothing was found, as "0 errors, 0 warnings".
    printLine(QStringLiteral("%1 %2, %3 %4")
                  .arg(errors)
                  .arg(errors == 1 ? QStringLiteral("error") : QStringLiteral("errors"))
                  .arg(warnings)
                  .arg(warnings == 1 ? QStringLiteral("warning") : QStringLiteral("warnings")));
    // Warnings alone are enough for the findings status.
    return findings.empty() ? kExitOk : kExitFindings;
}

} // namespace

int runCheck(const CliContext& context, const QStringList& args) {
    const Arguments a(args, {});
    if (a.helpRequested()) {
        printLine(kUsage);
        return kExitOk;
    }
    a.expectPositionals(1, QStringLiteral("check CAMPAIGN_DIR|STORY_FILE"));
    const QString path = a.positionals().first();
    // Only folders are tested here. Any other path, even one that does not exist, goes on to
    // checkStoryContent.
    if (QFileInfo(path).isDir() && !isCampaignFolder(path))
        failBadInput(QStringLiteral("%1: the folder holds no campaign.json").arg(path));
    try {
        return printFindings(QFileInfo(path).isDir() ? checkCampaignContent(context.bundle, path)
                                                     : checkStoryContent(context.bundle, path));
    } catch (const UnreadableCheckInput& e) {
        // Throws, so no return is needed after the handler.
        failBadInput(QString::fromUtf8(e.what()));
    }
}

int checkCampaignFolder(const CliContext& context, const QString& folder) {
    try {
        const Findings findings = checkCampaignContent(context.bundle, folder);
        printFindings(findings);
        // The status from printFindings is not used: three warnings and no error return 0 here,
        // while the check command would report findings.
        return static_cast<int>(errorCount(findings));
    } catch (const UnreadableCheckInput& e) {
        failBadInput(QString::fromUtf8(e.what()));
    }
}

} // namespace talevar::cli
