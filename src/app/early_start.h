#pragma once

#include "app/box_store.h"

#include <future>
#include <memory>

namespace talevar {

// Start-up work that needs no window system, done on a thread of its own while the toolkit
// connects to the display: loading the system's font configuration, reading the embedded
// icon font and opening the box store. Start it before the application object, once the
// application's name is set (the box store's folder depends on it).
class EarlyStart {
public:
    EarlyStart();
    // Waits for the work when nobody took the box store.
    ~EarlyStart();
    EarlyStart(const EarlyStart&) = delete;
    EarlyStart& operator=(const EarlyStart&) = delete;

    // The opened box store, once the work is done (waits for it). Once only.
    std::unique_ptr<BoxStore> takeBoxStore();

private:
    std::future<std::unique_ptr<BoxStore>> m_work;
};

} // namespace talevar
