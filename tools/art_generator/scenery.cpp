/*
 * Builds the recurring pieces of the pictures from layered QPainter shapes. Some functions only
 * return a QPainterPath for the caller to fill, while the others paint straight away, from the
 * back layer to the front. Measures mostly derive from one height, length or size argument, so a
 * piece keeps its proportions at different scales. Irregular outlines and scattered marks come
 * from the canvas's rand calls. Nothing is remembered here between calls; what is already on the
 * canvas is the only shared state, so the order of calls decides what covers what.
 */
#include "scenery.h"

#include "art_canvas.h"
#include "art_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace talevar::art::scenery {

using namespace palette;

// Starts from two random end heights, fills in midpoints pass by pass, then joins the heights into
// a closed polygon. The segment count is a power of two: detail 5 gives 32, and 0 gives a single
// straight slope. detail must not be negative, because it is used as a shift count.
QPainterPath ridge(ArtCanvas& c, double baseY, double amplitude, double floorY, int detail)
{
    // Midpoint displacement: each halving of the segment halves the roughness.
    const int n = 1 << detail;
    std::vector<double> ys(n + 1, baseY);
    // Both ends must be set before the loop, since the midpoints are derived from them. With all
    // passes added, the ridge stays within about 3.2 amplitudes of baseY (1 + 1 + 0.55 + 0.3025
    // and so on).
    ys[0] = baseY + c.rand(-1, 1) * amplitude;
    ys[n] = baseY + c.rand(-1, 1) * amplitude;
    double spread = amplitude;
    for (int step = n; step > 1; step /= 2) {
        // With n = 8 the passes fill index 4, then 2 and 6, then 1, 3, 5 and 7. Going from large
        // steps to small ensures both neighbours hold their final value when they are averaged.
        for (int i = step / 2; i < n; i += step)
            ys[i] = (ys[i - step / 2] + ys[i + step / 2]) / 2 + c.rand(-1, 1) * spread;
        // An amplitude of 100 gives displacements of up to 100, 55 and 30.25 in the first three
        // passes, so small teeth ride on big shapes. A factor nearer 1 makes the line more jagged.
        spread *= 0.55;
    }
    QPainterPath path;
    // The outline runs from -2 to c.w() + 2, so its vertical sides lie outside the 0 to c.w() span
    // and their soft edges do not show.
    path.moveTo(-2, floorY);
    for (int i = 0; i <= n; ++i)
        path.lineTo(-2 + (c.w() + 4) * i / n, ys[i]);
    path.lineTo(c.w() + 2, floorY);
    path.closeSubpath();
    return path;
}

// Paints the rock, its cool edge, warm light on the rock, recess and door, runes, and last the
// reflection on the mud. glow multiplies the strength or alpha of each gold light, so at 0 the
// door is dark while the rock and its cool edge remain.
void cliffWithGate(ArtCanvas& c, QPointF gate, double gh, double glow)
{
    const double gw = gh * 0.5;
    // The foot of the rock lies a little below the door's foot. The trickles end at or below this
    // line and the wet reflection begins on it, so moving it shifts them as well.
    const double base = gate.y() + gh * 0.15;
    // The cliff: its flank leans back from the lakebed to the top edge in broken ledges.
    QPainterPath cliff;
    // With gh = 200 the flank starts 480 left of the gate and reaches the top 220 left of it, a
    // lean of 260.
    const double footX = gate.x() - gh * 2.4;
    const double topX = gate.x() - gh * 1.1;
    // The flank wanders: a smooth random offset (midpoint displacement) plus a few sharp ledges.
    const int n = 32;
    std::vector<double> wander(n + 1, 0.0);
    // Five passes displace by up to gh * 0.5 divided by 1, 2, 3, 4 and 5. The two end entries stay
    // 0, so the flank still arrives exactly at topX.
    for (int step = n, amp = 1; step > 1; step /= 2, ++amp)
        for (int i = step / 2; i < n; i += step)
            wander[i] = (wander[i - step / 2] + wander[i + step / 2]) / 2 + c.rand(-1, 1) * gh * 0.5 / amp;
    cliff.moveTo(footX, base);
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double y = base + (-10 - base) * t;
        // The power 0.7 moves the flank inward faster near the foot: halfway up, t = 0.5 already
        // gives 0.62 of the lean. The slope is therefore gentler below and steeper above.
        const double x = footX + (topX - footX) * std::pow(t, 0.7) + wander[i];
        // The extra point lies further into the rock and 0.6 of a step lower than the next one, so
        // the outline cuts in and then juts out again as a small overhang.
        if (c.rand(0, 1) < 0.18)
            cliff.lineTo(x + c.rand(0.1, 0.3) * gh, y + (base + 10) / n * 0.6);
        cliff.lineTo(x, y);
    }
    // Running 10 past the top and the right keeps those straight edges out of view when the same
    // path is stroked with light below.
    cliff.lineTo(c.w() + 10, -10);
    cliff.lineTo(c.w() + 10, base);
    cliff.closeSubpath();
    c.paint([&](QPainter& p) {
        QLinearGradient g(footX, 0, c.w(), 0);
        g.setColorAt(0, mix(kStone, kDusk, 0.5));
        g.setColorAt(0.35, QColor(30, 34, 46));
        g.setColorAt(1, QColor(12, 14, 22));
        p.fillPath(cliff, g);
        p.save();
        // The stains and the scar are laid out without regard to the outline, and the clip trims
        // them to the rock. The enclosing save and restore confine the clip to these steps.
        p.setClipPath(cliff);
        // Water stains and cracks running down the rock.
        for (int i = 0; i < 28; ++i) {
            const double sx = c.rand(footX, c.w());
            const double sy = c.rand(-10, base);
            p.setPen(QPen(withAlpha(c.rand(0, 1) > 0.5 ? kAbyss : kStoneLight, c.rand(0.04, 0.1)), c.rand(3, 9)));
            p.drawLine(QPointF(sx, sy), QPointF(sx + c.rand(-8, 8), sy + c.rand(0.3, 1.5) * gh));
        }
        // The pale scar left by three hundred years of lake.
        QLinearGradient scar(0, gate.y() - gh * 0.25, 0, gate.y() + gh * 0.05);
        // The scar is brightest at 0.7 of its band, 0.04 gh above the door's foot, and clear at
        // both ends. The filled rectangle spans the same 0.3 gh, so no hard edge appears; change
        // both together.
        scar.setColorAt(0, withAlpha(kMist, 0));
        scar.setColorAt(0.7, withAlpha(kMist, 0.14));
        scar.setColorAt(1, withAlpha(kMist, 0.0));
        p.fillRect(QRectF(0, gate.y() - gh * 0.25, c.w(), gh * 0.3), scar);
        p.restore();
    });
    // Cool sky light catching the edge of the flank.
    c.soft(std::max(2.0, gh * 0.02), QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        p.setPen(QPen(withAlpha(kMist, 0.12), std::max(1.0, gh * 0.02)));
        p.drawPath(cliff);
    });
    c.mottle(QRectF(0, 0, c.w(), base), std::max(8.0, gh * 0.2), 0.4, cliff);

    c.glow(QPointF(gate.x(), gate.y() - gh * 0.5), gh * 2.2, kGold, 0.28 * glow);
    // Trickles of warm water and light running down from the runes to the mud.
    c.soft(std::max(1.5, gh * 0.025), QPainter::CompositionMode_Plus, glow, [&](QPainter& p) {
        for (int i = 0; i < 9; ++i) {
            const double tx = gate.x() + c.rand(-0.6, 0.6) * gw;
            p.setPen(QPen(withAlpha(kGold, c.rand(0.25, 0.55)), std::max(1.0, gh * c.rand(0.01, 0.025))));
            p.drawLine(QPointF(tx, gate.y() - gh * 0.2), QPointF(tx + c.rand(-3, 3), base + gh * c.rand(0.0, 0.3)));
        }
    });

    // A deep recess cut into the rock, a lintel over it, and the two dark leaves.
    const QRectF recess(gate.x() - gw * 0.75, gate.y() - gh * 1.12, gw * 1.5, gh * 1.12);
    // The round head takes gw / 2 and the jambs the rest: a door 200 high is 100 wide, with 150 of
    // jamb and 50 of arch.
    const QPainterPath door = arch(QRectF(gate.x() - gw / 2, gate.y() - gh, gw, gh));
    c.paint([&](QPainter& p) {
        p.fillRect(recess, withAlpha(kAbyss, 0.55));
        // The lintel overlaps the top of the recess by 0.02 gh, so no strip of rock shows between
        // the two.
        p.fillRect(QRectF(recess.left() - gw * 0.1, recess.top() - gh * 0.06, recess.width() + gw * 0.2, gh * 0.08),
                   QColor(46, 50, 62));
        QLinearGradient g(gate.x() - gw / 2, 0, gate.x() + gw / 2, 0);
        g.setColorAt(0, QColor(36, 32, 30));
        g.setColorAt(0.5, QColor(50, 44, 38));
        g.setColorAt(1, QColor(26, 24, 26));
        p.fillPath(door, g);
        p.setPen(QPen(withAlpha(kAbyss, 0.8), std::max(1.0, gh * 0.012)));
        // The seam between the leaves stops 0.08 gw below the crown, so the stroke does not poke
        // out of the arch.
        p.drawLine(QPointF(gate.x(), gate.y()), QPointF(gate.x(), gate.y() - gh + gw * 0.08));
    });
    // Three bands of runes across both leaves; up close they show their glyphs.
    c.soft(std::max(2.0, gh * 0.05), QPainter::CompositionMode_Plus, glow, [&](QPainter& p) {
        p.setPen(QPen(withAlpha(kGold, 0.9), std::max(2.0, gh * 0.05)));
        // This blurred halo goes down before the sharp runes. The heights 0.3, 0.5 and 0.7 are
        // repeated in the next loop and must match, or the halo parts from its runes.
        for (double k : {0.3, 0.5, 0.7})
            p.drawLine(QPointF(gate.x() - gw * 0.4, gate.y() - gh * k), QPointF(gate.x() + gw * 0.4, gate.y() - gh * k));
        p.setPen(QPen(withAlpha(kGold, 0.6), std::max(1.5, gh * 0.03)));
        p.drawPath(door);
    });
    c.paint([&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        for (double k : {0.3, 0.5, 0.7}) {
            const double y = gate.y() - gh * k;
            // At a height of 180 the value gh * 0.05 is only 9, so smaller doors get a plain
            // bright line instead of glyphs. glow is folded into the alpha here because paint is
            // given no strength.
            if (gh > 180)
                c.runeLine(p, QPointF(gate.x() - gw * 0.4, y), QPointF(gate.x() + gw * 0.4, y), gh * 0.05,
                           withAlpha(kGoldLight, 0.8 * glow));
            else {
                p.setPen(QPen(withAlpha(kGoldLight, 0.7 * glow), std::max(1.0, gh * 0.018)));
                p.drawLine(QPointF(gate.x() - gw * 0.38, y), QPointF(gate.x() + gw * 0.38, y));
            }
        }
    });
    // The lakebed below the door is wet, and holds a long smear of its light.
    c.soft(gh * 0.15, QPainter::CompositionMode_Plus, glow, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(kGold, 0.35));
        // The centre is 0.7 gh below base and the vertical radius is the same, so the ellipse just
        // touches the foot of the cliff and reaches 1.4 gh down.
        p.drawEllipse(QPointF(gate.x(), base + gh * 0.7), gw * 0.5, gh * 0.7);
    });
}

// base is the middle of the logs on the ground. The two glows come first to light the
// surroundings, then the logs, the flames over them and the sparks on top.
void campfire(ArtCanvas& c, QPointF base, double size)
{
    c.glow(base + QPointF(0, -size * 0.3), size * 7, kEmber, 0.35);
    c.glow(base + QPointF(0, -size * 0.4), size * 2.5, kGoldLight, 0.45);
    c.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(30, 20, 16), size * 0.16, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(base + QPointF(-size * 0.7, size * 0.05), base + QPointF(size * 0.6, -size * 0.12));
        p.drawLine(base + QPointF(-size * 0.5, -size * 0.1), base + QPointF(size * 0.7, size * 0.06));
    });
    c.soft(size * 0.08, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        // The six flames overlap near the middle, and since they are blended additively the
        // overlaps burn brightest. Each one fades to nothing at its tip, which hides the pointed
        // end.
        for (int i = 0; i < 6; ++i) {
            const double fx = base.x() + c.rand(-0.35, 0.35) * size;
            const double fh = size * c.rand(0.6, 1.3);
            const double fw = size * c.rand(0.18, 0.32);
            QPainterPath flame;
            flame.moveTo(fx - fw, base.y());
            flame.cubicTo(fx - fw, base.y() - fh * 0.5, fx, base.y() - fh * 0.6, fx + c.rand(-0.1, 0.1) * size,
                          base.y() - fh);
            flame.cubicTo(fx, base.y() - fh * 0.6, fx + fw, base.y() - fh * 0.5, fx + fw, base.y());
            flame.closeSubpath();
            QLinearGradient g(0, base.y(), 0, base.y() - fh);
            g.setColorAt(0, withAlpha(kGoldWhite, 0.9));
            g.setColorAt(0.4, withAlpha(kGoldLight, 0.7));
            g.setColorAt(1, withAlpha(kEmber, 0.0));
            p.fillPath(flame, g);
        }
    });
    // The spark area spans from 0.8 to 4 sizes above the base, overlapping the flame tips, which
    // rise to 1.3 at most. The added 0.6 keeps the value from shrinking to nothing for a tiny
    // fire.
    c.motes(QRectF(base.x() - size, base.y() - size * 4, size * 2, size * 3.2), 24, kGoldLight, size * 0.05 + 0.6);
}

// Draws in a local frame whose origin is the mud line under mid-hull, with x along the keel and
// negative y upwards. tilt is in degrees, and a positive value turns clockwise on screen.
void wreck(ArtCanvas& c, QPointF centre, double length, double tilt)
{
    const QColor wood(28, 27, 32);
    c.paint([&](QPainter& p) {
        p.save();
        p.translate(centre);
        p.rotate(tilt);
        const double l = length;
        // What is left of the hull, half sunk in the mud.
        QPainterPath hull;
        hull.moveTo(-l * 0.5, 0);
        hull.cubicTo(-l * 0.35, -l * 0.1, l * 0.3, -l * 0.12, l * 0.5, -l * 0.07);
        hull.lineTo(l * 0.5, l * 0.01);
        hull.closeSubpath();
        QLinearGradient g(0, -l * 0.12, 0, 0);
        g.setColorAt(0, mix(wood, kStone, 0.5));
        g.setColorAt(1, QColor(12, 12, 16));
        p.fillPath(hull, g);
        // The prow post with its carved face.
        p.setPen(QPen(wood, l * 0.03, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(l * 0.48, -l * 0.06), QPointF(l * 0.56, -l * 0.3));
        p.setBrush(wood);
        p.drawEllipse(QPointF(l * 0.565, -l * 0.32), l * 0.022, l * 0.03);
        // Ribs standing out of the hull where the planking has rotted away.
        const int ribs = 11;
        for (int i = 0; i < ribs; ++i) {
            const double t = (i + 0.5) / ribs;
            if (c.rand(0, 1) < 0.12)
                continue;
            const double x = -l * 0.45 + t * l * 0.9;
            // The rib foot follows the curve of the hull. At the middle, t = 0.5, it sits 0.10 l
            // above the mud and the rib is 0.24 l tall before the random factor; the outermost
            // ribs are only about 0.10 l tall.
            const double baseY = -l * 0.11 * std::sin(std::numbers::pi * t) + l * 0.01;
            const double rh = l * (0.08 + 0.16 * std::sin(std::numbers::pi * t)) * c.rand(0.7, 1.05);
            QPainterPath rib;
            rib.moveTo(x, baseY + l * 0.02);
            rib.cubicTo(x - l * 0.01, baseY - rh * 0.5, x - l * 0.005, baseY - rh * 0.85, x + l * 0.025, baseY - rh);
            p.setPen(QPen(wood, l * 0.016, Qt::SolidLine, Qt::RoundCap));
            // The carved face left a wood-coloured brush set. Without clearing it, drawPath would
            // fill the area between the curve and the line joining its ends.
            p.setBrush(Qt::NoBrush);
            p.drawPath(rib);
            p.setPen(QPen(withAlpha(kGoldLight, 0.16), l * 0.004, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(rib.translated(l * 0.006, 0));
        }
        // A broken strake still joining a few ribs.
        QPainterPath strake;
        strake.moveTo(-l * 0.3, -l * 0.14);
        strake.cubicTo(-l * 0.1, -l * 0.2, l * 0.05, -l * 0.21, l * 0.15, -l * 0.19);
        p.setPen(QPen(wood, l * 0.014, Qt::SolidLine, Qt::FlatCap));
        p.drawPath(strake);
        p.restore();
    });
}

// Rows of cracks are placed from the horizon down, each gap 1.17 times the last, so eighteen rows
// cover the plain whatever its height. Only the x of light is read. If top equals or exceeds
// c.h(), the row loop does not run, so depth never divides by zero.
void crackedMud(ArtCanvas& c, double top, QPointF light)
{
    const QRectF ground(0, top, c.w(), c.h() - top);
    c.paint([&](QPainter& p) {
        QLinearGradient g(0, top, 0, c.h());
        g.setColorAt(0, QColor(70, 68, 74));
        g.setColorAt(0.12, QColor(46, 46, 54));
        g.setColorAt(1, QColor(14, 16, 22));
        p.fillRect(ground, g);
    });
    c.mottle(ground, c.w() * 0.04, 0.35);
    // Cracks: wandering lines across the plain, their spacing opening towards the viewer, and
    // short cross-cracks between them.
    c.paint([&](QPainter& p) {
        // A plain 500 high starts with a gap of 6, followed by 7.02 and 8.21.
        double spacing = (c.h() - top) * 0.012;
        double y = top + spacing;
        double previous = top;
        // The extra spacing lets one row fall past the bottom, so the cross-cracks leading down to
        // it fill the last strip.
        while (y < c.h() + spacing) {
            const double depth = (y - top) / (c.h() - top);
            QPainterPath line;
            double x = -10;
            double ly = y;
            line.moveTo(x, ly);
            while (x < c.w() + 10) {
                x += spacing * c.rand(0.5, 1.2);
                ly = y + c.rand(-0.18, 0.18) * spacing;
                line.lineTo(x, ly);
            }
            p.setPen(QPen(withAlpha(kAbyss, 0.35 + 0.35 * depth), std::max(0.8, spacing * 0.06)));
            p.drawPath(line);
            for (double cx = c.rand(0, spacing * 3); cx < c.w(); cx += spacing * c.rand(1.8, 3.6)) {
                QPainterPath cross;
                cross.moveTo(cx, previous);
                cross.quadTo(cx + c.rand(-0.4, 0.4) * spacing, (previous + y) / 2, cx + c.rand(-0.3, 0.3) * spacing, y);
                p.drawPath(cross);
                // Edges of the plates catch the gate's light where they face it.
                const double near = std::exp(-std::pow((cx - light.x()) / (c.w() * 0.18), 2));
                // near falls off as a bell curve around the light, and the cut at 0.2 comes about
                // 0.23 of c.w() to either side. The save and restore bring back the dark pen for
                // the next cross-crack.
                if (near > 0.2) {
                    p.save();
                    p.setPen(QPen(withAlpha(kGold, 0.22 * near), std::max(0.8, spacing * 0.04)));
                    p.drawLine(QPointF(cx + spacing * 0.1, y - spacing * 0.05), QPointF(cx + spacing * 1.2, y - spacing * 0.05));
                    p.restore();
                }
            }
            // previous must take the old y before it moves on, because the next row's cross-cracks
            // start from there.
            previous = y;
            spacing *= 1.17;
            y += spacing;
        }
    });
}

// Traces the outline clockwise from the left hem over the hood to the right hem. The blurred rim
// stroke is painted before the body, which covers its inner half and leaves a thin halo outside.
// The lantern is drawn last, on the right side.
void cloakedFigure(ArtCanvas& c, QPointF feet, double height, const QColor& body, const QColor& rim,
                   bool lantern)
{
    const double hw = height * 0.15; // half the width of the shoulders
    const double x = feet.x();
    const double y = feet.y();
    QPainterPath path;
    path.moveTo(x - hw * 1.35, y);
    path.cubicTo(x - hw * 1.2, y - height * 0.35, x - hw * 1.15, y - height * 0.62, x - hw * 1.05, y - height * 0.74);
    path.quadTo(x - hw * 0.95, y - height * 0.8, x - hw * 0.55, y - height * 0.82);
    // The hood, a little forward of the shoulders.
    path.cubicTo(x - hw * 0.7, y - height * 0.93, x - hw * 0.35, y - height * 1.01, x + hw * 0.05, y - height * 1.0);
    path.cubicTo(x + hw * 0.45, y - height * 0.99, x + hw * 0.6, y - height * 0.9, x + hw * 0.52, y - height * 0.82);
    path.quadTo(x + hw * 0.95, y - height * 0.8, x + hw * 1.05, y - height * 0.74);
    path.cubicTo(x + hw * 1.15, y - height * 0.6, x + hw * 1.1, y - height * 0.3, x + hw * 1.45, y);
    // A ragged hem.
    for (int i = 1; i < 6; ++i)
        path.lineTo(x + hw * 1.45 - hw * 2.8 * i / 6, y + c.rand(-0.012, 0.012) * height);
    // Five jittered points lead back along the hem. Closing the path adds the sixth segment, from
    // -0.88 hw to the starting corner at -1.35 hw.
    path.closeSubpath();
    c.soft(std::max(1.5, height * 0.015), QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        p.setPen(QPen(rim, std::max(1.5, height * 0.018)));
        p.drawPath(path);
    });
    c.paint([&](QPainter& p) {
        QLinearGradient g(x - hw * 1.4, 0, x + hw * 1.4, 0);
        g.setColorAt(0, body);
        g.setColorAt(0.75, body.lighter(125));
        g.setColorAt(1, mix(body, rim, 0.25));
        p.fillPath(path, g);
        // Folds of the cloak.
        p.setPen(QPen(withAlpha(kAbyss, 0.5), std::max(1.0, height * 0.006)));
        for (int i = 0; i < 4; ++i) {
            const double fx = x + c.rand(-0.9, 0.9) * hw;
            p.drawLine(QPointF(fx, y - height * c.rand(0.45, 0.7)), QPointF(fx + c.rand(-0.3, 0.3) * hw, y));
        }
    });
    if (lantern) {
        const QPointF hand(x + hw * 1.5, y - height * 0.42);
        c.paint([&](QPainter& p) {
            p.setPen(QPen(body, std::max(1.0, height * 0.035), Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x + hw * 1.0, y - height * 0.66), hand + QPointF(-hw * 0.1, -height * 0.05));
            p.setPen(QPen(QColor(40, 34, 24), std::max(1.0, height * 0.01)));
            p.setBrush(withAlpha(kGoldLight, 0.9));
            p.drawRoundedRect(QRectF(hand.x() - height * 0.025, hand.y() - height * 0.035, height * 0.05,
                                     height * 0.07), 2, 2);
        });
        c.glow(hand, height * 1.1, kGold, 0.4);
        c.glow(hand, height * 0.1, kGoldWhite, 0.9);
    }
}

// The pose always faces right, with no mirrored form, so a fire belongs on that side. seat is the
// ground point under the body, and the outline spans from about -0.4 to 0.58 of the height around
// it.
void seatedFigure(ArtCanvas& c, QPointF seat, double height, const QColor& body, const QColor& rim)
{
    // Hunched to the right, hands out towards a fire.
    const double h = height;
    const double x = seat.x();
    const double y = seat.y();
    QPainterPath path;
    path.moveTo(x - h * 0.38, y);
    path.cubicTo(x - h * 0.42, y - h * 0.3, x - h * 0.36, y - h * 0.58, x - h * 0.2, y - h * 0.78);
    path.cubicTo(x - h * 0.12, y - h * 0.95, x + h * 0.06, y - h * 1.02, x + h * 0.18, y - h * 0.9);
    path.cubicTo(x + h * 0.26, y - h * 0.82, x + h * 0.24, y - h * 0.72, x + h * 0.2, y - h * 0.66);
    path.cubicTo(x + h * 0.3, y - h * 0.55, x + h * 0.42, y - h * 0.5, x + h * 0.52, y - h * 0.46);
    path.lineTo(x + h * 0.55, y - h * 0.4);
    path.cubicTo(x + h * 0.45, y - h * 0.38, x + h * 0.48, y - h * 0.3, x + h * 0.56, y - h * 0.28);
    path.lineTo(x + h * 0.58, y);
    path.closeSubpath();
    c.soft(std::max(1.5, h * 0.02), QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        // The whole silhouette is filled in the rim colour, shifted up and to the right. The body
        // painted over it leaves only a lit sliver on the side the figure faces.
        p.fillPath(path.translated(h * 0.03, -h * 0.01), withAlpha(rim, 0.8));
    });
    c.paint([&](QPainter& p) {
        QLinearGradient g(x - h * 0.4, 0, x + h * 0.6, 0);
        g.setColorAt(0, body);
        g.setColorAt(0.6, body.lighter(130));
        g.setColorAt(1, mix(body, rim, 0.35));
        p.fillPath(path, g);
        p.setPen(QPen(withAlpha(kAbyss, 0.55), std::max(1.0, h * 0.008)));
        p.drawLine(QPointF(x - h * 0.1, y - h * 0.6), QPointF(x - h * 0.05, y));
        p.drawLine(QPointF(x + h * 0.15, y - h * 0.45), QPointF(x + h * 0.25, y));
        // A white beard spilling from the hood.
        QPainterPath beard;
        beard.moveTo(x + h * 0.12, y - h * 0.76);
        beard.quadTo(x + h * 0.24, y - h * 0.6, x + h * 0.14, y - h * 0.45);
        beard.quadTo(x + h * 0.1, y - h * 0.6, x + h * 0.08, y - h * 0.74);
        p.fillPath(beard, withAlpha(QColor(220, 210, 190), 0.75));
    });
    c.glow(QPointF(x + h * 0.16, y - h * 0.8), h * 0.12, rim, 0.5); // the face, lit by the fire
}

// r must be at least half as tall as it is wide, or the arch would spring from below its bottom
// edge.
QPainterPath arch(const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.bottomLeft());
    path.lineTo(r.left(), r.top() + r.width() / 2);
    // Qt counts angles anticlockwise from three o'clock, so 180 starts at the left jamb and -180
    // sweeps clockwise over the top to the right one.
    path.arcTo(QRectF(r.left(), r.top(), r.width(), r.width()), 180, -180);
    path.lineTo(r.bottomRight());
    path.closeSubpath();
    return path;
}

void burningCoal(ArtCanvas& c, QPointF centre, double r)
{
    c.paint([&](QPainter& p) {
        // The highlight sits up and to the left. The opposite rim is about 1.42 r away while the
        // gradient ends at 1.2 r, so its last dark colour carries on there.
        QRadialGradient g(centre - QPointF(r * 0.3, r * 0.3), r * 1.2);
        g.setColorAt(0, kGoldWhite);
        g.setColorAt(0.4, kGoldLight);
        g.setColorAt(0.8, kEmber);
        g.setColorAt(1, QColor(90, 30, 14));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(centre, r, r * 1.1);
        p.setPen(QPen(withAlpha(kGoldWhite, 0.9), r * 0.06));
        for (int i = 0; i < 6; ++i) {
            const double a = c.rand(0, 2 * std::numbers::pi);
            // Each crack ends 0.4 radians, about 23 degrees, further round than it starts, so it
            // slants. With r = 50 it runs from 10 to 45 from the centre and stays inside the rim.
            p.drawLine(centre + QPointF(std::cos(a), std::sin(a)) * r * 0.2,
                       centre + QPointF(std::cos(a + 0.4), std::sin(a + 0.4)) * r * 0.9);
        }
    });
    c.glow(centre, r * 1.2, kGoldWhite, 0.7);
}

// Joins a palm, four fingers and a thumb into one outline. The result reaches from 0.49 size above
// centre, at the longest finger, to 0.40 below it.
QPainterPath openHand(QPointF centre, double size)
{
    QPainterPath hand;
    const double pw = size * 0.5;
    const QRectF palm(centre.x() - pw / 2, centre.y() - size * 0.05, pw, size * 0.45);
    hand.addRoundedRect(palm, pw * 0.25, pw * 0.25);
    const double fingerW = pw * 0.22;
    const double lengths[] = {0.36, 0.44, 0.42, 0.33};
    for (int i = 0; i < 4; ++i) {
        // With size 100 the fingers are 11 wide and start 13 apart, leaving gaps of 2. Each one
        // extends 10 into the palm so that the shapes truly overlap.
        const double fx = palm.left() + pw * 0.02 + i * (pw - fingerW) / 3;
        hand.addRoundedRect(QRectF(fx, palm.top() - size * lengths[i], fingerW, size * lengths[i] + pw * 0.2),
                            fingerW / 2, fingerW / 2);
    }
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-fingerW / 2, -size * 0.3, fingerW, size * 0.32), fingerW / 2, fingerW / 2);
    QTransform t;
    // The thumb is modelled upright with its joint near the origin. The transform first turns it
    // 40 degrees to the left about that joint and then moves it to the palm's edge.
    t.translate(palm.left() + pw * 0.05, palm.top() + size * 0.28);
    t.rotate(-40);
    hand.addPath(t.map(thumb));
    // Merging the overlaps is needed because a QPainterPath fills by the odd-even rule by default,
    // which would leave holes where fingers and palm cross.
    return hand.simplified();
}

// teeth must be at least 1, because the angle is divided by steps. Holes are subtracted from the
// outline itself, so the result can be filled or stroked as it is.
QPainterPath gear(QPointF centre, double radius, int teeth, double toothDepth)
{
    QPainterPath wheel;
    const int steps = teeth * 4;
    for (int i = 0; i <= steps; ++i) {
        const double a = 2 * std::numbers::pi * i / steps;
        // Four steps make one tooth: two points on the outer radius for its flat top and two on
        // the rim, with sloping sides between. Twelve teeth give 48 steps of 7.5 degrees.
        const double r = (i % 4 == 1 || i % 4 == 2) ? radius + toothDepth : radius;
        const QPointF pt = centre + QPointF(std::cos(a), std::sin(a)) * r;
        i == 0 ? wheel.moveTo(pt) : wheel.lineTo(pt);
    }
    wheel.closeSubpath();
    QPainterPath holes;
    holes.addEllipse(centre, radius * 0.18, radius * 0.18);
    for (int k = 0; k < 6; ++k) {
        const double a = 2 * std::numbers::pi * (k + 0.5) / 6;
        // The six holes span 0.38 to 0.72 of the radius, clear of the hub hole at 0.18. Neighbours
        // leave 0.21 of the radius between them, which reads as spokes.
        holes.addEllipse(centre + QPointF(std::cos(a), std::sin(a)) * radius * 0.55, radius * 0.17, radius * 0.17);
    }
    return wheel.subtracted(holes);
}

// linkSize must be positive, since the loop advances by a fraction of it. The chain begins exactly
// at from, but its last link may be centred up to 0.8 of a link short of to.
void chain(QPainter& p, QPointF from, QPointF to, double linkSize, const QColor& color)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // A span shorter than one link draws nothing, which also keeps the division by length below
    // away from zero.
    if (length < linkSize)
        return;
    const double angle = std::atan2(d.y(), d.x()) * 180 / std::numbers::pi;
    p.save();
    p.setBrush(Qt::NoBrush);
    // The pitch is shorter than a link, so neighbours interlock. A length of 100 with links of 20
    // gives a pitch of 16 and seven links, at 0, 16 and so on up to 96.
    for (double s = 0; s < length; s += linkSize * 0.8) {
        const QPointF at = from + d * (s / length);
        p.save();
        p.translate(at);
        p.rotate(angle);
        // Alternate links are seen face-on and edge-on.
        const bool flat = static_cast<int>(s / (linkSize * 0.8)) % 2 == 0;
        p.setPen(QPen(color, linkSize * 0.22));
        if (flat)
            p.drawEllipse(QPointF(0, 0), linkSize * 0.55, linkSize * 0.32);
        else
            p.drawLine(QPointF(-linkSize * 0.5, 0), QPointF(linkSize * 0.5, 0));
        p.restore();
    }
    p.restore();
}

void roughRock(ArtCanvas& c, const QRectF& area, const QColor& light, const QColor& dark)
{
    c.paint([&](QPainter& p) {
        QLinearGradient g(area.topLeft(), area.bottomRight());
        g.setColorAt(0, light);
        g.setColorAt(1, dark);
        p.fillRect(area, g);
    });
    // Two layers of blotches, a coarse one and one a quarter of its size, give the rock both broad
    // patches and grain.
    c.mottle(area, std::max(area.width(), area.height()) * 0.08, 0.5);
    c.mottle(area, std::max(area.width(), area.height()) * 0.02, 0.3);
    c.paint([&](QPainter& p) {
        p.save();
        p.setClipRect(area);
        for (int i = 0; i < 18; ++i) {
            QPainterPath crack;
            QPointF at(c.rand(area.left(), area.right()), c.rand(area.top(), area.bottom()));
            crack.moveTo(at);
            const double step = area.height() * 0.03;
            for (int k = 0; k < 8; ++k) {
                // The vertical step is always downwards, so cracks wander sideways but never
                // climb. Eight steps cover between 0.07 and 0.29 of the area's height, and the
                // clip cuts off whatever leaves it.
                at += QPointF(c.rand(-1, 1) * step, c.rand(0.3, 1.2) * step);
                crack.lineTo(at);
            }
            p.setPen(QPen(withAlpha(kAbyss, c.rand(0.3, 0.6)), c.rand(1, 2.5)));
            p.drawPath(crack);
            p.setPen(QPen(withAlpha(kStoneLight, 0.12), 1));
            // A faint light copy 1.5 to the right of the crack looks like its lit edge and gives
            // it depth.
            p.drawPath(crack.translated(1.5, 0));
        }
        p.restore();
    });
}

void fogBand(ArtCanvas& c, double y, double thickness, const QColor& color, double strength)
{
    // Screen blending can only lighten what is beneath, so the fog veils dark shapes without
    // dulling bright ones. Centres stray half a thickness from y and radii reach another half, so
    // the wisps extend up to one thickness either way before blurring.
    c.soft(thickness * 0.35, QPainter::CompositionMode_Screen, strength, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 26; ++i) {
            const double rx = c.rand(0.08, 0.25) * c.w();
            const double ry = thickness * c.rand(0.2, 0.5);
            p.setBrush(withAlpha(color, c.rand(0.25, 0.6)));
            p.drawEllipse(QPointF(c.rand(-0.1, 1.1) * c.w(), y + c.rand(-0.5, 0.5) * thickness), rx, ry);
        }
    });
}

// A dark backdrop with a few out-of-focus lights, the same behind every portrait.
void portraitGround(ArtCanvas& c, const QColor& tint)
{
    c.verticalGradient({{0, mix(kNavy, tint, 0.15)}, {1, kAbyss}});
    c.soft(c.w() * 0.02, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 14; ++i) {
            const double r = c.w() * c.rand(0.02, 0.06);
            p.setBrush(withAlpha(c.rand(0, 1) > 0.3 ? kGold : tint, c.rand(0.08, 0.25)));
            // The lights stay in the upper 0.6 of the picture, behind head and shoulders. About
            // seven in ten are gold and the rest take the tint.
            p.drawEllipse(QPointF(c.w() * c.rand(0, 1), c.h() * c.rand(0, 0.6)), r, r);
        }
    });
}

// The ground every item sits on: navy with a soft gold pool of light under the object.
void itemGround(ArtCanvas& c)
{
    c.verticalGradient({{0, kNavy}, {1, kAbyss}});
    // The pool is centred slightly lower than the ring at 0.5, so the light seems to lie under the
    // object.
    c.glow(c.at(0.5, 0.55), c.w() * 0.55, kGold, 0.22);
    c.paint([&](QPainter& p) {
        p.setPen(QPen(withAlpha(kGold, 0.25), c.w() * 0.012));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c.at(0.5, 0.5), c.w() * 0.44, c.w() * 0.44);
    });
}

} // namespace talevar::art::scenery
