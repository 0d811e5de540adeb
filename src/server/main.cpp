// talevar-campaign-server: the campaign store for development and for anyone who hosts
// campaigns. It serves a folder of campaign folders, or exports it as a static site.
#include "server/campaign_http_server.h"
#include "server/campaign_store.h"
#include "server/static_export.h"

#include "core/services/api_config.h"
#include "core/util/log.h"
#include "core/util/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace talevar;
using namespace talevar::server;

// The exit statuses the usage text promises to callers; change both together.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;

// The command line after parsing. Every field but root has a usable default here; parseOptions()
// fills root, because defaultRoot() needs the application object.
struct Options {
    QString root;
    QString bind = QStringLiteral("127.0.0.1");
    // The port the application looks for a development store on.
    int port = ApiConfig::kDevelopmentPort;
    // Having a value is what makes main() export and exit instead of serving.
    std::optional<QString> exportFolder;
    bool clean = false;
    QString cacheFolder; // empty: the system's temporary folder
    ServerLimits limits;
};

// Deliberately not a std::exception: main() catches it separately, so wrong arguments end with
// status 2 and other failures with 1.
struct ArgumentError {
    QString message;
};

// Flushes after each text, so the output shows up at once even when stdout is a pipe or a file,
// which are buffered in blocks.
void printLine(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// An installed server uses <prefix>/share/talevar/store, even on the machine it was built on;
// run from the build tree, it serves the source tree's store/.
QString defaultRoot() {
    // Relative to the executable, not the working directory: a binary in /opt/t/bin looks for
    // /opt/t/share/talevar/store.
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/talevar/store"));
    return QFileInfo(installed).isDir() ? installed : QStringLiteral(TALEVAR_SOURCE_STORE_DIR);
}

void printUsage() {
    // Each arg() call fills the lowest marker still left, so the calls must stay in the order of
    // %1 to %5. The defaults come from the same constants and ServerLimits the server uses, so the
    // text follows when they change.
    printLine(QStringLiteral(
        "usage: talevar-campaign-server [--root DIR] [--port N] [--bind ADDRESS] [--cache-dir DIR] [limits]\n"
        "       talevar-campaign-server [--root DIR] --export DIR [--clean]\n"
        "\n"
        "Serves every campaign folder below DIR (one folder per campaign, with its campaign.json):\n"
        "  GET /api/v1/campaigns          the catalogue (JSON)\n"
        "  GET /packages/<slug>.zip       a campaign's package, built from its folder\n"
        "  GET /packages/<slug>-<sha256>.zip  the same, at the address the catalogue names\n"
        "  GET /covers/<slug>/<file>      a campaign's cover picture\n"
        "\n"
        "  --root DIR      the folder of campaign folders (default: %1)\n"
        "  --port N        the port to listen on, 0 for any free one (default: %2)\n"
        "  --bind ADDRESS  the address to listen on (default: 127.0.0.1)\n"
        "  --cache-dir DIR where built packages are kept while the server runs (default: the\n"
        "                  system's temporary folder; removed when the server stops)\n"
        "  --head-timeout S            seconds a client has to send a request's head (default: %3)\n"
        "  --send-timeout S            seconds a download may stall before it is cut off (default: %4)\n"
        "  --connections-per-address N connections one client address may hold (default: %5)\n"
        "  --export DIR    write the catalogue, packages and covers below DIR as a static site and exit\n"
        "  --clean         with --export: delete the packages and covers of campaigns no longer offered\n"
        "  --help          show this text\n"
        "  --version       show the version\n"
        "\n"
        "Stops on SIGINT (Ctrl+C) or SIGTERM. Exit status: 0 success, 1 failure, 2 wrong arguments.")
                  .arg(defaultRoot())
                  .arg(ApiConfig::kDevelopmentPort)
                  .arg(ServerLimits{}.headTimeoutSeconds)
                  .arg(ServerLimits{}.sendTimeoutSeconds)
                  .arg(ServerLimits{}.connectionsPerAddress));
}

// Parses the value of a limit option. "1" and "100000" pass; "0", "-5", "1.5" and empty text throw
// an ArgumentError that names the option.
int positiveNumber(const QString& name, const QString& text) {
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 1 || number > 100000)
        throw ArgumentError{QStringLiteral("%1 needs a whole number from 1 to 100000, not \"%2\"").arg(name, text)};
    return number;
}

// Reads the arguments from left to right; when an option is repeated, the last one wins. --help
// and --version print at once and set `done`, but parsing goes on, so a wrong argument after them
// still throws.
Options parseOptions(const QStringList& args, bool& done) {
    Options options;
    options.root = defaultRoot();
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args.at(i);
        std::optional<QString> inlineValue;
        // Accepts "--name=value" next to "--name value". Only the first equals sign splits:
        // "--root=/a=b" gives the name "--root" and the value "/a=b".
        if (const qsizetype eq = name.indexOf(QLatin1Char('=')); name.startsWith(QLatin1String("--")) && eq > 0) {
            inlineValue = name.mid(eq + 1);
            name.truncate(eq);
        }
        // Gives the current option's value: the inline one, or else the next argument. The second
        // case advances `i`, so a branch must call this only once, or it would swallow the
        // following argument too. The next argument is taken as it stands, even if it begins with
        // "--".
        const auto value = [&]() -> QString {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                throw ArgumentError{name + QStringLiteral(" needs a value")};
            return args.at(++i);
        };
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            printUsage();
            done = true;
        } else if (name == QLatin1String("--version")) {
            printLine(QStringLiteral("talevar-campaign-server " TALEVAR_VERSION));
            done = true;
        } else if (name == QLatin1String("--root")) {
            options.root = value();
        } else if (name == QLatin1String("--bind")) {
            options.bind = value();
        } else if (name == QLatin1String("--export")) {
            options.exportFolder = value();
        } else if (name == QLatin1String("--clean")) {
            options.clean = true;
        } else if (name == QLatin1String("--cache-dir")) {
            options.cacheFolder = value();
        } else if (name == QLatin1String("--head-timeout")) {
            options.limits.headTimeoutSeconds = positiveNumber(name, value());
        } else if (name == QLatin1String("--send-timeout")) {
            options.limits.sendTimeoutSeconds = positiveNumber(name, value());
        } else if (name == QLatin1String("--connections-per-address")) {
            options.limits.connectionsPerAddress = positiveNumber(name, value());
        } else if (name == QLatin1String("--port")) {
            const QString text = value();
            bool ok = false;
            // toInt() gives 0 for text that is no number, and 0 is a valid port here (any free
            // one), so only `ok` tells the two apart.
            options.port = text.toInt(&ok);
            if (!ok || options.port < 0 || options.port > 65535)
                throw ArgumentError{QStringLiteral("--port needs a number from 0 to 65535, not \"%1\"").arg(text)};
        } else {
            throw ArgumentError{QStringLiteral("unknown argument \"%1\" (see --help)").arg(name)};
        }
    }
    // Checked after the loop, so --clean may stand before or after --export.
    if (options.clean && !options.exportFolder)
        throw ArgumentError{QStringLiteral("--clean goes with --export")};
    return options;
}

// Every connection holds two descriptors (the event loop's and the deadline watch's copy).
void raiseOpenFileLimit() {
    // Lifts the soft limit to the hard one, which a process may do without privileges. With a soft
    // limit of 1024, two descriptors each would stop the server at about 512 connections. If the
    // call fails, the server goes on with the limit it had.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Writes the static site and returns. Failures leave as exceptions, which main() turns into status
// 1.
int runExport(CampaignStore& store, const Options& options) {
    const QString& folder = *options.exportFolder;
    // An empty catalogue written over a published store would hide every campaign in it.
    if (!QFileInfo(store.root()).isDir())
        throw std::runtime_error(QStringLiteral("the store folder %1 does not exist").arg(store.root()).toStdString());
    // Throws when a package, cover or catalogue cannot be written, so the line below is logged
    // only for a finished export.
    const int count = exportStaticStore(store, folder, options.clean);
    logLine(QStringLiteral("Exported %1 campaign(s) from %2 to %3").arg(count).arg(store.root(), folder));
    return kExitOk;
}

// Serves until Ctrl+C or a termination request. Requests are held back in every thread (see main)
// and taken here, so stopping runs as ordinary code.
int runServer(CampaignStore& store, const Options& options) {
    CampaignHttpServer server(store, options.limits);
    QString error;
    // The result is the port really in use, which differs from options.port when that is 0; a
    // negative result means failure with the reason in `error`. Binding before the packages are
    // built reports a busy port without that wait.
    const int port = server.bind(options.bind, options.port, error);
    if (port < 0) {
        logLine(QStringLiteral("error: cannot listen on %1 port %2: %3").arg(options.bind, QString::number(options.port), error));
        return kExitFailed;
    }
    // Shows the warnings about unusable folders right away, and lets the first catalogue
    // name every package by its hash.
    store.buildAll();
    logLine(QStringLiteral("Serving %1 at http://%2:%3").arg(store.root(), options.bind, QString::number(port)));

    // Written by the serving thread and read here only after join(), which orders the two
    // accesses, so it needs no atomic.
    bool served = true;
    // serve() blocks, so it gets its own thread while this one waits for a stop request. The
    // lambda refers to locals of this function, so the thread must be joined before they go away.
    std::thread serving([&] {
        served = server.serve();
        platform::wakeStopWait(); // serving ended on its own
    });
    // Returns for a signal or for the wake-up above. Without that wake-up, a server that ended by
    // itself would leave the process waiting here.
    const platform::StopRequest request = platform::waitForStopRequest();
    if (request != platform::StopRequest::Woken) {
        logLine(QStringLiteral("Stopping on %1")
                    .arg(request == platform::StopRequest::Interrupt ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM")));
        server.stop();
    }
    // Needed on both paths: destroying a std::thread that was not joined ends the process.
    serving.join();
    // After a signal the result of serve() does not count: the stop was asked for, and the status
    // is 0.
    if (request == platform::StopRequest::Woken && !served) {
        logLine(QStringLiteral("error: serving stopped unexpectedly"));
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread starts; also keeps a client that hangs up mid-download from ending the process.
    talevar::platform::holdStopRequests();

    // Must exist before parseOptions(), which uses arguments() and, through defaultRoot(),
    // applicationDirPath().
    QCoreApplication app(argc, argv);
    try {
        bool done = false;
        const Options options = parseOptions(QCoreApplication::arguments().mid(1), done);
        if (done)
            return kExitOk;
        raiseOpenFileLimit();
        // Built packages live in a folder of this process's own, removed when it ends.
        const QString cacheBase = options.cacheFolder.isEmpty() ? QDir::tempPath() : options.cacheFolder;
        // QTemporaryDir replaces the X characters to get a name not in use, so several servers can
        // share one base folder. It does not create missing parents, so the base folder must
        // exist.
        QTemporaryDir cacheFolder(cacheBase + QStringLiteral("/talevar-server-XXXXXX"));
        if (!cacheFolder.isValid())
            throw std::runtime_error(QStringLiteral("cannot make a package folder in %1").arg(cacheBase).toStdString());
        // The order of these three objects matters. They are destroyed in reverse: the store
        // first, then the cache, which joins its two builder threads, and last the folder those
        // threads write into.
        PackageCache packages(cacheFolder.path(), 2);
        CampaignStore store(options.root, packages);
        return options.exportFolder ? runExport(store, options) : runServer(store, options);
    } catch (const ArgumentError& e) {
        // Comes from parseOptions(), so no package folder or thread exists yet.
        logLine(QStringLiteral("error: ") + e.message);
        return kExitBadArguments;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("error: ") + QString::fromUtf8(e.what()));
        return kExitFailed;
    }
}
