// Round things seen from above or below, and the world under the water.
#include "art_canvas.h"
#include "art_palette.h"
#include "motifs.h"
#include "scenery.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talevar::art {

using namespace palette;

namespace {

// Paints two groups of pictures on an ArtCanvas: round openings and seals seen along their axis,
// and scenes under water. Both entry points switch on an enum value, cover the whole canvas with a
// backdrop, then stack shapes and glows on it, so the order of calls decides what hides what.
// Sizes come mainly from the canvas width, which keeps circles round on canvases of different
// proportions. After the switch a shared finish adds bloom and then a vignette, so a case must
// break out of the switch, not return, to receive it.
constexpr double kPi = std::numbers::pi;

// Scatters bubbles in a plume above `from`. The random t is the height as a share of `rise`; it
// also widens the sideways scatter from 0.3 to 1.3 times `spread` and shrinks the bubbles from a
// factor of 1.2 down to 0.6. Radii are in plain pixels, about 0.9 to 8.4, and do not grow with the
// canvas.
void bubbles(ArtCanvas& c, QPointF from, double spread, double rise, int count)
{
    c.paint([&](QPainter& p) {
        for (int i = 0; i < count; ++i) {
            const double t = c.rand(0, 1);
            const QPointF at = from + QPointF(c.rand(-1, 1) * spread * (0.3 + t), -rise * t);
            const double r = c.rand(1.5, 7) * (1.2 - t * 0.6);
            // The outline is a quarter of the radius but at least one pixel, so bubbles with a
            // radius under 4 still show a full line.
            p.setPen(QPen(withAlpha(kGhost, c.rand(0.25, 0.6)), std::max(1.0, r * 0.25)));
            p.setBrush(withAlpha(kGhost, 0.08));
            p.drawEllipse(at, r, r);
        }
    });
}

// Has to be the first call of a scene, because the gradient runs over the full height and would
// cover earlier painting.
void waterColumn(ArtCanvas& c, const QColor& top, const QColor& bottom)
{
    c.verticalGradient({{0, top}, {1, bottom}});
    c.mottle(QRectF(0, 0, c.w(), c.h()), c.w() * 0.1, 0.3);
}

// Caustic shafts of light coming down (or up) through the water.
void rays(ArtCanvas& c, QPointF source, double length, bool downward, const QColor& color, double strength)
{
    for (int i = 0; i < 7; ++i) {
        // One random offset serves both ends of a shaft: the far end takes it whole and the near
        // end takes 15% of it. An offset of 0.4 widths moves the start by 0.06 and the end by 0.4,
        // which makes the shafts fan out from the source.
        const double spread = c.rand(-0.45, 0.45) * c.w();
        const QPointF end = source + QPointF(spread, downward ? length : -length);
        c.lightShaft(source + QPointF(spread * 0.15, 0), c.w() * c.rand(0.02, 0.05), end, c.w() * c.rand(0.1, 0.2),
                     color, strength * c.rand(0.5, 1.0));
    }
}

} // namespace

// Each case sets its own backdrop and geometry; `centre` is used by the two seal pictures, while
// the pool and the shaft choose their own middle points.
void paintRound(ArtCanvas& c, Round v)
{
    const QPointF centre = c.at(0.5, 0.5);
    switch (v) {
    case Round::GlowingPool: {
        // Dark water in the hall, and the perfectly round pool glowing from far below.
        waterColumn(c, QColor(10, 20, 30), kWaterDeep);
        const QPointF pool = c.at(0.5, 0.56);
        const double rx = c.w() * 0.38;
        const double ry = c.w() * 0.22;
        // Laid before the pool, so the ellipse covers its middle and what remains is a halo around
        // the rim.
        c.glow(pool, rx * 1.8, kGold, 0.3);
        c.paint([&](QPainter& p) {
            // The gradient is a circle of radius rx, centred 0.3 ry below the middle of a flatter
            // ellipse. The near rim is 0.7 ry away and stays bright at about 0.4 of the gradient,
            // while the far rim is 1.3 ry away and reaches about 0.75, so the light seems to come
            // from deep down.
            QRadialGradient g(pool + QPointF(0, ry * 0.3), rx);
            g.setColorAt(0, kGoldWhite);
            g.setColorAt(0.3, kGoldLight);
            g.setColorAt(0.7, mix(kGold, kWater, 0.5));
            g.setColorAt(1, kWater);
            p.setPen(QPen(QColor(70, 72, 80), c.w() * 0.03));
            p.setBrush(g);
            p.drawEllipse(pool, rx, ry);
            // Rings of the shaft walls going down.
            p.setBrush(Qt::NoBrush);
            // Runs k through 0.85, 0.70, 0.55, 0.40 and 0.25. Smaller rings sit lower and fainter:
            // at 0.25 the centre has dropped by 0.375 ry, and its lowest point at 0.625 ry is
            // still inside the pool.
            for (double k = 0.85; k > 0.2; k -= 0.15) {
                p.setPen(QPen(withAlpha(kBronze, 0.3 * k), 2));
                p.drawEllipse(pool + QPointF(0, ry * (1 - k) * 0.5), rx * k, ry * k);
            }
        });
        // Chains from rings in the rim, hanging into the light.
        c.paint([&](QPainter& p) {
            for (int i = 0; i < 7; ++i) {
                // With y growing downward, angles from 1.05 to 1.95 pi have a negative sine, so
                // the seven chains hang from the far half of the rim and fall across the bright
                // water.
                const double a = kPi * (1.05 + 0.9 * i / 6);
                const QPointF ring = pool + QPointF(std::cos(a) * rx * 0.95, std::sin(a) * ry * 0.95);
                const QPointF end = ring + QPointF((pool.x() - ring.x()) * 0.25, ry * c.rand(0.9, 1.6));
                scenery::chain(p, ring, end, c.w() * 0.018, QColor(40, 30, 24));
            }
        });
        // The disc on its ledge, halfway down.
        c.glow(pool + QPointF(rx * 0.25, ry * 0.35), c.w() * 0.04, kGoldWhite, 1.0);
        // The reflection starts at the lowest point of the pool and fills the rest of the picture.
        // Its height is 0.44 h minus 0.22 w, which is positive as long as the canvas is taller
        // than half its width.
        c.ripples(QRectF(0, pool.y() + ry, c.w(), c.h() - pool.y() - ry), {{pool.x(), withAlpha(kGold, 0.7)}}, 200);
        break;
    }
    case Round::ThresholdSeal:
    case Round::SealOpen: {
        c.image().fill(QColor(12, 12, 16));
        scenery::roughRock(c, QRectF(0, 0, c.w(), c.h()), QColor(36, 38, 46), QColor(8, 8, 12));
        const double r = c.w() * 0.44;
        if (v == Round::ThresholdSeal) {
            c.paint([&](QPainter& p) {
                QRadialGradient g(centre - QPointF(r * 0.2, r * 0.3), r * 1.3);
                g.setColorAt(0, QColor(150, 110, 60));
                g.setColorAt(1, QColor(60, 40, 22));
                p.setPen(QPen(QColor(30, 22, 14), r * 0.04));
                p.setBrush(g);
                p.drawEllipse(centre, r, r);
            });
            c.mottle(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), r * 0.1, 0.4);
            // Draws the four bands of runes with their guide circles. It is a lambda because the
            // same bands are drawn twice, first as a soft halo and then sharp; both passes use
            // Plus, so their light adds up. The outermost circle lies at 0.99 r, just inside the
            // edge of the disc.
            auto rings = [&](QPainter& p, double alpha) {
                for (double k : {0.92, 0.74, 0.56, 0.4}) {
                    p.setPen(QPen(withAlpha(kGold, alpha * 0.6), r * 0.008));
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(centre, r * (k + 0.07), r * (k + 0.07));
                    c.runeRing(p, centre, r * k, r * 0.06, withAlpha(kGoldLight, alpha));
                }
            };
            c.soft(r * 0.02, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) { rings(p, 0.9); });
            c.paint([&](QPainter& p) {
                p.setCompositionMode(QPainter::CompositionMode_Plus);
                rings(p, 0.6);
            });
            const QPainterPath hand = scenery::openHand(centre + QPointF(0, r * 0.04), r * 0.4);
            c.paint([&](QPainter& p) { p.fillPath(hand, QColor(20, 14, 10)); });
            c.soft(r * 0.02, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
                p.setPen(QPen(withAlpha(kGoldLight, 0.9), r * 0.012));
                p.drawPath(hand);
            });
            // The drain-lock sunk beside the rim.
            c.paint([&](QPainter& p) {
                // The nearest corner is about 1.06 r from the centre, the root of 0.72 squared
                // plus 0.78 squared. That puts the lock on the rock, clear of the disc and its
                // outline.
                const QRectF lock(centre.x() + r * 0.72, centre.y() + r * 0.78, r * 0.16, r * 0.12);
                p.setPen(QPen(QColor(10, 10, 10), 3));
                p.setBrush(QColor(50, 50, 56));
                p.drawRect(lock);
                p.setBrush(QColor(6, 6, 8));
                p.drawEllipse(lock.center(), r * 0.02, r * 0.03);
            });
            c.glow(centre, r * 1.2, kGold, 0.2);
        } else {
            // The seal has screwed itself down into a spiral stair above gold water.
            c.paint([&](QPainter& p) {
                QRadialGradient g(centre, r);
                g.setColorAt(0, kGoldWhite);
                g.setColorAt(0.25, kGoldLight);
                g.setColorAt(0.6, QColor(60, 60, 56));
                g.setColorAt(1, QColor(20, 20, 24));
                p.setPen(Qt::NoPen);
                p.setBrush(g);
                p.drawEllipse(centre, r, r);
                const int steps = 40;
                // Forty wedges share an angle of 4 pi, which gives two turns of twenty steps at 18
                // degrees each.
                for (int i = 0; i < steps; ++i) {
                    const double t = static_cast<double>(i) / steps;
                    const double a0 = t * 4 * kPi;
                    const double a1 = a0 + 4 * kPi / steps;
                    const double r0 = r * (1.0 - t * 0.75);
                    // The inner edge is 0.72 of the outer one, which leaves a gap between the
                    // turns. The first step reaches in to 0.72 r and the step one turn later
                    // starts at 0.625 r, so the gold below shows between them. A larger factor
                    // narrows the steps and a much smaller one makes the turns overlap.
                    const double r1 = r0 * 0.72;
                    QPainterPath step;
                    step.moveTo(centre + QPointF(std::cos(a0), std::sin(a0)) * r1);
                    step.lineTo(centre + QPointF(std::cos(a0), std::sin(a0)) * r0);
                    step.lineTo(centre + QPointF(std::cos(a1), std::sin(a1)) * r0);
                    step.lineTo(centre + QPointF(std::cos(a1), std::sin(a1)) * r1);
                    step.closeSubpath();
                    const QColor stone = mix(QColor(100, 96, 90), kGoldLight, t * 0.7);
                    p.setPen(QPen(withAlpha(kAbyss, 0.7), 2));
                    // Deeper steps take on more gold and lose opacity, from 0.9 at the top to
                    // about 0.51 at the last one, as if sinking into the light.
                    p.setBrush(withAlpha(stone, 0.9 - t * 0.4));
                    p.drawPath(step);
                }
            });
            c.glow(centre, r * 0.5, kGoldWhite, 0.7);
            c.glow(centre, r * 1.3, kGold, 0.3);
            c.motes(QRectF(0, 0, c.w(), c.h()), 90, kGoldLight, 2);
        }
        break;
    }
    case Round::Lightwell: {
        // Looking up a rough shaft to a ragged circle of night sky with a single star.
        c.image().fill(kAbyss);
        const QPointF sky = c.at(0.52, 0.42);
        // Goes from the largest ring to the smallest, since each is a filled shape and the reverse
        // order would bury the inner ones. Radii grow by 1.28 per ring, from about 0.10 to 2.5
        // widths.
        for (int ring = 14; ring >= 1; --ring) {
            const double r = c.w() * 0.08 * std::pow(1.28, ring);
            const double shade = 1.0 - ring / 15.0;
            c.paint([&](QPainter& p) {
                QPainterPath rim;
                const int n = 48;
                for (int i = 0; i <= n; ++i) {
                    const double a = 2 * kPi * i / n;
                    // The jitter is smaller than the gap between rings: an inner edge reaches at
                    // most 1.04 r, while the next one out comes no closer than 0.94 times 1.28,
                    // about 1.20 r. Neighbouring rims therefore do not cross.
                    const double rr = r * c.rand(0.94, 1.04);
                    const QPointF pt = sky + QPointF(std::cos(a) * rr, std::sin(a) * rr);
                    i == 0 ? rim.moveTo(pt) : rim.lineTo(pt);
                }
                p.setPen(Qt::NoPen);
                p.setBrush(mix(QColor(10, 12, 18), QColor(70, 80, 100), shade * shade));
                p.drawPath(rim);
            });
        }
        c.paint([&](QPainter& p) {
            QRadialGradient g(sky, c.w() * 0.1);
            g.setColorAt(0, QColor(40, 56, 90));
            g.setColorAt(1, QColor(16, 24, 44));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(sky, c.w() * 0.095, c.w() * 0.09);
        });
        c.glow(sky + QPointF(c.w() * 0.02, -c.w() * 0.02), c.w() * 0.05, kGoldWhite, 0.9);
        c.lightShaft(sky, c.w() * 0.18, c.at(0.5, 1.1), c.w() * 0.9, kGhost, 0.12);
        // Iron rungs climbing one side, some missing.
        c.paint([&](QPainter& p) {
            for (int i = 0; i < 9; ++i) {
                if (i == 3 || i == 6)
                    continue;
                // As t grows the rungs move toward the sky and shorten, which gives the
                // perspective. The first starts just off the left edge and is 0.14 widths long;
                // the last is about 0.05 widths long.
                const double t = i / 9.0;
                const QPointF at = sky + QPointF(-c.w() * (0.55 - t * 0.42), c.h() * (0.55 - t * 0.45));
                const double len = c.w() * (0.14 - t * 0.1);
                p.setPen(QPen(QColor(60, 40, 30), std::max(2.0, len * 0.12), Qt::SolidLine, Qt::RoundCap));
                p.drawLine(at, at + QPointF(len, -len * 0.3));
            }
        });
        // The lake swirling in below.
        c.soft(4, QPainter::CompositionMode_Screen, 0.5, [&](QPainter& p) {
            p.setPen(QPen(withAlpha(kWaterLight, 0.5), 4));
            for (int i = 0; i < 12; ++i)
                p.drawArc(QRectF(c.w() * c.rand(-0.3, 0.3), c.h() * c.rand(0.75, 0.95), c.w() * 1.1, c.h() * 0.3),
                          c.randInt(0, 180) * 16, c.randInt(40, 120) * 16);
        });
        c.glow(c.at(0.5, 1.0), c.w() * 0.5, kGold, 0.3); // the Heart, carried against the chest
        break;
    }
    }
    // Bloom goes over the complete picture, and the vignette follows so that the darkened edges
    // are not lightened again.
    c.bloom(0.55, c.w() * 0.03, 0.6);
    c.vignette(0.75);
}

void paintDeep(ArtCanvas& c, Deep v)
{
    switch (v) {
    case Deep::Chains: {
        waterColumn(c, QColor(14, 50, 62), QColor(40, 36, 20));
        // The source lies at 1.05 h and the shafts are 1.1 h long, so both ends fall outside the
        // picture and no cut end is visible.
        rays(c, c.at(0.5, 1.05), c.h() * 1.1, false, kGold, 0.35);
        c.glow(c.at(0.5, 1.0), c.w() * 0.6, kGold, 0.5);
        c.paint([&](QPainter& p) {
            for (int i = 0; i < 9; ++i) {
                // Starting 20 pixels above the picture keeps the first link out of sight. The
                // chains follow the glow so that they stand dark against it.
                const QPointF top(c.w() * c.rand(0.0, 1.0), -20);
                const QPointF bottom(top.x() + c.rand(-0.2, 0.2) * c.w(), c.h() * c.rand(0.6, 1.1));
                scenery::chain(p, top, bottom, c.w() * c.rand(0.02, 0.035), withAlpha(QColor(30, 24, 20), 0.95));
            }
        });
        bubbles(c, c.at(0.44, 0.2), c.w() * 0.08, c.h() * 0.25, 40);
        break;
    }
    // The flooded version is the same whirl with a gold light added at its eye.
    case Deep::Undertow:
    case Deep::UndertowFlood: {
        waterColumn(c, QColor(8, 24, 34), kAbyss);
        const QPointF eye = c.at(0.5, 0.55);
        c.soft(3, QPainter::CompositionMode_Screen, 0.7, [&](QPainter& p) {
            for (int i = 0; i < 70; ++i) {
                const double r = c.w() * c.rand(0.05, 0.7);
                const double start = c.rand(0, 360);
                p.setPen(QPen(withAlpha(kWaterLight, c.rand(0.1, 0.45)), c.rand(1.5, 6)));
                // Qt takes arc angles in sixteenths of a degree, hence the factor of 16. The box
                // is 1.2 r high for 2 r of width, which tilts the whirl away from the viewer.
                p.drawArc(QRectF(eye.x() - r, eye.y() - r * 0.6, 2 * r, 1.2 * r), static_cast<int>(start * 16),
                          static_cast<int>(c.rand(40, 140) * 16));
            }
        });
        c.glow(c.at(0.5, -0.05), c.w() * 0.4, kGhost, 0.25); // the last of the light, far above
        if (v == Deep::UndertowFlood) {
            c.glow(eye, c.w() * 0.35, kGold, 0.45);
            c.glow(eye, c.w() * 0.04, kGoldWhite, 1.0);
        }
        bubbles(c, eye, c.w() * 0.3, c.h() * 0.5, 60);
        break;
    }
    case Deep::Drowned:
    case Deep::DrownedDeep: {
        const bool deep = v == Deep::DrownedDeep;
        waterColumn(c, deep ? QColor(6, 14, 22) : QColor(10, 30, 42), kAbyss);
        const QPointF light = c.at(0.5, -0.02);
        rays(c, light, c.h() * 0.8, true, kGhost, 0.12);
        c.glow(light, c.w() * 0.25, deep ? kGhost : kGold, 0.35);
        // A string of silver breath rising from a shape that sinks.
        c.paint([&](QPainter& p) {
            for (int i = 0; i < 16; ++i) {
                // t runs from 0 to 15/16 up the string. The beads climb from 0.6 h to about 0.08
                // h, shrink from 0.012 to about 0.0045 widths and fade, while the sine lets them
                // sway by 0.03 widths.
                const double t = i / 16.0;
                const QPointF at(c.w() * (0.5 + 0.03 * std::sin(t * 9)), c.h() * (0.6 - t * 0.55));
                const double r = c.w() * (0.004 + 0.008 * (1 - t));
                p.setPen(QPen(withAlpha(kGhost, 0.7 - t * 0.4), 1.5));
                p.setBrush(withAlpha(kGhost, 0.15));
                p.drawEllipse(at, r, r);
            }
        });
        scenery::cloakedFigure(c, c.at(0.5, 0.86), c.h() * 0.22, QColor(6, 10, 14), withAlpha(kGhost, 0.25), false);
        if (deep) {
            c.glow(c.at(0.62, 0.95), c.w() * 0.2, kGold, 0.4);
            c.paint([&](QPainter& p) {
                for (int i = 0; i < 40; ++i) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(withAlpha(kGold, c.rand(0.2, 0.5)));
                    p.drawEllipse(QPointF(c.w() * c.rand(0, 1), c.h() * c.rand(0.92, 1.0)), c.w() * 0.008, c.w() * 0.004);
                }
            });
        }
        break;
    }
    }
    c.motes(QRectF(0, 0, c.w(), c.h()), 60, kGhost, 1.5);
    c.bloom(0.55, c.w() * 0.03, 0.5);
    c.vignette(0.85);
}

} // namespace talevar::art
