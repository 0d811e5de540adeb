// Starts like the application does on one data folder, through InstanceGuard, for the
// one-instance tests, which run several of these at once and kill some. Every line it prints
// is flushed at once.
//   instance_probe DATA_DIR [FILE...]
// As the owner it prints "owner", then "received FILE" for every file a later start hands over
// (absolute paths), and runs until it is killed. As a later start it hands its files over and
// prints "handed over" (status 0); when the owner ended meanwhile it becomes the owner itself.
// Status 1 when the owner never answered, 3 when the folder cannot be guarded.
#include "core/services/instance_guard.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    talevar::InstanceGuard guard(args.first());
    talevar::InstanceGuard::Claim claim = guard.claim();
    if (claim == talevar::InstanceGuard::Claim::Unguarded)
        return 3;
    if (claim == talevar::InstanceGuard::Claim::Taken) {
        const talevar::InstanceMessage message{QDir::currentPath(), args.mid(1)};
        switch (guard.handOver(message)) {
        case talevar::InstanceGuard::HandOver::Delivered:
            say(QStringLiteral("handed over"));
            return 0;
        case talevar::InstanceGuard::HandOver::Failed:
            return 1;
        case talevar::InstanceGuard::HandOver::Claimed:
            break;
        }
    }
    QObject::connect(&guard, &talevar::InstanceGuard::messageReceived, [](const talevar::InstanceMessage& message) {
        for (const QString& file : message.absoluteFiles())
            say(QStringLiteral("received ") + file);
    });
    if (!guard.listen())
        return 1;
    say(QStringLiteral("owner"));
    return app.exec();
}
