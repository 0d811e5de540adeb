// The great works of the Conclave: statues, machines, bridges, causeways, and their ruin.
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

constexpr double kPi = std::numbers::pi;

// Fills from top down to the bottom edge and lays ripples over the same rectangle. Each entry in
// lights pairs an x in canvas pixels, not a fraction, with the colour reflected there. It paints
// over what is already below top, so callers draw standing things before it and floating or
// swimming things after it.
void darkWater(ArtCanvas& c, double top, const QList<QPair<double, QColor>>& lights)
{
    c.paint([&](QPainter& p) {
        QLinearGradient g(0, top, 0, c.h());
        g.setColorAt(0, kWater);
        g.setColorAt(1, kWaterDeep);
        p.fillRect(QRectF(0, top, c.w(), c.h() - top), g);
    });
    c.ripples(QRectF(0, top, c.w(), c.h() - top), lights, 360);
}

// A thane in stone, lifting a lamp cage: `feet` on the water, `height` to the top of the head.
void thaneStatue(ArtCanvas& c, QPointF feet, double height, bool lampLit)
{
    // The half-widths below are counted in this unit, so one height argument scales the whole
    // figure. Pen widths and the lamp cage are multiples of w too, which keeps a small statue as
    // finely drawn as a large one.
    const double w = height * 0.36;
    // Local coordinates: x in units of w from the centre line, y in units of height upwards from
    // the feet. The minus sign turns the canvas's downward y round. With height 500, w is 180 and
    // at(0.5, 0.76) lies 90 to the right and 380 above the feet.
    auto at = [&](double x, double y) { return QPointF(feet.x() + x * w, feet.y() - y * height); };
    // Armoured body, broad shoulders, a helmed head and a beard to the belt.
    QPainterPath body;
    // The outline climbs the left side, crosses the shoulders and comes down the right with the
    // same numbers mirrored in x. Change a point on one side and its twin must change too, or the
    // statue leans.
    body.moveTo(at(-0.62, 0));
    body.lineTo(at(-0.55, 0.45));
    body.cubicTo(at(-0.62, 0.62), at(-0.7, 0.74), at(-0.55, 0.8));
    body.lineTo(at(-0.22, 0.84));
    body.lineTo(at(0.22, 0.84));
    body.lineTo(at(0.55, 0.8));
    body.cubicTo(at(0.7, 0.74), at(0.62, 0.62), at(0.55, 0.45));
    body.lineTo(at(0.62, 0));
    body.closeSubpath();
    QPainterPath helm;
    // The corner with the larger y comes first because at() flips the axis: 1.0 is the top edge
    // and 0.8 the bottom. Swapped, the rectangle would have a negative height.
    helm.addEllipse(QRectF(at(-0.22, 1.0), at(0.22, 0.8)));
    QPainterPath beard;
    beard.moveTo(at(-0.2, 0.86));
    beard.cubicTo(at(-0.26, 0.7), at(-0.12, 0.5), at(0, 0.46));
    beard.cubicTo(at(0.12, 0.5), at(0.26, 0.7), at(0.2, 0.86));
    beard.closeSubpath();
    // The fist is level with the top of the head, and the arm, the hanger and the cage are all
    // placed from it, so moving this point moves the whole lamp.
    const QPointF fist = at(0.7, 1.0);
    c.paint([&](QPainter& p) {
        // One gradient in canvas coordinates serves both body and helm, so the light runs on from
        // one to the other without a step. Its brightest stop sits at 0.65, a little right of the
        // centre line.
        QLinearGradient g(at(-0.7, 0), at(0.7, 0));
        g.setColorAt(0, QColor(16, 18, 26));
        g.setColorAt(0.65, QColor(44, 48, 60));
        g.setColorAt(1, QColor(22, 24, 32));
        p.fillPath(body, g);
        p.fillPath(helm, g);
        p.fillPath(beard, QColor(34, 38, 48));
        p.setPen(QPen(withAlpha(kAbyss, 0.7), w * 0.02));
        for (double y = 0.12; y < 0.44; y += 0.08)
            p.drawLine(at(-0.58, y), at(0.58, y)); // skirts of mail
        p.setPen(QPen(withAlpha(kAbyss, 0.6), w * 0.015));
        // The lower end uses x * 0.4, so the strands draw together as the beard narrows: the one
        // starting at -0.12 ends at -0.048.
        for (double x = -0.12; x <= 0.12; x += 0.06)
            p.drawLine(at(x, 0.8), at(x * 0.4, 0.5)); // beard strands
        // The raised arm and the iron lamp cage in the fist.
        p.setPen(QPen(QColor(34, 38, 48), w * 0.24, Qt::SolidLine, Qt::RoundCap));
        // Drawn after the body, so the thick stroke with its round cap covers the shoulder's edge
        // and the arm seems to grow out of it.
        p.drawLine(at(0.5, 0.76), fist);
        p.setPen(QPen(QColor(14, 14, 18), w * 0.04));
        // The hanger drops 0.22 w from the fist, exactly where the cage's top edge begins. The
        // cage is 0.56 w tall and so ends at 0.78 w; the bars run from 0.24 to 0.76 and stay
        // inside its frame.
        p.drawLine(fist, fist + QPointF(0, w * 0.22));
        // lampLit changes only the fill of the cage; the iron outline and the bars are drawn the
        // same either way.
        p.setBrush(lampLit ? withAlpha(kGoldLight, 0.8) : QColor(12, 12, 16));
        p.drawRoundedRect(QRectF(fist.x() - w * 0.24, fist.y() + w * 0.22, w * 0.48, w * 0.56), w * 0.08, w * 0.08);
        p.setPen(QPen(withAlpha(kStoneLight, 0.3), w * 0.015));
        for (double k = -0.12; k <= 0.12; k += 0.08)
            p.drawLine(QPointF(fist.x() + k * w, fist.y() + w * 0.24), QPointF(fist.x() + k * w, fist.y() + w * 0.76));
        // Water running from the beard in threads.
        p.setPen(QPen(withAlpha(kGhost, 0.3), 1.5));
        for (int i = 0; i < 5; ++i) {
            // One random x serves both ends, so each thread hangs plumb from just above the tip of
            // the beard down to the feet.
            const double x = c.rand(-0.1, 0.1);
            p.drawLine(at(x, 0.47), at(x, 0));
        }
    });
    c.mottle(QRectF(at(-0.8, 1.05), at(0.8, 0)), w * 0.08, 0.45, body.united(helm));
    // The helm reaches down to 0.8 and the body up to 0.84, so they overlap, and united() removes
    // the edges inside the overlap. The pale line then runs round the figure as a single
    // silhouette, shifted slightly to the right, with no seam across the neck.
    c.soft(w * 0.02, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        p.setPen(QPen(withAlpha(kGhost, 0.3), w * 0.02));
        p.drawPath(body.united(helm).translated(w * 0.01, 0));
    });
}

// Painted from back to front: rock and light, the wheels, the notch and shafts over them, the
// glow, and last the floor, which therefore keeps its own dark colours where the glow reaches down
// to it.
void gearChapel(ArtCanvas& c)
{
    scenery::roughRock(c, QRectF(0, 0, c.w(), c.h()), QColor(40, 42, 52), QColor(10, 10, 16));
    // A pointed vault, lit from the shafts above.
    c.lightShaft(c.at(0.5, -0.05), c.w() * 0.1, c.at(0.5, 1.0), c.w() * 0.6, kGoldLight, 0.25);
    // x and y are fractions of the canvas's width and height, but r is a fraction of the width
    // alone, so the wheels stay round and keep their size relative to the width whatever the
    // canvas's shape.
    struct Wheel { double x, y, r; int teeth; QColor color; };
    // Table order is drawing order. The great wheel comes last because it overlaps its neighbours,
    // such as the one at (0.7, 0.48), and must lie in front of them.
    const Wheel wheels[] = {
        {0.15, 0.25, 0.2, 20, QColor(70, 60, 50)},  {0.85, 0.2, 0.22, 22, QColor(74, 62, 48)},
        {0.3, 0.05, 0.12, 14, QColor(90, 72, 44)},  {0.7, 0.48, 0.14, 16, QColor(100, 80, 46)},
        {0.08, 0.62, 0.16, 18, QColor(60, 54, 50)}, {0.92, 0.7, 0.18, 18, QColor(64, 56, 50)},
        {0.5, 0.52, 0.3, 28, QColor(120, 92, 50)},
    };
    for (const Wheel& wheel : wheels) {
        const QPointF centre = c.at(wheel.x, wheel.y);
        const double r = wheel.r * c.w();
        const QPainterPath g = scenery::gear(centre, r, wheel.teeth, r * 0.1);
        c.paint([&](QPainter& p) {
            // The gradient starts 0.4 r up and to the left of the hub, which puts the light there.
            // The far point of a rim of radius r is about 1.57 r from that start, so a reach of
            // 1.6 r keeps the shading changing right across the wheel.
            QRadialGradient grad(centre - QPointF(r * 0.4, r * 0.4), r * 1.6);
            grad.setColorAt(0, wheel.color.lighter(160));
            grad.setColorAt(1, wheel.color.darker(200));
            // The outline is 2 percent of the radius but never under 1.5, so small wheels keep a
            // visible edge: a radius of 50 would give 1 and gets 1.5, while a radius of 300 gets
            // 6.
            p.setPen(QPen(withAlpha(kAbyss, 0.8), std::max(1.5, r * 0.02)));
            p.setBrush(grad);
            p.drawPath(g);
        });
        c.soft(2, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
            p.setPen(QPen(withAlpha(kGoldLight, 0.25), std::max(1.0, r * 0.015)));
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // This arc runs from 60 to 150 degrees, over the top and upper left of the rim, on the
            // side the gradient lights.
            p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 60 * 16, 90 * 16);
        });
    }
    // The gap in the great wheel where the stolen cog belongs: one dark notch.
    c.paint([&](QPainter& p) {
        // This centre and radius repeat the last entry of the wheels table. Move or resize the
        // great wheel there and these numbers must follow, as must the glow and the first shaft
        // below.
        const QPointF centre = c.at(0.5, 0.52);
        const double r = c.w() * 0.3;
        p.setPen(Qt::NoPen);
        p.setBrush(kAbyss);
        // With y pointing down, an angle of -kPi / 4 is the upper right. The notch spans 0.62 r to
        // 0.94 r from the hub, so it stays within the rim. On a canvas 1000 wide, r is 300, the
        // offset about 165 each way and the notch's radius 48.
        p.drawEllipse(centre + QPointF(std::cos(-kPi / 4), std::sin(-kPi / 4)) * r * 0.78, r * 0.16, r * 0.16);
        // Shafts running up into the roof.
        p.setPen(QPen(QColor(50, 44, 40), c.w() * 0.025));
        // Both shafts start at the hub of a wheel in the table and end above the canvas at -0.05,
        // so their upper ends are cut off by the picture's edge.
        p.drawLine(c.at(0.5, 0.52), c.at(0.5, -0.05));
        p.drawLine(c.at(0.85, 0.2), c.at(0.95, -0.05));
    });
    c.glow(c.at(0.5, 0.52), c.w() * 0.4, kGold, 0.2);
    c.paint([&](QPainter& p) {
        QLinearGradient g(0, c.h() * 0.88, 0, c.h());
        g.setColorAt(0, QColor(34, 32, 34));
        g.setColorAt(1, QColor(8, 8, 10));
        p.fillRect(QRectF(0, c.h() * 0.88, c.w(), c.h() * 0.12), g);
    });
}

void causeway(ArtCanvas& c)
{
    c.verticalGradient({{0, kAbyss}, {0.5, QColor(18, 22, 34)}, {1, kAbyss}});
    scenery::roughRock(c, QRectF(0, 0, c.w(), c.h() * 0.45), QColor(30, 34, 44), QColor(8, 8, 12));
    // The vanishing point of the scene: the water's light, the road's far end, the slab joints and
    // the warden all take their x from it. The road's near corners are fixed at 0.22 and 0.78 of
    // the width, so they match only while the door stays at 0.5.
    const QPointF door = c.at(0.5, 0.36);
    darkWater(c, c.h() * 0.42, {{door.x(), withAlpha(kGold, 0.9)}});
    // Things glinting on the bottom: helmets, coins, bones.
    c.soft(1.5, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 50; ++i) {
            const double y = c.h() * c.rand(0.5, 1.0);
            p.setBrush(withAlpha(kGold, c.rand(0.1, 0.35)));
            // The glints flatten towards the viewer. Halfway down the canvas both radii are 0.003
            // of the width, giving a round dot; at the bottom edge the horizontal one has doubled
            // to 0.006.
            p.drawEllipse(QPointF(c.w() * c.rand(0, 1), y), c.w() * 0.006 * (y / c.h()), c.w() * 0.003);
        }
    });
    // The causeway: a straight road of slabs barely above the water.
    c.paint([&](QPainter& p) {
        QPolygonF road;
        // The far edge lies on the waterline at 0.42 of the height and is 0.04 of the width
        // across; the near edge is 0.56 across. Painting the road after the glints hides those
        // that fall under it.
        road << QPointF(door.x() - c.w() * 0.02, c.h() * 0.42) << QPointF(door.x() + c.w() * 0.02, c.h() * 0.42)
             << QPointF(c.w() * 0.78, c.h()) << QPointF(c.w() * 0.22, c.h());
        QLinearGradient g(0, c.h() * 0.42, 0, c.h());
        g.setColorAt(0, QColor(90, 80, 60));
        g.setColorAt(1, QColor(40, 40, 44));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPolygon(road);
        p.setPen(QPen(withAlpha(kAbyss, 0.6), 2));
        // Multiplying t spaces the joints by perspective: 0.02, 0.027, 0.036 and so on, each gap
        // 35 percent wider than the one before. t has to start above zero, because zero times 1.35
        // never moves on and the loop would not end.
        for (double t = 0.02; t < 1; t *= 1.35) {
            const double y = c.h() * 0.42 + (c.h() * 0.58) * t;
            // Follows the road's sloping sides: 0.02 of the width at the waterline and 0.28 at the
            // bottom, which is the distance from 0.5 to the corners at 0.22 and 0.78. Alter the
            // road and this line must change with it.
            const double half = c.w() * (0.02 + 0.26 * t);
            p.drawLine(QPointF(door.x() - half, y), QPointF(door.x() + half, y));
        }
    });
    // The golden door far away and the warden standing before it.
    c.glow(door, c.w() * 0.3, kGold, 0.45);
    c.paint([&](QPainter& p) {
        QRadialGradient g(door, c.w() * 0.06);
        g.setColorAt(0, kGoldWhite);
        g.setColorAt(1, kGold);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(door, c.w() * 0.06, c.w() * 0.06);
        // The warden: broad shoulders and a lamp in its chest.
        QPainterPath giant;
        // The feet are just below the waterline at 0.42, so the warden stands on the road's far
        // end. With a height of 0.13 the head reaches 0.295, putting the dark figure across the
        // bright disc of the door.
        const QPointF feet(door.x() - c.w() * 0.01, c.h() * 0.425);
        const double gh = c.h() * 0.13;
        giant.moveTo(feet.x() - gh * 0.18, feet.y());
        giant.lineTo(feet.x() - gh * 0.22, feet.y() - gh * 0.7);
        giant.lineTo(feet.x() - gh * 0.1, feet.y() - gh * 0.82);
        giant.lineTo(feet.x() - gh * 0.08, feet.y() - gh);
        giant.lineTo(feet.x() + gh * 0.08, feet.y() - gh);
        giant.lineTo(feet.x() + gh * 0.1, feet.y() - gh * 0.82);
        giant.lineTo(feet.x() + gh * 0.22, feet.y() - gh * 0.7);
        giant.lineTo(feet.x() + gh * 0.18, feet.y());
        giant.closeSubpath();
        p.setBrush(QColor(30, 24, 16));
        p.drawPath(giant);
    });
    // The lamp is 0.085 of the height above the feet, about 65 percent of the way up the giant and
    // just under its shoulders at 70. feet and gh belong to the block above, so their numbers are
    // repeated here and must be kept in step.
    c.glow(QPointF(door.x() - c.w() * 0.01, c.h() * 0.425 - c.h() * 0.085), c.w() * 0.03, kGoldWhite, 0.9);
}

// The layers hide each other's edges: the falling sheets end at 0.75 of the height, the water
// painted next starts at 0.72 and covers those ends, and the foam between 0.70 and 0.78 breaks up
// the waterline.
void flood(ArtCanvas& c)
{
    scenery::roughRock(c, QRectF(0, 0, c.w(), c.h()), QColor(30, 34, 44), QColor(6, 8, 12));
    // Gold lines in the walls dying one by one.
    c.soft(2, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        for (int i = 0; i < 10; ++i) {
            const double y = c.h() * c.rand(0.1, 0.6);
            // A new strength for each line, from almost out at 0.05 to half strength at 0.5, makes
            // them look as if they fail at different moments.
            p.setPen(QPen(withAlpha(kGold, c.rand(0.05, 0.5)), 3));
            p.drawLine(QPointF(c.w() * c.rand(0, 0.3), y), QPointF(c.w() * c.rand(0.7, 1.0), y + c.rand(-20, 20)));
        }
    });
    // Sheets of water bursting through the cracks.
    c.soft(3, QPainter::CompositionMode_Screen, 0.9, [&](QPainter& p) {
        for (int i = 0; i < 6; ++i) {
            // Cracks stay in the upper part of the wall. The curves below use control points 0.3
            // of the height under the crack, so the lowest crack, at 0.35, still bends above the
            // sheet's end at 0.75.
            const QPointF crack(c.w() * c.rand(0.05, 0.95), c.h() * c.rand(0.05, 0.35));
            QPainterPath sheet;
            const double sw = c.w() * c.rand(0.03, 0.09);
            // A sheet leaves the crack 0.6 sw wide, from -0.3 to 0.3, and lands 1.2 sw wide, from
            // 0.4 to 1.6, so it doubles in width and drifts to the right as it falls.
            sheet.moveTo(crack.x() - sw * 0.3, crack.y());
            sheet.cubicTo(crack.x() + sw, crack.y() + c.h() * 0.1, crack.x() + sw * 1.5, crack.y() + c.h() * 0.3,
                          crack.x() + sw * 1.6, c.h() * 0.75);
            sheet.lineTo(crack.x() + sw * 0.4, c.h() * 0.75);
            sheet.cubicTo(crack.x() + sw * 0.5, crack.y() + c.h() * 0.3, crack.x() + sw * 0.2, crack.y() + c.h() * 0.1,
                          crack.x() + sw * 0.3, crack.y());
            sheet.closeSubpath();
            QLinearGradient g(0, crack.y(), 0, c.h() * 0.75);
            g.setColorAt(0, withAlpha(kGhost, 0.7));
            g.setColorAt(1, withAlpha(kWaterLight, 0.2));
            p.fillPath(sheet, g);
        }
    });
    darkWater(c, c.h() * 0.72, {{c.w() * 0.5, withAlpha(kGhost, 0.6)}, {c.w() * 0.3, withAlpha(kGold, 0.6)}});
    // Foam where it lands.
    c.soft(6, QPainter::CompositionMode_Screen, 0.6, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 40; ++i) {
            p.setBrush(withAlpha(kGhost, c.rand(0.2, 0.5)));
            p.drawEllipse(QPointF(c.w() * c.rand(0, 1), c.h() * c.rand(0.7, 0.78)), c.w() * c.rand(0.02, 0.06),
                          c.h() * 0.012);
        }
    });
    // The one who runs, with the Heart.
    scenery::cloakedFigure(c, c.at(0.34, 0.97), c.h() * 0.32, QColor(8, 10, 14), withAlpha(kGoldLight, 0.7), false);
    // Two glows share one centre, a wide dim halo and a small one at full strength for the core.
    // Neither is tied to the figure's position, so moving the runner means moving both.
    c.glow(c.at(0.37, 0.8), c.w() * 0.25, kGold, 0.5);
    c.glow(c.at(0.37, 0.8), c.w() * 0.03, kGoldWhite, 1.0);
    // A shaft of moonlight through the dome from the lightwell.
    c.lightShaft(c.at(0.75, -0.05), c.w() * 0.08, c.at(0.7, 0.9), c.w() * 0.3, kGhost, 0.2);
}

void barracks(ArtCanvas& c)
{
    c.verticalGradient({{0, kAbyss}, {1, QColor(20, 24, 32)}});
    scenery::roughRock(c, QRectF(0, 0, c.w(), c.h() * 0.55), QColor(30, 36, 48), QColor(8, 10, 14));
    // The crack in the far wall, breathing a faint glow.
    c.paint([&](QPainter& p) {
        QPainterPath crack;
        // The points go down the left edge and back up the right one in reverse order. Keeping
        // that order stops the thin outline from crossing itself.
        crack.moveTo(c.w() * 0.7, c.h() * 0.08);
        crack.lineTo(c.w() * 0.72, c.h() * 0.2);
        crack.lineTo(c.w() * 0.69, c.h() * 0.32);
        crack.lineTo(c.w() * 0.72, c.h() * 0.5);
        crack.lineTo(c.w() * 0.74, c.h() * 0.5);
        crack.lineTo(c.w() * 0.71, c.h() * 0.32);
        crack.lineTo(c.w() * 0.735, c.h() * 0.2);
        crack.lineTo(c.w() * 0.705, c.h() * 0.08);
        crack.closeSubpath();
        p.fillPath(crack, QColor(120, 100, 60));
    });
    c.glow(c.at(0.72, 0.3), c.w() * 0.12, kGold, 0.3);
    // A slope of rounded rubble with bunk frames sticking out like ribs.
    c.paint([&](QPainter& p) {
        for (int i = 0; i < 320; ++i) {
            // t is a stone's place on the slope, 0 at the far top and 1 at the near bottom. It
            // sets both height and size, so lower stones are bigger and look closer.
            const double t = c.rand(0, 1);
            const double x = c.w() * c.rand(-0.05, 1.05);
            // The second term tilts the heap by 0.1 of the height across the picture. For t = 0.5
            // a stone lies at 0.65 of the height at the left edge and at 0.75 at the right.
            const double slope = c.h() * (0.45 + 0.5 * t) + (x / c.w() - 0.5) * c.h() * 0.1;
            const double r = c.w() * (0.012 + 0.045 * t) * c.rand(0.5, 1.3);
            // Broken, angular blocks smoothed only a little by the tide.
            QPolygonF stone;
            const int corners = c.randInt(5, 7);
            for (int k = 0; k < corners; ++k) {
                // The jitter is kept below half the spacing of the corners. Seven corners are
                // about 0.9 radians apart and two neighbours can close by at most 0.6, so they
                // stay in order and the outline does not cross itself.
                const double a = 2 * kPi * k / corners + c.rand(-0.3, 0.3);
                stone << QPointF(x + std::cos(a) * r * c.rand(0.7, 1.1), slope + std::sin(a) * r * 0.7 * c.rand(0.7, 1.1));
            }
            QLinearGradient g(QPointF(x - r, slope - r), QPointF(x + r, slope + r));
            // The same amount is added to all three channels, so stones differ in brightness but
            // hardly in tint.
            const int shade = c.randInt(0, 30);
            g.setColorAt(0, QColor(66 + shade, 72 + shade, 86 + shade));
            g.setColorAt(1, QColor(14, 16, 22));
            p.setPen(QPen(withAlpha(kAbyss, 0.6), 1.5));
            p.setBrush(g);
            p.drawPolygon(stone);
        }
        p.setPen(QPen(QColor(36, 28, 22), c.w() * 0.012, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 9; ++i) {
            // Each frame starts within the rubble and leans up to 0.08 of the width either way;
            // the minus sign on the second term makes it point upwards.
            const QPointF base(c.w() * c.rand(0.05, 0.95), c.h() * c.rand(0.55, 0.85));
            p.drawLine(base, base + QPointF(c.w() * c.rand(-0.08, 0.08), -c.h() * c.rand(0.06, 0.14)));
        }
        // A helmet and the curve of a shield.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 64, 56));
        // Angles are in sixteenths of a degree. A sweep of 180 degrees from 0 keeps the upper half
        // of the ellipse, a dome with a flat base; the shield's sweep from 10 to 170 degrees cuts
        // off a slightly shallower cap.
        p.drawChord(QRectF(c.w() * 0.3, c.h() * 0.74, c.w() * 0.1, c.w() * 0.08), 0, 180 * 16);
        p.setBrush(QColor(60, 50, 40));
        p.drawChord(QRectF(c.w() * 0.6, c.h() * 0.82, c.w() * 0.2, c.w() * 0.12), 10 * 16, 160 * 16);
        // Bones, pale in the gloom.
        p.setPen(QPen(QColor(160, 156, 140), c.w() * 0.006, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 7; ++i) {
            const QPointF b(c.w() * c.rand(0.1, 0.9), c.h() * c.rand(0.65, 0.95));
            p.drawLine(b, b + QPointF(c.w() * c.rand(-0.04, 0.04), c.h() * c.rand(-0.02, 0.02)));
        }
    });
    c.glow(c.at(0.1, 1.0), c.w() * 0.5, kGold, 0.25); // the reader's lantern
    c.glow(c.at(0.5, 0.3), c.w() * 0.6, kGhost, 0.08);
}

// Paints both bridge pictures. landing raises the deck and, at the end, adds a foreground with a
// passage, a seated figure and lights over the finished bridge.
void sluiceBridge(ArtCanvas& c, bool landing)
{
    c.verticalGradient({{0, kAbyss}, {0.6, QColor(16, 24, 34)}, {1, QColor(30, 26, 14)}});
    // The side walls each take 0.2 of the width, while the bridge runs from 0.12 to 0.88, so both
    // of its ends overlap the rock and look built into it.
    scenery::roughRock(c, QRectF(0, 0, c.w() * 0.2, c.h()), QColor(30, 34, 44), QColor(8, 8, 12));
    scenery::roughRock(c, QRectF(c.w() * 0.8, 0, c.w() * 0.2, c.h()), QColor(34, 38, 48), QColor(8, 8, 12));
    c.glow(c.at(0.5, 1.05), c.w() * 0.8, kGold, 0.6); // light flickering far below
    // The sluice: a sheet of water pouring from the right wall into the dark.
    c.soft(4, QPainter::CompositionMode_Screen, 0.9, [&](QPainter& p) {
        QPainterPath fall;
        // The fall leaves the right wall at 0.82 of the width, spreads left to 0.62 at the bottom,
        // then returns up its other edge. It is painted before the bridge, which therefore crosses
        // in front of it.
        fall.moveTo(c.w() * 0.82, c.h() * 0.1);
        fall.cubicTo(c.w() * 0.7, c.h() * 0.12, c.w() * 0.64, c.h() * 0.3, c.w() * 0.62, c.h() * 1.0);
        fall.lineTo(c.w() * 0.78, c.h() * 1.0);
        fall.cubicTo(c.w() * 0.78, c.h() * 0.4, c.w() * 0.8, c.h() * 0.25, c.w() * 0.82, c.h() * 0.28);
        fall.closeSubpath();
        QLinearGradient g(0, c.h() * 0.1, 0, c.h());
        g.setColorAt(0, withAlpha(kGhost, 0.8));
        g.setColorAt(1, withAlpha(kWaterLight, 0.3));
        p.fillPath(fall, g);
        p.setPen(QPen(withAlpha(kGoldWhite, 0.3), 2));
        for (int i = 0; i < 30; ++i) {
            const double x = c.w() * c.rand(0.64, 0.8);
            const double y = c.h() * c.rand(0.2, 0.9);
            p.drawLine(QPointF(x, y), QPointF(x - 2, y + c.h() * c.rand(0.05, 0.15)));
        }
    });
    c.motes(QRectF(c.w() * 0.5, c.h() * 0.2, c.w() * 0.4, c.h() * 0.8), 220, kGhost, 2.2);
    // Spray hanging like smoke.
    scenery::fogBand(c, c.h() * 0.7, c.h() * 0.25, kMist, 0.2);
    // The bridge: five spans, the third cracked and sagging.
    const double deckY = landing ? c.h() * 0.5 : c.h() * 0.56;
    c.paint([&](QPainter& p) {
        const double x0 = c.w() * 0.12;
        const double x1 = c.w() * 0.88;
        // On a canvas 1000 wide the bridge runs from 120 to 880 and each span is 152. The broken
        // one, i == 2, lies between 424 and 576.
        const double span = (x1 - x0) / 5;
        for (int i = 0; i < 5; ++i) {
            const double left = x0 + i * span;
            const double sag = i == 2 ? c.h() * 0.05 : 0;
            QPainterPath deck;
            deck.moveTo(left, deckY);
            // The broken span is two separate slabs in one path, so a single fill shades both
            // alike. The left one drops by the full sag, the right by 0.8 of it, and the gap
            // narrows from 0.10 of a span at the top to 0.04 at the bottom.
            if (i == 2) {
                deck.lineTo(left + span * 0.45, deckY + sag);
                deck.lineTo(left + span * 0.48, deckY + sag + c.h() * 0.04);
                deck.lineTo(left, deckY + c.h() * 0.05);
                deck.closeSubpath();
                QPainterPath rest;
                rest.moveTo(left + span * 0.55, deckY + sag * 0.8);
                rest.lineTo(left + span, deckY);
                rest.lineTo(left + span, deckY + c.h() * 0.05);
                rest.lineTo(left + span * 0.52, deckY + sag + c.h() * 0.04);
                rest.closeSubpath();
                deck.addPath(rest);
            } else {
                deck.addRect(QRectF(left, deckY, span, c.h() * 0.045));
                // The arch beneath the span.
                deck.moveTo(left, deckY + c.h() * 0.035);
                deck.quadTo(left + span / 2, deckY + c.h() * 0.12, left + span, deckY + c.h() * 0.035);
                deck.lineTo(left + span, deckY + c.h() * 0.05);
                deck.quadTo(left + span / 2, deckY + c.h() * 0.14, left, deckY + c.h() * 0.05);
                deck.closeSubpath();
            }
            QLinearGradient dg(0, deckY, 0, deckY + c.h() * 0.12);
            dg.setColorAt(0, QColor(96, 100, 92));
            dg.setColorAt(1, QColor(40, 44, 46));
            p.fillPath(deck, dg);
        }
        // Piers plunging into the dark, lost in the spray below.
        for (int i = 0; i <= 5; ++i) {
            const double x = x0 + i * span;
            QLinearGradient pg(0, deckY, 0, c.h());
            pg.setColorAt(0, QColor(40, 44, 50));
            pg.setColorAt(0.6, withAlpha(QColor(24, 28, 34), 0.6));
            // The fade reaches zero at the canvas's bottom edge. The rectangles run on past that
            // edge, where the gradient's last, transparent colour continues.
            pg.setColorAt(1, withAlpha(QColor(24, 28, 34), 0.0));
            p.fillRect(QRectF(x - c.w() * 0.01, deckY + c.h() * 0.04, c.w() * 0.02, c.h()), pg);
        }
        // The chain rail.
        p.setPen(QPen(QColor(40, 34, 30), 2));
        QPainterPath rail;
        rail.moveTo(x0, deckY - c.h() * 0.05);
        // Ten links, each half a span long. Posts hold the chain 0.05 of the height above the
        // deck, and a control point at 0.02 pulls the middle of each link down to 0.035. The posts
        // below use the same half-span steps, so they meet the links' ends.
        for (int i = 1; i <= 10; ++i)
            rail.quadTo(x0 + span * (i - 0.5) / 2, deckY - c.h() * 0.02, x0 + span * i / 2, deckY - c.h() * 0.05);
        p.drawPath(rail);
        for (int i = 0; i <= 10; ++i)
            p.drawLine(QPointF(x0 + span * i / 2, deckY), QPointF(x0 + span * i / 2, deckY - c.h() * 0.05));
        // Weed on the deck edge.
        p.setPen(QPen(withAlpha(QColor(60, 90, 60), 0.7), 2));
        for (int i = 0; i < 60; ++i) {
            const double x = c.rand(x0, x1);
            p.drawLine(QPointF(x, deckY + c.h() * 0.035), QPointF(x + c.rand(-2, 2), deckY + c.h() * c.rand(0.04, 0.07)));
        }
    });
    if (landing) {
        // The landing in the foreground and the round chamber's glow through the passage.
        c.paint([&](QPainter& p) {
            QLinearGradient g(0, c.h() * 0.68, 0, c.h());
            g.setColorAt(0, QColor(60, 60, 64));
            g.setColorAt(1, QColor(14, 14, 18));
            p.fillRect(QRectF(0, c.h() * 0.68, c.w(), c.h() * 0.32), g);
            // The passage stands on the landing's top edge: 0.3 plus 0.38 is 0.68 of the height.
            // It is centred at 0.16 of the width, which is where the glow painted after it sits.
            p.fillRect(QRectF(c.w() * 0.08, c.h() * 0.3, c.w() * 0.16, c.h() * 0.38), QColor(10, 10, 14));
        });
        c.glow(c.at(0.16, 0.66), c.w() * 0.12, kGold, 0.6);
        scenery::seatedFigure(c, c.at(0.7, 0.84), c.h() * 0.16, QColor(16, 16, 20), withAlpha(kGoldLight, 0.7));
        c.glow(c.at(0.82, 0.83), c.w() * 0.06, kGold, 0.5); // her shuttered lantern
    }
}

} // namespace

// Each case paints a whole scene from the background up, and all of them then pass through the
// same finishing calls at the end. The switch has no default, so a value without a case would get
// only that finish.
void paintWorks(ArtCanvas& c, Works v)
{
    switch (v) {
    case Works::ThreeThanes: {
        c.verticalGradient({{0, kAbyss}, {0.55, QColor(20, 26, 38)}, {1, kAbyss}});
        scenery::roughRock(c, QRectF(0, 0, c.w(), c.h() * 0.72), QColor(26, 30, 42), QColor(6, 8, 12));
        c.glow(c.at(0.5, 0.78), c.w() * 0.35, kGhost, 0.25); // the ghost at the middle thane's feet
        // The outer thanes reach from 0.78 up to 0.28 of the height. The middle one, from 0.75 up
        // to 0.17, is drawn after them and towers over both.
        thaneStatue(c, c.at(0.17, 0.78), c.h() * 0.5, false);
        thaneStatue(c, c.at(0.83, 0.78), c.h() * 0.5, false);
        thaneStatue(c, c.at(0.5, 0.75), c.h() * 0.58, false);
        // Painted after the statues because its top, at 0.74, lies above all their feet: it covers
        // the lowest 0.04 of the height on the outer two and 0.01 on the middle one, so they stand
        // in the water.
        darkWater(c, c.h() * 0.74, {{c.w() * 0.5, withAlpha(kGhost, 0.7)}, {c.w() * 0.2, withAlpha(kGold, 0.4)}});
        // The ghost comes after the water, which would otherwise cover the part of it below 0.74.
        // The tall ellipse is the body, from 0.66 to 0.78 of the height, and the small circle at
        // 0.655 is the head overlapping its top.
        c.soft(c.w() * 0.01, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(kGhost, 0.5));
            p.drawEllipse(c.at(0.5, 0.72), c.w() * 0.035, c.h() * 0.06);
            p.drawEllipse(c.at(0.5, 0.655), c.w() * 0.02, c.w() * 0.02);
        });
        break;
    }
    case Works::GearChapel: gearChapel(c); break;
    case Works::Causeway: causeway(c); break;
    case Works::Flood: flood(c); break;
    case Works::Barracks: barracks(c); break;
    case Works::SluiceBridge: sluiceBridge(c, false); break;
    case Works::BridgeLanding: sluiceBridge(c, true); break;
    }
    // Shared by all scenes and kept until last, so dust, bloom and vignette work on the finished
    // picture. A scene that needs a different finish would have to be handled before this point.
    c.motes(QRectF(0, 0, c.w(), c.h()), 70, kGoldLight, 1.6);
    c.bloom(0.55, c.w() * 0.03, 0.6);
    c.vignette(0.8);
}

} // namespace talevar::art
