#pragma once

class QString;

namespace talevar {

class ReaderSettings;

namespace theme {

// Keeps the application's look in step with the reader's settings for as long as settings
// lives: the theme's palette, the text scale of the choices and the sheets, reduced motion.
// Applies them at once; a theme that names no palette shows Dark.
void followReaderSettings(ReaderSettings& settings);

} // namespace theme
} // namespace talevar
