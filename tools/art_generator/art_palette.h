#pragma once

#include <QColor>

namespace talevar::art {

// The one palette every picture is painted from, so that covers, scenes, portraits and
// items read as one set: night navy, wet stone, lake water and the gold of the wards.
namespace palette {
inline const QColor kAbyss(4, 7, 14);
inline const QColor kNight(8, 13, 26);
inline const QColor kNavy(14, 24, 44);
inline const QColor kDusk(34, 48, 78);
inline const QColor kStoneDark(20, 25, 35);
inline const QColor kStone(44, 52, 68);
inline const QColor kStoneLight(92, 98, 112);
inline const QColor kWaterDeep(6, 26, 36);
inline const QColor kWater(16, 52, 66);
inline const QColor kWaterLight(64, 128, 142);
inline const QColor kGold(212, 175, 55);
inline const QColor kGoldLight(246, 212, 124);
inline const QColor kGoldWhite(255, 244, 214);
inline const QColor kBronze(140, 96, 44);
inline const QColor kEmber(222, 104, 40);
inline const QColor kGhost(160, 210, 222);
inline const QColor kMist(120, 140, 160);
} // namespace palette

// A copy of `c` with its alpha set from a 0..1 opacity.
inline QColor withAlpha(QColor c, double opacity)
{
    c.setAlphaF(static_cast<float>(opacity < 0 ? 0 : (opacity > 1 ? 1 : opacity)));
    return c;
}

// Linear mix of two colours, t = 0 gives a, t = 1 gives b.
inline QColor mix(const QColor& a, const QColor& b, double t)
{
    auto lerp = [t](double x, double y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

} // namespace talevar::art
