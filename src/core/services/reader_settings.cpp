#include "core/services/reader_settings.h"

#include "core/util/log.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace talevar {

namespace {

const QString kStoryTextScaleKey = QStringLiteral("reader/storyTextScale");

double normalisedScale(double scale) {
    const double clamped = std::clamp(scale, ReaderSettings::kMinScale, ReaderSettings::kMaxScale);
    return std::round(clamped * 10.0) / 10.0;
}

} // namespace

ReaderSettings::ReaderSettings(QObject* parent) : QObject(parent) {}

void ReaderSettings::useFile(const QString& filePath) {
    m_filePath = filePath;
    const QSettings settings(m_filePath, QSettings::IniFormat);
    bool ok = false;
    const double stored = settings.value(kStoryTextScaleKey).toDouble(&ok);
    const double scale = ok && std::isfinite(stored) ? normalisedScale(stored) : 1.0;
    if (scale != m_storyTextScale) {
        m_storyTextScale = scale;
        emit storyTextScaleChanged(scale);
    }
}

void ReaderSettings::setStoryTextScale(double scale) {
    if (!std::isfinite(scale))
        return;
    const double next = normalisedScale(scale);
    if (next == m_storyTextScale)
        return;
    m_storyTextScale = next;
    if (!m_filePath.isEmpty()) {
        // QSettings writes the INI file through a temporary file and a rename.
        QDir().mkpath(QFileInfo(m_filePath).absolutePath());
        QSettings settings(m_filePath, QSettings::IniFormat);
        settings.setValue(kStoryTextScaleKey, next);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            logLine(QStringLiteral("[ReaderSettings] Cannot save the story text size to ") + m_filePath);
    }
    emit storyTextScaleChanged(next);
}

} // namespace talevar
