/*
 * Feeds the reader's settings and the desktop's colour scheme into the one ThemeManager.
 * followReaderSettings applies the current values and then connects the change signals, while
 * setSystemColorScheme records the scheme and reapplies the theme only if the followed settings
 * ask for the system one. The two may be called in either order, because the scheme is kept in
 * g_systemScheme.
 */
#include "ui/kit/reader_look.h"

#include "core/services/reader_settings.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme.h"

#include <QPointer>

namespace talevar::theme {

namespace {

SystemColorScheme g_systemScheme = SystemColorScheme::NoPreference;
// Becomes null when the settings object is destroyed, which setSystemColorScheme checks before
// reading the theme.
QPointer<ReaderSettings> g_followed;

void showTheme(const QString& name) {
    if (name == ReaderSettings::kSystemTheme) {
        ThemeManager::instance().setPalette(g_systemScheme == SystemColorScheme::PrefersLight ? Palette::light()
                                                                                               : Palette::dark());
        return;
    }
    // A name that Palette::named does not know falls back to the dark palette.
    ThemeManager::instance().setPalette(Palette::named(name).value_or(Palette::dark()));
}

} // namespace

void followReaderSettings(ReaderSettings& settings) {
    ThemeManager& manager = ThemeManager::instance();
    g_followed = &settings;
    showTheme(settings.theme());
    manager.setReaderTextScale(settings.storyTextScale());
    manager.setReduceMotion(settings.reduceMotion());
    QObject::connect(&settings, &ReaderSettings::themeChanged, &manager, &showTheme);
    QObject::connect(&settings, &ReaderSettings::storyTextScaleChanged, &manager, &ThemeManager::setReaderTextScale,
                     Qt::UniqueConnection);
    QObject::connect(&settings, &ReaderSettings::reduceMotionChanged, &manager, &ThemeManager::setReduceMotion,
                     Qt::UniqueConnection);
}

void setSystemColorScheme(SystemColorScheme scheme) {
    // Stored even when a fixed theme is in use, so that a later switch to the system theme finds
    // the current scheme.
    g_systemScheme = scheme;
    if (g_followed && g_followed->theme() == ReaderSettings::kSystemTheme)
        showTheme(ReaderSettings::kSystemTheme);
}

SystemColorScheme systemColorScheme() {
    return g_systemScheme;
}

} // namespace talevar::theme
