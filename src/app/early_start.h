#pragma once

#include "app/box_store.h"

#include <QString>

#include <future>
#include <memory>
#include <optional>

namespace talevar {

// Start-up work that needs no window system, done on a thread of its own while the toolkit
// connects to the display: loading the system's font configuration and reading the embedded
// icon font, which begin as soon as it is made, and then opening the box store in the data
// folder once openBoxStoreIn() names it (after the one-instance check, which must come first).
// Make it first thing in main: the thread that makes it stays the application's main thread.
class EarlyStart {
public:
    EarlyStart();
    // Names no folder if none was named, and waits for the work when nobody took the box store.
    ~EarlyStart();
    EarlyStart(const EarlyStart&) = delete;
    EarlyStart& operator=(const EarlyStart&) = delete;

    // The box store is opened in dataFolder once the fonts are read. Once only.
    void openBoxStoreIn(const QString& dataFolder);
    // The opened box store, once the work is done (waits for it). Once only.
    std::unique_ptr<BoxStore> takeBoxStore();

private:
    std::promise<std::optional<QString>> m_folder;
    bool m_folderNamed = false;
    std::future<std::unique_ptr<BoxStore>> m_work;
};

// Connects to the session bus on a thread of its own, once the application object exists. The
// first widget's accessibility update waits for that connection, and without a running bus
// finding or starting one takes a helper program; begun early, it happens while the window is
// built. Make it after the application object, so that it ends before that object does, and
// after the options are read (a bad one ends the program at once).
class SessionBusWarmUp {
public:
    SessionBusWarmUp();
    // Waits for the connection attempt.
    ~SessionBusWarmUp();
    SessionBusWarmUp(const SessionBusWarmUp&) = delete;
    SessionBusWarmUp& operator=(const SessionBusWarmUp&) = delete;

private:
    std::future<void> m_work;
};

} // namespace talevar
