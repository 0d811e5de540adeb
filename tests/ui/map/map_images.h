#pragma once

// Comparing pictures of the map.

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace talevar::test {

namespace detail {

inline int channelDistance(QRgb p, QRgb q) {
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
}

// Whether a pixel of one picture is near the same spot of the other, within one pixel.
inline bool nearby(const QImage& image, int x, int y, QRgb colour, int levels) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy) && channelDistance(image.pixel(x + dx, y + dy), colour) <= levels)
                return true;
    return false;
}

} // namespace detail

// The map shown from a picture against the map drawn straight into the viewport. The
// picture is drawn with the same transformation moved by whole device pixels, and QPainter
// does not give quite the same pixels for it:
// - it clips a line at the edge of the device it draws on, and the picture's edge is not the
//   viewport's, so an antialiased line can come out a few levels lighter or darker;
// - where a coordinate falls exactly on a quarter pixel, rounding can put a glyph in the
//   neighbouring quarter-pixel position;
// - zoomed out, strokes thinner than a device pixel take the thin-line path, which works a cut
//   line's slope out again from where it was cut, so such a line can run a pixel over.
// Alike means: at most 2 % of the pixels more than 2 levels (of 255, in any channel) off where
// they stand (a picture moved by a pixel is off in far more), and every pixel within 12
// levels of a pixel at most one pixel away in the other picture, both ways, but for 1 pixel
// in 2 000, or the share given when strokes are thinner than a pixel.
inline void expectAlike(const QImage& shown, const QImage& expected, double unmatchedShare = 1.0 / 2000) {
    ASSERT_EQ(shown.size(), expected.size());
    int offHere = 0, offNearby = 0, most = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y), q = expected.pixel(x, y);
            const int off = detail::channelDistance(p, q);
            most = std::max(most, off);
            offHere += off > 2;
            if (off > 12 && (!detail::nearby(expected, x, y, p, 12) || !detail::nearby(shown, x, y, q, 12)))
                ++offNearby;
        }
    }
    const int pixels = shown.width() * shown.height();
    EXPECT_LE(offNearby, int(pixels * unmatchedShare))
        << "pixels with no match within a pixel; at most " << most << " levels off";
    EXPECT_LE(offHere, pixels / 50) << "at most " << most << " levels off";
}

} // namespace talevar::test
