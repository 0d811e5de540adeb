// Talevar: start-up of the desktop application.
#include "app/box_store.h"
#include "app/early_start.h"
#include "app/game_engine_app.h"
#include "app/startup_probe.h"
#include "app/window_placement.h"
#include "core/journal/run_journal.h"
#include "core/services/asset_bundle.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/data_paths.h"
#include "core/services/instance_guard.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "core/state/providers.h"
#include "ui/kit/theme.h"
#include "ui/views/game_shell.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Time for the resumed story's fades to settle before a picture of the window is taken.
constexpr int kScreenshotSettleMs = 1500;
// When later starts of the application are listened for even if no frame has been shown.
constexpr int kListenAtTheLatestMs = 1000;
// The indexes of "settings" and "debug" among the --open-sheet names (kSheetNames).
constexpr int kSettingsSheet = 4;
constexpr int kDebugPanelEntry = 5;

// Saves a picture of the window once the start-up resume has run, then ends the program.
// sheetEntry >= 0 first opens that entry of the game shell (0 Story, 1 Map, 2 Character,
// 3 Journal), the settings (kSettingsSheet) over whatever screen is up, or the debug panel
// (kDebugPanelEntry).
void takeScreenshotAfterResume(talevar::GameEngineApp& window, const QString& path, int sheetEntry) {
    QObject::connect(&window, &talevar::GameEngineApp::resumeFinished, &window, [&window, path, sheetEntry] {
        if (sheetEntry == kSettingsSheet)
            window.showSettings();
        else if (sheetEntry == kDebugPanelEntry)
            window.toggleDebugPanel();
        else if (sheetEntry >= 0 && window.shell())
            window.shell()->openEntry(sheetEntry);
        QTimer::singleShot(kScreenshotSettleMs, &window, [&window, path] {
            const bool saved = window.grab().save(path);
            if (!saved)
                std::fprintf(stderr, "Could not save the screenshot to %s\n", qPrintable(path));
            QApplication::exit(saved ? 0 : 1);
        });
    });
}

// The application icon at the sizes it is painted in; Qt picks the nearest for each use.
// Read as PNG by name: QIcon::addFile, or a reader left to detect the format, would load every
// image plugin to ask which one reads the file.
QIcon applicationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        QImageReader reader(QStringLiteral(":/icons/talevar-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

void describeApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Talevar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALEVAR_VERSION));
}

// The game shell's entries that --open-sheet names, at the index of each entry.
const QStringList kSheetNames{QStringLiteral("story"), QStringLiteral("map"), QStringLiteral("character"),
                              QStringLiteral("journal"), QStringLiteral("settings"), QStringLiteral("debug")};

// The application's options, added to the parser it is built with.
struct CommandLine {
    explicit CommandLine(QCommandLineParser& parser) {
        parser.setApplicationDescription(QStringLiteral("Talevar: Interactive Non-Fiction"));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(screenshot);
        parser.addOption(openSheet);
        parser.addOption(startupTime);
        parser.addOption(campaignDir);
        parser.addOption(debug);
        parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Campaign packages to install, or character backups (.talevar-character) to import."),
                                     QStringLiteral("[file...]"));
    }

    const QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("Save a PNG of the window to <file> once the last session has resumed, then quit."),
        QStringLiteral("file")};
    const QCommandLineOption openSheet{
        QStringLiteral("open-sheet"),
        QStringLiteral("With --screenshot: open the game's story, map, character or journal sheet, the settings, "
                       "or the debug panel, before the picture."),
        QStringLiteral("sheet")};
    const QCommandLineOption campaignDir{
        QStringLiteral("campaign-dir"),
        QStringLiteral("Play the campaign in <folder> straight from disk, reloading it as its files change; "
                       "the library keeps it open until it is closed there."),
        QStringLiteral("folder")};
    const QCommandLineOption debug{QStringLiteral("debug"),
                                   QStringLiteral("Let F12 open the debug panel in every campaign.")};
    const QCommandLineOption startupTime{
        QStringLiteral("startup-time"),
        QStringLiteral("Print the milliseconds from process start until the campaign library is first "
                       "painted, then quit.")};
};

bool asksForHelpOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-?" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
}

// Another Talevar owns the data folder: hands it this start's files, so that it comes to the
// front and opens them. The exit status to end with, or nothing when that instance ended
// meanwhile and this one now owns the folder and starts as usual.
std::optional<int> handOverToRunningInstance(talevar::InstanceGuard& instance, int argc, char** argv) {
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    const CommandLine options(parser);
    parser.process(core); // a bad option ends the program here, as it would in the owner
    // A campaign folder goes along with the files: the running instance plays it.
    QStringList files = parser.positionalArguments();
    if (parser.isSet(options.campaignDir))
        files << parser.value(options.campaignDir);
    switch (instance.handOver({QDir::currentPath(), files})) {
    case talevar::InstanceGuard::HandOver::Delivered:
        return 0;
    case talevar::InstanceGuard::HandOver::Failed:
        std::fprintf(stderr, "Talevar is already running on this data folder but does not answer\n");
        return 1;
    case talevar::InstanceGuard::HandOver::Claimed:
        break;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    // Help and version need no display: answer them before the window system is opened.
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        describeApplication();
        QCommandLineParser parser;
        const CommandLine options(parser);
        parser.process(core); // prints the answer and ends the program
        return 0;
    }
    // The font configuration and the icon font are read on a thread of their own from here on;
    // the box store follows once the one-instance check below has passed.
    talevar::EarlyStart early;
    // Qt takes its own options out of argv, so look for them first.
    const bool rememberPlacement = !talevar::commandLinePlacesWindow(argc, argv);

    // Named first: the data folder is named after the application.
    describeApplication();
    // The folders are resolved here, once; everything below is handed them.
    const talevar::DataPaths paths = talevar::DataPaths::fromEnvironment();
    const QString dataFolder = paths.data().value_or(QString());
    // One application per data folder: two would overwrite each other's saves. Checked before
    // anything opens the folder's files; a later start hands over and ends.
    talevar::InstanceGuard instance(dataFolder);
    if (instance.claim() == talevar::InstanceGuard::Claim::Taken) {
        if (const std::optional<int> status = handOverToRunningInstance(instance, argc, argv))
            return *status;
    }
    early.openBoxStoreIn(dataFolder);
    QApplication app(argc, argv);
    // Lets Wayland compositors match the window with its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.talevar.Talevar"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    const CommandLine options(parser);
    // Parsed rather than processed: a bad option must end the program through the return
    // below, so that the start-up work still running is waited for.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(parser.errorText()));
        return 1;
    }
    const talevar::SessionBusWarmUp sessionBus;

    // The rules of the screens after the library follow once its first frame is up.
    talevar::theme::applyThemeForFirstScreen(app);

    talevar::AppContext context(std::make_shared<talevar::ResourceAssetBundle>(), paths);
    // An install that a crash cut short is finished or undone before the library is first read.
    context.campaignStorage().sweepInterruptedInstalls();
    // The journal is opened by the first run that writes to it, not on the way to the library.
    context.gameControllerProvider().setJournal(
        std::make_shared<talevar::RunJournal>(paths.journal().value_or(QStringLiteral("journal.sqlite"))));
    // The reader's story text size lives beside the boxes, in the data folder's settings file.
    context.readerSettings().useFile(paths.settingsFile().value_or(QStringLiteral("talevar.ini")));
    context.setDebugEverywhere(parser.isSet(options.debug));
    talevar::GameEngineApp window(context);
    if (parser.isSet(options.campaignDir))
        window.setStartFolder(parser.value(options.campaignDir));
    const talevar::WindowPlacement placement(dataFolder);
    if (rememberPlacement)
        placement.restore(window);
    if (parser.isSet(options.screenshot)) {
        const int sheet = parser.isSet(options.openSheet) ? int(kSheetNames.indexOf(parser.value(options.openSheet))) : -1;
        if (parser.isSet(options.openSheet) && sheet < 0) {
            std::fprintf(stderr, "--open-sheet takes story, map, character, journal, settings or debug\n");
            return 2;
        }
        takeScreenshotAfterResume(window, parser.value(options.screenshot), sheet);
    }
    QObject::connect(&instance, &talevar::InstanceGuard::messageReceived, &window,
                     [&window](const talevar::InstanceMessage& message) {
                         window.bringToFront();
                         window.openFiles(message.absoluteFiles());
                     });
    window.show();
    // The icon and the watch on the campaigns folder wait for the first frame: decoding the icon
    // and handing every size to the window system, or listing the campaign folders, would delay it.
    // Package files named on the command line are offered once the library is up.
    const QStringList files = talevar::InstanceMessage{QDir::currentPath(), parser.positionalArguments()}.absoluteFiles();
    // Later starts are listened for once the first frame is up: one that comes sooner waits
    // and retries, and opening the socket would delay the frame. A window that is never shown
    // (started minimised) listens after a second all the same.
    QTimer::singleShot(kListenAtTheLatestMs, &instance, [&instance] { instance.listen(); });
    QObject::connect(&window, &talevar::GameEngineApp::resumeFinished, &app, [&context, &window, &instance, files] {
        instance.listen();
        QApplication::setWindowIcon(applicationIcon());
        context.keepCampaignListCurrent();
        context.watchDevelopmentFolders();
        window.openFiles(files);
    });
    if (parser.isSet(options.startupTime)) {
        // The library counts as painted once its campaign list has loaded (or failed) and is drawn.
        talevar::CampaignListProvider& campaigns = context.campaignListProvider();
        auto* probe = new talevar::StartupProbe(window, [&campaigns] { return !campaigns.isLoading(); });
        QObject::connect(&campaigns, &talevar::AsyncProviderBase::changed, probe, &talevar::StartupProbe::check);
    }
    // Opened on the start-up thread before anything else runs, and kept open until the process
    // ends. Taken once the window is shown, so that waiting for it never delays the window.
    const std::unique_ptr<talevar::BoxStore> boxes = early.takeBoxStore();
    const int status = app.exec();
    if (rememberPlacement)
        placement.save(window);
    return status;
}
