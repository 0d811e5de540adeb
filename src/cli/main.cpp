// talevar-cli: the campaign author's tool. It reads, plays and checks content with the
// application's own readers, engine, storage and controller.
#include "cli/cli_character.h"
#include "cli/cli_check.h"
#include "cli/cli_common.h"
#include "cli/cli_inspect.h"
#include "cli/cli_install.h"
#include "cli/cli_journal.h"
#include "cli/cli_map.h"
#include "cli/cli_new.h"
#include "cli/cli_pack.h"
#include "cli/cli_play.h"
#include "cli/cli_randomtest.h"
#include "cli/cli_rules.h"
#include "cli/cli_store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <memory>

namespace {

using namespace talevar;
using namespace talevar::cli;

struct Command {
    const char* name;
    int (*run)(const CliContext&, const QStringList&);
    const char* summary;
    // Reads or writes the campaigns folder (by name or by a path that may lie in it), so an
    // install that a crash cut short is finished or undone first.
    bool touchesLibrary;
};

const Command kCommands[] = {
    {"inspect", runInspect, "inspect story|character|campaign|catalogue PATH   print a file as the application reads it", true},
    {"eval", runEval, "eval CONDITION [--flag N=true|false]... [--item ID]...   evaluate a condition", false},
    {"roll", runRoll, "roll FORMULA [--seed N]   roll a dice formula", false},
    {"play", runPlay,
     "play CAMPAIGN [--chapter C] [--character C] [--restart] [--seed N] [--choose ID]... [--json] [--transcript FILE]",
     true},
    {"journal", runJournal, "journal CHARACTER CAMPAIGN [--format md|txt|html] [-o FILE]   print a run's journal", true},
    {"check", runCheck, "check CAMPAIGN_DIR|STORY_FILE   find content that would break or confuse a reader", true},
    {"map", runMap, "map CAMPAIGN [--chapter C] [--visited all|ID,...] (--png FILE | --json)   draw a chapter's location map",
     true},
    {"randomtest", runRandomTest, "randomtest CAMPAIGN_DIR|STORY_FILE [--runs N] [--seed S] [--max-steps M]", true},
    {"new", runNew, "new SLUG [DIR]   write a small campaign to start from", false},
    {"character", runCharacter,
     "character new --name N [--class C] [--roll SEED | --point-buy S,D,C,I,W,C] [--skills K=N,...] [--portrait FILE]\n"
     "  character export NAME [-o FILE]   write a character with its portrait and journals to a backup file\n"
     "  character import FILE [--replace | --keep-both]   read a character backup back",
     false},
    {"pack", runPack, "pack CAMPAIGN_DIR [-o FILE] [--force]   check a campaign folder and write it as a store package", true},
    {"install", runInstall, "install FILE   install a campaign package file (.talevar or .zip)", true},
    {"store", runStore, "store list|install SLUG [--server URL]   list or install campaigns of a campaign server", true},
};

void printUsage() {
    QString text = QStringLiteral("usage: talevar-cli [--assets DIR] COMMAND [ARGS]\n"
                                  "       talevar-cli --version\n"
                                  "\n"
                                  "Commands (each takes --help):\n");
    for (const Command& command : kCommands)
        text += QStringLiteral("  ") + QString::fromUtf8(command.summary) + QLatin1Char('\n');
    text +=
        QStringLiteral("\n"
                       "--assets DIR   read the asset bundle from DIR/assets instead of the compiled-in one\n"
                       "The campaign file format (every key, the condition language, actions and checks) is\n"
                       "described in docs/format.md.\n"
                       "Saved characters and campaigns live in the documents folder (TALEVAR_DOCUMENTS_DIR when set).\n"
                       "Exit status: 0 success, 1 problems found, 2 wrong arguments or unreadable input, 130 cancelled\n"
                       "by Ctrl+C.");
    printLine(text);
}

// --assets may stand anywhere on the line; it is taken out before the command sees the rest.
AssetBundlePtr takeAssetBundle(QStringList& args) {
    QString folder;
    bool given = false;
    for (qsizetype i = 0; i < args.size();) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--")) {
            break;
        } else if (arg == QLatin1String("--assets")) {
            if (i + 1 >= args.size())
                failBadInput(QStringLiteral("--assets needs a folder"));
            folder = args.at(i + 1);
            given = true;
            args.remove(i, 2);
        } else if (arg.startsWith(QLatin1String("--assets="))) {
            folder = arg.mid(9);
            given = true;
            args.remove(i);
        } else {
            ++i;
        }
    }
    if (!given)
        return std::make_shared<ResourceAssetBundle>();
    if (!QFileInfo(folder + QStringLiteral("/assets")).isDir())
        failBadInput(QStringLiteral("--assets %1: the folder holds no assets/ folder").arg(folder));
    return std::make_shared<FolderAssetBundle>(folder);
}

// Errors are one line on standard error, whatever the message holds.
void printError(const char* what) {
    QString message = QString::fromUtf8(what);
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", message.toUtf8().constData());
}

int run(QStringList args) {
    const CliContext context{takeAssetBundle(args), DataPaths::fromEnvironment()};
    if (args.isEmpty())
        failBadInput(QStringLiteral("no command given (see talevar-cli --help)"));
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        printUsage();
        return kExitOk;
    }
    if (name == QLatin1String("--version")) {
        printLine(QStringLiteral("talevar-cli " TALEVAR_VERSION));
        return kExitOk;
    }
    for (const Command& command : kCommands) {
        if (name != QLatin1String(command.name))
            continue;
        if (command.touchesLibrary)
            CampaignStorageService(context.bundle, context.paths).sweepInterruptedInstalls();
        return command.run(context, args);
    }
    failBadInput(QStringLiteral("unknown command \"%1\" (see talevar-cli --help)").arg(name));
}

// Only map and a randomtest with an HTML report draw (text needs the font system of a GUI
// application); they never need a window, so they run on the offscreen platform unless one is
// chosen.
bool commandDraws(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--assets") {
            ++i;
            continue;
        }
        if (arg.startsWith("--assets="))
            continue;
        if (arg == "map")
            return true;
        if (arg != "randomtest")
            return false;
        for (int j = i + 1; j < argc; ++j)
            if (QByteArray(argv[j]) == "--report" || QByteArray(argv[j]).startsWith("--report="))
                return true;
        return false;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> application;
    if (commandDraws(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The application's name, so that the data folder (and the run journals in it) is the one
    // the application uses.
    QCoreApplication::setApplicationName(QStringLiteral("Talevar"));
    int status = kExitOk;
    try {
        status = run(QCoreApplication::arguments().mid(1));
    } catch (const CliError& e) {
        printError(e.what());
        status = e.exitCode();
    } catch (const std::exception& e) {
        // Anything the commands did not expect still ends in one line, never a crash.
        printError(e.what());
        status = kExitBadInput;
    }
    std::fflush(stdout);
    return status;
}
