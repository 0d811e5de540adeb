#pragma once

#include <QObject>
#include <QString>

namespace talevar {

// The reader's own preferences that outlive a session: today the story text scale that
// Ctrl+plus and Ctrl+minus set. Kept in an INI file when one is given (the application uses
// the data folder's talevar.ini), only in memory otherwise, so tests never touch a real
// user's file. An unreadable or out-of-range value reads as the default.
class ReaderSettings : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinScale = 0.8;
    static constexpr double kMaxScale = 2.0;
    static constexpr double kScaleStep = 0.1;

    explicit ReaderSettings(QObject* parent = nullptr);

    // Reads the preferences from filePath and writes every later change there (atomically).
    void useFile(const QString& filePath);
    QString filePath() const { return m_filePath; }

    // 1.0 is the designed size.
    double storyTextScale() const { return m_storyTextScale; }
    // Clamped to kMinScale..kMaxScale and rounded to a tenth; saved and announced on a change.
    void setStoryTextScale(double scale);
    void growStoryText() { setStoryTextScale(m_storyTextScale + kScaleStep); }
    void shrinkStoryText() { setStoryTextScale(m_storyTextScale - kScaleStep); }
    void resetStoryText() { setStoryTextScale(1.0); }

signals:
    void storyTextScaleChanged(double scale);

private:
    QString m_filePath;
    double m_storyTextScale = 1.0;
};

} // namespace talevar
