#pragma once

#include "core/engine/random_source.h"
#include "core/check/content_checker.h"
#include "core/json/json_reader.h"
#include "core/models/game_models.h"
#include "core/services/asset_bundle.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/data_paths.h"
#include "core/state/story_loader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>

// Pieces every talevar-cli command shares: exit statuses, the error that ends a command,
// argument parsing, output and reading the author's files.
namespace talevar::cli {

inline constexpr int kExitOk = 0;
// check or randomtest found problems; play met a locked, unknown or failing choice.
inline constexpr int kExitFindings = 1;
// The arguments are wrong or the input cannot be read.
inline constexpr int kExitBadInput = 2;
// A stop request (Ctrl+C) cancelled the command before it was done; as a shell reports SIGINT.
inline constexpr int kExitCancelled = 130;

// Ends a command: main prints "error: <message>" on standard error and exits with the status.
class CliError : public std::runtime_error {
public:
    CliError(int exitCode, const QString& message);
    int exitCode() const { return m_exitCode; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_exitCode;
};

// Shorthands for the two statuses a command fails with.
[[noreturn]] void failBadInput(const QString& message);
[[noreturn]] void failFinding(const QString& message);

// What every command receives from main.
struct CliContext {
    AssetBundlePtr bundle; // the compiled-in bundle, or a folder given with --assets
    DataPaths paths;       // resolved once from the environment
};

// The options of one command. "--name value" and "--name=value" both work; "--" ends the
// options; "-5" is a positional (a formula or a number), not an option. Unknown options and
// missing values throw CliError with kExitBadInput.
class Arguments {
public:
    Arguments(const QStringList& args, const QStringList& valueOptions, const QStringList& switches = {});

    bool helpRequested() const { return m_help; }
    const QStringList& positionals() const { return m_positionals; }
    // Every value given for the option, in command-line order.
    QStringList values(const QString& option) const;
    // The last value given for the option.
    std::optional<QString> value(const QString& option) const;
    bool isSet(const QString& option) const { return m_switches.contains(option); }

    // Fails unless there are exactly `count` positionals; `usage` names them for the message.
    void expectPositionals(int count, const QString& usage) const;

private:
    QStringList m_positionals;
    QList<std::pair<QString, QString>> m_values;
    QStringList m_switches;
    bool m_help = false;
};

// A whole decimal number for --seed; kExitBadInput for anything else.
std::uint64_t parseSeed(const QString& text);
// A positive whole number for options such as --runs; kExitBadInput for anything else.
int parsePositive(const QString& option, const QString& text);
// Dice drawn from a fixed seed when one is given, else fresh platform randomness.
RandomSourceFactory randomFor(const std::optional<std::uint64_t>& seed);

// Standard output, UTF-8, one line at a time.
void printLine(const QString& line);
// One compact JSON document on one line.
void printJson(const Json& value);

// Whole file; kExitBadInput naming the file when it is missing or unreadable.
QByteArray readInputFile(const QString& path);
// Fails with kExitBadInput and "<file>: " followed by readingErrorText.
[[noreturn]] void failUnreadable(const QString& file, const QByteArray& text, const FormatError& e);
// The path as written, with "/" separators and no trailing "/".
QString cleanFolderPath(const QString& path);
// True for a folder that holds a campaign.json.
bool isCampaignFolder(const QString& path);
// Reads <folder>/campaign.json as an installed campaign; throws FormatError for bad content
// and CliError(kExitBadInput) when the file cannot be read.
CampaignManifest readCampaignFolder(const QString& folder);
// A campaign folder on disk (read as installed), else the installed or shipped campaign whose
// slug or id is key; kExitBadInput otherwise.
CampaignManifest campaignNamed(const QString& key, const CampaignStorageService& campaigns);
// The story file of a chapter for messages: its path on disk, else the chapter's folder inside
// the campaign's (compiled-in campaigns have no file on disk).
QString chapterFileLabel(const CampaignManifest& campaign, const ChapterManifest& chapter);
// The chapter of `campaign` named by id, then path, then number; kExitBadInput otherwise.
ChapterManifest chapterFor(const CampaignManifest& campaign, const QString& key);
// The chapter named by key (as chapterFor), or without a key the first installed chapter;
// kExitBadInput when the campaign has none.
ChapterManifest chapterOrFirst(const CampaignManifest& campaign, const std::optional<QString>& key);

// Quotes a word for a POSIX shell when it holds anything but letters, digits and _.-/
QString shellWord(const QString& word);

} // namespace talevar::cli
