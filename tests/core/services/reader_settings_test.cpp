/*
 * Exercises ReaderSettings through its setters, its change signals and the INI file it is bound
 * to. Each test works in its own temporary folder, and useFile() is the step that ties an object
 * to a file; the getters are read straight after it. A restart is played by opening another
 * ReaderSettings on the same path, so a value held just in memory would be lost. Two tests write
 * raw INI text instead, which reaches the reading path without the setters having tidied the
 * values first.
 */
#include "core/services/reader_settings.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace talevar {
namespace {

TEST(ReaderSettingsTest, StoryTextScaleIsClampedRoundedAndRemembered) {
    QTemporaryDir dir;
    // The config folder does not exist yet, so the read-back at the end also depends on saving
    // having created it.
    const QString file = dir.filePath(QStringLiteral("config/talevar.ini"));
    {
        // The inner scope destroys this object before the second one opens the file, so the last
        // check cannot lean on its members.
        ReaderSettings settings;
        settings.useFile(file);
        EXPECT_DOUBLE_EQ(settings.storyTextScale(), 1.0);
        // 1.26 rounds to the nearest tenth, and NaN, which no comparison can order, ends at the
        // minimum. The closing 1.0 puts the scale back to a known value for the step counting
        // below.
        const struct {
            double requested;
            double kept;
        } cases[] = {{1.26, 1.3}, {5.0, ReaderSettings::kMaxScale}, {0.1, ReaderSettings::kMinScale},
                     {std::numeric_limits<double>::quiet_NaN(), ReaderSettings::kMinScale}, {1.0, 1.0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.requested);
            settings.setStoryTextScale(c.requested);
            EXPECT_DOUBLE_EQ(settings.storyTextScale(), c.kept);
        }
        int changes = 0;
        // Connected after the table, so the changes made there are not counted.
        QObject::connect(&settings, &ReaderSettings::storyTextScaleChanged, [&changes] { ++changes; });
        // Steps of a tenth: 1.0 to 1.1, to 1.2, back to 1.1, which makes three changes and three
        // signals.
        settings.growStoryText();
        settings.growStoryText();
        settings.shrinkStoryText();
        EXPECT_DOUBLE_EQ(settings.storyTextScale(), 1.1);
        EXPECT_EQ(changes, 3);
        settings.setStoryTextScale(1.1); // no change, no signal
        EXPECT_EQ(changes, 3);
    }
    ReaderSettings again;
    again.useFile(file);
    EXPECT_DOUBLE_EQ(again.storyTextScale(), 1.1);
}

TEST(ReaderSettingsTest, WithoutAFileNothingIsWrittenAndABadValueReadsAsTheDefault) {
    QTemporaryDir dir;
    // useFile() is not called on this object, so the setter has to work from memory alone.
    ReaderSettings memoryOnly;
    memoryOnly.setStoryTextScale(1.5);
    EXPECT_DOUBLE_EQ(memoryOnly.storyTextScale(), 1.5);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    // Text that is no number falls back to the default 1.0, while a number out of range is
    // clamped: 9 becomes the maximum.
    const struct {
        const char* name;
        QByteArray content;
        double scale;
    } cases[] = {
        {"text", "[reader]\nstoryTextScale=large\n", 1.0},
        {"too large", "[reader]\nstoryTextScale=9\n", ReaderSettings::kMaxScale},
        {"missing", "[window]\ngeometry=1\n", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".ini"));
        ASSERT_TRUE(test::writeFile(file, c.content));
        ReaderSettings settings;
        settings.useFile(file);
        EXPECT_DOUBLE_EQ(settings.storyTextScale(), c.scale);
    }
}

TEST(ReaderSettingsTest, EveryReadingPreferenceIsKeptAcrossARestart) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("talevar.ini"));
    {
        ReaderSettings first;
        first.useFile(file);
        EXPECT_EQ(first.theme(), QStringLiteral("dark"));
        EXPECT_EQ(first.readingFont(), ReadingFont::Serif);
        EXPECT_DOUBLE_EQ(first.lineSpacing(), ReaderSettings::kDefaultLineSpacing);
        EXPECT_EQ(first.lineWidth(), 0);
        EXPECT_FALSE(first.reduceMotion());
        // Of the three setTheme() calls below, one really changes the theme, hence a count of 1.
        int changes = 0;
        QObject::connect(&first, &ReaderSettings::themeChanged, [&changes] { ++changes; });
        first.setTheme(QStringLiteral("sepia"));
        first.setTheme(QStringLiteral("purple")); // unknown: ignored
        first.setTheme(QStringLiteral("sepia"));  // unchanged: no signal
        EXPECT_EQ(changes, 1);
        first.setReadingFont(ReadingFont::OpenDyslexic);
        first.setLineSpacing(1.83); // to the nearest twentieth
        first.setLineWidth(120);    // at most the longest line offered
        first.setReduceMotion(true);
        first.setStoryTextScale(1.4);
        // 1.83 × 20 = 36.6, which rounds to 37, and 37 / 20 = 1.85.
        EXPECT_DOUBLE_EQ(first.lineSpacing(), 1.85);
        EXPECT_EQ(first.lineWidth(), ReaderSettings::kMaxLineWidth);
    }
    ReaderSettings next;
    next.useFile(file);
    EXPECT_EQ(next.theme(), QStringLiteral("sepia"));
    EXPECT_EQ(next.readingFont(), ReadingFont::OpenDyslexic);
    EXPECT_DOUBLE_EQ(next.lineSpacing(), 1.85);
    EXPECT_EQ(next.lineWidth(), ReaderSettings::kMaxLineWidth);
    EXPECT_TRUE(next.reduceMotion());
    EXPECT_DOUBLE_EQ(next.storyTextScale(), 1.4);
    // Lifting the limit is kept too.
    next.setLineWidth(0);
    // The previous object is still alive, so the new limit must be visible without waiting for its
    // destructor.
    ReaderSettings third;
    third.useFile(file);
    EXPECT_EQ(third.lineWidth(), 0);
}

TEST(ReaderSettingsTest, UnknownOrBadReadingPreferencesReadAsTheDefaults) {
    QTemporaryDir dir;
    // Unreadable values give defaults, and out-of-range numbers go to the nearest bound: spacing 7
    // to the maximum, width 3 to the minimum. Two cases differ from that: a negative width reads
    // as 0, no limit, and a spacing of nan reads as the default, not as the minimum that a NaN
    // text scale gets.
    const struct {
        const char* name;
        QByteArray content;
        QString theme;
        ReadingFont font;
        double spacing;
        int width;
        bool reduce;
    } cases[] = {
        {"garbage",
         "[reader]\ntheme=neon\nfont=comic\nlineSpacing=wide\nlineWidth=narrow\nreduceMotion=perhaps\n",
         QStringLiteral("dark"), ReadingFont::Serif, ReaderSettings::kDefaultLineSpacing, 0, false},
        {"out of range", "[reader]\ntheme=high-contrast\nfont=sans-serif\nlineSpacing=7\nlineWidth=3\n",
         QStringLiteral("high-contrast"), ReadingFont::SansSerif, ReaderSettings::kMaxLineSpacing,
         ReaderSettings::kMinLineWidth, false},
        {"system", "[reader]\ntheme=system\nlineSpacing=nan\nlineWidth=-4\nreduceMotion=true\n",
         QStringLiteral("system"), ReadingFont::Serif, ReaderSettings::kDefaultLineSpacing, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".ini"));
        ASSERT_TRUE(test::writeFile(file, c.content));
        ReaderSettings settings;
        settings.useFile(file);
        EXPECT_EQ(settings.theme(), c.theme);
        EXPECT_EQ(settings.readingFont(), c.font);
        EXPECT_DOUBLE_EQ(settings.lineSpacing(), c.spacing);
        EXPECT_EQ(settings.lineWidth(), c.width);
        EXPECT_EQ(settings.reduceMotion(), c.reduce);
    }
}

} // namespace
} // namespace talevar
