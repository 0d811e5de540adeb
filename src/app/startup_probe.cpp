#include "app/startup_probe.h"

#include "core/util/platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace talevar {

namespace {

// Fallback clock for platforms that cannot tell when the process was created: it starts with
// the first probe, so the figure then leaves out library loading and everything before it.
QElapsedTimer& fallbackClock() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}

} // namespace

StartupProbe::StartupProbe(QWidget& window, std::function<bool()> isReady)
    : QObject(&window), m_window(&window), m_isReady(std::move(isReady)) {
    fallbackClock();
    QWindow* handle = window.windowHandle();
    if (handle && handle->isExposed()) {
        m_exposed = true;
        QTimer::singleShot(0, this, &StartupProbe::check);
    } else if (handle) {
        handle->installEventFilter(this);
    } else {
        window.installEventFilter(this); // not shown yet: wait for its native window
    }
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event) {
    if (m_window && watched == m_window.data() && event->type() == QEvent::Show) {
        if (QWindow* handle = m_window->windowHandle()) {
            m_window->removeEventFilter(this);
            handle->installEventFilter(this);
        }
    } else if (m_window && watched == m_window->windowHandle() && event->type() == QEvent::Expose &&
               m_window->windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        m_exposed = true;
        // The expose is painted while this event is handled; look again on the next turn,
        // when what it showed is on screen.
        QTimer::singleShot(0, this, [this] {
            if (!m_reported && m_isReady())
                report();
        });
    }
    return QObject::eventFilter(watched, event);
}

void StartupProbe::check() {
    if (m_reported || !m_exposed || !m_window || !m_isReady())
        return;
    // Ready after the first frame: the change is only queued for layout and painting. Deliver
    // what is queued, so exactly the changed part is painted and flushed, as the event loop
    // would do next.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    // What was posted may hold the expose's own look, which reports as well.
    if (!m_reported)
        report();
}

void StartupProbe::report() {
    m_reported = true;
    double ms = platform::msecsSinceProcessStart();
    if (ms < 0)
        ms = static_cast<double>(fallbackClock().nsecsElapsed()) / 1e6;
    std::printf("startup: %.1f ms\n", ms);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace talevar
