#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

// Contrast between two colours as WCAG 2.x defines it: relative luminance from linear sRGB,
// and the ratio (lighter + 0.05) / (darker + 0.05), from 1 (the same) to 21 (black on white).
// Header-only on QtGui, like the palette it measures.
namespace talevar::contrast {

// One sRGB channel of 0 to 1, made linear.
inline double linearChannel(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The colour's relative luminance, 0 (black) to 1 (white). Alpha is ignored: lay a
// translucent colour over its background first (over()).
inline double relativeLuminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * linearChannel(c.redF()) + 0.7152 * linearChannel(c.greenF()) + 0.0722 * linearChannel(c.blueF());
}

inline double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// front painted over an opaque back at front's own alpha, as the screen shows it (8 bits a
// channel, rounded the way a painter blends).
inline QColor over(const QColor& front, const QColor& back) {
    const QColor f = front.toRgb();
    const QColor b = back.toRgb();
    const double a = f.alphaF();
    const auto mix = [a](int x, int y) { return int(std::lround(x * a + y * (1.0 - a))); };
    return QColor(mix(f.red(), b.red()), mix(f.green(), b.green()), mix(f.blue(), b.blue()));
}

} // namespace talevar::contrast
