// The lakebed of Hollowmere and the Warded Gate: everything painted under the open sky.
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

// Three colours run from the zenith down to the horizon, plus a star count. The horizon colour
// does more than fill the sky: paintShore also passes it on as the haze of the ridges, the
// reflection in the puddles and part of the water tint, so changing it recolours the ground as
// well.
struct Sky {
    QColor top;
    QColor middle;
    QColor horizon;
    int stars;
};

// Dusk, Wrecks and CampaignCover share the default sky with 140 stars. NightEscape and HeskFire
// share the darkest one, while Dawn keeps just 12 stars. A new Shore value without its own case
// gets the default.
Sky skyFor(Shore v)
{
    switch (v) {
    case Shore::Dawn:
        return {QColor(22, 32, 58), QColor(92, 78, 98), QColor(226, 170, 104), 12};
    case Shore::NightEscape:
    case Shore::HeskFire:
        return {QColor(3, 6, 14), QColor(10, 18, 36), QColor(28, 40, 62), 420};
    default:
        return {QColor(6, 10, 22), QColor(22, 34, 60), QColor(92, 82, 86), 140};
    }
}

// The horizon here is a fraction of the canvas height, whereas distantRidges and puddles take
// pixels. Stars stop at 85% of it, so a horizon of 0.52 keeps them above 0.442 of the height,
// clear of the bright band.
void paintSky(ArtCanvas& c, const Sky& sky, double horizon)
{
    // Gradient stops are fractions too. With horizon 0.52 they fall at 0, 0.364, 0.52, 0.54 and 1,
    // so the glow drops to half night within 2% of the height. The min keeps the fourth stop from
    // passing 1 if the horizon sits very low.
    c.verticalGradient({{0, sky.top}, {horizon * 0.7, sky.middle}, {horizon, sky.horizon},
                        {std::min(1.0, horizon + 0.02), mix(sky.horizon, kNight, 0.5)}, {1, kNight}});
    c.stars(QRectF(0, 0, c.w(), c.h() * horizon * 0.85), sky.stars);
    // Thin high cloud catching the last light.
    c.soft(c.h() * 0.02, QPainter::CompositionMode_Screen, 0.35, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 9; ++i) {
            p.setBrush(withAlpha(mix(sky.horizon, sky.middle, 0.5), c.rand(0.2, 0.5)));
            p.drawEllipse(QPointF(c.rand(0, 1) * c.w(), c.h() * horizon * c.rand(0.35, 0.8)),
                          c.w() * c.rand(0.1, 0.3), c.h() * c.rand(0.006, 0.015));
        }
    });
}

// horizonY is in pixels. The far ridge is filled first so that the near one overlaps it, and the
// near one takes a heavier share of a night colour (0.72 against 0.55), which makes the distance
// read as haze.
void distantRidges(ArtCanvas& c, double horizonY, const QColor& haze)
{
    const QPainterPath far = scenery::ridge(c, horizonY - c.h() * 0.08, c.h() * 0.05, horizonY + 2, 6);
    const QPainterPath near = scenery::ridge(c, horizonY - c.h() * 0.03, c.h() * 0.03, horizonY + 2, 7);
    c.paint([&](QPainter& p) {
        p.fillPath(far, mix(haze, kNavy, 0.55));
        p.fillPath(near, mix(haze, kNight, 0.72));
    });
}

// Shallow puddles left on the mud; they hold the sky, and the gate's light near its foot.
void puddles(ArtCanvas& c, double top, QPointF light, const QColor& sky)
{
    c.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 11; ++i) {
            const double t = c.rand(0.08, 1.0);
            // Squaring t crowds the pools towards the far edge of the mud, as perspective would: t
            // = 0.5 lands a quarter of the way down from top, not half. The same t widens the
            // pools below, so near ones are also larger.
            const double y = top + (c.h() - top) * t * t;
            const double rx = c.w() * (0.02 + 0.09 * t) * c.rand(0.6, 1.4);
            const double x = c.rand(-0.05, 1.05) * c.w();
            // Weight of the gate's light, a bell curve over horizontal distance alone: 1 straight
            // below the gate, about 0.37 at 0.12 of the width to either side, about 0.02 at twice
            // that. Ignoring y makes the gold run down the mud as a column, the way a reflection
            // does.
            const double near = std::exp(-std::pow((x - light.x()) / (c.w() * 0.12), 2));
            QPainterPath pool;
            const int n = 10;
            for (int k = 0; k < n; ++k) {
                const double a = 2 * std::numbers::pi * k / n;
                // Each corner gets its own radius, so the ten-sided pool looks ragged. The factor
                // never exceeds 1, which keeps the outline inside the rx by rx * 0.12 ellipse that
                // the gradient below is sized for.
                const double r = c.rand(0.75, 1.0);
                const QPointF pt(x + std::cos(a) * rx * r, y + std::sin(a) * rx * 0.12 * r);
                k == 0 ? pool.moveTo(pt) : pool.lineTo(pt);
            }
            pool.closeSubpath();
            QLinearGradient g(0, y - rx * 0.12, 0, y + rx * 0.12);
            g.setColorAt(0, withAlpha(mix(sky, kNight, 0.5), 0.7));
            g.setColorAt(1, withAlpha(mix(mix(sky, kNight, 0.35), kGold, near * 0.6), 0.7));
            p.setBrush(g);
            p.drawPath(pool);
        }
    });
}

// Five arms start 72 degrees apart. Along each one the radius grows evenly from 0 to the full
// radius while the angle advances 5 radians, a little over three quarters of a turn. Scaling y by
// 0.25 lays the spiral flat on the water.
void whirlpool(ArtCanvas& c, QPointF centre, double radius)
{
    c.soft(2, QPainter::CompositionMode_Screen, 0.5, [&](QPainter& p) {
        for (int arm = 0; arm < 5; ++arm) {
            QPainterPath spiral;
            const double start = arm * 2 * std::numbers::pi / 5;
            // The bound is inclusive so that t reaches exactly 1 and the arm ends on the full
            // radius; that makes 61 points joined by 60 segments.
            for (int i = 0; i <= 60; ++i) {
                const double t = i / 60.0;
                const double a = start + t * 5.0;
                const QPointF pt = centre + QPointF(std::cos(a) * radius * t, std::sin(a) * radius * t * 0.25);
                i == 0 ? spiral.moveTo(pt) : spiral.lineTo(pt);
            }
            p.setPen(QPen(withAlpha(kWaterLight, 0.5), 2));
            p.drawPath(spiral);
        }
    });
}

} // namespace

// Works from back to front: sky, ridges, cliff with the gate, ground, then props, because later
// paint covers earlier paint. The view picks the horizon, the gate's place and the props.
// NightEscape swaps the mud for a lake and leaves through its own return; the other views share
// the mud, the puddles and the finishing passes.
void paintShore(ArtCanvas& c, Shore v)
{
    const Sky sky = skyFor(v);
    // A smaller fraction puts the horizon higher and leaves more foreground: Wrecks keeps 56% of
    // the height below it for its big hulk, CampaignCover 44%. Use horizon where a fraction is
    // wanted, as in paintSky and c.at, and hy where pixels are.
    const double horizon = v == Shore::Wrecks ? 0.44 : (v == Shore::CampaignCover ? 0.56 : 0.52);
    const double hy = c.h() * horizon;
    paintSky(c, sky, horizon);
    distantRidges(c, hy, sky.horizon);

    QPointF gate;
    double gateHeight = 0;
    double glow = 1.0;
    // gate is the foot of the door, set slightly above the horizon, and gateHeight is in pixels,
    // from 0.08 of the canvas height in Wrecks to 0.34 on the campaign cover. There is no default,
    // so a Shore value without a case would keep the gate at the origin with height 0.
    switch (v) {
    case Shore::Dusk: gate = c.at(0.64, horizon - 0.04); gateHeight = c.h() * 0.15; break;
    case Shore::Wrecks: gate = c.at(0.8, horizon - 0.02); gateHeight = c.h() * 0.08; break;
    case Shore::HeskFire: gate = c.at(0.78, horizon - 0.03); gateHeight = c.h() * 0.1; break;
    // A glow of 0 leaves the gate without its light, since the lake has closed over the place; the
    // other views use 1.0, or 0.8 at dawn.
    case Shore::NightEscape: gate = c.at(0.7, horizon - 0.03); gateHeight = c.h() * 0.12; glow = 0.0; break;
    case Shore::Dawn: gate = c.at(0.56, horizon - 0.05); gateHeight = c.h() * 0.18; glow = 0.8; break;
    case Shore::CampaignCover: gate = c.at(0.62, horizon - 0.03); gateHeight = c.h() * 0.34; break;
    }
    scenery::cliffWithGate(c, gate, gateHeight, glow);

    if (v == Shore::NightEscape) {
        // The lake is back: black water full of stars, a whirlpool where the gate was.
        const QRectF water(0, hy, c.w(), c.h() - hy);
        c.paint([&](QPainter& p) {
            QLinearGradient g(0, hy, 0, c.h());
            g.setColorAt(0, mix(kWater, sky.horizon, 0.4));
            g.setColorAt(1, kWaterDeep);
            p.fillRect(water, g);
        });
        // Centred under the gate's x and 3% of the height below the waterline. It goes on after
        // the water fill, which would otherwise hide it.
        whirlpool(c, QPointF(gate.x(), hy + c.h() * 0.03), c.w() * 0.16);
        // Each pair is a position across the canvas and a colour. The strong gold one at 0.45 of
        // the width matches the x of the gold glows added further down, so moving that light means
        // moving this entry too.
        c.ripples(water, {{c.w() * 0.3, withAlpha(kGhost, 0.5)}, {c.w() * 0.8, withAlpha(kGhost, 0.35)},
                          {c.w() * 0.45, withAlpha(kGold, 0.9)}}, 520);
        // The near shore, a campfire on it, and the one who came out of the deep.
        c.paint([&](QPainter& p) {
            QPainterPath shore;
            shore.moveTo(0, c.h() * 0.8);
            shore.cubicTo(c.w() * 0.3, c.h() * 0.76, c.w() * 0.6, c.h() * 0.84, c.w(), c.h() * 0.78);
            shore.lineTo(c.w(), c.h());
            shore.lineTo(0, c.h());
            shore.closeSubpath();
            p.fillPath(shore, QColor(14, 16, 22));
        });
        scenery::campfire(c, c.at(0.76, 0.8), c.w() * 0.035);
        // Feet at 0.9 and a height of 0.2 put the figure between 0.7 and 0.9 of the canvas. The
        // two glows that follow sit at 0.8, halfway up and slightly to its right: a wide soft halo
        // first, then a tiny bright core.
        scenery::cloakedFigure(c, c.at(0.42, 0.9), c.h() * 0.2, QColor(10, 12, 18), withAlpha(kGoldLight, 0.6),
                               false);
        c.glow(c.at(0.45, 0.8), c.w() * 0.22, kGold, 0.5);
        c.glow(c.at(0.45, 0.8), c.w() * 0.02, kGoldWhite, 1.0);
        c.bloom(0.5, c.w() * 0.03, 0.6);
        c.vignette(0.75);
        // This branch has already run its own bloom and vignette. Falling through would paint mud
        // over the lake and apply both effects a second time.
        return;
    }

    scenery::crackedMud(c, hy, gate);
    puddles(c, hy, gate, sky.horizon);

    // Props go on after the ground, and where a view has two wrecks the more distant one comes
    // first so that the nearer can overlap it. The second number in c.at doubles as depth: the
    // further below the horizon, the closer and the larger.
    switch (v) {
    case Shore::Dusk:
        scenery::wreck(c, c.at(0.16, 0.7), c.w() * 0.22, -4);
        scenery::wreck(c, c.at(0.86, 0.82), c.w() * 0.3, 6);
        scenery::campfire(c, c.at(0.27, 0.6), c.w() * 0.012);
        scenery::fogBand(c, hy + c.h() * 0.03, c.h() * 0.05, kMist, 0.35);
        break;
    case Shore::Wrecks:
        scenery::wreck(c, c.at(0.22, 0.6), c.w() * 0.25, 3);
        // At 0.8 of the canvas width this hulk fills the foreground, against 0.25 for the one
        // behind. The pair of glows after it lies within its span, a broad halo around a small
        // bright core, so they must follow the wreck to show on it.
        scenery::wreck(c, c.at(0.5, 0.86), c.w() * 0.8, -3);
        c.glow(c.at(0.56, 0.87), c.w() * 0.09, kGold, 0.6);
        c.glow(c.at(0.56, 0.87), c.w() * 0.01, kGoldWhite, 1.0);
        scenery::fogBand(c, hy + c.h() * 0.02, c.h() * 0.04, kMist, 0.3);
        break;
    case Shore::HeskFire:
        scenery::wreck(c, c.at(0.58, 0.74), c.w() * 0.45, 4);
        scenery::campfire(c, c.at(0.56, 0.86), c.w() * 0.05);
        scenery::seatedFigure(c, c.at(0.34, 0.87), c.h() * 0.17, QColor(26, 20, 20), withAlpha(kEmber, 0.9));
        break;
    case Shore::Dawn:
        // The mist is laid down before the figure and the campfire, so both stay crisp in front of
        // it. The figure is just 0.07 of the canvas height, compared with 0.3 on the campaign
        // cover, to keep it far off.
        scenery::fogBand(c, hy + c.h() * 0.05, c.h() * 0.1, QColor(220, 200, 190), 0.35);
        scenery::cloakedFigure(c, c.at(0.47, 0.74), c.h() * 0.07, QColor(18, 18, 26), withAlpha(kGoldLight, 0.5),
                               false);
        scenery::campfire(c, c.at(0.2, 0.8), c.w() * 0.015);
        break;
    case Shore::CampaignCover:
        // The door's light spilling down the cliff and out across the mud.
        c.lightShaft(gate + QPointF(0, -gateHeight * 0.5), gateHeight * 0.5, QPointF(gate.x() - c.w() * 0.1, c.h()),
                     c.w() * 0.5, kGold, 0.25);
        c.glow(gate + QPointF(0, -gateHeight * 0.5), gateHeight * 1.2, kGoldLight, 0.25);
        scenery::wreck(c, c.at(0.1, 0.74), c.w() * 0.16, -6);
        scenery::fogBand(c, hy + c.h() * 0.04, c.h() * 0.06, kMist, 0.3);
        scenery::cloakedFigure(c, c.at(0.3, 0.98), c.h() * 0.3, QColor(8, 10, 16), withAlpha(kGoldLight, 0.7), true);
        break;
    // Not reached, as this view returned earlier. The case is listed so that the switch still
    // names the value.
    case Shore::NightEscape:
        break;
    }
    // Bloom and vignette treat the finished picture, so anything painted after them would miss
    // both.
    c.bloom(0.55, c.w() * 0.03, 0.6);
    c.vignette(0.7);
}

// Builds the door outward from one threshold point and two sizes: rock, jambs and lintel, frame
// and leaves, carvings, runes, then the ledge. All views share this base; Open adds a lit gap,
// Flare a burst of rays and ChapterCover a figure in the foreground. Nearly every offset is a
// multiple of dw or dh, so the door scales as a whole.
void paintGate(ArtCanvas& c, Gate v)
{
    const bool wide = c.w() > c.h() * 1.2;
    // The rock face around the door.
    scenery::roughRock(c, QRectF(0, 0, c.w(), c.h()), QColor(46, 52, 66), QColor(12, 14, 22));

    const double dh = c.h() * (wide ? 0.8 : 0.74);
    // Width normally follows height, but is capped so that a tall canvas keeps rock on both sides.
    // At 1600 by 900, dh is 720 and dw is 475, taken from the height. At 900 by 1200, dh is 888
    // and the cap of 558 wins over 586.
    const double dw = std::min(c.w() * 0.62, dh * 0.66);
    const QPointF foot = c.at(0.5, wide ? 0.9 : 0.86);
    const QRectF doorRect(foot.x() - dw / 2, foot.y() - dh, dw, dh);
    const QPainterPath arch = scenery::arch(doorRect);

    const double glow = v == Gate::Flare ? 1.0 : 0.8;
    // Carved jambs and a lintel stand proud of the rock around the arch.
    c.paint([&](QPainter& p) {
        for (double side : {-1.0, 1.0}) {
            // Both jambs stand 0.04 dw clear of the door: the left one starts 0.2 dw out and is
            // 0.16 dw wide, the right one starts 0.04 dw out. The shading below is mirrored so
            // that the lighter edge of each faces the door.
            const QRectF jamb(side < 0 ? doorRect.left() - dw * 0.2 : doorRect.right() + dw * 0.04,
                              doorRect.top() + dw * 0.25, dw * 0.16, dh - dw * 0.25);
            QLinearGradient g(jamb.left(), 0, jamb.right(), 0);
            g.setColorAt(0, side < 0 ? QColor(40, 44, 56) : QColor(66, 66, 72));
            g.setColorAt(1, side < 0 ? QColor(70, 68, 72) : QColor(30, 32, 42));
            p.fillRect(jamb, g);
            p.setPen(QPen(withAlpha(kAbyss, 0.6), 2));
            for (double k = 0.1; k < 1.0; k += 0.18)
                p.drawLine(QPointF(jamb.left(), jamb.top() + jamb.height() * k),
                           QPointF(jamb.right(), jamb.top() + jamb.height() * k));
        }
        // Overhangs the door by 0.26 dw on each side, hence the width of 1.52 dw. That is 0.06 dw
        // past the outer edges of the jambs, so the lintel appears to rest on them.
        const QRectF lintel(doorRect.left() - dw * 0.26, doorRect.top() - dh * 0.1, dw * 1.52, dh * 0.09);
        QLinearGradient g(0, lintel.top(), 0, lintel.bottom());
        g.setColorAt(0, QColor(72, 72, 78));
        g.setColorAt(1, QColor(30, 32, 40));
        p.fillRect(lintel, g);
    });
    // Comes before the door is filled, so the opaque leaves hide the middle and the gold shows as
    // light around the frame.
    c.glow(doorRect.center(), dh * 0.9, kGold, 0.22 * glow);

    // Frame, then the two leaves with a thane carved on each.
    c.paint([&](QPainter& p) {
        // The stroke is centred on the outline and the fill comes afterwards, covering its inner
        // half. The visible frame is therefore about 0.035 dw wide, not 0.07.
        p.setPen(QPen(QColor(58, 62, 74), dw * 0.07));
        p.drawPath(arch);
        QLinearGradient g(0, doorRect.top(), 0, doorRect.bottom());
        g.setColorAt(0, QColor(52, 50, 52));
        g.setColorAt(1, QColor(24, 26, 32));
        p.fillPath(arch, g);
    });
    c.mottle(doorRect, dw * 0.05, 0.35);
    if (v == Gate::Open) {
        // The left leaf stands ajar: a wedge of warm light pours out across the ledge.
        const double gapX = foot.x() - dw * 0.02;
        QPainterPath gap;
        // The gap is 0.13 dw wide at the foot and 0.09 dw at the top, and its left edge begins
        // lower than its right, which suggests a leaf swung out of plane. Its right edge is
        // upright, 0.01 dw left of the door's centre.
        gap.moveTo(gapX - dw * 0.12, foot.y());
        gap.lineTo(gapX - dw * 0.08, doorRect.top() + dw * 0.1);
        gap.lineTo(gapX + dw * 0.01, doorRect.top() + dw * 0.04);
        gap.lineTo(gapX + dw * 0.01, foot.y());
        gap.closeSubpath();
        c.paint([&](QPainter& p) {
            QLinearGradient g(0, doorRect.top(), 0, foot.y());
            g.setColorAt(0, kGoldLight);
            g.setColorAt(1, kGoldWhite);
            p.fillPath(gap, g);
        });
        c.lightShaft(QPointF(gapX - dw * 0.05, foot.y()), dw * 0.14, QPointF(gapX - dw * 0.25, c.h() * 1.05),
                     dw * 1.1, kGoldLight, 0.7);
        c.glow(QPointF(gapX - dw * 0.05, foot.y() - dh * 0.4), dh * 0.6, kGold, 0.5);
        scenery::cloakedFigure(c, QPointF(gapX - dw * 0.05, foot.y() + c.h() * 0.06), dh * 0.36, QColor(10, 10, 14),
                               withAlpha(kGoldWhite, 0.9), false);
    }
    // Carved thanes holding up lamps.
    for (double side : {-0.25, 0.25}) {
        // side is a share of dw, so each thane stands in the middle of its leaf, with the feet
        // 0.06 dh above the threshold. The shape itself is not mirrored: both lift the lamp on the
        // right.
        const QPointF thaneFeet(foot.x() + side * dw, foot.y() - dh * 0.06);
        c.paint([&](QPainter& p) {
            QPainterPath thane;
            const double th = dh * 0.62;
            thane.moveTo(thaneFeet.x() - th * 0.15, thaneFeet.y());
            thane.lineTo(thaneFeet.x() - th * 0.13, thaneFeet.y() - th * 0.72);
            thane.quadTo(thaneFeet.x(), thaneFeet.y() - th * 0.95, thaneFeet.x() + th * 0.13, thaneFeet.y() - th * 0.72);
            thane.lineTo(thaneFeet.x() + th * 0.15, thaneFeet.y());
            thane.closeSubpath();
            p.setPen(QPen(withAlpha(kAbyss, 0.5), dw * 0.008));
            p.setBrush(withAlpha(QColor(70, 70, 76), 0.35));
            p.drawPath(thane);
            p.drawLine(QPointF(thaneFeet.x() + th * 0.1, thaneFeet.y() - th * 0.7),
                       QPointF(thaneFeet.x() + th * 0.05, thaneFeet.y() - th * 1.02));
            p.drawEllipse(QPointF(thaneFeet.x() + th * 0.05, thaneFeet.y() - th * 1.06), th * 0.05, th * 0.06);
        });
    }
    c.paint([&](QPainter& p) {
        p.setPen(QPen(withAlpha(kAbyss, 0.8), dw * 0.012));
        // When the door is open, the straight right edge of the lit gap already marks where the
        // leaves part, so the centre seam is left out.
        if (v != Gate::Open)
            p.drawLine(QPointF(foot.x(), foot.y()), QPointF(foot.x(), doorRect.top() + dw * 0.04));
        // The silted postern, low in the right leaf.
        p.setPen(QPen(withAlpha(kAbyss, 0.6), dw * 0.008));
        p.setBrush(withAlpha(kStoneDark, 0.5));
        p.drawRoundedRect(QRectF(foot.x() + dw * 0.28, foot.y() - dh * 0.2, dw * 0.14, dh * 0.2), 4, 4);
    });
    // Draws the crisp runes: three bands across the leaves and a fainter line under the arch at
    // 70% of the given alpha. The heights 0.32, 0.5 and 0.68 are repeated in the blurred strokes
    // below and must stay equal, or the halo drifts off its runes.
    auto bands = [&](QPainter& p, double alpha) {
        for (double k : {0.32, 0.5, 0.68}) {
            const double y = foot.y() - dh * k;
            c.runeLine(p, QPointF(doorRect.left() + dw * 0.06, y), QPointF(doorRect.right() - dw * 0.06, y),
                       dh * 0.045, withAlpha(kGoldLight, alpha));
        }
        c.runeLine(p, QPointF(doorRect.left() + dw * 0.1, doorRect.top() + dw * 0.2),
                   QPointF(doorRect.right() - dw * 0.1, doorRect.top() + dw * 0.2), dh * 0.03,
                   withAlpha(kGold, alpha * 0.7));
    };
    c.soft(dh * 0.03, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        for (double k : {0.32, 0.5, 0.68}) {
            p.setPen(QPen(withAlpha(kGold, 0.6), dh * 0.06));
            p.drawLine(QPointF(doorRect.left() + dw * 0.08, foot.y() - dh * k),
                       QPointF(doorRect.right() - dw * 0.08, foot.y() - dh * k));
        }
    });
    // Additive mode makes the runes brighten the halo beneath them instead of covering it. Their
    // alpha is 0.75 in Flare and 0.6 in the other views.
    c.paint([&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        bands(p, 0.75 * glow);
    });
    // Warm water running down from the runes.
    c.soft(2, QPainter::CompositionMode_Plus, 0.6, [&](QPainter& p) {
        for (int i = 0; i < 16; ++i) {
            const double x = c.rand(doorRect.left() + dw * 0.05, doorRect.right() - dw * 0.05);
            // Each trickle starts at the lowest or the middle band. The longest is 0.3 dh, so one
            // from the lowest band still ends 0.02 dh above the threshold.
            const double y0 = foot.y() - dh * (c.rand(0, 1) > 0.5 ? 0.32 : 0.5);
            p.setPen(QPen(withAlpha(kGold, c.rand(0.2, 0.5)), c.rand(1, 2.5)));
            p.drawLine(QPointF(x, y0), QPointF(x + c.rand(-3, 3), y0 + dh * c.rand(0.1, 0.3)));
        }
    });

    // The ledge in front of the door, slick with weed.
    c.paint([&](QPainter& p) {
        QPainterPath ledge;
        ledge.moveTo(0, foot.y() + c.h() * 0.01);
        ledge.lineTo(c.w(), foot.y() - c.h() * 0.005);
        ledge.lineTo(c.w(), c.h());
        ledge.lineTo(0, c.h());
        ledge.closeSubpath();
        QLinearGradient g(0, foot.y(), 0, c.h());
        g.setColorAt(0, QColor(48, 50, 50));
        g.setColorAt(1, QColor(12, 16, 18));
        p.fillPath(ledge, g);
    });
    c.mottle(QRectF(0, foot.y(), c.w(), c.h() - foot.y()), c.w() * 0.03, 0.5);
    if (v == Gate::Flare) {
        // The ward throws its anger outward: a white burst and rays.
        const QPointF heart(foot.x(), foot.y() - dh * 0.5);
        c.soft(c.w() * 0.01, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
            for (int i = 0; i < 48; ++i) {
                // Each ray is a thin triangle from the door's heart, 0.04 radians or about 2.3
                // degrees wide. Blending is additive, so rays that happen to cross grow brighter.
                // The burst follows the ledge so that it falls across the stone too.
                const double a = c.rand(0, 2 * std::numbers::pi);
                const double len = c.rand(0.3, 0.9) * c.w();
                QPainterPath ray;
                ray.moveTo(heart);
                ray.lineTo(heart + QPointF(std::cos(a - 0.02), std::sin(a - 0.02)) * len);
                ray.lineTo(heart + QPointF(std::cos(a + 0.02), std::sin(a + 0.02)) * len);
                ray.closeSubpath();
                p.fillPath(ray, withAlpha(kGoldLight, c.rand(0.1, 0.35)));
            }
        });
        c.glow(heart, c.w() * 0.7, kGoldLight, 0.7);
        c.glow(heart, c.w() * 0.25, kGoldWhite, 1.0);
        c.motes(QRectF(0, c.h() * 0.2, c.w(), c.h() * 0.7), 120, kGoldWhite, 2.5);
    }
    if (v == Gate::ChapterCover)
        scenery::cloakedFigure(c, c.at(0.22, 0.99), c.h() * 0.34, QColor(8, 10, 14), withAlpha(kGoldLight, 0.8), true);
    // Laid after the cover's figure, so the mist drifts in front of it and not behind.
    scenery::fogBand(c, c.h() * 0.9, c.h() * 0.08, kMist, 0.25);
    c.bloom(0.55, c.w() * 0.03, 0.7);
    c.vignette(0.8);
}

} // namespace talevar::art
