#include "ui/kit/reader_look.h"

#include "core/services/reader_settings.h"
#include "ui/kit/palette.h"
#include "ui/kit/theme.h"

namespace talevar::theme {

namespace {

void showTheme(const QString& name) {
    ThemeManager::instance().setPalette(Palette::named(name).value_or(Palette::dark()));
}

} // namespace

void followReaderSettings(ReaderSettings& settings) {
    ThemeManager& manager = ThemeManager::instance();
    showTheme(settings.theme());
    manager.setReaderTextScale(settings.storyTextScale());
    manager.setReduceMotion(settings.reduceMotion());
    QObject::connect(&settings, &ReaderSettings::themeChanged, &manager, &showTheme);
    QObject::connect(&settings, &ReaderSettings::storyTextScaleChanged, &manager, &ThemeManager::setReaderTextScale);
    QObject::connect(&settings, &ReaderSettings::reduceMotionChanged, &manager, &ThemeManager::setReduceMotion);
}

} // namespace talevar::theme
