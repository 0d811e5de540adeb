/*
 * Holds the reader's display preferences in memory, mirrors changes to an INI file and announces
 * them by signal. useFile() reads the stored values and passes them through the public setters, so
 * loaded and newly chosen values obey the same rules. A setter brings its value into the allowed
 * form or ignores it, stops if nothing changed, and otherwise stores, saves and emits in that
 * order. A failed save is logged, and the new value stays in force for the session.
 */
#include "core/services/reader_settings.h"

#include "core/util/log.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace talevar {

namespace {

// These keys and the font names below are what existing settings files contain; renaming one makes
// the stored preference fall back to its default.
const QString kStoryTextScaleKey = QStringLiteral("reader/storyTextScale");
const QString kThemeKey = QStringLiteral("reader/theme");
const QString kFontKey = QStringLiteral("reader/font");
const QString kLineSpacingKey = QStringLiteral("reader/lineSpacing");
const QString kLineWidthKey = QStringLiteral("reader/lineWidth");
const QString kReduceMotionKey = QStringLiteral("reader/reduceMotion");

constexpr std::array<std::pair<ReadingFont, const char*>, 3> kFontNames = {{
    {ReadingFont::Serif, "serif"},
    {ReadingFont::SansSerif, "sans-serif"},
    {ReadingFont::OpenDyslexic, "opendyslexic"},
}};

// Clamps, then rounds to tenths: within the limits, 1.26 becomes 12.6, rounds to 13 and gives 1.3.
double normalisedScale(double scale) {
    const double clamped = std::clamp(scale, ReaderSettings::kMinScale, ReaderSettings::kMaxScale);
    return std::round(clamped * 10.0) / 10.0;
}

double normalisedSpacing(double spacing) {
    const double clamped = std::clamp(spacing, ReaderSettings::kMinLineSpacing, ReaderSettings::kMaxLineSpacing);
    // Twentieths, so that 1.45 reads back as the 1.45 written.
    return std::round(clamped * 20.0) / 20.0;
}

// Zero and negative widths all become 0, which is exempt from the minimum; positive widths are
// clamped between the two limits.
int normalisedWidth(int characters) {
    return characters <= 0 ? 0 : std::clamp(characters, ReaderSettings::kMinLineWidth, ReaderSettings::kMaxLineWidth);
}

// A missing key or unreadable text fails the conversion. Text such as "nan" or "inf" converts, so
// it needs the finite check: clamping would let NaN through.
std::optional<double> finiteNumber(const QVariant& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// A value outside the table is written as the first entry, the same serif font that useFile falls
// back to.
QString fontName(ReadingFont font) {
    for (const auto& [value, name] : kFontNames) {
        if (value == font)
            return QString::fromLatin1(name);
    }
    return QString::fromLatin1(kFontNames[0].second);
}

// The comparison is exact, so "OpenDyslexic" does not match "opendyslexic" and yields nothing.
std::optional<ReadingFont> fontNamed(const QString& name) {
    for (const auto& [value, known] : kFontNames) {
        if (name == QLatin1String(known))
            return value;
    }
    return std::nullopt;
}

} // namespace

ReaderSettings::ReaderSettings(QObject* parent) : QObject(parent) {}

QStringList ReaderSettings::themeNames() {
    return {QStringLiteral("dark"), QStringLiteral("light"), QStringLiteral("sepia"), QStringLiteral("high-contrast"),
            kSystemTheme};
}

void ReaderSettings::useFile(const QString& filePath) {
    m_filePath = filePath;
    // One read of the file for every preference; the setters below find no file to write to yet.
    const QSettings settings(m_filePath, QSettings::IniFormat);
    // With the path emptied, save() returns at once and loading does not write values back to the
    // file. Signals are still emitted for the values that change.
    const QString path = std::exchange(m_filePath, QString());

    const std::optional<double> scale = finiteNumber(settings.value(kStoryTextScaleKey));
    setStoryTextScale(scale ? normalisedScale(*scale) : 1.0);
    const QString theme = settings.value(kThemeKey).toString();
    // setTheme ignores unknown names, which would leave the previous theme in place, so the
    // default is substituted here.
    setTheme(themeNames().contains(theme) ? theme : kDefaultTheme);
    setReadingFont(fontNamed(settings.value(kFontKey).toString()).value_or(ReadingFont::Serif));
    const std::optional<double> spacing = finiteNumber(settings.value(kLineSpacingKey));
    setLineSpacing(spacing.value_or(kDefaultLineSpacing));
    const std::optional<double> width = finiteNumber(settings.value(kLineWidthKey));
    // Clamped as a double first, because converting an out-of-range double to int is undefined. A
    // stored -50 becomes -1 here and 0 in setLineWidth.
    setLineWidth(width ? int(std::clamp(*width, -1.0, 1000.0)) : 0);
    const QString motion = settings.value(kReduceMotionKey).toString();
    // An INI file hands booleans back as text; anything but exactly "true", including a missing
    // key, means false.
    setReduceMotion(motion == QLatin1String("true"));

    m_filePath = path;
}

void ReaderSettings::save(const QString& key, const QVariant& value, const QString& what) const {
    if (m_filePath.isEmpty())
        return;
    // QSettings writes the INI file through a temporary file and a rename.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, value);
    // Forces the write now, so that status() reports its outcome rather than leaving it to the
    // destructor.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        logLine(QStringLiteral("[ReaderSettings] Cannot save the %1 to %2").arg(what, m_filePath));
}

void ReaderSettings::setStoryTextScale(double scale) {
    if (!std::isfinite(scale))
        return;
    const double next = normalisedScale(scale);
    // The normalised values are compared, so a request for 1.26 while 1.3 is set neither writes
    // nor emits.
    if (next == m_storyTextScale)
        return;
    m_storyTextScale = next;
    save(kStoryTextScaleKey, next, QStringLiteral("story text size"));
    emit storyTextScaleChanged(next);
}

void ReaderSettings::setTheme(const QString& name) {
    if (name == m_theme || !themeNames().contains(name))
        return;
    m_theme = name;
    save(kThemeKey, name, QStringLiteral("theme"));
    emit themeChanged(name);
}

void ReaderSettings::setReadingFont(ReadingFont font) {
    if (font == m_readingFont)
        return;
    m_readingFont = font;
    save(kFontKey, fontName(font), QStringLiteral("reading font"));
    emit readingFontChanged(font);
}

void ReaderSettings::setLineSpacing(double spacing) {
    if (!std::isfinite(spacing))
        return;
    const double next = normalisedSpacing(spacing);
    // Normalised spacings lie 0.05 apart, so this tolerance absorbs floating-point noise without
    // hiding a real step.
    if (std::abs(next - m_lineSpacing) < 1e-9)
        return;
    m_lineSpacing = next;
    save(kLineSpacingKey, next, QStringLiteral("line spacing"));
    emit lineSpacingChanged(next);
}

void ReaderSettings::setLineWidth(int characters) {
    const int next = normalisedWidth(characters);
    if (next == m_lineWidth)
        return;
    m_lineWidth = next;
    save(kLineWidthKey, next, QStringLiteral("line width"));
    emit lineWidthChanged(next);
}

void ReaderSettings::setReduceMotion(bool reduce) {
    // Stopping on an equal value also ends the loop when a slot of the signal sets the same value
    // again.
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    save(kReduceMotionKey, reduce, QStringLiteral("motion setting"));
    emit reduceMotionChanged(reduce);
}

} // namespace talevar
