#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace talevar {

// The --startup-time measurement: once `window` is on screen and `isReady` holds, makes sure
// that state is painted, prints "startup: <ms> ms" (milliseconds since the operating system
// created the process) on standard output and quits the application with status 0.
// Attach it right after showing the window; call check() whenever readiness may have changed.
// Shared by the application and the bare-window baseline of the start-up benchmark.
class StartupProbe : public QObject {
    Q_OBJECT
public:
    StartupProbe(QWidget& window, std::function<bool()> isReady);

    void check();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    QPointer<QWidget> m_window;
    std::function<bool()> m_isReady;
    bool m_exposed = false;
    bool m_reported = false;
};

} // namespace talevar
