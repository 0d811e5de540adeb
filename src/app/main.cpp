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
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "core/state/providers.h"
#include "ui/kit/theme.h"
#include "ui/views/game_shell.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Time for the resumed story's fades to settle before a picture of the window is taken.
constexpr int kScreenshotSettleMs = 1500;

// Saves a picture of the window once the start-up resume has run, then ends the program.
// sheetEntry >= 0 first opens that entry of the game shell (0 Story, 1 Map, 2 Character).
void takeScreenshotAfterResume(talevar::GameEngineApp& window, const QString& path, int sheetEntry) {
    QObject::connect(&window, &talevar::GameEngineApp::resumeFinished, &window, [&window, path, sheetEntry] {
        if (sheetEntry >= 0 && window.shell())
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
                              QStringLiteral("journal")};

// The application's options, added to the parser it is built with.
struct CommandLine {
    explicit CommandLine(QCommandLineParser& parser) {
        parser.setApplicationDescription(QStringLiteral("Talevar: Interactive Non-Fiction"));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(screenshot);
        parser.addOption(openSheet);
        parser.addOption(startupTime);
    }

    const QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("Save a PNG of the window to <file> once the last session has resumed, then quit."),
        QStringLiteral("file")};
    const QCommandLineOption openSheet{
        QStringLiteral("open-sheet"),
        QStringLiteral("With --screenshot: open the game's story, map, character or journal sheet before the picture."),
        QStringLiteral("sheet")};
    const QCommandLineOption startupTime{
        QStringLiteral("startup-time"),
        QStringLiteral("Print the milliseconds from process start until the campaign library is first "
                       "painted, then quit.")};
};

bool asksForHelpOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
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
    // Qt takes its own options out of argv, so look for them first.
    const bool rememberPlacement = !talevar::commandLinePlacesWindow(argc, argv);

    // Named first: the data folder is named after the application.
    describeApplication();
    // The folders are resolved here, once; everything below is handed them.
    const talevar::DataPaths paths = talevar::DataPaths::fromEnvironment();
    const QString dataFolder = paths.data().value_or(QString());
    talevar::EarlyStart early(dataFolder);
    QApplication app(argc, argv);
    // Opened before anything else runs and kept open until the process ends. Taken before the
    // options are read, as a bad one ends the program on the spot.
    const std::unique_ptr<talevar::BoxStore> boxes = early.takeBoxStore();
    // Lets Wayland compositors match the window with its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.talevar.Talevar"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    const CommandLine options(parser);
    parser.process(app);
    const talevar::SessionBusWarmUp sessionBus;

    talevar::theme::applyTheme(app);

    talevar::AppContext context(std::make_shared<talevar::ResourceAssetBundle>(), paths);
    // An install that a crash cut short is finished or undone before the library is first read.
    context.campaignStorage().sweepInterruptedInstalls();
    // The journal is opened by the first run that writes to it, not on the way to the library.
    context.gameControllerProvider().setJournal(
        std::make_shared<talevar::RunJournal>(paths.journal().value_or(QStringLiteral("journal.sqlite"))));
    // The reader's story text size lives beside the boxes, in the data folder's settings file.
    context.readerSettings().useFile(paths.settingsFile().value_or(QStringLiteral("talevar.ini")));
    talevar::GameEngineApp window(context);
    const talevar::WindowPlacement placement(dataFolder);
    if (rememberPlacement)
        placement.restore(window);
    if (parser.isSet(options.screenshot)) {
        const int sheet = parser.isSet(options.openSheet) ? int(kSheetNames.indexOf(parser.value(options.openSheet))) : -1;
        if (parser.isSet(options.openSheet) && sheet < 0) {
            std::fprintf(stderr, "--open-sheet takes story, map, character or journal\n");
            return 2;
        }
        takeScreenshotAfterResume(window, parser.value(options.screenshot), sheet);
    }
    window.show();
    // The icon waits for the first frame: decoding it and handing every size to the window
    // system would delay that frame.
    QObject::connect(&window, &talevar::GameEngineApp::resumeFinished, &app,
                     [] { QApplication::setWindowIcon(applicationIcon()); });
    if (parser.isSet(options.startupTime)) {
        // The library counts as painted once its campaign list has loaded (or failed) and is drawn.
        talevar::CampaignListProvider& campaigns = context.campaignListProvider();
        auto* probe = new talevar::StartupProbe(window, [&campaigns] { return !campaigns.isLoading(); });
        QObject::connect(&campaigns, &talevar::AsyncProviderBase::changed, probe, &talevar::StartupProbe::check);
    }
    const int status = app.exec();
    if (rememberPlacement)
        placement.save(window);
    return status;
}
