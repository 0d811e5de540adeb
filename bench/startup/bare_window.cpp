// The baseline of the start-up benchmark: a bare Qt window showing one label, with the
// application's --startup-time option. It links Qt Widgets and the start-up probe only, so
// its figure is what any Qt Widgets program pays to put a first frame on screen.
#include "app/startup_probe.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption startupTime(QStringLiteral("startup-time"),
                                         QStringLiteral("Print the milliseconds until the first paint, then quit."));
    parser.addOption(startupTime);
    parser.process(app);

    QLabel label(QStringLiteral("Talevar"));
    label.resize(1280, 860);
    label.show();
    if (parser.isSet(startupTime))
        new talevar::StartupProbe(label, [] { return true; });
    return app.exec();
}
