// Small pictures: the character portraits and the inventory items.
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

// Paints two kinds of small picture, character portraits and inventory objects, each filling a
// canvas that the caller supplies. A portrait is only a set of style choices, gathered in a switch
// and handed to one shared bust painter, while an item is drawn shape by shape in its own case.
// Both start with a ground, work from back to front, and finish with bloom and then vignette, so
// those two passes act on everything laid down before them. Glows are calls on the canvas itself,
// so their place between the paint calls decides whether they lie behind an object or over it.
constexpr double kPi = std::numbers::pi;

// Shades from the top left corner of the path's bounding box to the bottom right, so separate
// parts look lit from the same side. The outline is 2% of the box width but at least 1: a box 300
// wide gets 6, one 40 wide gets 1 rather than 0.8. The pen and the gradient brush stay set on the
// painter, so callers choose their own again before drawing more.
void metalFill(QPainter& p, const QPainterPath& path, const QColor& light, const QColor& dark)
{
    const QRectF box = path.boundingRect();
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.setPen(QPen(withAlpha(kAbyss, 0.8), std::max(1.0, box.width() * 0.02)));
    p.setBrush(g);
    p.drawPath(path);
}

} // namespace

void paintPortrait(ArtCanvas& c, Portrait v)
{
    BustStyle s;
    // Holds for the cases that set no tint of their own, LampWarden and Default. In the same way,
    // a style field that a case leaves out keeps the BustStyle default.
    QColor tint = kGold;
    switch (v) {
    case Portrait::Delver:
        s.hair = Hair::TiedBack;
        s.hairColor = QColor(96, 62, 38);
        s.skin = QColor(168, 124, 96);
        s.cloth = QColor(70, 56, 44);
        s.extras[0] = Extra::Goggles;
        s.extras[1] = Extra::Rope;
        tint = kWaterLight;
        break;
    case Portrait::Rogue:
        s.headwear = Headwear::DeepHood;
        s.hair = Hair::Long;
        s.hairColor = QColor(20, 18, 22);
        s.skin = QColor(176, 136, 112);
        s.cloth = QColor(30, 34, 44);
        s.extras[0] = Extra::Harness;
        // Also moves the glow behind the figure to the left edge, as the code after the switch
        // reads this sign.
        s.keySide = -1;
        s.faceHidden = false;
        tint = kGhost;
        break;
    case Portrait::Runesmith:
        s.headwear = Headwear::Helm;
        s.beard = true;
        s.longBeard = true;
        s.broad = true;
        s.hairColor = QColor(150, 70, 36);
        s.skin = QColor(170, 116, 90);
        s.cloth = QColor(60, 50, 44);
        s.extras[0] = Extra::Pauldrons;
        tint = kEmber;
        break;
    case Portrait::TideWitch:
        s.headwear = Headwear::Circlet;
        s.hair = Hair::Long;
        s.hairColor = QColor(16, 30, 36);
        s.skin = QColor(186, 150, 130);
        s.cloth = QColor(20, 44, 56);
        s.extras[0] = Extra::Sigil;
        s.keySide = -1;
        tint = kWaterLight;
        break;
    case Portrait::LampWarden:
        s.headwear = Headwear::Hood;
        s.beard = true;
        s.hairColor = QColor(90, 80, 70);
        s.skin = QColor(150, 110, 84);
        s.cloth = QColor(110, 96, 72);
        s.extras[0] = Extra::OpenHandPendant;
        break;
    case Portrait::Default:
        s.headwear = Headwear::DeepHood;
        s.cloth = QColor(36, 40, 52);
        // Shares the deep hood with Rogue, which sets this flag to false.
        s.faceHidden = true;
        break;
    }
    scenery::portraitGround(c, tint);
    // Centred near the right edge when keySide is positive and near the left edge otherwise. It
    // comes before the bust so that the figure stands in front of the light.
    c.glow(c.at(s.keySide > 0 ? 0.95 : 0.05, 0.9), c.w() * 0.8, s.key, 0.3);
    paintBust(c, c.at(0.5, 0.56), c.h() * 0.34, s);
    c.bloom(0.6, c.w() * 0.03, 0.5);
    c.vignette(0.6);
}

void paintItem(ArtCanvas& c, Item v)
{
    scenery::itemGround(c);
    const QPointF o = c.at(0.5, 0.5);
    const double u = c.w() / 10;
    // Item coordinates: the origin is the middle of the canvas, y grows downwards, and one unit is
    // a tenth of the width on both axes, so shapes keep their proportions whatever the height. On
    // a canvas 500 wide, at(2, -1) lies 100 right of the middle and 50 above it.
    auto at = [&](double x, double y) { return QPointF(o.x() + x * u, o.y() + y * u); };
    switch (v) {
    case Item::StormLantern:
        c.glow(at(0, 0.2), u * 4, kGold, 0.5);
        c.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(120, 86, 40), u * 0.18));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
            // this is the upper half of the ellipse. The handle ends at y = -2.5, where the cap
            // drawn next covers both ends.
            p.drawArc(QRectF(at(-1.0, -3.4), at(1.0, -1.6)), 0, 180 * 16);
            QPainterPath cap;
            cap.addRoundedRect(QRectF(at(-1.3, -2.6), at(1.3, -1.8)), u * 0.2, u * 0.2);
            metalFill(p, cap, QColor(210, 160, 80), QColor(90, 60, 24));
            QPainterPath glass;
            glass.addRoundedRect(QRectF(at(-1.1, -1.8), at(1.1, 1.6)), u * 0.5, u * 0.5);
            QRadialGradient g(at(0, 0), u * 1.6);
            g.setColorAt(0, kGoldWhite);
            g.setColorAt(0.5, kGoldLight);
            // The rim is partly transparent, so the ground shows through towards the ends of the
            // glass.
            g.setColorAt(1, withAlpha(kGold, 0.6));
            p.setPen(QPen(QColor(80, 60, 30), u * 0.08));
            p.setBrush(g);
            p.drawPath(glass);
            QPainterPath base;
            base.addRoundedRect(QRectF(at(-1.4, 1.6), at(1.4, 2.5)), u * 0.2, u * 0.2);
            metalFill(p, base, QColor(210, 160, 80), QColor(90, 60, 24));
            p.setPen(QPen(QColor(90, 64, 30), u * 0.1));
            p.drawLine(at(-0.9, -1.8), at(-0.9, 1.6));
            p.drawLine(at(0.9, -1.8), at(0.9, 1.6));
        });
        // Laid over the finished lantern, unlike the wide halo above, which lies behind it.
        c.glow(at(0, 0), u * 0.8, kGoldWhite, 0.8);
        break;
    case Item::Rope:
        c.paint([&](QPainter& p) {
            for (int k = 0; k < 6; ++k) {
                // Radii shrink from 3.2 to 1.3 units. The step of 0.38 is smaller than the pen
                // width of 0.42, so neighbouring coils overlap and no ground shows between them.
                const double r = u * (3.2 - k * 0.38);
                p.setPen(QPen(mix(QColor(176, 140, 90), QColor(80, 60, 40), k * 0.12), u * 0.42));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(at(0, 0.3), r, r * 0.62);
                p.setPen(QPen(withAlpha(kAbyss, 0.35), u * 0.05));
                for (int t = 0; t < 28; ++t) {
                    const double a = 2 * kPi * t / 28;
                    // Uses the same 0.62 flattening as the coil, which keeps the strand marks on
                    // it. A different factor would let them drift off.
                    const QPointF pt = at(0, 0.3) + QPointF(std::cos(a) * r, std::sin(a) * r * 0.62);
                    p.drawLine(pt + QPointF(-u * 0.1, -u * 0.15), pt + QPointF(u * 0.1, u * 0.15));
                }
            }
            p.setPen(QPen(QColor(160, 126, 80), u * 0.42, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(at(2.4, 0.8), at(3.4, 2.6));
        });
        break;
    case Item::Draught:
        c.paint([&](QPainter& p) {
            QPainterPath flask;
            flask.moveTo(at(-0.5, -2.4));
            flask.lineTo(at(0.5, -2.4));
            flask.lineTo(at(0.5, -1.2));
            flask.cubicTo(at(2.4, -0.6), at(2.4, 2.6), at(0, 2.8));
            // Mirrors the control points of the curve before it, so the two sides of the flask
            // match. Closing the path then adds the left side of the neck.
            flask.cubicTo(at(-2.4, 2.6), at(-2.4, -0.6), at(-0.5, -1.2));
            flask.closeSubpath();
            QRadialGradient g(at(-0.6, 0.4), u * 2.6);
            g.setColorAt(0, QColor(200, 140, 100));
            g.setColorAt(1, QColor(90, 50, 34));
            p.setPen(QPen(QColor(40, 24, 16), u * 0.1));
            p.setBrush(g);
            p.drawPath(flask);
            p.setBrush(QColor(150, 30, 30));
            p.setPen(Qt::NoPen);
            p.drawEllipse(at(0, 0.9), u * 1.2, u * 1.0);
            p.setBrush(QColor(120, 90, 60));
            // Overlaps the mouth of the flask by 0.1 units, so no gap shows under the stopper.
            p.drawRoundedRect(QRectF(at(-0.6, -3.0), at(0.6, -2.3)), u * 0.15, u * 0.15);
        });
        c.glow(at(0, 0.9), u * 2, QColor(220, 60, 50), 0.4);
        break;
    case Item::FerryToken:
    case Item::WardenSigil: {
        const bool hex = v == Item::FerryToken;
        c.paint([&](QPainter& p) {
            QPainterPath disc;
            if (hex) {
                for (int i = 0; i < 6; ++i) {
                    // Corners fall at 30, 90, 150 degrees and so on, which puts one straight down,
                    // one straight up, and leaves the left and right sides vertical.
                    const double a = kPi / 6 + i * kPi / 3;
                    const QPointF pt = at(0, 0) + QPointF(std::cos(a), std::sin(a)) * u * 3;
                    // The first corner has to be a moveTo, since a lineTo on an empty path would
                    // start from the painter's origin.
                    i == 0 ? disc.moveTo(pt) : disc.lineTo(pt);
                }
                disc.closeSubpath();
                metalFill(p, disc, QColor(150, 110, 70), QColor(50, 34, 24));
                // A lamp over a wave.
                p.setPen(QPen(QColor(200, 160, 100), u * 0.2, Qt::SolidLine, Qt::RoundCap));
                QPainterPath wave;
                wave.moveTo(at(-1.8, 1.0));
                wave.cubicTo(at(-1.0, 0.3), at(-0.6, 1.7), at(0, 1.0));
                wave.cubicTo(at(0.6, 0.3), at(1.0, 1.7), at(1.8, 1.0));
                // Clears the gradient brush left by metalFill, which would otherwise fill the wave
                // and the lamp.
                p.setBrush(Qt::NoBrush);
                p.drawPath(wave);
                p.drawRoundedRect(QRectF(at(-0.5, -1.6), at(0.5, 0.0)), u * 0.2, u * 0.2);
            } else {
                disc.addEllipse(at(0, 0), u * 3.1, u * 3.1);
                metalFill(p, disc, QColor(200, 150, 80), QColor(70, 46, 20));
                p.setPen(QPen(kGoldLight, u * 0.15));
                p.setBrush(Qt::NoBrush);
                p.drawEllipse(at(0, 0), u * 2.6, u * 2.6);
                p.fillPath(scenery::openHand(at(0, 0.2), u * 3.2), QColor(240, 200, 110));
            }
        });
        c.glow(at(-1, -1), u * 2, kGoldWhite, 0.3);
        break;
    }
    case Item::RuneChalk:
        c.paint([&](QPainter& p) {
            p.save();
            // Translating before rotating turns the chalk about the middle of the picture. Inside
            // this frame, points are plain multiples of u, because at() would add the centre a
            // second time.
            p.translate(o);
            p.rotate(-30);
            QPainterPath stub;
            stub.addRoundedRect(QRectF(-u * 2.6, -u * 0.9, u * 5.2, u * 1.8), u * 0.5, u * 0.5);
            QLinearGradient g(0, -u, 0, u);
            g.setColorAt(0, QColor(250, 246, 236));
            g.setColorAt(1, QColor(170, 164, 150));
            p.setPen(QPen(QColor(90, 86, 80), u * 0.06));
            p.setBrush(g);
            p.drawPath(stub);
            p.setPen(Qt::NoPen);
            for (int i = 0; i < 30; ++i) {
                p.setBrush(withAlpha(kGold, c.rand(0.5, 1.0)));
                // The ranges stop 0.2 units short of the stub's half sizes of 2.6 and 0.9, so even
                // in the rounded corners no speck crosses the edge.
                p.drawEllipse(QPointF(c.rand(-2.4, 2.4) * u, c.rand(-0.7, 0.7) * u), u * 0.06, u * 0.06);
            }
            // The smear below uses at(), which needs the unrotated frame back.
            p.restore();
            // A smear of chalk where it has been drawn across the stone.
            QPainterPath smear;
            smear.moveTo(at(-3.0, 2.9));
            smear.cubicTo(at(-1.5, 2.0), at(0.5, 3.4), at(2.6, 2.4));
            p.setPen(QPen(withAlpha(QColor(240, 236, 226), 0.45), u * 0.45, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(smear);
        });
        break;
    case Item::Ledger:
        c.paint([&](QPainter& p) {
            QPainterPath pages;
            // The same size as the cover but shifted 0.3 units right and down, so a strip of pages
            // shows along those two edges.
            pages.addRoundedRect(QRectF(at(-2.7, -3.0), at(2.9, 3.2)), u * 0.2, u * 0.2);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 186, 150));
            p.drawPath(pages);
            QPainterPath cover;
            cover.addRoundedRect(QRectF(at(-3.0, -3.3), at(2.6, 2.9)), u * 0.3, u * 0.3);
            metalFill(p, cover, QColor(70, 130, 84), QColor(20, 50, 30));
            p.setPen(QPen(QColor(180, 140, 60), u * 0.2));
            p.drawLine(at(2.2, -0.5), at(3.1, -0.5));
            p.drawLine(at(2.2, 0.5), at(3.1, 0.5));
            p.setPen(QPen(withAlpha(kGold, 0.7), u * 0.08));
            p.setBrush(Qt::NoBrush);
            // Inset 0.6 units from the cover on every side; the circle after it sits on the
            // cover's centre, (-0.2, -0.2).
            p.drawRect(QRectF(at(-2.4, -2.7), at(2.0, 2.3)));
            p.drawEllipse(at(-0.2, -0.2), u * 1.0, u * 1.0);
        });
        break;
    case Item::Pearl:
        c.paint([&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(90, 30, 40));
            p.drawEllipse(at(0, 1.4), u * 3.4, u * 1.3);
        });
        // The picture is split into two paint calls so that this glow falls on the cushion but
        // stays behind the pearl.
        c.glow(at(0, 0.3), u * 3.5, kGhost, 0.5);
        c.paint([&](QPainter& p) {
            QRadialGradient g(at(-0.5, -0.3), u * 2.0);
            g.setColorAt(0, QColor(255, 255, 255));
            g.setColorAt(0.5, QColor(220, 230, 236));
            g.setColorAt(1, QColor(140, 160, 176));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(at(0, 0.3), u * 1.5, u * 1.5);
        });
        break;
    case Item::SluiceKey:
        c.paint([&](QPainter& p) {
            p.save();
            p.translate(o);
            p.rotate(-35);
            const QPainterPath wheel = scenery::gear(QPointF(-u * 2.0, 0), u * 1.4, 8, u * 0.3);
            metalFill(p, wheel, QColor(150, 150, 156), QColor(40, 40, 46));
            QPainterPath shaft;
            // Shaft and both bits share one path, so metalFill spreads a single gradient over the
            // whole 4.2 by 1.5 unit box. That box is measured in the rotated frame, so the shading
            // turns with the key.
            shaft.addRect(QRectF(-u * 0.7, -u * 0.3, u * 4.2, u * 0.6));
            shaft.addRect(QRectF(u * 2.6, u * 0.3, u * 0.5, u * 0.9));
            shaft.addRect(QRectF(u * 3.1, u * 0.3, u * 0.4, u * 0.6));
            metalFill(p, shaft, QColor(150, 150, 156), QColor(40, 40, 46));
            p.restore();
        });
        break;
    case Item::BrassCog:
        c.paint([&](QPainter& p) {
            const QPainterPath g = scenery::gear(o, u * 2.8, 14, u * 0.55);
            metalFill(p, g, QColor(250, 210, 120), QColor(120, 80, 30));
        });
        c.glow(at(-1, -1), u * 2.5, kGoldWhite, 0.3);
        break;
    case Item::Signet:
        c.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(40, 40, 44), u * 0.9));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(at(0, 0.8), u * 2.4, u * 1.6);
            p.setPen(QPen(withAlpha(kStoneLight, 0.6), u * 0.15));
            // The rectangle has the same centre and radii as the band, so the highlight runs along
            // the middle of its stroke. From 200 to 320 degrees it passes 270, the lowest point of
            // the ring.
            p.drawArc(QRectF(at(-2.4, -0.8), at(2.4, 2.4)), 200 * 16, 120 * 16);
            QRadialGradient g(at(0, -1.2), u * 1.3);
            g.setColorAt(0, QColor(255, 200, 90));
            g.setColorAt(1, QColor(150, 70, 20));
            p.setPen(QPen(QColor(30, 30, 34), u * 0.3));
            p.setBrush(g);
            // Drawn after the band to cover its top, which lies at y = -0.8, inside the stone's
            // span of -2.2 to -0.2.
            p.drawEllipse(at(0, -1.2), u * 1.2, u * 1.0);
        });
        c.glow(at(0, -1.2), u * 1.5, kEmber, 0.6);
        c.glow(at(0, -1.3), u * 0.3, kGoldWhite, 0.9);
        break;
    case Item::LanternHeart:
        c.glow(o, u * 5, kGold, 0.5);
        // Takes the canvas rather than a painter, so this case needs no paint call.
        scenery::burningCoal(c, o, u * 2.2);
        break;
    }
    // Reached by every item, which is why the cases leave the switch with break and not return.
    c.bloom(0.65, c.w() * 0.04, 0.5);
    c.vignette(0.5);
}

} // namespace talevar::art
