// "Follow the system" against a real desktop-portal Settings service on a private session bus.
#ifdef TALEVAR_HAVE_QTDBUS
#include "app/desktop_color_scheme.h"
#include "app/game_engine_app.h"
#include "core/services/reader_settings.h"
#include "ui/kit/reader_look.h"
#include "ui/kit/theme.h"
#include "ui/views/game_shell.h"
#include "ui/views/situation_choices_view.h"
#include "ui/views/story_body.h"
#include "ui/views/story_fixture.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

using namespace talevar;

namespace {

// The part of org.freedesktop.portal.Settings the application uses, answering with a scheme
// the test sets (1 dark, 2 light) and announcing each change as the portal does.
class PortalSettings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 2;
    int reads = 0;

    void switchTo(uint next) {
        scheme = next;
        emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                            QDBusVariant(QVariant::fromValue(next)));
    }

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key) {
        ++reads;
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(scheme));
        return QDBusVariant(QVariant::fromValue(0u));
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

// A session bus of the test's own (dbus-daemon), made the process's session bus.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForReadyRead(10000))
            return;
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    ~PrivateSessionBus() {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QString address;

private:
    QProcess m_daemon;
};

QColor storyBackground(GameEngineApp& app) {
    QLabel* text = app.shell()->body()->situation()->storyText();
    const QPoint left = text->mapTo(&app, QPoint(-6, text->height() / 2));
    return app.grab().toImage().pixelColor(left);
}

TEST(DesktopColorSchemeTest, FollowingTheSystemTakesTheDesktopsLightOrDarkAsItChanges) {
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    // The client reaches the bus through the process's session bus; the portal has its own connection.
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, QStringLiteral("portal"));
    ASSERT_TRUE(service.isConnected());
    PortalSettings portal;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    test::StoryFixture fixture;
    fixture.ctx.readerSettings().setTheme(QStringLiteral("system"));
    ASSERT_TRUE(fixture.start());
    {
        GameEngineApp app(fixture.ctx);
        app.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
        ASSERT_NE(app.shell(), nullptr);
        const theme::ThemeManager& look = theme::ThemeManager::instance();

        // The desktop prefers light: the story turns light once the answer arrives.
        EXPECT_TRUE(QTest::qWaitFor([&look] { return look.palette() == Palette::light(); }, 5000));
        EXPECT_EQ(portal.reads, 1);
        EXPECT_EQ(storyBackground(app), Palette::light().color(ColorRole::Background));

        // The desktop switches while the application runs, and back.
        for (const auto& [scheme, palette] : {std::pair{1u, Palette::dark()}, std::pair{2u, Palette::light()}}) {
            SCOPED_TRACE(scheme);
            portal.switchTo(scheme);
            EXPECT_TRUE(QTest::qWaitFor([&look, p = palette] { return look.palette() == p; }, 5000));
            EXPECT_EQ(storyBackground(app), palette.color(ColorRole::Background));
        }

        // A chosen theme no longer follows the desktop.
        fixture.ctx.readerSettings().setTheme(QStringLiteral("sepia"));
        portal.switchTo(1);
        QTest::qWait(200);
        EXPECT_EQ(look.palette(), Palette::sepia());
    }
    theme::setSystemColorScheme(theme::SystemColorScheme::NoPreference);
    theme::ThemeManager::instance().setPalette(Palette::dark());
}

TEST(DesktopColorSchemeTest, WithoutAPortalFollowingTheSystemShowsDark) {
    // Nothing on the bus owns the portal's name: the call fails, and nothing waits for it.
    PrivateSessionBus bus;
    DesktopColorScheme scheme;
    int reports = 0;
    QObject::connect(&scheme, &DesktopColorScheme::schemeChanged, [&reports] { ++reports; });
    scheme.start();
    test::StoryFixture fixture;
    fixture.ctx.readerSettings().setTheme(QStringLiteral("system"));
    theme::followReaderSettings(fixture.ctx.readerSettings());
    QTest::qWait(300);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(scheme.scheme(), theme::SystemColorScheme::NoPreference);
    EXPECT_EQ(theme::ThemeManager::instance().palette(), Palette::dark());
}

} // namespace

#include "desktop_color_scheme_test.moc"
#endif
