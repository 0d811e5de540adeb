// Holy and hoarded places: the Mother's shrine, the thane's tomb, the vault and its Heart.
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

namespace talevar::art {

using namespace palette;

namespace {

// The Deep Mother: stout, smiling, a lamp raised in one hand and the other open at her side.
void motherStatue(ArtCanvas& c, QPointF feet, double height)
{
    // All widths derive from the height, and feet is the middle of the base, so the statue can be
    // placed and scaled with those two values alone.
    const double w = height * 0.42;
    QPainterPath body;
    body.moveTo(feet.x() - w * 0.5, feet.y());
    body.cubicTo(feet.x() - w * 0.6, feet.y() - height * 0.4, feet.x() - w * 0.45, feet.y() - height * 0.7,
                 feet.x() - w * 0.25, feet.y() - height * 0.78);
    // The head is one curve between the shoulders. Its control points sit at 0.98 of the height,
    // but the curve peaks at about 0.93, which leaves the lamp, centred at 0.98, above the head.
    body.cubicTo(feet.x() - w * 0.3, feet.y() - height * 0.98, feet.x() + w * 0.3, feet.y() - height * 0.98,
                 feet.x() + w * 0.25, feet.y() - height * 0.78);
    body.cubicTo(feet.x() + w * 0.45, feet.y() - height * 0.7, feet.x() + w * 0.6, feet.y() - height * 0.4,
                 feet.x() + w * 0.5, feet.y());
    body.closeSubpath();
    const QPointF lamp(feet.x() + w * 0.5, feet.y() - height * 0.98);
    c.paint([&](QPainter& p) {
        // Dark on the left and light on the right, because the lamp is held on the right. Moving
        // the lamp to the other hand would mean swapping these colours.
        QLinearGradient g(feet.x() - w, 0, feet.x() + w, 0);
        g.setColorAt(0, QColor(60, 62, 70));
        g.setColorAt(1, QColor(150, 136, 110));
        p.fillPath(body, g);
        p.setPen(QPen(QColor(110, 100, 84), w * 0.13, Qt::SolidLine, Qt::RoundCap));
        // The arm stops 0.15 w below the lamp's centre, just under the flame, whose half height is
        // 0.13 w. The arms follow the body fill so that they lie over it.
        p.drawLine(QPointF(feet.x() + w * 0.25, feet.y() - height * 0.72), lamp + QPointF(0, w * 0.15));
        p.drawLine(QPointF(feet.x() - w * 0.35, feet.y() - height * 0.7), QPointF(feet.x() - w * 0.6, feet.y() - height * 0.4));
        p.setPen(Qt::NoPen);
        p.setBrush(kGoldLight);
        p.drawEllipse(lamp, w * 0.1, w * 0.13);
    });
    c.glow(lamp, height * 0.9, kGold, 0.5);
    c.glow(lamp, height * 0.12, kGoldWhite, 1.0);
}

// A floating coal in a cage of turning rune rings.
void lanternHeart(ArtCanvas& c, QPointF centre, double r)
{
    // The halos go down first, then the rings, and the coal last so that no ring crosses its face.
    // The outermost ring has a radius of 3.2 r, which callers must allow for when choosing r.
    c.glow(centre, r * 9, kGold, 0.45);
    c.glow(centre, r * 3, kGoldLight, 0.6);
    c.paint([&](QPainter& p) {
        for (int ring = 0; ring < 3; ++ring) {
            // Without the save and restore, each ring would inherit the shift, turn and squash of
            // the one before. The rings are turned by -20, 40 and 100 degrees and have radii of
            // 2.2, 2.7 and 3.2 r.
            p.save();
            p.translate(centre);
            p.rotate(ring * 60 - 20);
            // The squash is set after the rotation, so it acts along the ring's own axis before
            // the turn is applied. That gives tilted ellipses, and the runes drawn under the same
            // transform are foreshortened with them.
            p.scale(1.0, 0.35 + ring * 0.12);
            p.setPen(QPen(withAlpha(QColor(50, 40, 30), 0.9), r * 0.12));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(0, 0), r * (2.2 + ring * 0.5), r * (2.2 + ring * 0.5));
            c.runeRing(p, QPointF(0, 0), r * (2.2 + ring * 0.5), r * 0.35, withAlpha(kGoldLight, 0.8));
            p.restore();
        }
    });
    scenery::burningCoal(c, centre, r);
}

void goldDrifts(ArtCanvas& c, double top)
{
    c.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 900; ++i) {
            // The square root pushes coins towards the bottom: if the draw is even, half of them
            // have t above 0.71 and so fall in the lowest 29% of the range, before the lift at the
            // walls.
            const double t = std::sqrt(c.rand(0, 1));
            const double x = c.w() * c.rand(-0.05, 1.05);
            const double edge = std::abs(x / c.w() - 0.5) * 2; // drifts pile up against the walls
            // The lift is nil at the centre and reaches up to 0.18 of the canvas height at the
            // side edges, so some coins end up well above top there.
            const double y = top + (c.h() - top) * t - edge * c.h() * 0.18 * c.rand(0, 1);
            const double r = c.w() * (0.004 + 0.012 * t);
            // The bright centre is moved up and left by 0.3 r to suggest a highlight, and the
            // gradient's radius of 1.5 r lets the bronze show towards the opposite rim.
            QRadialGradient g(QPointF(x - r * 0.3, y - r * 0.3), r * 1.5);
            g.setColorAt(0, kGoldWhite);
            g.setColorAt(0.5, kGold);
            g.setColorAt(1, kBronze);
            p.setBrush(g);
            p.drawEllipse(QPointF(x, y), r, r * 0.55);
        }
        // Cups and crowns on the dais steps.
        for (int i = 0; i < 14; ++i) {
            const QPointF at(c.w() * c.rand(0.25, 0.75), c.h() * c.rand(0.62, 0.72));
            const double s = c.w() * c.rand(0.015, 0.03);
            p.setBrush(kGold);
            // Odd turns draw a crown with three points, even turns a cup made of a bowl and a
            // stem, so there are seven of each. In both, at is the middle of the base and the
            // piece grows upwards from it.
            if (i % 2) {
                QPolygonF crown;
                crown << at + QPointF(-s, 0) << at + QPointF(-s, -s * 0.8) << at + QPointF(-s * 0.5, -s * 0.4)
                      << at + QPointF(0, -s) << at + QPointF(s * 0.5, -s * 0.4) << at + QPointF(s, -s * 0.8)
                      << at + QPointF(s, 0);
                p.drawPolygon(crown);
            } else {
                p.drawRect(QRectF(at.x() - s * 0.4, at.y() - s, s * 0.8, s * 0.7));
                p.drawRect(QRectF(at.x() - s * 0.1, at.y() - s * 0.3, s * 0.2, s * 0.3));
            }
        }
    });
}

// Paints from the walls inward: dome, ribs, gold lines, dais and pool, coins, and then the Heart,
// so that no coin lands on it. The wide flag affects nothing but the Heart's height, 0.42 instead
// of 0.44; the dais and pool keep their heights in either layout.
void vaultHall(ArtCanvas& c, bool wide)
{
    // A dome of white stone, its ribs running up into light.
    c.verticalGradient({{0, QColor(40, 36, 34)}, {0.6, QColor(90, 78, 60)}, {1, QColor(40, 30, 18)}});
    c.paint([&](QPainter& p) {
        for (int i = 0; i < 9; ++i) {
            // Half a slot of offset centres the nine ribs, so the fifth stands at the exact
            // middle. All of them meet 5% above the top edge, out of view, which makes the dome
            // seem to continue upwards.
            const double x = c.w() * (i + 0.5) / 9;
            QPainterPath rib;
            rib.moveTo(x, c.h() * 0.7);
            rib.quadTo(x + (c.w() / 2 - x) * 0.2, c.h() * 0.2, c.w() / 2, -c.h() * 0.05);
            p.setPen(QPen(withAlpha(QColor(200, 190, 170), 0.25), c.w() * 0.012));
            p.drawPath(rib);
        }
    });
    c.mottle(QRectF(0, 0, c.w(), c.h()), c.w() * 0.06, 0.25);
    const QPointF heart = c.at(0.5, wide ? 0.42 : 0.44);
    // Gold lines in the walls, all running to the Heart.
    c.soft(2, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        for (int i = 0; i < 16; ++i) {
            const QPointF from(c.w() * c.rand(-0.1, 1.1), c.h() * c.rand(0.0, 0.7));
            p.setPen(QPen(withAlpha(kGold, c.rand(0.2, 0.6)), 3));
            // Ends each line at a fifth of its length from the Heart, leaving clear space around
            // the rings. For a start 500 pixels away, the line stops 100 pixels short.
            p.drawLine(from, heart + (from - heart) * 0.2);
        }
    });
    // The dais and the still pool over which the Heart floats.
    c.paint([&](QPainter& p) {
        for (int step = 0; step < 3; ++step) {
            // The steps are 0.5, 0.4 and 0.3 of the width, with their lower edges at 0.74, 0.70
            // and 0.66. Each is 0.04 tall, the same as the rise, so they stack without gaps;
            // change one number and the other must follow. The top surface is at 0.62, where the
            // pool lies.
            const double wdt = c.w() * (0.5 - step * 0.1);
            const double y = c.h() * (0.74 - step * 0.04);
            QLinearGradient g(0, y - c.h() * 0.04, 0, y);
            g.setColorAt(0, QColor(220, 210, 190));
            g.setColorAt(1, QColor(120, 108, 90));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRect(QRectF(heart.x() - wdt / 2, y - c.h() * 0.04, wdt, c.h() * 0.04));
        }
        QRadialGradient pool(QPointF(heart.x(), c.h() * 0.615), c.w() * 0.12);
        pool.setColorAt(0, kGoldWhite);
        pool.setColorAt(1, kWater);
        p.setBrush(pool);
        p.drawEllipse(QPointF(heart.x(), c.h() * 0.615), c.w() * 0.12, c.h() * 0.015);
    });
    goldDrifts(c, c.h() * 0.7);
    lanternHeart(c, heart, c.w() * 0.035);
    c.motes(QRectF(0, 0, c.w(), c.h()), 160, kGoldLight, 2.2);
}

} // namespace

// Each case covers the whole canvas with its own rock before adding the scene, so the views do not
// depend on one another. Bloom and vignette are shared and run once after the switch.
void paintSanctum(ArtCanvas& c, Sanctum v)
{
    switch (v) {
    case Sanctum::Shrine: {
        scenery::roughRock(c, QRectF(0, 0, c.w(), c.h()), QColor(40, 40, 48), QColor(10, 10, 14));
        // The niche ends at 0.72 of the height, exactly where the floor is filled in later. The
        // statue's feet rest on that same line, so the three have to move together.
        const QRectF niche(c.w() * 0.3, c.h() * 0.14, c.w() * 0.4, c.h() * 0.58);
        c.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(80, 76, 70), c.w() * 0.02));
            QLinearGradient g(0, niche.top(), 0, niche.bottom());
            g.setColorAt(0, QColor(60, 50, 40));
            g.setColorAt(1, QColor(20, 18, 18));
            p.setBrush(g);
            p.drawPath(scenery::arch(niche));
            // A prayer painted faintly on the back of the niche.
            for (int i = 0; i < 5; ++i)
                c.runeLine(p, QPointF(niche.left() + niche.width() * 0.15, niche.top() + niche.height() * (0.35 + i * 0.07)),
                           QPointF(niche.right() - niche.width() * 0.15, niche.top() + niche.height() * (0.35 + i * 0.07)),
                           niche.height() * 0.035, withAlpha(QColor(150, 120, 80), 0.35));
        });
        motherStatue(c, QPointF(niche.center().x(), niche.bottom()), niche.height() * 0.72);
        // The offering bowl of beaten gold, brimming with green coins, and the pearl.
        c.paint([&](QPainter& p) {
            p.fillRect(QRectF(0, c.h() * 0.72, c.w(), c.h() * 0.28), QColor(26, 24, 26));
            const QPointF bowl = c.at(0.42, 0.8);
            QRadialGradient g(bowl - QPointF(0, c.w() * 0.02), c.w() * 0.12);
            g.setColorAt(0, kGoldWhite);
            g.setColorAt(1, kBronze);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            // Qt counts chord angles in sixteenths of a degree, anticlockwise from three o'clock.
            // Starting at 180 and sweeping 180 gives the lower half, a bowl with its flat rim at
            // bowl.y; the green ellipse of coins then covers that rim.
            p.drawChord(QRectF(bowl.x() - c.w() * 0.1, bowl.y() - c.w() * 0.06, c.w() * 0.2, c.w() * 0.12), 180 * 16,
                        180 * 16);
            p.setBrush(QColor(60, 110, 80));
            p.drawEllipse(bowl, c.w() * 0.095, c.w() * 0.018);
            p.setBrush(QColor(90, 30, 40));
            p.drawEllipse(c.at(0.62, 0.8), c.w() * 0.06, c.w() * 0.02);
        });
        // The pearl has no outline: a wide pale halo and a small bright core form it, placed
        // slightly above the dark red ellipse it rests on.
        c.glow(c.at(0.62, 0.785), c.w() * 0.12, kGhost, 0.5);
        c.glow(c.at(0.62, 0.785), c.w() * 0.015, kGoldWhite, 1.0);
        c.motes(QRectF(0, 0, c.w(), c.h()), 60, kGoldLight, 1.6);
        break;
    }
    case Sanctum::Tomb: {
        c.image().fill(kAbyss);
        scenery::roughRock(c, QRectF(0, 0, c.w(), c.h()), QColor(26, 28, 36), QColor(4, 4, 8));
        // Starts above the canvas so that its source stays out of sight, and widens from 0.12 to
        // 0.55 of the width. Being painted before the bier, it falls behind the stone and does not
        // wash over it.
        c.lightShaft(c.at(0.5, -0.05), c.w() * 0.12, c.at(0.5, 0.8), c.w() * 0.55, kGoldLight, 0.45);
        // The white bier and the thane laid on it in armour.
        c.paint([&](QPainter& p) {
            QPolygonF top;
            // The slab's top is narrower at the back, 0.64 of the width against 0.8 at the front,
            // to give depth. Its front corners meet the upper edge of the block below at 0.7, so
            // the two join without a seam.
            top << c.at(0.18, 0.62) << c.at(0.82, 0.62) << c.at(0.9, 0.7) << c.at(0.1, 0.7);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 196, 186));
            p.drawPolygon(top);
            QLinearGradient g(0, c.h() * 0.7, 0, c.h() * 0.88);
            g.setColorAt(0, QColor(150, 146, 138));
            g.setColorAt(1, QColor(40, 40, 44));
            p.setBrush(g);
            p.drawRect(QRectF(c.w() * 0.1, c.h() * 0.7, c.w() * 0.8, c.h() * 0.18));
            // The body: helm, breastplate, hammer, and nine braids of beard bound in gold.
            QPainterPath body;
            body.moveTo(c.w() * 0.25, c.h() * 0.655);
            body.cubicTo(c.w() * 0.3, c.h() * 0.6, c.w() * 0.7, c.h() * 0.6, c.w() * 0.78, c.h() * 0.655);
            body.lineTo(c.w() * 0.78, c.h() * 0.675);
            body.lineTo(c.w() * 0.25, c.h() * 0.675);
            body.closeSubpath();
            QLinearGradient bg(0, c.h() * 0.6, 0, c.h() * 0.675);
            bg.setColorAt(0, QColor(150, 140, 120));
            bg.setColorAt(1, QColor(60, 56, 52));
            p.setBrush(bg);
            p.drawPath(body);
            p.setBrush(QColor(120, 110, 96));
            p.drawEllipse(c.at(0.24, 0.645), c.w() * 0.045, c.w() * 0.03);
            for (int i = 0; i < 9; ++i) {
                p.setPen(QPen(kGold, c.w() * 0.004));
                // Counting from i - 4 spreads the nine braids evenly around the middle one. They
                // fan out from 0.008 of the height either side at the chin to 0.012 at the tips,
                // and each is slightly longer than the last.
                p.drawLine(c.at(0.28, 0.645 + (i - 4) * 0.002), c.at(0.36 + 0.004 * i, 0.64 + (i - 4) * 0.003));
            }
            p.setPen(QPen(QColor(70, 66, 60), c.w() * 0.012, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c.at(0.45, 0.64), c.at(0.72, 0.64));
        });
        c.glow(c.at(0.36, 0.64), c.w() * 0.08, kGold, 0.4);
        c.glow(c.at(0.53, 0.65), c.w() * 0.012, kEmber, 0.9); // the amber of the signet
        c.motes(QRectF(c.w() * 0.3, 0, c.w() * 0.4, c.h() * 0.7), 90, kGoldLight, 1.8);
        break;
    }
    case Sanctum::TombStair: {
        c.image().fill(kAbyss);
        scenery::roughRock(c, QRectF(0, 0, c.w(), c.h()), QColor(30, 34, 40), QColor(4, 4, 8));
        // A narrow stair winding down towards a low door with a lamp carved over it.
        c.paint([&](QPainter& p) {
            for (int i = 0; i < 14; ++i) {
                // t runs from 0 at the nearest step to 13/14 at the furthest, so the half width
                // shrinks from 0.4 to about 0.16 of the canvas. The sine bows the flight to the
                // right, most strongly about halfway up, and brings it nearly back to the centre
                // at the door.
                const double t = i / 14.0;
                const double y = c.h() * (0.98 - t * 0.5);
                const double half = c.w() * (0.4 - t * 0.26);
                const double shift = c.w() * 0.06 * std::sin(t * 3);
                QLinearGradient g(0, y - c.h() * 0.035, 0, y);
                // Qt reads 100 as unchanged and 200 as half as bright, so the steps fade with
                // distance from 100 to 211.
                g.setColorAt(0, QColor(80, 80, 84).darker(100 + static_cast<int>(t * 120)));
                g.setColorAt(1, QColor(20, 20, 24));
                p.setPen(Qt::NoPen);
                p.setBrush(g);
                p.drawRect(QRectF(c.w() / 2 - half + shift, y - c.h() * 0.035, half * 2, c.h() * 0.035));
            }
            // The door reaches down to 0.49 of the height while the furthest step begins at about
            // 0.48, so drawing it after the stair lets it overlap that step and leaves no gap.
            const QRectF door(c.w() * 0.43, c.h() * 0.3, c.w() * 0.14, c.h() * 0.19);
            p.setBrush(QColor(50, 40, 30));
            p.drawPath(scenery::arch(door));
            p.setPen(QPen(withAlpha(kGold, 0.7), c.w() * 0.004));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(door.center().x(), door.top() - c.h() * 0.04), c.w() * 0.015, c.w() * 0.02);
            p.drawLine(QPointF(door.center().x(), door.top() - c.h() * 0.06), QPointF(door.center().x(), door.top() - c.h() * 0.075));
        });
        c.glow(c.at(0.5, 0.42), c.w() * 0.15, kGold, 0.25);
        // Cold water sweating down the rock.
        c.soft(1.5, QPainter::CompositionMode_Plus, 0.8, [&](QPainter& p) {
            for (int i = 0; i < 40; ++i) {
                const double x = c.w() * c.rand(0, 1);
                // Skips trickles in the middle 40% of the width, which keeps them off the door and
                // the far steps. Skipped ones are not drawn again, so fewer than 40 usually
                // appear.
                if (std::abs(x - c.w() / 2) < c.w() * 0.2)
                    continue;
                const double y = c.h() * c.rand(0, 0.7);
                p.setPen(QPen(withAlpha(kGhost, 0.2), 1.5));
                p.drawLine(QPointF(x, y), QPointF(x, y + c.h() * c.rand(0.03, 0.1)));
            }
        });
        break;
    }
    }
    c.bloom(0.55, c.w() * 0.03, 0.6);
    c.vignette(0.8);
}

// Hall and ChapterCover are the same room with a different Heart height. The Heart view is a
// close-up that reuses lanternHeart at about three times the size, 0.11 of the width instead of
// 0.035.
void paintVault(ArtCanvas& c, Vault v)
{
    switch (v) {
    case Vault::Hall: vaultHall(c, false); break;
    case Vault::ChapterCover: vaultHall(c, true); break;
    case Vault::Heart:
        c.verticalGradient({{0, QColor(30, 24, 20)}, {1, QColor(60, 40, 20)}});
        c.mottle(QRectF(0, 0, c.w(), c.h()), c.w() * 0.08, 0.3);
        lanternHeart(c, c.at(0.5, 0.45), c.w() * 0.11);
        // Two hands closing around it, dark against the light.
        c.paint([&](QPainter& p) {
            // One outline serves both hands, since side mirrors every horizontal offset. For side
            // = 1 the wrist is at 0.95 of the width and the fingertips reach 0.64, which is inside
            // the innermost ring but outside the coal. The hands follow the Heart so that they
            // stand dark in front of it.
            for (double side : {-1.0, 1.0}) {
                QPainterPath hand;
                const QPointF wrist(c.w() * (0.5 + side * 0.45), c.h() * 0.95);
                hand.moveTo(wrist + QPointF(-side * c.w() * 0.08, 0));
                hand.cubicTo(wrist + QPointF(-side * c.w() * 0.15, -c.h() * 0.2), c.at(0.5 + side * 0.2, 0.6),
                             c.at(0.5 + side * 0.14, 0.52));
                hand.cubicTo(c.at(0.5 + side * 0.18, 0.6), c.at(0.5 + side * 0.3, 0.66),
                             wrist + QPointF(side * c.w() * 0.06, 0));
                hand.closeSubpath();
                p.fillPath(hand, QColor(24, 16, 12));
            }
        });
        c.motes(QRectF(0, 0, c.w(), c.h()), 120, kGoldLight, 2.2);
        break;
    }
    c.bloom(0.5, c.w() * 0.04, 0.7);
    c.vignette(0.7);
}

} // namespace talevar::art
