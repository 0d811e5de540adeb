/*
 * Holds what the commands share: argument and number parsing, output to standard output, and the
 * lookup of campaigns and chapters. Bad input is raised as a CliError that carries the exit
 * status, so callers can use returned values without checking them again. Arguments sorts the
 * words once in its constructor and is only read afterwards. For campaigns, a folder, slug or id
 * leads to a manifest, and the chapter helpers then choose within that manifest.
 */
#include "cli/cli_common.h"

#include "core/json/json_syntax_fault.h"
#include "core/services/storage_files.h"
#include "core/util/text.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace talevar::cli {

// The message is stored as UTF-8, so what() has to be decoded as UTF-8 to keep letters outside
// ASCII.
CliError::CliError(int exitCode, const QString& message)
    : std::runtime_error(message.toStdString()), m_exitCode(exitCode) {}

// Always throws. Functions such as chapterFor and campaignNamed end with this call in place of a
// return.
void failBadInput(const QString& message) {
    throw CliError(kExitBadInput, message);
}

void failFinding(const QString& message) {
    throw CliError(kExitFindings, message);
}

// A value may be joined with "=" or be the next word, whatever that word looks like: "--name
// --class" gives --name the value "--class". After a bare "--" everything is positional. Unknown
// options and missing values throw, so a finished object holds only options the command listed.
Arguments::Arguments(const QStringList& args, const QStringList& valueOptions, const QStringList& switches) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // A bare "--" is too short to be an option. Words with one dash, such as "-5", count as
        // positionals, apart from -h.
        const bool looksLikeOption = arg.startsWith(QLatin1String("--")) && arg.size() > 2;
        if (optionsEnded || !looksLikeOption) {
            if (!optionsEnded && arg == QLatin1String("--")) {
                optionsEnded = true;
                continue;
            }
            if (!optionsEnded && arg == QLatin1String("-h")) {
                m_help = true;
                continue;
            }
            m_positionals.append(arg);
            continue;
        }
        // Splits at the first "=" only, so "--name=a=b" gives the value "a=b".
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? arg : arg.left(equals);
        if (name == QLatin1String("--help")) {
            // Parsing goes on after this, so an unknown option still fails even when help was
            // asked for.
            m_help = true;
        } else if (valueOptions.contains(name)) {
            if (equals >= 0) {
                m_values.append({name, arg.mid(equals + 1)});
            } else if (i + 1 < args.size()) {
                // Moves the index too, or the value would be read again as a word of its own.
                m_values.append({name, args.at(++i)});
            } else {
                failBadInput(QStringLiteral("%1 needs a value").arg(name));
            }
        } else if (switches.contains(name) && equals < 0) {
            // A switch takes no value: "--replace=yes" fails the test above and is reported as an
            // unknown option.
            m_switches.append(name);
        } else {
            failBadInput(QStringLiteral("unknown option %1").arg(name));
        }
    }
}

QStringList Arguments::values(const QString& option) const {
    QStringList out;
    for (const auto& [name, value] : m_values)
        if (name == option)
            out.append(value);
    return out;
}

// The last one wins when an option is repeated: "--name A --name B" gives "B". An option given
// with an empty value returns an empty string, not nullopt.
std::optional<QString> Arguments::value(const QString& option) const {
    const QStringList all = values(option);
    if (all.isEmpty())
        return std::nullopt;
    return all.last();
}

// Once this returns, the positionals can be read by index up to count. With count 1 and two words,
// the message names the second, the first one too many.
void Arguments::expectPositionals(int count, const QString& usage) const {
    if (m_positionals.size() < count)
        failBadInput(QStringLiteral("missing argument: %1").arg(usage));
    if (m_positionals.size() > count)
        failBadInput(QStringLiteral("unexpected argument \"%1\" (usage: %2)").arg(m_positionals.at(count), usage));
}

std::uint64_t parseSeed(const QString& text) {
    bool ok = false;
    const qulonglong seed = text.toULongLong(&ok);
    // The conversion itself accepts a leading plus, hence the extra test. A negative number or one
    // above the range already clears ok.
    if (!ok || text.startsWith(QLatin1Char('+')))
        failBadInput(
            QStringLiteral("--seed needs a whole number from 0 to 18446744073709551615, got \"%1\"").arg(text));
    return seed;
}

int parsePositive(const QString& option, const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    // A number too large for int, such as 3000000000, clears ok and is refused like any other bad
    // text.
    if (!ok || n < 1)
        failBadInput(QStringLiteral("%1 needs a whole number of at least 1, got \"%2\"").arg(option, text));
    return n;
}

RandomSourceFactory randomFor(const std::optional<std::uint64_t>& seed) {
    return seed ? seededRandomSourceFactory(*seed) : platformRandomSourceFactory();
}

void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    // Written by length and not as a format string, so a percent sign in a story or name prints as
    // it is.
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

void printJson(const Json& value) {
    const QByteArray bytes = json::dump(value);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// An empty file is not an error and gives an empty array.
QByteArray readInputFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        failBadInput(QStringLiteral("%1: no such file").arg(path));
    if (!info.isFile())
        failBadInput(QStringLiteral("%1: not a file").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        failBadInput(QStringLiteral("%1: %2").arg(path, f.errorString()));
    return f.readAll();
}

// The text must be the same bytes that failed to parse, as the message is worked out from both.
void failUnreadable(const QString& file, const QByteArray& text, const FormatError& e) {
    failBadInput(file + QStringLiteral(": ") + readingErrorText(text, e));
}

QString cleanFolderPath(const QString& path) {
    QString clean = withForwardSlashes(path);
    // The length test keeps the root folder: "camp//" becomes "camp", but "/" stays "/".
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

bool isCampaignFolder(const QString& path) {
    return QFileInfo(path).isDir() && detail::isExistingFile(cleanFolderPath(path) + QStringLiteral("/campaign.json"));
}

// A FormatError is not caught here; campaignNamed shows how a caller turns it into a readable
// message.
CampaignManifest readCampaignFolder(const QString& folder) {
    const QString clean = cleanFolderPath(folder);
    const QByteArray bytes = readInputFile(clean + QStringLiteral("/campaign.json"));
    return CampaignManifest::fromJson(json::parse(bytes), clean, false);
}

QString chapterFileLabel(const CampaignManifest& campaign, const ChapterManifest& chapter) {
    const QString file = storyFilePath(campaign, chapter);
    // Without a story file path the label is put together from the manifest: folder "camp" and
    // path "one.json" give "camp/one.json", so a message can still name a file.
    return file.isEmpty() ? cleanFolderPath(campaign.path) + QLatin1Char('/') + chapter.path : file;
}

// Each pass covers all chapters before the next begins, so an id beats a path and a path beats a
// number: with the key "2", a chapter whose id is "2" is chosen over the chapter numbered 2.
ChapterManifest chapterFor(const CampaignManifest& campaign, const QString& key) {
    for (const ChapterManifest& c : campaign.chapters)
        if (c.id == key)
            return c;
    for (const ChapterManifest& c : campaign.chapters)
        if (c.path == key)
            return c;
    bool isNumber = false;
    const int number = key.toInt(&isNumber);
    for (const ChapterManifest& c : campaign.chapters)
        if (isNumber && c.number == number)
            return c;
    QStringList known;
    for (const ChapterManifest& c : campaign.chapters)
        known.append(QStringLiteral("%1 (%2)").arg(c.id).arg(c.number));
    failBadInput(
        QStringLiteral("campaign \"%1\" has no chapter \"%2\"; its chapters: %3")
            .arg(campaign.title, key, known.isEmpty() ? QStringLiteral("none") : known.join(QStringLiteral(", "))));
}

// Quotes for a POSIX shell. Inside single quotes a quote has to close, be escaped and open again,
// so it's becomes 'it'\''s'. An empty word does not match the pattern and becomes ''.
QString shellWord(const QString& word) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A given key is looked up among all chapters of the manifest, while the default is taken from the
// installed ones only.
ChapterManifest chapterOrFirst(const CampaignManifest& campaign, const std::optional<QString>& key) {
    if (key)
        return chapterFor(campaign, *key);
    const QList<ChapterManifest> installed = campaign.installedChapters();
    if (installed.isEmpty())
        failBadInput(QStringLiteral("campaign \"%1\" has no chapters").arg(campaign.title));
    return installed.first();
}

CampaignManifest campaignNamed(const QString& key, const CampaignStorageService& campaigns) {
    // An existing folder comes before any slug or id. If a folder of that name lacks campaign.json
    // the call fails and does not go on to the installed campaigns.
    if (QFileInfo(key).isDir()) {
        if (!isCampaignFolder(key))
            failBadInput(QStringLiteral("%1: the folder holds no campaign.json").arg(key));
        const QString folder = cleanFolderPath(QFileInfo(key).absoluteFilePath());
        try {
            return readCampaignFolder(folder);
        } catch (const FormatError& e) {
            const QString file = folder + QStringLiteral("/campaign.json");
            // The file is read again because the bytes parsed in readCampaignFolder are gone by
            // now.
            failUnreadable(file, readInputFile(file), e);
        }
    }
    for (const CampaignManifest& c : campaigns.loadAllInstalledCampaigns())
        if (c.slug == key || c.id == key)
            return c;
    failBadInput(QStringLiteral("no campaign folder, slug or id \"%1\"").arg(key));
}

} // namespace talevar::cli
