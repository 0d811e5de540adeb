/*
 * Turns the desktop portal's colour-scheme number into a theme value and announces it. start()
 * subscribes to changes and then sends a first query, whose answer arrives later through the event
 * loop. Query replies and change signals both go through unwrapped() to strip their wrapping and
 * end in report(), which stores the value and emits schemeChanged.
 */
#include "app/desktop_color_scheme.h"

#ifdef TALEVAR_HAVE_QTDBUS
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

namespace talevar {

namespace {

#ifdef TALEVAR_HAVE_QTDBUS
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

// The value inside however many variants the reply wraps it in (Read adds one more than
// ReadOne).
QVariant unwrapped(QVariant value) {
    // A number wrapped twice is bare after two passes, and the third leaves the loop. The bound of
    // four ends the work on deeper nesting, returning whatever is left.
    for (int depth = 0; depth < 4; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            // A nested variant can arrive still in marshalled form, so it is extracted before its
            // content can be looked at.
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else
            break;
    }
    return value;
}
#endif

} // namespace

DesktopColorScheme::DesktopColorScheme(QObject* parent) : QObject(parent) {}

void DesktopColorScheme::start() {
    if (m_started)
        return;
    // Set before the bus is checked, so a start without a session bus is not retried by a later
    // call.
    m_started = true;
#ifdef TALEVAR_HAVE_QTDBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribing comes before the query, so a change made while the query is under way is not
    // missed.
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QDBusMessage)));
    read(QStringLiteral("ReadOne"));
#endif
}

void DesktopColorScheme::read(const QString& method) {
#ifdef TALEVAR_HAVE_QTDBUS
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, method);
    call << kAppearance << kColorScheme;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // The method name is captured by value because the reply comes after read() has returned. It
    // also ends the fallback: only a failed ReadOne asks again, so a failed Read stops there.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher* done) {
        // The watcher is still emitting its signal here, so its deletion waits for the event loop.
        done->deleteLater();
        const QDBusMessage reply = done->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            bool ok = false;
            const uint value = unwrapped(reply.arguments().constFirst()).toUInt(&ok);
            if (ok)
                report(value);
            return;
        }
        // Portals older than version 2 have Read only.
        if (method == QLatin1String("ReadOne") && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            read(QStringLiteral("Read"));
    });
#else
    Q_UNUSED(method)
#endif
}

#ifdef TALEVAR_HAVE_QTDBUS
void DesktopColorScheme::onSettingChanged(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    // The signal is sent for other settings too, so the group and key are checked before the value
    // is used.
    if (arguments.size() < 3 || arguments[0].toString() != kAppearance || arguments[1].toString() != kColorScheme)
        return;
    bool ok = false;
    const uint scheme = unwrapped(arguments[2]).toUInt(&ok);
    if (ok)
        report(scheme);
}
#endif

void DesktopColorScheme::report(uint value) {
    // Anything but 1 or 2 counts as no preference, so 0 and an unknown 3 give the same result.
    const auto scheme = value == 1 ? theme::SystemColorScheme::PrefersDark
                        : value == 2 ? theme::SystemColorScheme::PrefersLight
                                     : theme::SystemColorScheme::NoPreference;
    // Stored before the signal, so a slot that calls scheme() sees the new value. The signal is
    // sent even when the value is unchanged.
    m_scheme = scheme;
    emit schemeChanged(scheme);
}

} // namespace talevar
