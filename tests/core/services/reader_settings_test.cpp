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
    const QString file = dir.filePath(QStringLiteral("config/talevar.ini"));
    {
        ReaderSettings settings;
        settings.useFile(file);
        EXPECT_DOUBLE_EQ(settings.storyTextScale(), 1.0);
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
        QObject::connect(&settings, &ReaderSettings::storyTextScaleChanged, [&changes] { ++changes; });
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
    ReaderSettings memoryOnly;
    memoryOnly.setStoryTextScale(1.5);
    EXPECT_DOUBLE_EQ(memoryOnly.storyTextScale(), 1.5);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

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

} // namespace
} // namespace talevar
