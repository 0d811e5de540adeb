#pragma once

#include <QString>

class QWidget;

namespace talevar {

// The main window's size, position and maximised state between runs, kept in "talevar.ini"
// in the given folder (the application's data folder, so TALEVAR_DATA_DIR moves it with the
// box store and tests never touch a real user's settings).
class WindowPlacement {
public:
    explicit WindowPlacement(const QString& folder);

    // Puts the window where it was last; false, leaving the window alone, when nothing usable
    // was saved. Restored before show(), a maximised window shows maximised.
    bool restore(QWidget& window) const;
    // Written through QSettings, which replaces the file atomically.
    void save(const QWidget& window) const;
    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
};

// Whether the command line places the window itself (Qt's -qwindowgeometry, or -geometry on
// X11); the saved placement is then neither restored nor overwritten.
bool commandLinePlacesWindow(int argc, const char* const* argv);

} // namespace talevar
