#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace talevar {

// The typefaces the reader may choose for the story text.
enum class ReadingFont {
    Serif,        // the designed look
    SansSerif,
    OpenDyslexic, // falls back to the serif where the font is not installed
};

// The reader's own preferences that outlive a session: the story text scale that Ctrl+plus and
// Ctrl+minus set, the theme, the reading font, line spacing and width, and reduced motion.
// Kept in an INI file when one is given (the application uses the data folder's talevar.ini),
// only in memory otherwise, so tests never touch a real user's file. An unreadable, unknown or
// out-of-range value reads as the default. Every setter saves and announces a change only.
class ReaderSettings : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinScale = 0.8;
    static constexpr double kMaxScale = 2.0;
    static constexpr double kScaleStep = 0.1;
    // Line spacing as a multiple of the font's line height; the default is the designed look.
    static constexpr double kMinLineSpacing = 1.0;
    static constexpr double kMaxLineSpacing = 2.0;
    static constexpr double kDefaultLineSpacing = 1.45;
    static constexpr double kLineSpacingStep = 0.05;
    // The longest story line in characters; 0 (the default) lets the text fill its column.
    static constexpr int kMinLineWidth = 45;
    static constexpr int kMaxLineWidth = 90;
    static constexpr int kLineWidthStep = 5;
    // "Follow the system" among the themes; the others are the palettes' names.
    static inline const QString kSystemTheme = QStringLiteral("system");
    static inline const QString kDefaultTheme = QStringLiteral("dark");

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

    // The themes offered, in order: the palettes' names, then kSystemTheme.
    static QStringList themeNames();
    QString theme() const { return m_theme; }
    // An unknown name is ignored.
    void setTheme(const QString& name);

    ReadingFont readingFont() const { return m_readingFont; }
    void setReadingFont(ReadingFont font);

    double lineSpacing() const { return m_lineSpacing; }
    // Clamped to kMinLineSpacing..kMaxLineSpacing and rounded to kLineSpacingStep.
    void setLineSpacing(double spacing);

    // 0 when the story text fills its column.
    int lineWidth() const { return m_lineWidth; }
    // 0 or below lifts the limit; anything else is clamped to kMinLineWidth..kMaxLineWidth.
    void setLineWidth(int characters);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

signals:
    void storyTextScaleChanged(double scale);
    void themeChanged(const QString& name);
    void readingFontChanged(talevar::ReadingFont font);
    void lineSpacingChanged(double spacing);
    void lineWidthChanged(int characters);
    void reduceMotionChanged(bool reduce);

private:
    void save(const QString& key, const QVariant& value, const QString& what) const;

    QString m_filePath;
    double m_storyTextScale = 1.0;
    QString m_theme = kDefaultTheme;
    ReadingFont m_readingFont = ReadingFont::Serif;
    double m_lineSpacing = kDefaultLineSpacing;
    int m_lineWidth = 0;
    bool m_reduceMotion = false;
};

} // namespace talevar
