#pragma once

#include "ui/kit/reader_look.h"

#include <QObject>

#ifdef TALEVAR_HAVE_QTDBUS
#include <QDBusMessage>
#endif

namespace talevar {

// Reads the desktop's colour-scheme preference ("color-scheme" of "org.freedesktop.appearance")
// from the XDG desktop portal's Settings interface on the session bus, and follows its
// SettingChanged signal. Every call is asynchronous, so a slow or missing portal never holds
// up the application; where none answers, nothing is reported and the preference stays "none".
// Without QtDBus in the build it does nothing.
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    explicit DesktopColorScheme(QObject* parent = nullptr);

    // Asks the portal and starts listening for changes. Once only; later calls do nothing.
    void start();

    theme::SystemColorScheme scheme() const { return m_scheme; }

signals:
    // The preference was read or changed.
    void schemeChanged(talevar::theme::SystemColorScheme scheme);

#ifdef TALEVAR_HAVE_QTDBUS
private slots:
    // SettingChanged(group, key, value).
    void onSettingChanged(const QDBusMessage& message);
#endif

private:
    void read(const QString& method);
    void report(uint value);

    theme::SystemColorScheme m_scheme = theme::SystemColorScheme::NoPreference;
    bool m_started = false;
};

} // namespace talevar
