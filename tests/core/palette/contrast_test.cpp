#include "ui/kit/contrast.h"

#include <gtest/gtest.h>

namespace talevar {
namespace {

TEST(Contrast, RatiosMatchKnownPairs) {
    const struct {
        const char* front;
        const char* back;
        double ratio;
    } cases[] = {
        {"#000000", "#FFFFFF", 21.0},
        {"#FFFFFF", "#000000", 21.0}, // the order does not matter
        {"#777777", "#FFFFFF", 4.48},
        {"#767676", "#FFFFFF", 4.54}, // the lightest grey that passes 4.5:1 on white
        {"#FF0000", "#FFFFFF", 4.00},
        {"#0000FF", "#FFFFFF", 8.59},
        {"#123456", "#123456", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.front) + " on " + c.back);
        EXPECT_NEAR(contrast::contrastRatio(QColor(QString::fromLatin1(c.front)), QColor(QString::fromLatin1(c.back))),
                    c.ratio, 0.005);
    }
}

TEST(Contrast, LuminanceRunsFromBlackToWhiteThroughTheLinearCurve) {
    EXPECT_DOUBLE_EQ(contrast::relativeLuminance(Qt::black), 0.0);
    EXPECT_NEAR(contrast::relativeLuminance(Qt::white), 1.0, 1e-12);
    // Mid grey is far darker than half once made linear; green weighs most.
    EXPECT_NEAR(contrast::relativeLuminance(QColor(128, 128, 128)), 0.2158, 0.0001);
    EXPECT_NEAR(contrast::relativeLuminance(QColor(0, 255, 0)), 0.7152, 1e-9);
    // Below the knee the curve is a straight line.
    EXPECT_NEAR(contrast::linearChannel(0.04), 0.04 / 12.92, 1e-12);
}

TEST(Contrast, TranslucentColourIsLaidOverItsBackground) {
    EXPECT_EQ(contrast::over(QColor(255, 255, 255, 0), QColor(10, 20, 30)), QColor(10, 20, 30));
    EXPECT_EQ(contrast::over(QColor(255, 255, 255), QColor(10, 20, 30)), QColor(255, 255, 255));
    const QColor half = contrast::over(QColor(255, 255, 255, 128), Qt::black);
    EXPECT_EQ(half, QColor(128, 128, 128));
    EXPECT_EQ(half.alpha(), 255);
}

} // namespace
} // namespace talevar
