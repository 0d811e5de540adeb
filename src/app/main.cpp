// Talevar: start-up of the desktop application.
#include "app/box_store.h"
#include "app/game_engine_app.h"
#include "core/services/asset_bundle.h"
#include "core/state/app_context.h"
#include "ui/kit/theme.h"
#include "ui/views/game_shell.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talevar"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Talevar: Interactive Non-Fiction"));
    parser.addHelpOption();
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a PNG of the window to <file> once the last session has resumed, then quit."),
        QStringLiteral("file"));
    parser.addOption(screenshot);
    const QStringList sheetNames{QStringLiteral("story"), QStringLiteral("map"), QStringLiteral("character")};
    const QCommandLineOption openSheet(
        QStringLiteral("open-sheet"),
        QStringLiteral("With --screenshot: open the game's story, map or character sheet before the picture."),
        QStringLiteral("sheet"));
    parser.addOption(openSheet);
    parser.process(app);

    talevar::theme::applyTheme(app);

    // Opened before anything else runs and kept open until the process ends.
    const std::unique_ptr<talevar::BoxStore> boxes = talevar::BoxStore::openAtStartup();

    talevar::AppContext context(std::make_shared<talevar::ResourceAssetBundle>());
    talevar::GameEngineApp window(context);
    if (parser.isSet(screenshot)) {
        const int sheet = parser.isSet(openSheet) ? int(sheetNames.indexOf(parser.value(openSheet))) : -1;
        if (parser.isSet(openSheet) && sheet < 0) {
            std::fprintf(stderr, "--open-sheet takes story, map or character\n");
            return 2;
        }
        takeScreenshotAfterResume(window, parser.value(screenshot), sheet);
    }
    window.show();
    return app.exec();
}
