// The people and guardians of the campaign, each shown where the reader meets them.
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

// Paints the people and brass guardians, one scene per enum value: the backdrop comes first, then
// the figure, then small props and lights. People are busts described by a BustStyle or dark
// cloaked shapes; the guardians are built here from simple plates. Each plate is filled and also
// collected in one path, which is then aged as a whole before the lamps and glows go on. A shared
// finish of motes, bloom and vignette follows the switch.
constexpr double kPi = std::numbers::pi;

// Fills one brass part and adds it to `parts`, so that the metal can be aged in one pass.
void brassFill(QPainter& p, const QPainterPath& path, double lightX, QPainterPath& parts)
{
    parts.addPath(path);
    const QRectF box = path.boundingRect();
    QLinearGradient g(box.left(), box.top(), box.right(), box.bottom());
    // Compares the light's x with the middle of the part to choose which end of the diagonal
    // gradient is bright. Height and distance of the light play no part, and a part centred
    // exactly on the light counts as lit from the right.
    const bool litLeft = lightX < box.center().x();
    g.setColorAt(0, litLeft ? QColor(176, 130, 64) : QColor(46, 32, 18));
    g.setColorAt(0.5, QColor(112, 78, 38));
    g.setColorAt(1, litLeft ? QColor(40, 28, 16) : QColor(168, 124, 62));
    // The outline is 1.5% of the part's width, with a floor of 1.5 pixels that applies to parts
    // narrower than 100 pixels.
    p.setPen(QPen(QColor(30, 20, 10), std::max(1.5, box.width() * 0.015)));
    p.setBrush(g);
    p.drawPath(path);
}

// Three hundred years of wet: blotches, verdigris runs and soot over all the brass.
void ageBrass(ArtCanvas& c, const QPainterPath& allParts)
{
    // Merges the overlapping plates into one outline. A QPainterPath uses the odd-even rule by
    // default, so without this the places where two plates overlap, such as wrist and fist, would
    // count as holes and stay unaged.
    const QPainterPath parts = allParts.simplified();
    const QRectF box = parts.boundingRect();
    c.mottle(box, std::max(8.0, box.width() * 0.05), 0.55, parts);
    c.paint([&](QPainter& p) {
        // The streaks start anywhere in the bounding box, including the gaps between limbs; the
        // clip keeps them off the backdrop.
        p.setClipPath(parts);
        for (int i = 0; i < 40; ++i) {
            const double x = c.rand(box.left(), box.right());
            const double y = c.rand(box.top(), box.bottom());
            p.setPen(QPen(withAlpha(c.rand(0, 1) > 0.5 ? QColor(70, 120, 100) : kAbyss, c.rand(0.1, 0.3)),
                          c.rand(2, 6)));
            // Runs go down the metal for 5 to 20% of its height and drift sideways by at most 3
            // pixels, like traces of water.
            p.drawLine(QPointF(x, y), QPointF(x + c.rand(-3, 3), y + box.height() * c.rand(0.05, 0.2)));
        }
    });
}

// A warden of the Conclave standing: brass plates on an iron frame, a dwarf's bearded mask
// and a lamp burning where the heart should be. `feet` is the middle of its stance.
void brassGiant(ArtCanvas& c, QPointF feet, double height, bool fistRaised)
{
    // The body is laid out in tenths of `height`, so proportions hold at any size. A raised fist
    // reaches 13.4 units and so rises well above `height`.
    const double u = height / 10;
    QPainterPath parts;
    // Here y counts upward from the feet, the reverse of painter coordinates. The rectangles below
    // therefore name the higher y first: QRectF expects the top left corner and then the bottom
    // right, and swapped values would give a negative height.
    auto at = [&](double x, double y) { return QPointF(feet.x() + x * u, feet.y() - y * u); };
    c.paint([&](QPainter& p) {
        // Legs.
        for (double side : {-1.0, 1.0}) {
            QPainterPath leg;
            leg.addRoundedRect(QRectF(at(side * 1.4 - 0.7, 4.2), at(side * 1.4 + 0.7, 0)), u * 0.3, u * 0.3);
            brassFill(p, leg, feet.x() - u * 3, parts);
        }
        // Torso: a barrel of plates.
        QPainterPath torso;
        torso.moveTo(at(-2.4, 8.2));
        torso.lineTo(at(2.4, 8.2));
        torso.lineTo(at(1.9, 4.0));
        torso.lineTo(at(-1.9, 4.0));
        torso.closeSubpath();
        brassFill(p, torso, feet.x() - u * 3, parts);
        p.setPen(QPen(withAlpha(kAbyss, 0.6), u * 0.08));
        // Seams follow the taper of the torso. At y 4.8 a seam is 2.2 minus 3.4 times 0.06, about
        // 2.0 units to either side, which is also the half width of the plate there.
        for (double y = 4.8; y < 8; y += 0.8)
            p.drawLine(at(-2.2 + (8.2 - y) * 0.06, y), at(2.2 - (8.2 - y) * 0.06, y));
        // Arms.
        for (double side : {-1.0, 1.0}) {
            // Just the arm on the right of the picture can be raised, which is why that branch
            // uses fixed coordinates without `side`.
            const bool raised = fistRaised && side > 0;
            QPainterPath arm;
            if (raised) {
                arm.addRoundedRect(QRectF(at(2.2, 11.5), at(3.4, 7.6)), u * 0.4, u * 0.4);
                brassFill(p, arm, feet.x() - u * 3, parts);
                QPainterPath fist;
                fist.addRoundedRect(QRectF(at(1.9, 13.4), at(3.8, 11.3)), u * 0.5, u * 0.5);
                brassFill(p, fist, feet.x() - u * 3, parts);
            } else {
                arm.addRoundedRect(QRectF(at(side * 3.0 - 0.6, 8.0), at(side * 3.0 + 0.6, 3.6)), u * 0.4, u * 0.4);
                brassFill(p, arm, feet.x() - u * 3, parts);
                QPainterPath fist;
                // The top of the fist at 3.8 lies above the end of the arm at 3.6. This overlap
                // hides the arm's lower edge; the raised arm does the same between 11.3 and 11.5.
                fist.addRoundedRect(QRectF(at(side * 3.0 - 0.9, 3.8), at(side * 3.0 + 0.9, 2.2)), u * 0.5, u * 0.5);
                brassFill(p, fist, feet.x() - u * 3, parts);
            }
        }
        // Head: a dwarf's mask with a beard of brass bars.
        QPainterPath head;
        // Head and beard follow the torso because they overlap it: the head ends just below the
        // shoulder line at 8.2 and the beard hangs down to 6.6.
        head.addRoundedRect(QRectF(at(-0.9, 9.9), at(0.9, 8.1)), u * 0.5, u * 0.5);
        brassFill(p, head, feet.x() - u * 3, parts);
        QPainterPath beard;
        beard.moveTo(at(-0.9, 8.6));
        beard.lineTo(at(0.9, 8.6));
        beard.lineTo(at(0.3, 6.6));
        beard.lineTo(at(-0.3, 6.6));
        beard.closeSubpath();
        brassFill(p, beard, feet.x() - u * 3, parts);
        p.setPen(QPen(withAlpha(kAbyss, 0.7), u * 0.06));
        // The bars converge toward the tip. A bar starting at 0.6 ends at 0.21, inside the beard's
        // half width of 0.3 at the bottom.
        for (double x = -0.6; x <= 0.6; x += 0.3)
            p.drawLine(at(x, 8.5), at(x * 0.35, 6.7));
        p.setPen(Qt::NoPen);
        p.setBrush(kGoldLight);
        p.drawEllipse(at(-0.35, 9.2), u * 0.14, u * 0.1);
        p.drawEllipse(at(0.35, 9.2), u * 0.14, u * 0.1);
    });
    // Must run after the last brassFill, when `parts` is complete, and before the lamp, so that
    // soot does not dull the light. The eyes are already painted and can be darkened by it; the
    // glow that follows lifts them again.
    ageBrass(c, parts);
    c.glow(at(0, 9.2), u * 1.4, kGold, 0.35);
    // The lamp in its chest.
    const QPointF lamp = at(0, 6.3);
    c.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(30, 20, 10), u * 0.12));
        p.setBrush(kGoldWhite);
        p.drawEllipse(lamp, u * 0.7, u * 0.85);
    });
    // A wide, weak glow throws lamplight over the whole body, and the small strong one after it
    // makes the lamp itself burn.
    c.glow(lamp, u * 7, kGold, 0.45);
    c.glow(lamp, u * 1.2, kGoldWhite, 0.9);
}

// The Warden fallen face-down in the soot, the sigil bright in the socket on its back.
void fallenGiant(ArtCanvas& c)
{
    QPainterPath parts;
    const QPointF centre = c.at(0.5, 0.62);
    // Fourteen units span the picture. The body reaches from about -5.8 at the fingertips to 6.5
    // at the feet around the middle, so it just fits the width.
    const double u = c.w() / 14;
    // Unlike in brassGiant, y grows downward here, so the rectangles name the smaller y first.
    auto at = [&](double x, double y) { return QPointF(centre.x() + x * u, centre.y() + y * u); };
    c.paint([&](QPainter& p) {
        // Legs trailing away to the right, the head and an arm to the left.
        for (double dy : {-0.6, 0.7}) {
            QPainterPath leg;
            leg.addRoundedRect(QRectF(at(2.2, dy - 0.55), at(6.5, dy + 0.55)), u * 0.3, u * 0.3);
            // A light at x 0, the left edge of the picture, lies left of the middle of every part,
            // so the whole body is lit from the left.
            brassFill(p, leg, 0, parts);
        }
        QPainterPath back;
        // Drawn over the legs, which start at 2.2 while the back ends at 2.6, so their upper ends
        // are hidden.
        back.addRoundedRect(QRectF(at(-3.0, -1.9), at(2.6, 1.9)), u * 1.2, u * 1.2);
        brassFill(p, back, 0, parts);
        p.setPen(QPen(withAlpha(kAbyss, 0.55), u * 0.07));
        for (double x = -2.4; x < 2.4; x += 0.8)
            p.drawLine(at(x, -1.7), at(x, 1.7));
        QPainterPath head;
        head.addRoundedRect(QRectF(at(-4.6, -0.9), at(-3.0, 0.9)), u * 0.5, u * 0.5);
        brassFill(p, head, 0, parts);
        QPainterPath arm;
        arm.addRoundedRect(QRectF(at(-4.8, 1.6), at(-0.5, 2.5)), u * 0.4, u * 0.4);
        brassFill(p, arm, 0, parts);
        // The hand, fingers half-curled in the soot.
        for (int k = 0; k < 4; ++k) {
            // The fingers are plain strokes and are not added to `parts`, so the ageing leaves
            // them alone. Alternate tips reach 0.2 units further, which makes the hand look half
            // curled.
            p.setPen(QPen(QColor(120, 84, 40), u * 0.22, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(at(-5.0, 1.7 + k * 0.25), at(-5.6 - (k % 2) * 0.2, 1.9 + k * 0.28));
        }
        // The gold socket and the sigil in it.
        p.setPen(QPen(kGold, u * 0.1));
        p.setBrush(QColor(200, 160, 70));
        p.drawEllipse(at(-0.5, 0), u * 0.75, u * 0.75);
        p.fillPath(scenery::openHand(at(-0.5, 0.05), u * 0.9), QColor(110, 70, 24));
    });
    // The socket lies on the back and so within the aged area; the two glows come afterwards to
    // make it shine through the soot.
    ageBrass(c, parts);
    c.glow(at(-0.5, 0), u * 3, kGold, 0.45);
    c.glow(at(-0.5, 0), u * 0.6, kGoldWhite, 0.6);
}

void forgeBackdrop(ArtCanvas& c, double fire)
{
    c.verticalGradient({{0, kAbyss}, {0.7, QColor(26, 20, 20)}, {1, QColor(10, 8, 8)}});
    scenery::roughRock(c, QRectF(0, 0, c.w(), c.h() * 0.8), QColor(36, 30, 30), QColor(6, 6, 8));
    // The hearth behind: a dark arch with the coal (or the fire) in it.
    const QRectF mouth(c.w() * 0.56, c.h() * 0.45, c.w() * 0.36, c.h() * 0.3);
    c.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(50, 40, 36), c.w() * 0.03));
        p.setBrush(fire > 0.5 ? QColor(200, 90, 30) : QColor(8, 6, 6));
        p.drawRoundedRect(mouth, mouth.width() * 0.4, mouth.width() * 0.4);
    });
    const QPointF coal(mouth.center().x(), mouth.bottom() - mouth.height() * 0.25);
    c.glow(coal, c.w() * (0.2 + 0.6 * fire), kEmber, 0.4 + 0.3 * fire);
    c.glow(coal, c.w() * (0.02 + 0.12 * fire), kGoldWhite, 0.9);
    c.paint([&](QPainter& p) {
        // The floor comes last. It begins at 0.78 h, covers the lower edge of the rock at 0.8 h
        // and cuts off the hearth glow along a clean line.
        QLinearGradient g(0, c.h() * 0.78, 0, c.h());
        g.setColorAt(0, QColor(40, 32, 30));
        g.setColorAt(1, QColor(8, 6, 6));
        p.fillRect(QRectF(0, c.h() * 0.78, c.w(), c.h() * 0.22), g);
    });
}

// Sella Vane as the reader meets her, lit from `keySide`.
BustStyle sellaStyle(double keySide)
{
    BustStyle s;
    s.hair = Hair::Cropped;
    s.hairColor = QColor(70, 40, 30);
    s.skin = QColor(164, 122, 96);
    s.cloth = QColor(46, 42, 40);
    s.extras[0] = Extra::Harness;
    // The one value that differs between her two pictures; it has to name the side on which the
    // caller put the light, +1 for right and -1 for left.
    s.keySide = keySide;
    return s;
}

} // namespace

// The backdrop of a case must be complete before its figure, above all for ghosts, which let it
// show through. When moving a light, change the figure's `keySide` with it.
void paintFigure(ArtCanvas& c, Figure v)
{
    switch (v) {
    case Figure::Tallykeeper: {
        c.verticalGradient({{0, kAbyss}, {0.7, QColor(18, 26, 36)}, {1, kAbyss}});
        scenery::roughRock(c, QRectF(0, 0, c.w(), c.h() * 0.8), QColor(24, 28, 38), QColor(4, 6, 10));
        // The legs of the middle thane behind him, in the water.
        c.paint([&](QPainter& p) {
            // These blocks end at 0.8 h and the water starts at 0.78 h, so painting the water
            // afterwards makes them stand in it.
            p.fillRect(QRectF(c.w() * 0.2, 0, c.w() * 0.18, c.h() * 0.8), QColor(34, 38, 48));
            p.fillRect(QRectF(c.w() * 0.62, 0, c.w() * 0.18, c.h() * 0.8), QColor(30, 34, 44));
            QLinearGradient g(0, c.h() * 0.78, 0, c.h());
            g.setColorAt(0, kWater);
            g.setColorAt(1, kWaterDeep);
            p.fillRect(QRectF(0, c.h() * 0.78, c.w(), c.h() * 0.22), g);
        });
        c.ripples(QRectF(0, c.h() * 0.78, c.w(), c.h() * 0.22), {{c.w() * 0.5, withAlpha(kGhost, 0.8)}}, 200);
        BustStyle s;
        s.hair = Hair::Bald;
        s.beard = true;
        s.longBeard = true;
        s.broad = true;
        s.extras[0] = Extra::Quill;
        s.cloth = QColor(60, 70, 80);
        s.hairColor = QColor(150, 150, 150);
        s.keySide = -1;
        paintGhostBust(c, c.at(0.5, 0.42), c.h() * 0.2, s);
        // His desk that is not there, and the coins he counts.
        c.soft(2, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
            p.setPen(QPen(withAlpha(kGhost, 0.6), 3));
            p.setBrush(withAlpha(kGhost, 0.12));
            p.drawRect(QRectF(c.w() * 0.25, c.h() * 0.66, c.w() * 0.5, c.h() * 0.06));
            p.setBrush(withAlpha(kGoldLight, 0.5));
            for (int i = 0; i < 6; ++i)
                p.drawEllipse(QPointF(c.w() * (0.35 + i * 0.05), c.h() * 0.655), c.w() * 0.016, c.w() * 0.006);
        });
        break;
    }
    case Figure::Sella: {
        c.verticalGradient({{0, kAbyss}, {1, QColor(18, 26, 34)}});
        scenery::fogBand(c, c.h() * 0.4, c.h() * 0.5, kMist, 0.35);
        c.glow(c.at(0.8, 1.0), c.w() * 0.6, kGold, 0.45); // the shuttered lantern at her feet
        paintBust(c, c.at(0.5, 0.46), c.h() * 0.24, sellaStyle(1));
        break;
    }
    case Figure::SellaGold: {
        c.verticalGradient({{0, QColor(50, 40, 30)}, {1, QColor(90, 64, 30)}});
        c.glow(c.at(0.2, 0.3), c.w() * 0.8, kGold, 0.35);
        c.paint([&](QPainter& p) {
            for (int i = 0; i < 500; ++i) {
                const double x = c.w() * c.rand(-0.05, 1.05);
                // The sine raises the heap in the middle: its top is near 0.64 h at the centre and
                // 0.72 h at the sides. Coins may start slightly outside the picture, which avoids
                // bare edges.
                const double y = c.h() * (0.72 + 0.3 * c.rand(0, 1)) - std::sin(x / c.w() * kPi) * c.h() * 0.08;
                const double r = c.w() * c.rand(0.008, 0.018);
                // The highlight sits up and to the left in each coin, in line with the glow at the
                // left and the -1 passed for the bust.
                QRadialGradient g(QPointF(x - r * 0.3, y - r * 0.3), r * 1.5);
                g.setColorAt(0, kGoldWhite);
                g.setColorAt(1, kBronze);
                p.setPen(Qt::NoPen);
                p.setBrush(g);
                p.drawEllipse(QPointF(x, y), r, r * 0.55);
            }
        });
        paintBust(c, c.at(0.5, 0.5), c.h() * 0.22, sellaStyle(-1));
        c.glow(c.at(0.28, 0.78), c.w() * 0.05, kGoldWhite, 0.9); // a coin running through her fingers
        break;
    }
    case Figure::Orla: {
        forgeBackdrop(c, 0.0);
        BustStyle s;
        s.hair = Hair::Braids;
        s.broad = true;
        s.extras[0] = Extra::Apron;
        s.hairColor = QColor(120, 90, 60);
        // The hearth opens on the right of the picture, so she is lit from there.
        s.keySide = 1;
        paintGhostBust(c, c.at(0.38, 0.42), c.h() * 0.2, s);
        // Her tongs held over a fire that is not there.
        c.soft(2, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
            p.setPen(QPen(withAlpha(kGhost, 0.7), c.w() * 0.008, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c.at(0.5, 0.72), c.at(0.72, 0.62));
            p.drawLine(c.at(0.5, 0.74), c.at(0.73, 0.65));
        });
        break;
    }
    case Figure::ForgeFire: {
        forgeBackdrop(c, 1.0);
        // Orla hammering, with a shadow now, and the new cog on the anvil.
        scenery::cloakedFigure(c, c.at(0.3, 0.9), c.h() * 0.42, QColor(30, 20, 16), withAlpha(kGoldLight, 0.9), false);
        c.paint([&](QPainter& p) {
            // Same colour as the cloaked body, which joins the hammer's handle to the silhouette.
            p.setPen(QPen(QColor(30, 20, 16), c.w() * 0.02, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c.at(0.36, 0.62), c.at(0.46, 0.48));
            p.fillRect(QRectF(c.at(0.43, 0.45), c.at(0.5, 0.5)), QColor(40, 34, 30));
            p.fillRect(QRectF(c.at(0.42, 0.8), c.at(0.62, 0.84)), QColor(24, 22, 24));
            p.fillRect(QRectF(c.at(0.48, 0.84), c.at(0.56, 0.9)), QColor(24, 22, 24));
        });
        const QPainterPath cog = scenery::gear(c.at(0.52, 0.77), c.w() * 0.04, 10, c.w() * 0.008);
        c.paint([&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(kGoldLight);
            p.drawPath(cog);
        });
        c.glow(c.at(0.52, 0.77), c.w() * 0.12, kGold, 0.5);
        c.motes(QRectF(c.w() * 0.3, c.h() * 0.2, c.w() * 0.5, c.h() * 0.6), 160, kGoldLight, 2.5);
        break;
    }
    case Figure::FallenWarden:
        c.verticalGradient({{0, kAbyss}, {1, QColor(30, 26, 26)}});
        scenery::roughRock(c, QRectF(0, 0, c.w(), c.h() * 0.5), QColor(30, 28, 30), QColor(6, 6, 8));
        c.paint([&](QPainter& p) {
            QLinearGradient g(0, c.h() * 0.45, 0, c.h());
            g.setColorAt(0, QColor(36, 32, 32));
            g.setColorAt(1, QColor(10, 8, 8));
            p.fillRect(QRectF(0, c.h() * 0.45, c.w(), c.h() * 0.55), g);
        });
        // Mottled before the giant is drawn, so the soot texture stays on the floor and off the
        // body.
        c.mottle(QRectF(0, c.h() * 0.45, c.w(), c.h() * 0.55), c.w() * 0.04, 0.5);
        fallenGiant(c);
        c.glow(c.at(0.05, 0.2), c.w() * 0.5, kEmber, 0.15);
        break;
    case Figure::LastWarden:
        c.verticalGradient({{0, kAbyss}, {1, QColor(24, 22, 26)}});
        c.glow(c.at(0.5, 0.35), c.w() * 0.7, kGold, 0.45); // the golden door behind it
        c.paint([&](QPainter& p) {
            // The disc covers the middle of the glow laid before it, leaving a halo around the
            // door.
            QRadialGradient g(c.at(0.5, 0.35), c.w() * 0.42);
            g.setColorAt(0, kGoldLight);
            g.setColorAt(1, kBronze);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(c.at(0.5, 0.35), c.w() * 0.42, c.w() * 0.42);
            p.fillRect(QRectF(0, c.h() * 0.86, c.w(), c.h() * 0.14), QColor(30, 28, 28));
        });
        // The feet at 0.93 h rest within the floor that begins at 0.86 h, and at 0.8 h tall the
        // head stays inside the picture, in front of the door.
        brassGiant(c, c.at(0.5, 0.93), c.h() * 0.8, false);
        break;
    case Figure::WardenFight:
        c.verticalGradient({{0, kAbyss}, {1, QColor(20, 20, 26)}});
        c.glow(c.at(0.5, 0.2), c.w() * 0.6, kGold, 0.3);
        // The feet are below the picture and a unit is 0.105 h, so the giant looms over the
        // viewer: the lamp lies near 0.59 h and the top of the raised fist is cut off by the upper
        // edge. The slabs painted next hide nearly all of the legs.
        brassGiant(c, c.at(0.45, 1.25), c.h() * 1.05, true);
        // The causeway slabs under the reader's back, water at the edge.
        c.paint([&](QPainter& p) {
            QLinearGradient g(0, c.h() * 0.86, 0, c.h());
            g.setColorAt(0, QColor(70, 64, 56));
            g.setColorAt(1, QColor(20, 20, 22));
            p.fillRect(QRectF(0, c.h() * 0.86, c.w(), c.h() * 0.14), g);
        });
        c.motes(QRectF(0, 0, c.w(), c.h()), 120, kGhost, 2.5); // spray
        break;
    }
    c.motes(QRectF(0, 0, c.w(), c.h()), 50, kGoldLight, 1.5);
    c.bloom(0.55, c.w() * 0.03, 0.6);
    c.vignette(0.8);
}

} // namespace talevar::art
