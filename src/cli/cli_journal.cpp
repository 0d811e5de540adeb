/*
 * Prints the journal of one character in one campaign as a transcript. runJournal settles the
 * output format, looks up the campaign and the character, builds the journal key from both, and
 * passes the entries through transcriptText to writeTranscript. Wrong names or options end with
 * the bad-input status, while a missing database or a run without entries counts as a finding.
 */
#include "cli/cli_journal.h"

#include "core/journal/run_journal.h"
#include "core/services/atomic_file.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/services/data_paths.h"

#include <QFileInfo>

#include <cstdio>

namespace talevar::cli {

namespace {

const QString kUsage =
    QStringLiteral("usage: talevar-cli journal CHARACTER CAMPAIGN [--format md|txt|html] [-o FILE]\n"
                   "\n"
                   "Prints the journal of a character's run in a campaign: every passage, choice and roll,\n"
                   "from the journal database in the data folder (TALEVAR_DATA_DIR when set).\n"
                   "  CHARACTER           a saved character's name or id\n"
                   "  CAMPAIGN            the slug or id of an installed or shipped campaign\n"
                   "  --format F          md (the default), txt or html; without it -o FILE's extension decides\n"
                   "  -o, --output FILE   write the transcript to FILE instead of standard output\n"
                   "Exit status 1: the character has no journal in that campaign.");

} // namespace

// The text is written as UTF-8 exactly as given, with no newline added. The byte count comes from
// the encoded array, since a non-ASCII character takes more than one byte.
void writeTranscript(const QString& file, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    if (file == QLatin1String("-")) {
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
        std::fflush(stdout);
        return;
    }
    QString error;
    if (!writeFileAtomically(file, bytes, &error))
        failBadInput(QStringLiteral("cannot write %1: %2").arg(file, error));
}

int runJournal(const CliContext& context, const QStringList& given) {
    QStringList args = given;
    // Arguments is given only the long option names, so the short form is rewritten before
    // parsing. Only an argument that is exactly "-o" matches; "-oFILE" is left alone.
    for (QString& arg : args)
        if (arg == QLatin1String("-o"))
            arg = QStringLiteral("--output");
    const Arguments a(args, {QStringLiteral("--format"), QStringLiteral("--output")});
    if (a.helpRequested()) {
        printLine(kUsage);
        return kExitOk;
    }
    a.expectPositionals(2, QStringLiteral("journal CHARACTER CAMPAIGN"));
    const QString output = a.value(QStringLiteral("--output")).value_or(QStringLiteral("-"));
    // The file name gives the starting format, and an explicit --format overrides it: "-o run.html
    // --format txt" writes plain text into run.html.
    TranscriptFormat format = transcriptFormatForFile(output);
    if (const auto name = a.value(QStringLiteral("--format"))) {
        const std::optional<TranscriptFormat> named = transcriptFormatNamed(*name);
        if (!named)
            failBadInput(QStringLiteral("--format takes md, txt or html, not \"%1\"").arg(*name));
        format = *named;
    }

    // Held by shared pointer because the character service is built on the same campaign storage
    // that campaignNamed uses below.
    const auto campaigns = std::make_shared<const CampaignStorageService>(context.bundle, context.paths);
    const CharacterStorageService characters(campaigns);
    const CampaignManifest campaign = campaignNamed(a.positionals().at(1), *campaigns);
    const QString wanted = a.positionals().at(0);
    std::optional<Protagonist> hero;
    // The first match in load order wins. An id must match exactly, a name in any letter case, and
    // an earlier character matching by name is taken before a later one matching by id.
    for (const Protagonist& p : characters.loadSavedUserCharacters())
        if (!hero && (p.id == wanted || p.name.compare(wanted, Qt::CaseInsensitive) == 0))
            hero = p;
    if (!hero)
        failBadInput(QStringLiteral("no saved character named \"%1\"").arg(wanted));

    const QString database = context.paths.journal().value_or(QStringLiteral("journal.sqlite"));
    // Checked before the journal is opened, so a player who has no database yet gets the finding
    // status and a message naming the path.
    if (!QFileInfo::exists(database))
        failFinding(QStringLiteral("no journal is kept yet (%1 does not exist)").arg(database));
    RunJournal journal(database);
    // A character without an id is keyed by name. The key must equal the one the run was recorded
    // under, or the lookup finds no entries.
    const JournalKey key{hero->id.isEmpty() ? hero->name : hero->id, campaign.campaignKey()};
    const QList<JournalEntry> entries = journal.entries(key);
    if (entries.isEmpty())
        failFinding(QStringLiteral("%1 has no journal in %2").arg(hero->name, campaign.title));
    writeTranscript(output, transcriptText(campaign.title, hero->name, entries, format));
    return kExitOk;
}

} // namespace talevar::cli
