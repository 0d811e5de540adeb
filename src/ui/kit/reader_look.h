#pragma once

class QString;

namespace talevar {

class ReaderSettings;

namespace theme {

// The desktop's colour-scheme preference, as the XDG desktop portal gives it.
enum class SystemColorScheme {
    NoPreference = 0,
    PrefersDark = 1,
    PrefersLight = 2,
};

// Keeps the application's look in step with the reader's settings for as long as settings
// lives: the theme's palette, the text scale of the choices and the sheets, reduced motion.
// Applies them at once. "Follow the system" shows Light while the desktop prefers light and
// Dark otherwise (no preference, or no desktop that says).
void followReaderSettings(ReaderSettings& settings);

// The desktop's preference changed (or was first read); a reader who follows the system sees
// it at once.
void setSystemColorScheme(SystemColorScheme scheme);
SystemColorScheme systemColorScheme();

} // namespace theme
} // namespace talevar
