// Starts like the application does, with its start-up thread made first thing in main, and then
// gives that thread ample time to reach the toolkit before the application object is made.
// Prints every message the toolkit gives while the application object is made, and ends with
// status 0 when the thread of main is the application's main thread, 1 when it is not.
#include "app/early_start.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

bool g_notMainThread = false;

void record(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::printf("%s\n", qPrintable(message));
    if (message.contains(QLatin1String("not created in the main() thread")))
        g_notMainThread = true;
}

} // namespace

int main(int argc, char** argv) {
    talevar::EarlyStart early;
    // The fonts are read by now: the start-up thread has made its first objects.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    qInstallMessageHandler(record);
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(nullptr);
    return g_notMainThread ? 1 : 0;
}
