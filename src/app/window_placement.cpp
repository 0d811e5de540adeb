/*
 * Keeps a window's geometry in an INI file: saving stores the bytes Qt makes of it, and restoring
 * hands those bytes back to Qt. A separate scan of the arguments tells whether they already give a
 * geometry.
 */
#include "app/window_placement.h"

#include "core/util/log.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

#include <cstring>

namespace talevar {

namespace {

const QString kGeometryKey = QStringLiteral("window/geometry");

} // namespace

WindowPlacement::WindowPlacement(const QString& folder)
    : m_filePath(QDir(folder).filePath(QStringLiteral("talevar.ini"))) {}

bool WindowPlacement::restore(QWidget& window) const {
    const QSettings settings(m_filePath, QSettings::IniFormat);
    const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
    // On a first run the key is absent and the array empty, so the window is not touched.
    return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

void WindowPlacement::save(const QWidget& window) const {
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(kGeometryKey, window.saveGeometry());
    // Writes now instead of at destruction, so that status() below can tell whether the write
    // failed.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        logLine(QStringLiteral("[Window] Cannot save the window placement to %1").arg(m_filePath));
}

bool commandLinePlacesWindow(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Qt takes its own options with one dash or two.
        if (std::strncmp(arg, "--", 2) == 0)
            ++arg;
        // By now "--geometry" has been moved on to "-geometry", so one comparison covers both
        // spellings.
        if (std::strcmp(arg, "-qwindowgeometry") == 0 || std::strcmp(arg, "-geometry") == 0)
            return true;
    }
    return false;
}

} // namespace talevar
