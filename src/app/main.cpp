// Talevar: start-up of the desktop application.
#include "app/box_store.h"
#include "app/game_engine_app.h"
#include "core/services/asset_bundle.h"
#include "core/state/app_context.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Time for the resumed story's fades to settle before a picture of the window is taken.
constexpr int kScreenshotSettleMs = 1500;

// Saves a picture of the window once the start-up resume has run, then ends the program.
void takeScreenshotAfterResume(talevar::GameEngineApp& window, const QString& path) {
    QObject::connect(&window, &talevar::GameEngineApp::resumeFinished, &window, [&window, path] {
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
    parser.process(app);

    talevar::theme::applyTheme(app);

    // Opened before anything else runs and kept open until the process ends.
    const std::unique_ptr<talevar::BoxStore> boxes = talevar::BoxStore::openAtStartup();

    talevar::AppContext context(std::make_shared<talevar::ResourceAssetBundle>());
    // The reader's story text size lives beside the boxes, in the data folder's settings file.
    context.readerSettings().useFile(QDir(talevar::BoxStore::defaultFolder()).filePath(QStringLiteral("talevar.ini")));
    talevar::GameEngineApp window(context);
    if (parser.isSet(screenshot))
        takeScreenshotAfterResume(window, parser.value(screenshot));
    window.show();
    return app.exec();
}
