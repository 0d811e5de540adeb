/*
 * Writes one character to a backup file or reads one back, leaving the file format to
 * CharacterBackup. Both commands parse their options, set up character storage on the context's
 * paths, open the journal and print a one-line summary. A PackageError from the backup code
 * becomes a bad-input failure. Import settles a name collision before it opens the journal, so an
 * import that is turned down never gets that far.
 */
#include "cli/cli_character_backup.h"

#include "core/journal/run_journal.h"
#include "core/services/campaign_package.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_backup.h"
#include "core/services/character_storage_service.h"

#include <QFileInfo>

#include <memory>

namespace talevar::cli {

namespace {

const QString kExportUsage = QStringLiteral(
    "usage: talevar-cli character export NAME [-o FILE]\n"
    "\n"
    "Writes the character NAME (any character the selection lists; case and outer spaces do not\n"
    "matter) to one backup file: its record with its progress in every campaign, its portrait when\n"
    "that is a picture on disk, and its journal in every campaign. FILE defaults to the character's\n"
    "file name with .talevar-character, in the current folder.");

const QString kImportUsage = QStringLiteral(
    "usage: talevar-cli character import FILE [--replace | --keep-both]\n"
    "\n"
    "Reads a character backup (.talevar-character) into the characters folder and its journals into\n"
    "the journal, with the checks and limits of the application. When a character of that name\n"
    "exists already nothing is imported and the status is 1, unless --replace (the backup takes its\n"
    "place, with its progress and journals) or --keep-both (the backup comes in as \"NAME (2)\").\n"
    "A file that is refused changes nothing; the status is then 2.");

// With mustExist, a missing database gives null, so an export does not open a journal where there
// is no file. Without it a RunJournal is made for the path either way. A context that has no
// journal path falls back to journal.sqlite in the current folder. The caller owns the result.
std::unique_ptr<RunJournal> journalOf(const CliContext& context, bool mustExist) {
    const QString database = context.paths.journal().value_or(QStringLiteral("journal.sqlite"));
    if (mustExist && !QFileInfo::exists(database))
        return nullptr;
    return std::make_unique<RunJournal>(database);
}

// Only a count of exactly 1 takes the singular: true, 1, 1 gives "with its portrait, 1 journal
// entry in 1 campaign", and false, 0, 0 gives "no portrait file, 0 journal entries in 0
// campaigns".
QString portraitAndJournalText(bool portrait, qint64 entries, int campaigns) {
    return QStringLiteral("%1, %2 journal %3 in %4 %5")
        .arg(portrait ? QStringLiteral("with its portrait") : QStringLiteral("no portrait file"))
        .arg(entries)
        .arg(entries == 1 ? QStringLiteral("entry") : QStringLiteral("entries"))
        .arg(campaigns)
        .arg(campaigns == 1 ? QStringLiteral("campaign") : QStringLiteral("campaigns"));
}

} // namespace

// Each command prints just its own part for --help; the two are joined here for the character
// command.
QString characterBackupUsage() {
    return kExportUsage + QStringLiteral("\n\n") + kImportUsage;
}

int runCharacterExport(const CliContext& context, const QStringList& given) {
    // Works on a copy because -o is rewritten. Arguments takes only words with two dashes as
    // options, so a plain -o would end up among the positionals and fail the count below.
    QStringList args = given;
    for (QString& arg : args)
        if (arg == QLatin1String("-o"))
            arg = QStringLiteral("--output");
    const Arguments a(args, {QStringLiteral("--output")});
    if (a.helpRequested()) {
        printLine(kExportUsage);
        return kExitOk;
    }
    a.expectPositionals(1, QStringLiteral("character export NAME"));
    // Brought to lower case and trimmed for the comparison with mergeKey(), so " Mira " looks for
    // "mira". The error message below uses the name as it was typed.
    const QString wanted = a.positionals().first().toLower().trimmed();
    const CharacterStorageService storage(std::make_shared<const CampaignStorageService>(context.bundle, context.paths));
    std::optional<Protagonist> character;
    // The loop runs to the end, so if two characters shared a key the later one would be taken.
    for (const Protagonist& p : storage.loadAllCharacters())
        if (p.mergeKey() == wanted)
            character = p;
    if (!character)
        failBadInput(QStringLiteral("no character is named \"%1\"").arg(a.positionals().first()));
    const QString output = a.value(QStringLiteral("--output")).value_or(characterBackupFileName(*character));
    // Null when there is no journal file yet. write() gets only the raw pointer, so the journal
    // stays owned here.
    const std::unique_ptr<RunJournal> journal = journalOf(context, true);
    try {
        const CharacterBackupSummary summary = CharacterBackup::write(*character, journal.get(), output);
        printLine(QStringLiteral("Exported %1 to %2, %3")
                      .arg(character->name, output,
                           portraitAndJournalText(summary.portrait, summary.journalEntries, summary.journalCampaigns)));
    } catch (const PackageError& e) {
        // Throws, so the success status below is reached only when the backup was written.
        failBadInput(e.message());
    }
    return kExitOk;
}

int runCharacterImport(const CliContext& context, const QStringList& args) {
    const Arguments a(args, {}, {QStringLiteral("--replace"), QStringLiteral("--keep-both")});
    if (a.helpRequested()) {
        printLine(kImportUsage);
        return kExitOk;
    }
    a.expectPositionals(1, QStringLiteral("character import FILE"));
    const bool replace = a.isSet(QStringLiteral("--replace"));
    const bool keepBoth = a.isSet(QStringLiteral("--keep-both"));
    // Without this check --replace would win, since it is tested first when the collision mode is
    // chosen.
    if (replace && keepBoth)
        failBadInput(QStringLiteral("give either --replace or --keep-both, not both"));
    const CharacterStorageService storage(std::make_shared<const CampaignStorageService>(context.bundle, context.paths));
    try {
        const CharacterBackup backup = CharacterBackup::read(a.positionals().first(), storage);
        // failFinding throws a CliError, which the PackageError handler below does not catch, so
        // this case keeps its own exit status, apart from that of a refused file.
        if (backup.wouldReplace() && !replace && !keepBoth)
            failFinding(QStringLiteral("%1 Nothing was imported: run again with --replace to replace it, or with "
                                       "--keep-both to import the backup as \"%2\".")
                            .arg(backup.collisionText(), backup.keepBothName()));
        // The database need not exist yet, because an import may be the first thing to put journal
        // entries there.
        const std::unique_ptr<RunJournal> journal = journalOf(context, false);
        // With neither option set, this point is reached only when wouldReplace() was false, and
        // Refuse is passed. The returned character is used for the message because --keep-both can
        // change the name.
        const Protagonist imported =
            backup.import(storage, journal.get(),
                          replace    ? CharacterBackup::OnCollision::Replace
                          : keepBoth ? CharacterBackup::OnCollision::KeepBoth
                                     : CharacterBackup::OnCollision::Refuse);
        // Using --replace when the name was free still reports "Imported", as nothing was
        // replaced.
        printLine(QStringLiteral("%1 %2, %3")
                      .arg(backup.wouldReplace() && replace ? QStringLiteral("Replaced") : QStringLiteral("Imported"),
                           imported.name,
                           portraitAndJournalText(backup.hasPortrait(), backup.journalEntries(),
                                                  backup.journalCampaigns())));
    } catch (const PackageError& e) {
        failBadInput(e.message());
    }
    return kExitOk;
}

} // namespace talevar::cli
