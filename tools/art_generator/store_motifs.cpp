// The store campaigns: the trade-city of Pennywharf (The Saffron Ledger) and the snows of
// Kessen Pass (The White Pilgrimage), with their people and their inventory.
#include "art_canvas.h"
#include "art_palette.h"
#include "bust_painter.h"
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

// Pennywharf's own colours: saffron, pepper-red and the verdigris of the Counting House domes.
const QColor kSaffron(232, 150, 40);
const QColor kPepper(150, 40, 34);
const QColor kVerdigris(70, 140, 120);
const QColor kBrick(92, 52, 40);
const QColor kTimber(70, 46, 30);
// Kessen Pass: snow in moonlight, the blue of old ice, the red of the binding thread.
const QColor kSnow(214, 224, 236);
const QColor kSnowShade(120, 138, 168);
const QColor kIce(90, 160, 200);
// Besides tying the bells, this red also lights the rim of the seated figure in the Unringing
// scene and colours the scrap on the grave salt.
const QColor kThread(170, 30, 36);

// A row of tall gabled houses from edge to edge standing on `baseY`, with lit windows.
void houseRow(ArtCanvas& c, double baseY, double minH, double maxH, const QColor& wall, double lit)
{
    c.paint([&](QPainter& p) {
        // The first house starts up to 30 beyond the left edge, so the row does not begin with a
        // wall flush against it.
        double x = -c.rand(0, 30);
        while (x < c.w()) {
            const double width = c.w() * c.rand(0.07, 0.13);
            const double height = c.rand(minH, maxH);
            // The gable depends on the width and comes on top of height, so a house can rise above
            // maxH by up to 0.6 of its width.
            const double gable = width * c.rand(0.35, 0.6);
            QPainterPath house;
            house.moveTo(x, baseY);
            house.lineTo(x, baseY - height);
            house.lineTo(x + width / 2, baseY - height - gable);
            house.lineTo(x + width, baseY - height);
            house.lineTo(x + width, baseY);
            house.closeSubpath();
            p.fillPath(house, mix(wall, kNight, c.rand(0, 0.35)));
            p.setPen(QPen(withAlpha(kAbyss, 0.6), 1.5));
            p.drawLine(QPointF(x, baseY - height), QPointF(x + width / 2, baseY - height - gable));
            p.drawLine(QPointF(x + width / 2, baseY - height - gable), QPointF(x + width, baseY - height));
            // The roof lines needed a pen; it is cleared here so that the windows get no outline.
            p.setPen(Qt::NoPen);
            // One floor for each 0.07 of c.h(): with c.h() = 1000, a house 150 high has two. The
            // minimum of 1 matters for low houses, because the window size divides by floors.
            const int floors = std::max(1, static_cast<int>(height / (c.h() * 0.07)));
            for (int f = 0; f < floors; ++f)
                for (int k = 0; k < 2; ++k) {
                    const QRectF window(x + width * (0.2 + 0.4 * k), baseY - height + f * height / floors + height * 0.08,
                                        width * 0.18, height / floors * 0.4);
                    // lit is the chance for each single window, so 0.4 lights about four in ten
                    // and 0 leaves the row dark.
                    p.setBrush(c.rand(0, 1) < lit ? mix(kGoldLight, kEmber, c.rand(0, 0.4)) : mix(kNight, wall, 0.3));
                    p.drawRect(window);
                }
            // The step varies from a slight overlap to a narrow gap, which breaks up the regular
            // rhythm of the row.
            x += width + c.rand(-2, 4);
        }
    });
}

// The three green domes of the Counting House, the biggest at `centre`.
void domes(ArtCanvas& c, QPointF centre, double r)
{
    c.paint([&](QPainter& p) {
        // The side domes have radius 0.6 r and sit 1.6 r away, so their inner edges just meet the
        // big dome's rim. The middle one comes last so that it owns the shared edge.
        for (const double dx : {-1.6, 1.6, 0.0}) {
            const double rr = dx == 0.0 ? r : r * 0.6;
            const QPointF at(centre.x() + dx * r, centre.y());
            QLinearGradient g(at.x() - rr, 0, at.x() + rr, 0);
            g.setColorAt(0, mix(kVerdigris, kNight, 0.5));
            g.setColorAt(0.6, kVerdigris);
            g.setColorAt(1, mix(kVerdigris, kNight, 0.6));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            // drawChord takes sixteenths of a degree, so 0 to 180 * 16 is the upper half. centre
            // therefore lies on the base line of the domes, and the drum below hangs down from it.
            p.drawChord(QRectF(at.x() - rr, at.y() - rr, rr * 2, rr * 2), 0, 180 * 16);
            p.fillRect(QRectF(at.x() - rr, at.y(), rr * 2, rr * 1.4), mix(kStoneLight, kBrick, 0.3));
            // The finial begins 0.05 rr inside the crown, so it does not float above the dome.
            p.fillRect(QRectF(at.x() - rr * 0.06, at.y() - rr * 1.35, rr * 0.12, rr * 0.4), kGold);
        }
    });
}

// Striped, scalloped market awnings along a line.
void awnings(ArtCanvas& c, double y, double depth, int count)
{
    const QColor stripes[] = {kSaffron, kPepper, kGold, QColor(40, 30, 30), kEmber};
    c.paint([&](QPainter& p) {
        // count must not be 0, since it divides the width. The awnings cover the full span without
        // gaps, and each gets its own colour and a height shifted by up to a fifth of depth.
        const double width = c.w() / count;
        for (int i = 0; i < count; ++i) {
            // The range of this draw has to follow the length of stripes, which has five entries.
            const QColor a = stripes[c.randInt(0, 4)];
            const double x = i * width;
            const double yy = y + c.rand(-depth * 0.2, depth * 0.2);
            for (int s = 0; s < 6; ++s) {
                QPainterPath stripe;
                const double sx = x + s * width / 6;
                stripe.moveTo(sx, yy);
                stripe.lineTo(sx + width / 6, yy);
                stripe.lineTo(sx + width / 6, yy + depth);
                // The arc box is as wide as the stripe and centred on the lower edge, so the half
                // circle hangs half a stripe below depth. An awning 300 wide has stripes of 50 and
                // scallops reaching 25 down.
                stripe.arcTo(QRectF(sx, yy + depth - width / 12, width / 6, width / 6), 0, -180);
                stripe.closeSubpath();
                p.fillPath(stripe, s % 2 ? mix(a, kNight, 0.25) : mix(kGoldWhite, a, 0.35));
            }
        }
    });
}

// Sacks and jars piled under the awnings.
void wares(ArtCanvas& c, double top, double bottom)
{
    c.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 40; ++i) {
            const double x = c.rand(0, 1) * c.w();
            const double y = c.rand(top, bottom);
            const double r = c.w() * c.rand(0.015, 0.035);
            // Two draws in a row make saffron twice as likely as pepper or bronze: about 50, 25
            // and 25 in a hundred.
            const QColor spice = c.rand(0, 1) < 0.5 ? kSaffron : (c.rand(0, 1) < 0.5 ? kPepper : kBronze);
            p.setBrush(mix(spice, kNight, c.rand(0.1, 0.5)));
            p.drawEllipse(QPointF(x, y), r * 1.2, r);
        }
    });
}

// Fills everything from top down. The upper colour is mixed half from sky, so water and horizon
// agree; pass the same colour that the sky ends in. The ripples are drawn afterwards over the
// gradient and are given two warm lights, at 0.3 and 0.75 of the width.
void canalWater(ArtCanvas& c, double top, const QColor& sky)
{
    c.paint([&](QPainter& p) {
        QLinearGradient g(0, top, 0, c.h());
        g.setColorAt(0, mix(sky, kWater, 0.5));
        g.setColorAt(1, kWaterDeep);
        p.fillRect(QRectF(0, top, c.w(), c.h() - top), g);
    });
    c.ripples(QRectF(0, top, c.w(), c.h() - top), {{c.w() * 0.3, kGoldLight}, {c.w() * 0.75, kSaffron}}, 260);
}

// A flat canal barge with a cabin, seen side-on.
void barge(ArtCanvas& c, QPointF centre, double length, const QColor& paint)
{
    c.paint([&](QPainter& p) {
        QPainterPath hull;
        // centre is the middle of the hull, whose deck lies 0.06 length above it and whose bottom
        // is the same distance below. The cabin and the mast both start from that deck line, so
        // they must move with it.
        hull.moveTo(centre.x() - length / 2, centre.y() - length * 0.06);
        hull.lineTo(centre.x() + length / 2, centre.y() - length * 0.06);
        // Only the right end is curved, which makes it the bow; the left end is a plain slant.
        hull.quadTo(centre.x() + length * 0.45, centre.y() + length * 0.05, centre.x() + length * 0.35, centre.y() + length * 0.06);
        hull.lineTo(centre.x() - length * 0.4, centre.y() + length * 0.06);
        hull.closeSubpath();
        p.fillPath(hull, mix(paint, kNight, 0.3));
        p.fillRect(QRectF(centre.x() - length * 0.25, centre.y() - length * 0.16, length * 0.4, length * 0.1), kTimber);
        p.fillRect(QRectF(centre.x() - length * 0.18, centre.y() - length * 0.14, length * 0.06, length * 0.04), kGoldLight);
        p.fillRect(QRectF(centre.x() + length * 0.02, centre.y() - length * 0.14, length * 0.06, length * 0.04), kGoldLight);
        p.setPen(QPen(kTimber, std::max(2.0, length * 0.012)));
        p.drawLine(QPointF(centre.x() + length * 0.3, centre.y() - length * 0.06),
                   QPointF(centre.x() + length * 0.3, centre.y() - length * 0.55));
    });
}

// Grey city pigeons, some perched and some in flight, scattered over `area`.
void pigeons(ArtCanvas& c, const QRectF& area, int count, double size)
{
    c.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < count; ++i) {
            const QPointF at(c.rand(area.left(), area.right()), c.rand(area.top(), area.bottom()));
            const double s = size * c.rand(0.6, 1.2);
            const QColor grey = mix(kStoneLight, kMist, c.rand(0, 1));
            p.setBrush(grey);
            p.drawEllipse(at, s, s * 0.55);
            // The head is placed to the left of the body, so the birds all face the same way.
            p.drawEllipse(at + QPointF(-s * 0.9, -s * 0.45), s * 0.35, s * 0.35);
            // About half the birds get a raised triangular wing and read as flying; the others
            // look perched. The choice ignores where the bird is, so perched ones can also turn up
            // in open sky.
            if (c.rand(0, 1) < 0.5) {
                p.setBrush(mix(grey, kNight, 0.2));
                p.drawPolygon(QPolygonF({at, at + QPointF(s * 0.4, -s * 1.6), at + QPointF(s * 1.1, -s * 0.2)}));
            }
        }
    });
}

// A room seen from inside: back wall, beams, a floor running towards the viewer.
void interior(ArtCanvas& c, const QColor& wall, const QColor& floor, double horizon)
{
    // horizon is a fraction of the height. The second stop, only 0.001 further on, turns the
    // smooth gradient into a sharp line between wall and floor, so horizon must stay above 0 and
    // below 0.999.
    c.verticalGradient({{0, mix(wall, kNight, 0.6)}, {horizon, wall}, {horizon + 0.001, floor}, {1, mix(floor, kAbyss, 0.6)}});
    c.mottle(QRectF(0, 0, c.w(), c.h() * horizon), c.w() * 0.08, 0.08);
    c.paint([&](QPainter& p) {
        p.setPen(QPen(mix(kTimber, kNight, 0.4), c.w() * 0.025));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(0, c.h() * (0.06 + 0.09 * i)), QPointF(c.w(), c.h() * (0.06 + 0.09 * i)));
        p.setPen(QPen(withAlpha(kAbyss, 0.35), 1.5));
        // Thirteen boards spread five times wider at the bottom than at the wall, which gives the
        // perspective. With horizon 0.62 they would meet at about 0.525, a little above the floor
        // line.
        for (int i = -6; i <= 6; ++i)
            p.drawLine(QPointF(c.w() * (0.5 + i * 0.06), c.h() * horizon), QPointF(c.w() * (0.5 + i * 0.3), c.h()));
    });
}

// Crates stacked in columns on the floor: a far row standing on `backY`, a near row on
// `frontY`, with an aisle left open down the middle.
void crates(ArtCanvas& c, double backY, double frontY)
{
    c.paint([&](QPainter& p) {
        // Called once for each crate. The shade is drawn anew each time, so neighbouring crates
        // stand apart even where they overlap.
        const auto box = [&](const QRectF& r) {
            p.fillRect(r, mix(kTimber, kNight, c.rand(0.1, 0.5)));
            p.setPen(QPen(mix(kTimber, kGold, 0.3), r.width() * 0.04));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            p.drawLine(r.topLeft(), r.bottomRight());
        };
        // The far row comes first so that the near crates cover it. The value size > 0.1 is what
        // tells the near row from the far one in the tests below.
        for (const auto& [floorY, size] : {std::pair{backY, 0.08}, std::pair{frontY, 0.16}}) {
            const double s = c.w() * size;
            for (double x = -s * 0.3; x < c.w(); x += s * 1.02) {
                // A column is skipped when its centre is within 0.2 of c.w() from the middle in
                // the near row, or 0.08 in the far row. The aisle thus narrows with distance.
                if (std::abs(x + s / 2 - c.w() / 2) < c.w() * (size > 0.1 ? 0.2 : 0.08))
                    continue;
                // Both rows can grow equally tall: three near crates of 0.16 and six far ones of
                // 0.08 each make 0.48 of c.w().
                const int high = c.randInt(1, size > 0.1 ? 3 : 6);
                for (int k = 0; k < high; ++k)
                    box(QRectF(x + c.rand(-0.03, 0.03) * s, floorY - s * (k + 1), s, s));
            }
        }
        // The crate with the peacock feather, alone in the aisle.
        const QRectF odd(c.w() * 0.44, frontY - c.w() * 0.2, c.w() * 0.12, c.w() * 0.1);
        box(odd);
        p.setPen(QPen(QColor(40, 130, 110), odd.width() * 0.06, Qt::SolidLine, Qt::RoundCap));
        // The feather runs from bottom left to top right, across the crate's own diagonal brace,
        // so the two do not coincide.
        p.drawLine(odd.center() + QPointF(-odd.width() * 0.3, odd.height() * 0.3),
                   odd.center() + QPointF(odd.width() * 0.3, -odd.height() * 0.3));
    });
}

// A bell hanging from `top`, `size` tall.
QPainterPath bellPath(QPointF top, double size)
{
    QPainterPath b;
    // The rim is 0.9 size wide and lies 0.9 size below top. The remaining tenth is left for the
    // clapper, which bell() adds and the bell among the wares goes without.
    const double w = size * 0.9;
    b.moveTo(top.x() - w * 0.18, top.y());
    b.cubicTo(top.x() - w * 0.34, top.y() + size * 0.1, top.x() - w * 0.3, top.y() + size * 0.6, top.x() - w * 0.5, top.y() + size * 0.9);
    b.lineTo(top.x() + w * 0.5, top.y() + size * 0.9);
    b.cubicTo(top.x() + w * 0.3, top.y() + size * 0.6, top.x() + w * 0.34, top.y() + size * 0.1, top.x() + w * 0.18, top.y());
    b.closeSubpath();
    return b;
}

// Paints the bell body with a highlight left of the middle, then a short clapper below the rim.
// tied only adds red thread across the clapper. It opens its own paint call, so callers use it
// outside theirs.
void bell(ArtCanvas& c, QPointF top, double size, const QColor& metal, bool tied)
{
    c.paint([&](QPainter& p) {
        const QPainterPath b = bellPath(top, size);
        QLinearGradient g(top.x() - size / 2, 0, top.x() + size / 2, 0);
        g.setColorAt(0, mix(metal, kNight, 0.6));
        g.setColorAt(0.35, mix(metal, kGoldWhite, 0.25));
        g.setColorAt(1, mix(metal, kAbyss, 0.7));
        p.setPen(QPen(withAlpha(kAbyss, 0.7), std::max(1.0, size * 0.02)));
        p.setBrush(g);
        p.drawPath(b);
        p.setPen(QPen(mix(metal, kNight, 0.5), std::max(1.0, size * 0.05)));
        p.drawLine(QPointF(top.x(), top.y() + size * 0.9), QPointF(top.x(), top.y() + size * 1.02));
        if (tied) {
            p.setPen(QPen(kThread, std::max(1.0, size * 0.04)));
            // The three slanting strokes follow directly on one another and cover the whole
            // clapper. For size 100 they run from 90 to 94, 94 to 98 and 98 to 102 below top.
            for (int i = 0; i < 3; ++i)
                p.drawLine(QPointF(top.x() - size * 0.12, top.y() + size * (0.9 + 0.04 * i)),
                           QPointF(top.x() + size * 0.12, top.y() + size * (0.94 + 0.04 * i)));
        }
    });
}

// Snowy mountain ranges, far to near, under the sky already painted.
void ranges(ArtCanvas& c, double baseY, const QColor& moonlight)
{
    const QColor tones[] = {mix(kSnowShade, kNavy, 0.45), mix(kSnowShade, kNavy, 0.2), mix(kSnow, kSnowShade, 0.4)};
    // Nearer ranges start 0.07 of c.h() lower, are flatter and have finer teeth: the amplitude
    // falls from 0.16 to 0.12 and 0.08 while the ridge gets 32, 64 and 128 segments.
    for (int i = 0; i < 3; ++i) {
        const double y = baseY + c.h() * 0.07 * i;
        // Each ridge is closed below the bottom edge, so it hides the lower part of the range
        // behind it and nothing shows through beneath.
        const QPainterPath r = scenery::ridge(c, y - c.h() * 0.12, c.h() * (0.16 - 0.04 * i), c.h() + 2, 5 + i);
        c.paint([&](QPainter& p) {
            QLinearGradient g(0, y - c.h() * 0.25, 0, c.h());
            g.setColorAt(0, mix(tones[i], moonlight, 0.3));
            g.setColorAt(0.5, tones[i]);
            g.setColorAt(1, mix(tones[i], kNight, 0.5));
            p.fillPath(r, g);
        });
    }
}

// Has to come first in a scene, because the gradient covers everything. horizon is a fraction
// between 0 and 1; stars are kept above it, so none end up on the ground.
void nightSky(ArtCanvas& c, double horizon, const QColor& low, int stars)
{
    c.verticalGradient({{0, kAbyss}, {horizon * 0.6, kNavy}, {horizon, low}, {1, kNight}});
    c.stars(QRectF(0, 0, c.w(), c.h() * horizon), stars);
}

// The halo reaches six radii and is laid down before the disc, which keeps the disc's edge sharp.
// Called before the mountains, it lets them cover the moon where they rise high enough.
void moon(ArtCanvas& c, QPointF at, double r)
{
    c.glow(at, r * 6, kGhost, 0.35);
    c.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kGoldWhite);
        p.drawEllipse(at, r, r);
    });
}

// Scatters flakes over the full picture. Where it stands in the calling order decides the depth:
// figures painted before it are snowed over, and those painted after it stand in front.
void snowfall(ArtCanvas& c, int count, double size)
{
    c.motes(QRectF(0, 0, c.w(), c.h()), count, kSnow, size);
}

// A cairn of dark stones with a bell on a hook.
void cairn(ArtCanvas& c, QPointF foot, double height)
{
    c.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 6; ++i) {
            const double t = i / 6.0;
            // The stones shrink from 0.5 to 0.25 of the height going up, and each is shifted a
            // little sideways, so the pile looks stacked by hand.
            const double w = height * (0.5 - 0.3 * t);
            p.setBrush(mix(kStoneDark, kStone, c.rand(0, 0.6)));
            p.drawEllipse(QPointF(foot.x() + c.rand(-0.05, 0.05) * height, foot.y() - height * (0.1 + 0.13 * i)), w / 2, height * 0.08);
        }
        p.setPen(QPen(kStoneDark, std::max(1.0, height * 0.03)));
        p.drawLine(QPointF(foot.x(), foot.y() - height * 0.85), QPointF(foot.x(), foot.y() - height * 1.05));
        p.drawLine(QPointF(foot.x(), foot.y() - height * 1.05), QPointF(foot.x() + height * 0.15, foot.y() - height * 1.05));
    });
    // The bell hangs from the tip of the hook, whose offsets of 0.15 and 1.05 are repeated here
    // from the last line drawn above; keep the two in step.
    bell(c, QPointF(foot.x() + height * 0.15, foot.y() - height * 1.05), height * 0.22, kBronze, true);
}

// The House of Bells on its rock: a long wall, a gate and a belfry tower.
void monastery(ArtCanvas& c, QPointF gate, double scale, bool lit)
{
    // gate is the middle of the gate's foot, and all measures are multiples of scale. The wall
    // reaches 2.2 to either side and the tower stands to the right of the gate.
    c.paint([&](QPainter& p) {
        const QColor stone = mix(kStone, kSnowShade, 0.2);
        p.fillRect(QRectF(gate.x() - scale * 2.2, gate.y() - scale * 0.7, scale * 4.4, scale * 0.7), stone);
        p.fillRect(QRectF(gate.x() + scale * 0.6, gate.y() - scale * 2.2, scale * 0.7, scale * 2.2), mix(stone, kNight, 0.15));
        QPainterPath roof;
        // The path is left open, because fillPath closes it by itself. The roof overhangs the
        // tower by 0.1 scale on both sides.
        roof.moveTo(gate.x() + scale * 0.5, gate.y() - scale * 2.2);
        roof.lineTo(gate.x() + scale * 0.95, gate.y() - scale * 2.7);
        roof.lineTo(gate.x() + scale * 1.4, gate.y() - scale * 2.2);
        p.fillPath(roof, kSnow);
        p.fillRect(QRectF(gate.x() + scale * 0.72, gate.y() - scale * 2.05, scale * 0.46, scale * 0.45), kAbyss);
        p.fillPath(scenery::arch(QRectF(gate.x() - scale * 0.2, gate.y() - scale * 0.55, scale * 0.4, scale * 0.55)),
                   lit ? kGoldLight : kAbyss);
        p.fillRect(QRectF(gate.x() - scale * 2.2, gate.y() - scale * 0.75, scale * 4.4, scale * 0.06), kSnow);
    });
    // The bell is centred in the dark opening and, with size 0.36, fits its 0.46 by 0.45 scale.
    // lit drives two things together: a bright gate goes with a free bell, a dark gate with a tied
    // one.
    bell(c, QPointF(gate.x() + scale * 0.95, gate.y() - scale * 2.02), scale * 0.36, mix(kStoneDark, kBronze, 0.4), !lit);
}

// Snow covering the foreground, shaded towards the viewer.
void snowGround(ArtCanvas& c, double top)
{
    c.paint([&](QPainter& p) {
        QLinearGradient g(0, top, 0, c.h());
        g.setColorAt(0, mix(kSnow, kSnowShade, 0.3));
        g.setColorAt(1, mix(kSnowShade, kNavy, 0.5));
        QPainterPath ground;
        ground.moveTo(0, top);
        // The upper edge wavers by at most 0.01 of c.h(), so the snow looks uneven without
        // shifting noticeably from top. It covers whatever was painted lower down, which hides the
        // feet of buildings.
        for (int i = 0; i <= 12; ++i)
            ground.lineTo(c.w() * i / 12.0, top + c.rand(-1, 1) * c.h() * 0.01);
        ground.lineTo(c.w(), c.h());
        ground.lineTo(0, c.h());
        ground.closeSubpath();
        p.fillPath(ground, g);
    });
}

// A bust in a lit place: the setting is already painted; `tint` is the light around them.
void sitter(ArtCanvas& c, const BustStyle& style, bool ghost)
{
    // The glow lies on the side the key light comes from, right for a positive keySide and left
    // otherwise, and is painted first so that it stays behind the bust.
    c.glow(c.at(style.keySide > 0 ? 0.9 : 0.1, 0.8), c.w() * 0.7, style.key, 0.25);
    if (ghost)
        paintGhostBust(c, c.at(0.5, 0.6), c.h() * 0.32, style);
    else
        paintBust(c, c.at(0.5, 0.6), c.h() * 0.32, style);
}

// Bartholomew Lark's hat: a wide brim, a tall plum crown and a peacock feather as long as an arm.
void peacockHat(ArtCanvas& c, QPointF chin, double head)
{
    // chin and head must be the same values the bust was painted with, because the top of the
    // skull is taken to be one head above the chin.
    const QPointF top(chin.x(), chin.y() - head * 1.0);
    c.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 28, 64));
        // The brim is placed 0.12 head below the top, so the hat sits down on the head instead of
        // resting on it.
        p.drawEllipse(QPointF(top.x(), top.y() + head * 0.12), head * 0.75, head * 0.12);
        p.drawRoundedRect(QRectF(top.x() - head * 0.38, top.y() - head * 0.42, head * 0.76, head * 0.5), head * 0.08, head * 0.08);
        p.fillRect(QRectF(top.x() - head * 0.38, top.y() - head * 0.02, head * 0.76, head * 0.08), kGold);
        QPainterPath quill;
        quill.moveTo(top.x() + head * 0.3, top.y());
        // The end of this curve is repeated as the centre of the feather's eye below. If one
        // changes, the other must follow.
        quill.cubicTo(top.x() + head * 0.7, top.y() - head * 0.3, top.x() + head * 0.9, top.y() - head * 0.6, top.x() + head * 1.2, top.y() - head * 0.75);
        p.setPen(QPen(QColor(40, 120, 110), head * 0.08, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(quill);
        const QPointF eye(top.x() + head * 1.2, top.y() - head * 0.75);
        // The quill needed a pen and no brush; the three nested ovals of the eye need the
        // opposite, so the pen is dropped again.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 110, 90));
        p.drawEllipse(eye, head * 0.22, head * 0.16);
        p.setBrush(kGold);
        p.drawEllipse(eye, head * 0.1, head * 0.08);
        p.setBrush(QColor(20, 40, 110));
        p.drawEllipse(eye, head * 0.05, head * 0.04);
    });
}

} // namespace

// Each case paints from back to front, beginning with a sky or room that covers the picture. Towns
// with a common layout share a case and branch on v inside it. All cases leave by break to reach
// the bloom and vignette at the end.
void paintTown(ArtCanvas& c, Town v)
{
    const QColor dusk = mix(kEmber, kGoldLight, 0.5);
    switch (v) {
    case Town::Cover:
    case Town::Wharf:
    case Town::Rooftops:
    case Town::ReckoningEnd: {
        // One flag sets the mood of the four city views: daylight gives a pale sky and few lit
        // windows, while the other two get dark blue over ember and 0.4 of the windows lit.
        const bool noon = v == Town::ReckoningEnd || v == Town::Rooftops;
        const QColor low = noon ? mix(kGoldLight, kWaterLight, 0.3) : dusk;
        c.verticalGradient({{0, noon ? mix(kDusk, kWaterLight, 0.5) : kNavy}, {0.5, low}, {1, kNight}});
        // The domes come before the houses, so the roofs cut off the lower part of their drums and
        // they seem to rise from behind the city.
        domes(c, c.at(0.7, 0.42), c.w() * 0.07);
        houseRow(c, c.h() * 0.58, c.h() * 0.1, c.h() * 0.2, mix(kBrick, kDusk, 0.4), noon ? 0.1 : 0.4);
        // The rooftop view has no water. Two further rows of houses stand lower and nearer
        // instead, the last with its base below the bottom edge so that only upper parts and roofs
        // show.
        if (v == Town::Rooftops) {
            houseRow(c, c.h() * 0.85, c.h() * 0.12, c.h() * 0.2, kBrick, 0.05);
            houseRow(c, c.h() * 1.05, c.h() * 0.1, c.h() * 0.16, mix(kBrick, kPepper, 0.3), 0.0);
            scenery::cloakedFigure(c, c.at(0.32, 0.72), c.h() * 0.06, QColor(70, 28, 64), kGold, false);
            pigeons(c, QRectF(0, c.h() * 0.05, c.w(), c.h() * 0.3), 10, c.w() * 0.01);
        } else {
            // The water begins at 0.58, the same height the house row stands on, so the houses
            // rise straight from the canal. Changing one means changing the other.
            canalWater(c, c.h() * 0.58, low);
            barge(c, c.at(0.3, 0.72), c.w() * 0.45, kPepper);
            barge(c, c.at(0.78, 0.86), c.w() * 0.5, QColor(180, 150, 120));
            if (v == Town::Cover)
                scenery::cloakedFigure(c, c.at(0.3, 0.65), c.h() * 0.12, kSaffron, kGoldLight, true);
            if (v == Town::ReckoningEnd)
                c.motes(QRectF(0, 0, c.w(), c.h() * 0.6), 160, kSaffron, 4);
        }
        break;
    }
    case Town::Market:
        c.verticalGradient({{0, mix(kDusk, kWaterLight, 0.4)}, {0.35, mix(kGoldLight, kSaffron, 0.3)}, {1, kNight}});
        houseRow(c, c.h() * 0.45, c.h() * 0.1, c.h() * 0.22, mix(kBrick, kDusk, 0.3), 0.15);
        pigeons(c, QRectF(0, c.h() * 0.05, c.w(), c.h() * 0.2), 14, c.w() * 0.012);
        // The paving starts at the 0.45 base line of the houses. It has to be laid before the
        // awnings, wares and people, or it would cover them.
        c.paint([&](QPainter& p) { p.fillRect(QRectF(0, c.h() * 0.45, c.w(), c.h() * 0.55), mix(kStone, kBrick, 0.4)); });
        // These awnings hang from about 0.42 to 0.52, and the wares start at 0.55, so the goods
        // appear just under the cloth.
        awnings(c, c.h() * 0.42, c.h() * 0.1, 7);
        wares(c, c.h() * 0.55, c.h() * 0.7);
        // The feet lie between 0.72 and 0.95, below the wares, so the crowd stands in front of the
        // stalls. Height and position are drawn separately and are not tied to each other.
        for (int i = 0; i < 7; ++i)
            scenery::cloakedFigure(c, c.at(c.rand(0.05, 0.95), c.rand(0.72, 0.95)), c.h() * c.rand(0.2, 0.3),
                                   mix(kPepper, kNight, c.rand(0.2, 0.8)), kSaffron, false);
        // A second, larger set at the top edge is painted last and covers the scene behind it, as
        // if the viewer stood under a stall.
        awnings(c, c.h() * 0.0, c.h() * 0.14, 3);
        break;
    case Town::PigeonLoft:
        c.verticalGradient({{0, mix(kDusk, kWaterLight, 0.4)}, {0.6, mix(kGoldLight, kSaffron, 0.4)}, {1, kNight}});
        domes(c, c.at(0.2, 0.6), c.w() * 0.05);
        houseRow(c, c.h() * 0.72, c.h() * 0.05, c.h() * 0.12, mix(kBrick, kDusk, 0.4), 0.1);
        c.paint([&](QPainter& p) {
            // The pigeonholes and the perched birds are placed from this box. The birds repeat its
            // numbers as plain fractions, so moving the loft means adjusting them too.
            const QRectF loft(c.w() * 0.45, c.h() * 0.3, c.w() * 0.5, c.h() * 0.5);
            p.fillRect(loft, kTimber);
            // Six columns at a pitch of 0.16 and a width of 0.12 leave a margin of 0.04 on both
            // sides.
            for (int r = 0; r < 5; ++r)
                for (int k = 0; k < 6; ++k)
                    p.fillRect(QRectF(loft.left() + loft.width() * (0.04 + k * 0.16), loft.top() + loft.height() * (0.05 + r * 0.19),
                                      loft.width() * 0.12, loft.height() * 0.13), kAbyss);
            p.fillRect(QRectF(0, c.h() * 0.82, c.w(), c.h() * 0.18), mix(kBrick, kNight, 0.3));
        });
        c.paint([&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(mix(kPepper, kNight, 0.3));
            // The eaves lie at 0.31, just below the loft's top at 0.3, and stick out 0.03 to the
            // left and right, so no gap shows under the roof.
            p.drawPolygon(QPolygonF({c.at(0.42, 0.31), c.at(0.7, 0.16), c.at(0.98, 0.31)}));
        });
        pigeons(c, QRectF(0, c.h() * 0.05, c.w(), c.h() * 0.4), 22, c.w() * 0.015);
        // The step of 0.095 equals the pitch of the holes, 0.19 of a loft 0.5 high. Each row of
        // birds therefore falls about halfway up its row of holes, and the area height of 1 keeps
        // them level.
        for (int r = 0; r < 5; ++r)
            pigeons(c, QRectF(c.w() * 0.48, c.h() * (0.36 + r * 0.095), c.w() * 0.44, 1), 3, c.w() * 0.012);
        pigeons(c, QRectF(c.w() * 0.1, c.h() * 0.83, c.w() * 0.3, c.h() * 0.02), 4, c.w() * 0.02);
        break;
    case Town::Tavern:
    case Town::Barge:
    case Town::Warehouse: {
        const QColor wall = v == Town::Barge ? QColor(80, 24, 48) : (v == Town::Warehouse ? kBrick : kTimber);
        // The three rooms share one shell with the floor line at 0.62 and differ in wall colour
        // and furnishing. The shell covers the whole picture, so it must come before the
        // furniture.
        interior(c, wall, mix(kTimber, kNight, 0.3), 0.62);
        if (v == Town::Warehouse) {
            // The far crates stand at 0.64, just below the floor line of 0.62, and the near ones
            // almost at the bottom edge.
            crates(c, c.h() * 0.64, c.h() * 0.98);
            // The shaft falls slightly from right to left and widens from 0.1 to 0.3 of c.w(); the
            // dust afterwards is limited to a strip around it.
            c.lightShaft(c.at(0.55, 0.0), c.w() * 0.1, c.at(0.45, 0.9), c.w() * 0.3, kGoldLight, 0.35);
            c.motes(QRectF(c.w() * 0.3, 0, c.w() * 0.4, c.h()), 120, kGoldLight, 2);
        } else if (v == Town::Tavern) {
            scenery::campfire(c, c.at(0.2, 0.62), c.w() * 0.1);
            c.paint([&](QPainter& p) {
                // Shelves of bottles and tankards behind a long counter, and the sign of the scale.
                for (int r = 0; r < 2; ++r) {
                    // The second shelf is 0.1 lower than the first. The bottles begin 0.05 above
                    // their shelf and are 0.05 tall, so they stand exactly on it.
                    p.fillRect(QRectF(c.w() * 0.45, c.h() * (0.3 + r * 0.1), c.w() * 0.5, c.h() * 0.012), kTimber);
                    // Every third item, starting with the first, is green, which makes four
                    // bottles among eight metal tankards on each shelf.
                    for (int k = 0; k < 12; ++k)
                        p.fillRect(QRectF(c.w() * (0.46 + k * 0.04), c.h() * (0.25 + r * 0.1), c.w() * 0.022, c.h() * 0.05),
                                   k % 3 ? mix(kBronze, kGold, c.rand(0, 0.5)) : mix(kVerdigris, kNight, 0.3));
                }
                p.fillRect(QRectF(c.w() * 0.4, c.h() * 0.55, c.w() * 0.6, c.h() * 0.12), kTimber);
                p.fillRect(QRectF(c.w() * 0.4, c.h() * 0.55, c.w() * 0.6, c.h() * 0.015), mix(kTimber, kGold, 0.4));
                p.setPen(QPen(kGold, c.w() * 0.006));
                p.setBrush(Qt::NoBrush);
                p.drawLine(c.at(0.3, 0.05), c.at(0.3, 0.16));
                p.drawLine(c.at(0.24, 0.16), c.at(0.36, 0.16));
                // In sixteenths of a degree this starts at the left and sweeps anticlockwise
                // through the bottom, giving the lower half of an oval. The two bowls are centred
                // under the beam's ends at 0.24 and 0.36.
                p.drawArc(QRectF(c.at(0.22, 0.14), c.at(0.26, 0.2)), 180 * 16, 180 * 16);
                p.drawArc(QRectF(c.at(0.34, 0.14), c.at(0.38, 0.2)), 180 * 16, 180 * 16);
            });
            for (const double x : {0.15, 0.55, 0.85})
                c.glow(c.at(x, 0.12), c.w() * 0.18, kGoldLight, 0.45);
            // The guests sit at 0.72, below the counter's lower edge at 0.67, and are painted
            // after it, so they are in front of it.
            for (int i = 0; i < 4; ++i)
                scenery::seatedFigure(c, c.at(0.5 + i * 0.13, 0.72), c.h() * 0.16, mix(kTimber, kNight, 0.6), kGoldLight);
        } else {
            c.glow(c.at(0.5, 0.12), c.w() * 0.4, kGoldLight, 0.6);
            c.motes(QRectF(c.w() * 0.4, c.h() * 0.06, c.w() * 0.2, c.h() * 0.1), 40, kGoldWhite, 3);
        }
        break;
    }
    case Town::Steps:
    case Town::BellTower: {
        c.verticalGradient({{0, mix(kDusk, kWaterLight, 0.5)}, {0.6, mix(kGoldLight, kSaffron, 0.2)}, {1, kNight}});
        if (v == Town::BellTower) {
            // The houses stand near the bottom edge and reach less than half as high, which makes
            // the viewer seem to look out from high up. Pillars and lintel then frame the view.
            houseRow(c, c.h() * 0.95, c.h() * 0.1, c.h() * 0.2, mix(kBrick, kDusk, 0.3), 0.1);
            c.paint([&](QPainter& p) {
                p.fillRect(QRectF(0, 0, c.w() * 0.1, c.h()), mix(kStone, kVerdigris, 0.2));
                p.fillRect(QRectF(c.w() * 0.9, 0, c.w() * 0.1, c.h()), mix(kStone, kVerdigris, 0.2));
                p.fillRect(QRectF(0, 0, c.w(), c.h() * 0.08), mix(kStone, kVerdigris, 0.3));
            });
            // With its top at 0.1 and a size of 0.55 of c.h(), the bell hangs just under the
            // lintel, which ends at 0.08, and its rim comes to about 0.6.
            bell(c, c.at(0.5, 0.1), c.h() * 0.55, mix(kVerdigris, kBronze, 0.5), false);
        } else {
            domes(c, c.at(0.5, 0.25), c.w() * 0.12);
            c.paint([&](QPainter& p) {
                // Each step is wider than the one above by 0.022 on both sides and a little
                // darker. Fourteen steps of 0.042 from 0.42 end at 1.008, so the stairs run just
                // past the bottom edge.
                for (int i = 0; i < 14; ++i) {
                    const double y = c.h() * (0.42 + i * 0.042);
                    p.fillRect(QRectF(c.w() * (0.3 - i * 0.022), y, c.w() * (0.4 + i * 0.044), c.h() * 0.042),
                               mix(kStoneLight, kNight, 0.1 + i * 0.03));
                }
            });
            for (int i = 0; i < 12; ++i)
                scenery::cloakedFigure(c, c.at(c.rand(0.1, 0.9), c.rand(0.6, 0.98)), c.h() * c.rand(0.08, 0.2),
                                       mix(kPepper, kNight, c.rand(0.3, 0.8)), kGoldLight, false);
        }
        break;
    }
    case Town::DebtorsTower:
        interior(c, mix(kStone, kNight, 0.2), mix(kStoneDark, kNight, 0.2), 0.7);
        c.paint([&](QPainter& p) { p.fillPath(scenery::arch(QRectF(c.w() * 0.44, c.h() * 0.2, c.w() * 0.12, c.h() * 0.2)), kGhost); });
        // The beam starts at 0.3, the middle of the window that spans 0.2 to 0.4, and opens out
        // over the seated figure at 0.85.
        c.lightShaft(c.at(0.5, 0.3), c.w() * 0.1, c.at(0.5, 0.95), c.w() * 0.35, kGhost, 0.3);
        scenery::seatedFigure(c, c.at(0.5, 0.85), c.h() * 0.25, kNight, kGhost);
        break;
    }
    // The finish works on the completed picture: bloom spreads the bright parts first, and the
    // vignette follows so that it also darkens the corners the bloom has lightened.
    c.bloom(0.7, c.w() * 0.02, 0.4);
    c.vignette(0.5);
}

// Follows the same scheme as paintTown: sky, room or haze first, then distance, then foreground,
// and one common finish. Scenes that share a setting share a case, and the tests on v add what
// sets them apart.
void paintPeak(ArtCanvas& c, Peak v)
{
    switch (v) {
    case Peak::Cover:
    case Peak::PassTop:
    case Peak::RoadFoot:
    case Peak::CairnRoad: {
        // These four calls build the common mountain view. The moon must precede the ranges, and
        // the snow must follow the monastery, so that nearer things cover farther ones.
        nightSky(c, 0.5, mix(kDusk, kGhost, 0.3), 300);
        moon(c, c.at(0.78, 0.14), c.w() * 0.035);
        ranges(c, c.h() * 0.45, kGhost);
        if (v == Peak::Cover || v == Peak::PassTop)
            monastery(c, c.at(0.62, 0.52), c.w() * 0.08, false);
        snowGround(c, c.h() * 0.62);
        if (v == Peak::RoadFoot) {
            c.paint([&](QPainter& p) {
                // House positions alternate between 0.72 and 0.78, so the village does not stand
                // in one line. The pitch of 0.17 leaves 0.05 between walls, enough for the eaves
                // that stick out 0.01 on each side.
                for (int i = 0; i < 5; ++i) {
                    const QRectF house(c.w() * (0.08 + i * 0.17), c.h() * (0.72 + (i % 2) * 0.06), c.w() * 0.12, c.h() * 0.08);
                    p.fillRect(house, kStoneDark);
                    p.setPen(Qt::NoPen);
                    p.setBrush(kSnow);
                    p.drawPolygon(QPolygonF({QPointF(house.left() - c.w() * 0.01, house.top()),
                                             QPointF(house.center().x(), house.top() - c.h() * 0.05),
                                             QPointF(house.right() + c.w() * 0.01, house.top())}));
                    p.fillRect(QRectF(house.center().x(), house.center().y(), c.w() * 0.02, c.h() * 0.02), kGoldLight);
                }
            });
            // The Cairn Road zigzagging up out of the village into the cloud.
            c.paint([&](QPainter& p) {
                QPainterPath road;
                // The corners swing from side to side while the swings and the climbs mostly
                // shrink towards the top, which makes the road seem to recede.
                road.moveTo(c.at(0.5, 0.7));
                road.lineTo(c.at(0.8, 0.64));
                road.lineTo(c.at(0.35, 0.58));
                road.lineTo(c.at(0.65, 0.5));
                road.lineTo(c.at(0.45, 0.44));
                p.setPen(QPen(withAlpha(kStoneDark, 0.6), c.w() * 0.006, Qt::DashLine));
                p.setBrush(Qt::NoBrush);
                p.drawPath(road);
            });
            c.soft(c.w() * 0.01, QPainter::CompositionMode_Screen, 0.5, [&](QPainter& p) {
                p.setPen(Qt::NoPen);
                // Six puffs rise from 0.66 to 0.51, drifting right and growing from 0.012 to 0.032
                // of c.w(). They begin at x 0.14, the middle of the first house, just above its
                // roof peak at 0.67.
                for (int i = 0; i < 6; ++i) {
                    p.setBrush(withAlpha(kMist, 0.5));
                    p.drawEllipse(c.at(0.14 + 0.01 * i, 0.66 - 0.03 * i), c.w() * (0.012 + 0.004 * i), c.w() * (0.012 + 0.004 * i));
                }
            });
            scenery::fogBand(c, c.h() * 0.4, c.h() * 0.08, kSnowShade, 0.5);
        } else {
            // The cairns shrink from 0.24 to 0.12 of c.h() as they go right, and their feet
            // alternate between low and high: 0.90, 0.67, 0.84, 0.61, 0.78. Together this suggests
            // a winding trail that leads away.
            for (int i = 0; i < 5; ++i)
                cairn(c, c.at(0.15 + i * 0.18, 0.9 - (i % 2) * 0.2 - i * 0.03), c.h() * (0.24 - i * 0.03));
            scenery::cloakedFigure(c, c.at(0.4, 0.86), c.h() * 0.16, kNight, kGhost, true);
        }
        break;
    }
    case Peak::FrozenPilgrims:
        nightSky(c, 0.45, mix(kDusk, kGhost, 0.4), 200);
        ranges(c, c.h() * 0.38, kGhost);
        snowGround(c, c.h() * 0.55);
        // The pilgrims grow from 0.12 to 0.24 of c.h() while their seats move from 0.68 down to
        // 0.89. Painting in this order puts the nearer, bigger ones over those behind.
        for (int i = 0; i < 7; ++i)
            scenery::seatedFigure(c, c.at(0.1 + i * 0.13, 0.68 + i * 0.035), c.h() * (0.12 + i * 0.02), mix(kStone, kSnowShade, 0.3), kSnow);
        snowfall(c, 160, 2.5);
        break;
    case Peak::GorgeBridge:
        nightSky(c, 0.35, mix(kDusk, kGhost, 0.3), 160);
        scenery::roughRock(c, QRectF(0, c.h() * 0.35, c.w() * 0.3, c.h() * 0.65), kSnowShade, kNight);
        scenery::roughRock(c, QRectF(c.w() * 0.72, c.h() * 0.3, c.w() * 0.28, c.h() * 0.7), kSnowShade, kNight);
        c.paint([&](QPainter& p) {
            QLinearGradient g(0, c.h() * 0.4, 0, c.h());
            g.setColorAt(0, mix(kIce, kNight, 0.5));
            g.setColorAt(1, kAbyss);
            // This fill lies exactly between the two rock walls, which end at 0.3 and begin again
            // at 0.72. The rope uses the same two x values for its ends.
            p.fillRect(QRectF(c.w() * 0.3, c.h() * 0.45, c.w() * 0.42, c.h() * 0.55), g);
            QPainterPath rope;
            rope.moveTo(c.w() * 0.3, c.h() * 0.4);
            rope.quadTo(c.w() * 0.5, c.h() * 0.58, c.w() * 0.72, c.h() * 0.36);
            p.setPen(QPen(kTimber, c.w() * 0.008));
            p.setBrush(Qt::NoBrush);
            p.drawPath(rope);
            // Planks hung between the deck rope and the hand rope above it.
            p.setPen(QPen(mix(kTimber, kSnow, 0.2), c.w() * 0.006));
            // Starting at 1 and stopping before 24 leaves out both ends, where the rope meets the
            // rock, so 23 pieces are drawn. pointAtPercent goes by length along the curve, which
            // keeps them evenly spaced despite the sag.
            for (int i = 1; i < 24; ++i) {
                const QPointF at = rope.pointAtPercent(i / 24.0);
                p.drawLine(at, at - QPointF(0, c.h() * 0.05));
            }
            // Shifting the painter up by 0.05 of c.h(), the length of the pieces just drawn, lets
            // the same path serve as the hand rope and meet their upper ends. Anything added after
            // this line would be shifted too.
            p.translate(0, -c.h() * 0.05);
            p.setPen(QPen(mix(kTimber, kSnow, 0.3), c.w() * 0.004));
            p.drawPath(rope);
        });
        scenery::fogBand(c, c.h() * 0.8, c.h() * 0.1, kIce, 0.4);
        snowfall(c, 120, 2.0);
        break;
    case Peak::IceCave:
    case Peak::Whiteout:
    // Three scenes show the same hooded ghost. v changes its surroundings, its size and whether
    // its face is seen: only the ice cave reveals the face, and TheQuiet shows it largest, at 0.34
    // against 0.24.
    case Peak::TheQuiet: {
        if (v == Peak::IceCave) {
            c.verticalGradient({{0, kAbyss}, {0.5, mix(kIce, kNavy, 0.5)}, {1, kWaterDeep}});
            c.mottle(QRectF(0, 0, c.w(), c.h()), c.w() * 0.1, 0.12);
            c.glow(c.at(0.5, 0.5), c.w() * 0.5, kIce, 0.5);
        } else {
            const QColor haze = v == Peak::Whiteout ? kSnow : mix(kSnowShade, kNight, 0.4);
            c.verticalGradient({{0, mix(haze, kSnowShade, 0.3)}, {0.6, haze}, {1, mix(haze, kSnowShade, 0.5)}});
        }
        BustStyle s;
        s.headwear = Headwear::DeepHood;
        s.faceHidden = v != Peak::IceCave;
        s.cloth = v == Peak::IceCave ? QColor(60, 70, 90) : QColor(150, 160, 176);
        s.skin = QColor(170, 190, 200);
        s.rim = kIce;
        s.key = kGhost;
        paintGhostBust(c, c.at(0.5, 0.52), c.h() * (v == Peak::TheQuiet ? 0.34 : 0.24), s);
        // Snow and fog come after the ghost, so it is seen through the storm. The ice cave has
        // neither.
        if (v != Peak::IceCave) {
            snowfall(c, 500, 3.0);
            scenery::fogBand(c, c.h() * 0.7, c.h() * 0.2, kSnow, 0.7);
        }
        if (v == Peak::Whiteout)
            scenery::cloakedFigure(c, c.at(0.2, 0.95), c.h() * 0.35, kNight, kGoldLight, true);
        break;
    }
    case Peak::SnowShelter:
        interior(c, mix(kStone, kNight, 0.3), mix(kStoneDark, kNight, 0.1), 0.65);
        scenery::campfire(c, c.at(0.5, 0.78), c.w() * 0.16);
        break;
    case Peak::MonasteryGate:
        nightSky(c, 0.3, mix(kDusk, kGhost, 0.3), 200);
        // A scale of 0.28 makes the wall span from about -0.17 to 1.07 of c.w(), so it fills the
        // picture from side to side.
        monastery(c, c.at(0.45, 0.82), c.w() * 0.28, false);
        // The snow starts at 0.82, the same height as the gate's foot, so the wall stands directly
        // on it.
        snowGround(c, c.h() * 0.82);
        break;
    case Peak::BellCourt:
    case Peak::GreatBell:
    case Peak::Unringing:
    case Peak::DawnBells: {
        // Dawn is the only one of the four without a night sky. The same flag also brightens the
        // great bell and leaves it untied.
        const bool dawn = v == Peak::DawnBells;
        if (dawn)
            c.verticalGradient({{0, kDusk}, {0.5, mix(kGoldLight, kEmber, 0.3)}, {1, kNight}});
        else
            nightSky(c, 0.6, mix(kDusk, kGhost, 0.2), 180);
        if (v == Peak::BellCourt) {
            c.paint([&](QPainter& p) {
                p.setPen(QPen(kTimber, c.w() * 0.015));
                // The beams rise by 0.05 of c.h() from left to right, and they must be drawn
                // before the bells that hang from them.
                for (int r = 0; r < 3; ++r)
                    p.drawLine(QPointF(0, c.h() * (0.15 + r * 0.18)), QPointF(c.w(), c.h() * (0.1 + r * 0.18)));
            });
            // The term 0.005 * k lifts the bells along with the sloping beam. At the ninth bell it
            // amounts to 0.040 against 0.0465 for the beam, so each bell starts on the beam or
            // just under it.
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 9; ++k)
                    bell(c, QPointF(c.w() * (0.05 + k * 0.11), c.h() * (0.15 + r * 0.18) - c.h() * 0.005 * k),
                         c.h() * 0.07, mix(kBronze, kSnowShade, 0.3), true);
            snowGround(c, c.h() * 0.72);
            for (int i = 0; i < 6; ++i)
                scenery::cloakedFigure(c, c.at(0.1 + i * 0.16, 0.92), c.h() * 0.22, mix(kStone, kSnowShade, 0.4), kGhost, false);
        } else {
            moon(c, c.at(0.2, 0.16), c.w() * 0.03);
            // Top and size put the rim at about 0.68 of c.h() and the clapper's end at about 0.75.
            // The threads are scattered around that area and must come after the bell to lie over
            // it.
            bell(c, c.at(0.5, 0.12), c.h() * 0.62, dawn ? mix(kBronze, kGold, 0.4) : kStoneDark, !dawn);
            if (v == Peak::Unringing || v == Peak::GreatBell)
                c.soft(1.0, QPainter::CompositionMode_SourceOver, 0.9, [&](QPainter& p) {
                    for (int i = 0; i < 40; ++i) {
                        QPainterPath t;
                        t.moveTo(c.w() * c.rand(0.3, 0.7), c.h() * c.rand(0.5, 0.8));
                        // Each thread starts somewhere near the rim and always ends on the bottom
                        // edge, at a random x, so the bundle fans out towards the viewer.
                        t.quadTo(c.w() * c.rand(0, 1), c.h() * c.rand(0.6, 1), c.w() * c.rand(0, 1), c.h());
                        p.setPen(QPen(kThread, c.rand(1, 3)));
                        p.drawPath(t);
                    }
                });
            if (dawn)
                c.motes(QRectF(0, c.h() * 0.4, c.w(), c.h() * 0.6), 120, kGoldWhite, 3);
            // The seated figure is added after the threads so that it sits in front of them, and
            // its red rim makes them look like the source of its light.
            if (v == Peak::Unringing)
                scenery::seatedFigure(c, c.at(0.5, 0.95), c.h() * 0.28, kNight, kThread);
        }
        break;
    }
    }
    c.bloom(0.75, c.w() * 0.02, 0.4);
    c.vignette(0.55);
}

// The cases only paint a setting and fill in the style; the bust itself is painted once, after the
// switch. Fields a case does not set keep the defaults of BustStyle. Two sitters with much in
// common share a case and differ through the tests on v.
void paintStorePortrait(ArtCanvas& c, StorePortrait v)
{
    BustStyle s;
    bool ghost = false;
    switch (v) {
    case StorePortrait::Haggler:
    case StorePortrait::Obelia:
        scenery::portraitGround(c, kSaffron);
        if (v == StorePortrait::Obelia)
            interior(c, kTimber, mix(kTimber, kNight, 0.3), 0.62);
        s.hair = v == StorePortrait::Haggler ? Hair::TiedBack : Hair::Long;
        s.headwear = v == StorePortrait::Obelia ? Headwear::Circlet : Headwear::None;
        s.hairColor = v == StorePortrait::Haggler ? QColor(150, 70, 30) : QColor(30, 24, 20);
        s.skin = v == StorePortrait::Haggler ? QColor(196, 150, 120) : QColor(140, 100, 76);
        s.cloth = v == StorePortrait::Haggler ? QColor(96, 60, 30) : QColor(190, 120, 30);
        // extras holds slots filled from 0 upwards. The haggler uses two, an apron and a quill,
        // while Obelia has only the sigil.
        s.extras[0] = v == StorePortrait::Haggler ? Extra::Apron : Extra::Sigil;
        s.extras[1] = v == StorePortrait::Haggler ? Extra::Quill : Extra::None;
        s.key = kGoldLight;
        break;
    case StorePortrait::Lark:
        interior(c, QColor(80, 24, 48), mix(kTimber, kNight, 0.3), 0.62);
        c.glow(c.at(0.5, 0.1), c.w() * 0.4, kGoldLight, 0.5);
        s.hair = Hair::Cropped;
        s.hairColor = QColor(20, 16, 14);
        s.skin = QColor(180, 140, 110);
        s.cloth = QColor(90, 36, 84);
        s.extras[0] = Extra::Harness;
        // A negative keySide moves the glow behind him to the left, away from the peacock feather,
        // which rises to the right.
        s.keySide = -1;
        break;
    case StorePortrait::Pilgrim:
    case StorePortrait::Hesper:
        scenery::portraitGround(c, kGhost);
        if (v == StorePortrait::Hesper) {
            interior(c, mix(kStone, kNight, 0.3), mix(kStoneDark, kNight, 0.1), 0.62);
            // Painted after the room, whose fill would cover it. The fire stands at the left, and
            // her key colour is ember to match.
            scenery::campfire(c, c.at(0.12, 0.66), c.w() * 0.1);
        }
        s.headwear = Headwear::Hood;
        s.hair = v == StorePortrait::Pilgrim ? Hair::Braids : Hair::Long;
        s.beard = v == StorePortrait::Pilgrim;
        s.hairColor = v == StorePortrait::Pilgrim ? QColor(110, 80, 50) : QColor(200, 204, 210);
        s.skin = v == StorePortrait::Pilgrim ? QColor(176, 130, 100) : QColor(210, 200, 196);
        s.cloth = v == StorePortrait::Pilgrim ? QColor(90, 92, 100) : QColor(120, 124, 130);
        s.extras[0] = v == StorePortrait::Pilgrim ? Extra::Rope : Extra::None;
        s.key = v == StorePortrait::Pilgrim ? kGoldLight : kEmber;
        s.rim = kGhost;
        break;
    case StorePortrait::Abbess:
        // The backdrop is a finished scene, including its own bloom and vignette, so it is already
        // softened and darkened before the ghostly bust goes over it.
        paintPeak(c, Peak::BellCourt);
        s.headwear = Headwear::Hood;
        s.cloth = QColor(150, 160, 176);
        s.skin = QColor(200, 210, 220);
        s.extras[0] = Extra::OpenHandPendant;
        s.key = kGhost;
        ghost = true;
        break;
    }
    sitter(c, s, ghost);
    // The hat goes on after the bust, so that it covers the crown of the head. Position and size
    // repeat the numbers used in sitter(); if those change, the hat no longer fits.
    if (v == StorePortrait::Lark)
        peacockHat(c, c.at(0.5, 0.6), c.h() * 0.32);
    c.bloom(0.6, c.w() * 0.03, 0.4);
    c.vignette(0.6);
}

// Items are drawn in units of a tenth of c.w() around the centre, with y growing downwards. The
// ring of the ground has a radius of 4.4 such units, and the shapes stay within about that
// distance.
void paintWare(ArtCanvas& c, Ware v)
{
    scenery::itemGround(c);
    const QPointF o = c.at(0.5, 0.5);
    const double u = c.w() / 10;
    // Turns item units into a canvas point: with u = 50, at(2, -1) is 100 right of the centre and
    // 50 above it. Radii and pen widths bypass it and are multiplied by u directly.
    auto at = [&](double x, double y) { return QPointF(o.x() + x * u, o.y() + y * u); };
    c.paint([&](QPainter& p) {
        // This dark outline holds for all items unless a case replaces it. Parts that should have
        // no outline, such as the wax seal and the candle flame, have to clear the pen first.
        p.setPen(QPen(withAlpha(kAbyss, 0.8), u * 0.06));
        switch (v) {
        case Ware::GuildWrit:
            p.setBrush(QColor(236, 222, 190));
            p.drawRect(QRectF(at(-3, -2), at(3, 2)));
            p.setPen(QPen(withAlpha(kTimber, 0.6), u * 0.08));
            // The lines of writing stop at x = 1.0 because the seal, centred at 2 with radius 0.9,
            // begins at 1.1.
            for (int i = 0; i < 4; ++i)
                p.drawLine(at(-2.4, -1.2 + i * 0.6), at(1.0, -1.2 + i * 0.6));
            p.setPen(Qt::NoPen);
            p.setBrush(kSaffron);
            p.drawEllipse(at(2, 1), u * 0.9, u * 0.9);
            break;
        case Ware::LoadedDice:
            for (const double dx : {-1.6, 1.4}) {
                p.setBrush(QColor(232, 224, 200));
                // The term dx * 0.2 raises the left die by 0.32 and lowers the right one by 0.28,
                // so they do not lie in a row. The pips carry the same term and move along.
                p.drawRoundedRect(QRectF(at(dx - 1.2, -1.2 + dx * 0.2), at(dx + 1.2, 1.2 + dx * 0.2)), u * 0.3, u * 0.3);
                p.setBrush(kAbyss);
                // i % 2 picks the column and the whole-number division i / 2 the row, which gives
                // two columns of three. Both dice therefore show a six.
                for (int i = 0; i < 6; ++i)
                    p.drawEllipse(at(dx - 0.5 + (i % 2) * 1.0, -0.6 + (i / 2) * 0.6 + dx * 0.2), u * 0.16, u * 0.16);
            }
            break;
        case Ware::HoneyCake:
            p.setBrush(QColor(236, 230, 220));
            // The plate comes first and is centred at 1.2, where the cake ends, so the cake seems
            // to stand in the middle of it.
            p.drawEllipse(at(0, 1.2), u * 3.6, u * 1.4);
            p.setBrush(QColor(200, 140, 50));
            p.drawRoundedRect(QRectF(at(-2, -1.4), at(2, 1.2)), u * 0.4, u * 0.4);
            p.setBrush(withAlpha(kGoldLight, 0.8));
            p.drawRoundedRect(QRectF(at(-2, -1.4), at(2, -0.6)), u * 0.3, u * 0.3);
            break;
        case Ware::SaffronPouch:
            p.setBrush(kPepper);
            // The points pinch in to 0.6 at the neck and widen again at the mouth, so the shape
            // reads as a tied bag.
            p.drawPolygon(QPolygonF({at(-2, 1.8), at(2, 1.8), at(0.6, -1.0), at(1.2, -2.4), at(-1.0, -2.4), at(-0.6, -1.0)}));
            p.setPen(QPen(kSaffron, u * 0.12, Qt::SolidLine, Qt::RoundCap));
            // The threads start 0.12 apart at the mouth and end 0.35 apart above it, which spreads
            // them like a fan.
            for (int i = 0; i < 6; ++i)
                p.drawLine(at(-0.3 + i * 0.12, -2.4), at(-0.8 + i * 0.35, -3.2));
            break;
        case Ware::PigeonWhistle:
            p.setBrush(QColor(170, 176, 186));
            p.drawEllipse(at(0, 0.4), u * 2.6, u * 1.5);
            p.drawEllipse(at(-2.2, -0.9), u * 1.0, u * 1.0);
            p.setBrush(kGold);
            p.drawPolygon(QPolygonF({at(-3.0, -0.9), at(-3.8, -0.6), at(-3.0, -0.5)}));
            p.setBrush(kAbyss);
            p.drawEllipse(at(-2.3, -1.1), u * 0.15, u * 0.15);
            p.drawEllipse(at(0.8, 0.2), u * 0.35, u * 0.35);
            break;
        case Ware::SaffronLedger:
            p.setBrush(QColor(214, 120, 40));
            p.drawRect(QRectF(at(-2.6, -3), at(2.6, 3)));
            p.setBrush(QColor(240, 230, 200));
            // A pale strip along the right edge, 0.2 shorter than the cover at top and bottom,
            // stands for the pages.
            p.drawRect(QRectF(at(2.6, -2.8), at(3.0, 2.8)));
            p.setPen(QPen(kGold, u * 0.12));
            // Without this the frame and the circle would be filled with the page colour and hide
            // the cover.
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(at(-2.1, -2.5), at(2.1, 2.5)));
            p.drawEllipse(at(0, 0), u * 1.0, u * 1.0);
            break;
        case Ware::BrothersBell: {
            // The bell's crown is at -2.2, and the handle reaches down to -2.1, so the two overlap
            // and leave no gap.
            const QPainterPath b = bellPath(at(0, -2.2), u * 4.2);
            p.setBrush(kBronze);
            p.drawPath(b);
            p.setBrush(kTimber);
            p.drawRect(QRectF(at(-0.25, -3.6), at(0.25, -2.1)));
            break;
        }
        case Ware::SnowCandle:
            p.setBrush(kStoneLight);
            p.drawRect(QRectF(at(-1.8, 1.0), at(1.8, 2.6)));
            p.setBrush(QColor(236, 210, 140));
            p.drawRect(QRectF(at(-1.1, -1.8), at(1.1, 1.0)));
            p.setPen(Qt::NoPen);
            p.setBrush(kGoldWhite);
            // The flame is centred at -2.5 with a vertical radius of 0.7, so it ends at -1.8,
            // right on top of the candle. The glow after the switch uses the same centre.
            p.drawEllipse(at(0, -2.5), u * 0.35, u * 0.7);
            break;
        case Ware::ButterTea:
            p.setBrush(kTimber);
            p.drawRoundedRect(QRectF(at(-2, -1.6), at(2, 3)), u * 1.2, u * 1.2);
            p.setBrush(kBronze);
            p.drawRect(QRectF(at(-0.6, -2.8), at(0.6, -1.5)));
            p.setPen(QPen(mix(kTimber, kGold, 0.3), u * 0.15));
            p.drawLine(at(-2, 0.2), at(2, 0.2));
            break;
        case Ware::IceAxe:
            p.setPen(QPen(mix(kTimber, kGold, 0.2), u * 0.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(at(-2.5, 3.2), at(1.8, -2.2));
            p.setPen(QPen(kStoneLight, u * 0.6, Qt::SolidLine, Qt::RoundCap));
            // The haft ends at (1.8, -2.2), almost exactly the middle of this line, so the head
            // sits evenly on it and covers its tip.
            p.drawLine(at(0.2, -3.4), at(3.4, -0.8));
            break;
        case Ware::GraveSalt:
            p.setBrush(kSnowShade);
            // The box runs from -0.5 to 4.5, but only its upper half is drawn, so the heap is 2.5
            // units high with a flat base at y = 2.
            p.drawChord(QRectF(at(-3, -0.5), at(3, 4.5)), 0, 180 * 16);
            p.setBrush(kThread);
            p.drawPolygon(QPolygonF({at(1.0, -1.0), at(2.8, -1.6), at(2.2, -0.2)}));
            break;
        }
    });
    // All items get a faint central glow; the candle gets a stronger one, moved up to its flame.
    // It is added after painting, so it brightens the item itself.
    c.glow(v == Ware::SnowCandle ? at(0, -2.5) : at(0, 0), u * 3, kGold, v == Ware::SnowCandle ? 0.6 : 0.2);
    if (v == Ware::GraveSalt)
        c.motes(QRectF(at(-2.5, 0.2), at(2.5, 2)), 120, kSnow, 1.5);
}

} // namespace talevar::art
