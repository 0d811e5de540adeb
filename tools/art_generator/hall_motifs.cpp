// Halls of Thrunhald seen down their length, and the doors that close them.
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

// One-point perspective: world x across, y down (the eye at 0, the floor at +1), z away.
struct View {
    // Pixel position on which every receding line converges; a point at x = 0, y = 0 lands here at
    // any depth.
    QPointF vanish;
    // Pixels covered by one world unit at z = 1. paintHall derives it from c.w(), so the scene
    // scales with the image.
    double focal;
    // Dividing by z makes the perspective, so z must stay above zero; callers keep their loops
    // clear of it. With focal 420, a point at x = 1, z = 2.1 lands 200 pixels right of vanish.x,
    // and at z = 4.2 only 100.
    QPointF at(double x, double y, double z) const { return {vanish.x() + x * focal / z, vanish.y() + y * focal / z}; }
    // Scales a length that faces the viewer. It leaves vanish out because the result is a pixel
    // extent, not a position.
    double size(double s, double z) const { return s * focal / z; }
};

struct HallLook {
    double halfWidth = 1.6;   // walls at ±halfWidth
    // Negative because y runs downward from the eye; a more negative value gives a taller hall.
    double ceiling = -2.6;    // height of the vault springing
    QColor wall = QColor(34, 40, 54);
    QColor endLight = kGold;  // the light at the far end
    double endStrength = 0.5;
    // Picks the floor colours and whether flagstone seams are drawn, and later decides whether
    // paintHall lays ripples over the floor.
    bool water = true;
    bool pillars = true;
    // Read by pillars(), which then traces gold along each pillar's foot and a short way up its
    // shaft.
    bool goldWaterline = false;
};

// Starts from the defaults in HallLook and overrides only what differs, so changing a default
// there also changes every hall that does not set that field. The Archive, for instance, never
// sets water and so keeps its flooded floor.
HallLook lookFor(Hall v)
{
    HallLook look;
    switch (v) {
    case Hall::Antechamber:
    case Hall::DefaultScene:
        look.halfWidth = 2.2;
        look.ceiling = -3.4;
        look.goldWaterline = true;
        look.endStrength = 0.25;
        break;
    case Hall::LampsDark:
    case Hall::LampsLit:
        look.halfWidth = 1.2;
        look.ceiling = -1.8;
        look.endStrength = 0.35;
        look.endLight = kWaterLight;
        break;
    case Hall::CountingRoom:
        look.halfWidth = 1.8;
        look.ceiling = -2.0;
        look.wall = QColor(44, 42, 46);
        look.water = false;
        look.pillars = false;
        look.endStrength = 0.3;
        break;
    case Hall::Forges:
        look.halfWidth = 2.4;
        look.ceiling = -2.8;
        look.wall = QColor(26, 26, 32);
        look.water = false;
        look.endLight = kEmber;
        look.endStrength = 0.45;
        break;
    case Hall::Archive:
        look.halfWidth = 1.5;
        look.ceiling = -2.6;
        look.pillars = false;
        look.endStrength = 0.35;
        break;
    case Hall::Undercroft:
        look.halfWidth = 3.2;
        look.ceiling = -3.8;
        look.goldWaterline = true;
        look.endLight = kGold;
        look.endStrength = 0.2;
        break;
    // paintHall sends this hall to roundHall() before it asks for a look, so the plain defaults
    // returned here do not reach that picture.
    case Hall::DrownedStair:
        break;
    }
    return look;
}

// Paints the empty shell that everything else in the hall stands in. Each surface is a
// quadrilateral whose corners are world points at zNear and zFar put through view.at, so walls,
// vault and floor share their edges exactly. It covers the whole picture, so it has to run before
// any furnishing.
void wallsFloorCeiling(ArtCanvas& c, const View& view, const HallLook& look)
{
    // Close enough that the near edges fall far from the centre: at paintHall's focal of 0.42
    // c.w(), one unit here spans 0.6 c.w(), so even the narrowest hall, at 1.2, has its walls 0.72
    // c.w() out from vanish.x. It cannot be zero, since view.at divides by it.
    const double zNear = 0.7;
    // The depth of the end wall. The tide-lines in desks() and the upper edge of the ripples in
    // paintHall repeat this 14, so they must change together with it.
    const double zFar = 14;
    const double W = look.halfWidth;
    c.paint([&](QPainter& p) {
        // Far end first: a dark opening with its light.
        QPolygonF end;
        // Corners go round the outline in order here and in the polygons below; swapping two would
        // make the shape cross itself.
        end << view.at(-W, look.ceiling, zFar) << view.at(W, look.ceiling, zFar) << view.at(W, 1, zFar)
            << view.at(-W, 1, zFar);
        p.setPen(Qt::NoPen);
        p.setBrush(kAbyss);
        p.drawPolygon(end);
        for (double side : {-1.0, 1.0}) {
            QPolygonF wall;
            wall << view.at(side * W, look.ceiling, zNear) << view.at(side * W, look.ceiling, zFar)
                 << view.at(side * W, 1, zFar) << view.at(side * W, 1, zNear);
            // The gradient runs in screen space from the near edge to the vanishing point, so its
            // stops bunch up with distance. The 0.6 stop leaves 0.4 of the near offset, which is
            // depth 0.7 / 0.4 = 1.75: the wall shows its own colour there and darkens both towards
            // the viewer and into the distance.
            QLinearGradient g(view.at(side * W, 0, zNear), view.vanish);
            g.setColorAt(0, look.wall.darker(180));
            g.setColorAt(0.6, look.wall);
            g.setColorAt(1, look.wall.darker(250));
            p.setBrush(g);
            p.drawPolygon(wall);
            // Courses of masonry running away to the far end.
            p.setPen(QPen(withAlpha(kAbyss, 0.45), 1.5));
            for (double y = look.ceiling; y < 1; y += 0.3)
                p.drawLine(view.at(side * W, y, zNear), view.at(side * W, y, zFar));
            // Puts the pen back to none; otherwise the second wall and the vault would be outlined
            // in the masonry colour.
            p.setPen(Qt::NoPen);
        }
        // The vault overhead.
        QPolygonF roof;
        roof << view.at(-W, look.ceiling, zNear) << view.at(W, look.ceiling, zNear) << view.at(W, look.ceiling, zFar)
             << view.at(-W, look.ceiling, zFar);
        // Runs from the top of the image to eye level, so the vault is darkest overhead and
        // lightens slightly towards the far end.
        QLinearGradient rg(0, 0, 0, view.vanish.y());
        rg.setColorAt(0, kAbyss);
        rg.setColorAt(1, look.wall.darker(200));
        p.setBrush(rg);
        p.drawPolygon(roof);
        // Floor: dark water or worn flags.
        QPolygonF floor;
        floor << view.at(-W, 1, zNear) << view.at(W, 1, zNear) << view.at(W, 1, zFar) << view.at(-W, 1, zFar);
        QLinearGradient fg(0, view.vanish.y(), 0, c.h());
        fg.setColorAt(0, look.water ? kWater : QColor(40, 38, 42));
        fg.setColorAt(1, look.water ? kWaterDeep : QColor(14, 14, 18));
        p.setBrush(fg);
        p.drawPolygon(floor);
        // Only a dry floor gets seams; a wet one gets its texture from the ripples that paintHall
        // adds later.
        if (!look.water) {
            p.setPen(QPen(withAlpha(kAbyss, 0.5), 1.5));
            // Steps of a quarter of the half-width give nine seams from wall to wall. The extra
            // 0.01 keeps the last one, at x = W, from being lost to rounding.
            for (double x = -W; x <= W + 0.01; x += W / 4)
                p.drawLine(view.at(x, 1, zNear), view.at(x, 1, zFar));
            // Depth grows by a ratio, not a fixed step: 1, 1.3, 1.69 and so on. On screen each
            // joint then lies 1 / 1.3, about 77 percent, as far below eye level as the one before,
            // so the lines close up smoothly without crowding at the end.
            for (double z = 1; z < zFar; z *= 1.3)
                p.drawLine(view.at(-W, 1, z), view.at(W, 1, z));
        }
    });
    c.mottle(QRectF(0, 0, c.w(), c.h()), c.w() * 0.05, 0.3);
    // Laid after the mottling so that the far light spreads over the finished stone.
    c.glow(view.vanish, c.w() * 0.35, look.endLight, look.endStrength);
}

// Draws the pairs from far to near so that closer pillars cover those behind. The spacing is in
// world depth and must be positive or the loop would never end; with 1.6 the pairs stand at 12,
// 10.4, 8.8 and so on down to 2.4.
void pillars(ArtCanvas& c, const View& view, const HallLook& look, double spacing)
{
    // Sets the two rows in from the walls, leaving a side aisle of 0.22 of the half-width.
    const double W = look.halfWidth * 0.78;
    for (double z = 12; z >= 1.0; z -= spacing) {
        for (double side : {-1.0, 1.0}) {
            const double x = side * W;
            const QPointF top = view.at(x, look.ceiling, z);
            const QPointF bottom = view.at(x, 1.0, z);
            const double pw = view.size(0.34, z);
            const QRectF body(top.x() - pw / 2, top.y(), pw, bottom.y() - top.y());
            // Distance fades the stone into the dark. At z = 6.5 the value is 0.5; at z = 12 it
            // would be about 0.08, and the clamp lifts it to 0.15 so that the farthest pillars
            // still show.
            const double fade = std::clamp(1.0 - z / 13, 0.15, 1.0);
            c.paint([&](QPainter& p) {
                QLinearGradient g(body.left(), 0, body.right(), 0);
                const QColor lit = mix(look.wall.lighter(150), kGold, 0.12);
                // The lit edge is the one facing the middle of the hall: the left edge of a
                // right-hand pillar, the right edge of a left-hand one. Hence the two stops swap
                // with side.
                g.setColorAt(0, side > 0 ? mix(lit, kAbyss, 1 - fade) : mix(look.wall.darker(160), kAbyss, 1 - fade));
                g.setColorAt(1, side > 0 ? mix(look.wall.darker(160), kAbyss, 1 - fade) : mix(lit, kAbyss, 1 - fade));
                p.fillRect(body, g);
                // Carved ranks of climbing figures, read only as bands of shadow.
                p.setPen(QPen(withAlpha(kAbyss, 0.4 * fade), std::max(1.0, pw * 0.05)));
                for (double k = 0.12; k < 1; k += 0.11)
                    p.drawLine(QPointF(body.left(), body.top() + body.height() * k),
                               QPointF(body.right(), body.top() + body.height() * k));
                // The arch springing across to the opposite pillar.
                if (side > 0) {
                    const QPointF left = view.at(-W, look.ceiling, z);
                    QPainterPath arch;
                    arch.moveTo(left);
                    // A quadratic curve rises only half as far as its control point, so lifting
                    // that point by 0.35 of the span gives an arch 0.175 of the span high.
                    arch.quadTo(QPointF((left.x() + top.x()) / 2, top.y() - (top.x() - left.x()) * 0.35), top);
                    p.setPen(QPen(mix(look.wall.darker(150), kAbyss, 1 - fade), pw * 0.7));
                    p.drawPath(arch);
                }
            });
            // Done inside the loop, not in a pass at the end, so that nearer pillars cover the
            // gold on those behind them.
            if (look.goldWaterline) {
                c.soft(std::max(1.0, pw * 0.08), QPainter::CompositionMode_Plus, fade, [&](QPainter& p) {
                    p.setPen(QPen(withAlpha(kGoldLight, 0.9), std::max(1.5, pw * 0.06)));
                    p.drawLine(QPointF(body.left() - pw * 0.1, bottom.y()), QPointF(body.right() + pw * 0.1, bottom.y()));
                    p.setPen(QPen(withAlpha(kGold, 0.5), std::max(1.0, pw * 0.03)));
                    p.drawLine(QPointF(top.x(), bottom.y()), QPointF(top.x(), bottom.y() - body.height() * 0.25));
                });
            }
        }
    }
}

// Hangs two rows of lamps from the vault, far to near so that close lamps overlap distant ones.
// Each lamp shares x and z with its hook, which keeps the chain vertical on screen.
void hangingLamps(ArtCanvas& c, const View& view, const HallLook& look, bool allLit)
{
    for (double z = 11; z >= 1.2; z -= 0.8) {
        for (double x : {-0.45, 0.45}) {
            const QPointF hook = view.at(x, look.ceiling, z);
            // The sine varies the hanging height between -0.75 and -0.45. It depends on z alone,
            // so the two lamps of a pair always hang level.
            const QPointF lamp = view.at(x, -0.6 - 0.15 * std::sin(z * 3), z);
            // When allLit is true the second half is skipped and no random number is drawn, so the
            // lit and dark halls make a different number of calls to c.rand.
            const bool lit = allLit || c.rand(0, 1) < 0.18;
            const double s = view.size(0.09, z);
            c.paint([&](QPainter& p) {
                p.setPen(QPen(QColor(20, 20, 24), std::max(1.0, s * 0.12)));
                p.drawLine(hook, lamp);
                p.setBrush(lit ? kGoldLight : QColor(40, 40, 46));
                p.setPen(QPen(QColor(24, 22, 20), std::max(1.0, s * 0.15)));
                p.drawRoundedRect(QRectF(lamp.x() - s / 2, lamp.y() - s * 0.7, s, s * 1.4), s * 0.2, s * 0.2);
            });
            if (lit) {
                // Two glows make one flame: a wide faint halo of gold and a small, nearly white
                // core over the lamp body.
                c.glow(lamp, s * 7, kGold, 0.35);
                c.glow(lamp, s * 1.4, kGoldWhite, 0.8);
            }
        }
    }
}

// The carved map on the gallery ceiling: lines and stepping stones picked out in gold leaf.
void ceilingMap(ArtCanvas& c, const View& view, const HallLook& look)
{
    // Every point takes look.ceiling as its height, so the map lies flat in the plane of the vault
    // and shrinks with it. The Plus mode adds light to the stone already painted, which is why the
    // shell must exist first.
    c.soft(2, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        p.setPen(QPen(withAlpha(kGoldLight, 0.5), 2));
        QPainterPath route;
        route.moveTo(view.at(0, look.ceiling, 1.2));
        // The first point shares depth 1.2 with the start but has x of about 0.5, so the route
        // opens with a sideways stroke before it begins to wind.
        for (double z = 1.2; z < 9; z += 0.6)
            route.lineTo(view.at(std::sin(z * 1.3) * 0.5, look.ceiling, z));
        // Drawn before a brush is set for the stones, because drawPath would also fill the bends
        // of an open path with the current brush.
        p.drawPath(route);
        for (double z = 2; z < 9; z += 0.9) {
            p.setBrush(withAlpha(kGoldLight, 0.6));
            // The stones follow the same sine as the route, shifted 0.3 to one side, and are wider
            // than they are tall so that they seem to lie on the ceiling.
            p.drawEllipse(view.at(std::sin(z * 1.3) * 0.5 + 0.3, look.ceiling, z), view.size(0.05, z), view.size(0.03, z));
        }
    });
}

// Furnishes the counting room: wall stains first, then seven rows of paired desks from far to
// near, then the high desk and the lights on top. It takes no HallLook, so the dimensions of the
// room are written in as numbers.
void desks(ArtCanvas& c, const View& view)
{
    // Tide-lines on the walls, where the water came in and went out again.
    c.paint([&](QPainter& p) {
        // The side value of 1.8 is the half-width that lookFor gives this room, and 0.7 to 14 is
        // the depth range of the shell. If either changes, these lines come away from the walls.
        for (double y : {0.55, 0.7, 0.82})
            for (double side : {-1.8, 1.8}) {
                p.setPen(QPen(withAlpha(QColor(120, 130, 130), 0.18), 3));
                p.drawLine(view.at(side, y, 0.7), view.at(side, y, 14));
            }
    });
    for (double z = 9.5; z >= 1.5; z -= 1.2) {
        for (double x : {-1.0, 1.0}) {
            const QPointF top = view.at(x, -0.05, z);
            const QPointF foot = view.at(x, 1.0, z);
            const double dw = view.size(0.7, z);
            // Full colour near the viewer, falling with depth: about 0.87 for the row at z = 2.3,
            // and held at 0.2 for the one at 9.5, where the formula alone would give 0.15.
            const double fade = std::clamp(1.1 - z / 10, 0.2, 1.0);
            c.paint([&](QPainter& p) {
                // Slanted writing top, body, and a column of coins at the back edge.
                QPolygonF slab;
                // The back edge is 0.22 high on the left and 0.1 on the right, which gives the top
                // its slant. Both rows slope the same way; the shape is not mirrored.
                slab << QPointF(top.x() - dw / 2, top.y()) << QPointF(top.x() + dw / 2, top.y())
                     << QPointF(top.x() + dw / 2, top.y() - view.size(0.1, z))
                     << QPointF(top.x() - dw / 2, top.y() - view.size(0.22, z));
                p.setPen(QPen(mix(QColor(20, 14, 10), kAbyss, 1 - fade), std::max(1.0, dw * 0.02)));
                p.setBrush(mix(QColor(96, 70, 46), kAbyss, 1 - fade));
                p.drawPolygon(slab);
                p.setBrush(mix(QColor(54, 40, 30), kAbyss, 1 - fade));
                p.drawRect(QRectF(top.x() - dw * 0.42, top.y(), dw * 0.84, foot.y() - top.y()));
                p.setPen(QPen(mix(QColor(20, 14, 10), kAbyss, 1 - fade), std::max(1.0, dw * 0.03)));
                // Here x is 1 or -1 and serves as a sign, so the strut always leans inwards to the
                // aisle and ends on the floor beyond the desk's body.
                p.drawLine(QPointF(top.x() - x * dw * 0.2, top.y() + (foot.y() - top.y()) * 0.5),
                           QPointF(top.x() - x * dw * 0.7, foot.y()));
                for (int k = 0; k < 4; ++k) {
                    const double cx = top.x() - dw * 0.38 + k * dw * 0.2;
                    // Each column gets its own random height, so the piles look uneven; the
                    // left-to-right gradient below makes a flat rectangle read as round.
                    const double ch = view.size(0.06 + 0.08 * c.rand(0, 1), z);
                    QLinearGradient g(cx, 0, cx + view.size(0.08, z), 0);
                    g.setColorAt(0, mix(kGoldLight, kAbyss, 1 - fade));
                    g.setColorAt(1, mix(kBronze, kAbyss, 1 - fade));
                    p.setPen(Qt::NoPen);
                    p.setBrush(g);
                    p.drawRect(QRectF(cx, top.y() - view.size(0.2, z) - ch, view.size(0.08, z), ch));
                }
            });
        }
    }
    // The high desk at the far end with the green ledger on it.
    const double zh = 10.5;
    const QPointF high = view.at(0, -0.45, zh);
    c.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 46, 34));
        p.drawRect(QRectF(high.x() - view.size(0.6, zh), high.y(), view.size(1.2, zh), view.at(0, 1, zh).y() - high.y()));
        p.setBrush(QColor(46, 104, 66));
        p.drawRect(QRectF(high.x() - view.size(0.25, zh), high.y() - view.size(0.1, zh), view.size(0.5, zh),
                          view.size(0.1, zh)));
    });
    c.glow(high, view.size(1.4, zh), kGoldLight, 0.4);
    // The reader's own lantern, low at the left, warming the nearest desks.
    c.glow(c.at(0.12, 0.95), c.w() * 0.6, kGold, 0.35);
}

// Lines both walls with furnaces at depths 12.4, 10.4 and so on down to 2.4, drawn far to near,
// each followed by its anvil. Only one furnace on the right burns; the others have black mouths.
void forges(ArtCanvas& c, const View& view, const HallLook& look)
{
    const double W = look.halfWidth;
    // Must match one of the depths the loop visits, within 0.1. Changing the loop's start or step
    // without this value would leave every furnace cold.
    const double glowingZ = 4.4;
    for (double z = 12.4; z >= 2.0; z -= 2.0) {
        for (double side : {-1.0, 1.0}) {
            // A furnace is one unit wide, so a centre 0.6 in from the wall leaves a gap of 0.1
            // behind it.
            const double x = side * (W - 0.6);
            const double fade = std::clamp(1.05 - z / 13, 0.12, 1.0);
            const bool glowing = side > 0 && std::abs(z - glowingZ) < 0.1;
            const QPointF foot = view.at(x, 1.0, z);
            const QPointF crown = view.at(x, -0.5, z);
            const double fw = view.size(1.0, z);
            // A beehive furnace: a squat dome with an arched mouth and a hood up to the roof.
            QPainterPath dome;
            dome.moveTo(foot.x() - fw / 2, foot.y());
            dome.lineTo(foot.x() - fw / 2, crown.y() + fw * 0.35);
            // The curve's ends sit 0.35 fw below the crown and its control points 0.05 fw above,
            // so its highest point comes to (2 * 0.35 - 6 * 0.05) / 8 = 0.05 fw below. The hood
            // starts at that same height, so the two meet in the middle.
            dome.cubicTo(foot.x() - fw / 2, crown.y() - fw * 0.05, foot.x() + fw / 2, crown.y() - fw * 0.05,
                         foot.x() + fw / 2, crown.y() + fw * 0.35);
            dome.lineTo(foot.x() + fw / 2, foot.y());
            dome.closeSubpath();
            const double mw = fw * 0.44;
            const double mh = (foot.y() - crown.y()) * 0.42;
            const QPainterPath mouth = scenery::arch(QRectF(foot.x() - mw / 2, foot.y() - mh, mw, mh));
            // The order matters: the hood goes behind the dome, the mouth is cut over the dome,
            // and the soot streaks come last.
            c.paint([&](QPainter& p) {
                QPolygonF hood;
                hood << QPointF(foot.x() - fw * 0.3, crown.y() + fw * 0.05) << QPointF(foot.x() + fw * 0.3, crown.y() + fw * 0.05)
                     << QPointF(foot.x() + fw * 0.18, view.at(x, look.ceiling, z).y())
                     << QPointF(foot.x() - fw * 0.18, view.at(x, look.ceiling, z).y());
                p.setPen(Qt::NoPen);
                p.setBrush(mix(QColor(26, 24, 26), kAbyss, 1 - fade));
                p.drawPolygon(hood);
                QLinearGradient g(foot.x() - fw / 2, 0, foot.x() + fw / 2, 0);
                const QColor soot = mix(QColor(58, 50, 48), kAbyss, 1 - fade);
                g.setColorAt(0, side > 0 ? soot.lighter(130) : soot.darker(150));
                g.setColorAt(1, side > 0 ? soot.darker(150) : soot.lighter(130));
                p.setBrush(g);
                p.drawPath(dome);
                p.setBrush(glowing ? QColor(150, 50, 20) : QColor(6, 6, 8));
                p.drawPath(mouth);
                // Soot running down the dome in black tears.
                p.setPen(QPen(withAlpha(kAbyss, 0.5 * fade), std::max(1.0, fw * 0.02)));
                for (int k = 0; k < 5; ++k) {
                    const double sx = foot.x() + c.rand(-0.4, 0.4) * fw;
                    p.drawLine(QPointF(sx, crown.y() + fw * 0.2), QPointF(sx, crown.y() + fw * c.rand(0.4, 0.8)));
                }
            });
            if (glowing) {
                // The coals sit a little above the floor, at 30 percent of the mouth's height. A
                // broad ember glow and a tiny bright core are both centred there.
                const QPointF coal(foot.x(), foot.y() - mh * 0.3);
                c.glow(coal, fw * 2.2, kEmber, 0.55);
                c.glow(coal, fw * 0.18, kGoldLight, 1.0);
                // One unit nearer the viewer and 0.6 towards the aisle. Subtracting is right
                // because the burning furnace is always on the right-hand side.
                c.glow(view.at(x - 0.6, 1.0, z - 1), fw * 1.6, kEmber, 0.25); // the floor catches it
            }
            // An anvil in the aisle before each furnace.
            const double za = z - 0.6;
            const QPointF anvil = view.at(x - side * 0.9, 0.72, za);
            const double aw = view.size(0.36, za);
            c.paint([&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(mix(QColor(30, 30, 34), kAbyss, 1 - fade));
                QPainterPath a;
                a.moveTo(anvil.x() - aw * 0.6, anvil.y());
                a.lineTo(anvil.x() + aw * 0.5, anvil.y());
                a.quadTo(anvil.x() + aw * 0.3, anvil.y() + aw * 0.2, anvil.x() + aw * 0.15, anvil.y() + aw * 0.22);
                a.lineTo(anvil.x() - aw * 0.2, anvil.y() + aw * 0.22);
                a.closeSubpath();
                p.drawPath(a);
                // The stand starts 0.02 aw inside the anvil's body, so no gap shows, and its
                // height is worked out to end exactly on the floor line.
                p.drawRect(QRectF(anvil.x() - aw * 0.12, anvil.y() + aw * 0.2, aw * 0.26,
                                  view.at(0, 1, za).y() - anvil.y() - aw * 0.2));
            });
        }
    }
}

// Covers both walls with a grid of small boxes, then sets the tablet between them. The boxes are
// plain rectangles spanned by two projected corners, which is enough to suggest foreshortening at
// this size.
void shelves(ArtCanvas& c, const View& view, const HallLook& look)
{
    const double W = look.halfWidth;
    c.paint([&](QPainter& p) {
        for (double side : {-1.0, 1.0}) {
            for (double z = 12; z >= 0.8; z -= 0.35) {
                for (double y = look.ceiling + 0.3; y < 0.9; y += 0.28) {
                    const QPointF a = view.at(side * W * 0.98, y, z);
                    // A box fills 0.2 of each 0.28 step in height and 0.25 of each 0.35 step in
                    // depth; the remainder shows as dark gaps between shelves and bays.
                    const QPointF b = view.at(side * W * 0.98, y + 0.2, z + 0.25);
                    const double fade = std::clamp(1.0 - z / 13, 0.1, 1.0);
                    // With the Archive's ceiling of -2.6 the rows start at -2.3 and end at 0.22,
                    // 0.5 and 0.78, so the lowest two take the silt colour.
                    const bool drowned = y > 0.4; // the lower shelves have gone to silt
                    p.setPen(Qt::NoPen);
                    // The random factor makes neighbouring boxes differ slightly. As fade is at
                    // least 0.1, the amount passed to mix peaks at 0.9 * 1.1 = 0.99 and stays
                    // below one.
                    p.setBrush(mix(drowned ? QColor(40, 48, 50) : QColor(64, 66, 74), kAbyss,
                                   (1 - fade) * c.rand(0.9, 1.1)));
                    // On the right-hand wall the far corner projects to the left of the near one,
                    // giving a negative width; normalized() puts the corners in order before the
                    // edges are trimmed by a pixel.
                    p.drawRect(QRectF(a, b).normalized().adjusted(1, 1, -1, -1));
                }
            }
        }
    });
    // The great black tablet in its gold frame on the end wall.
    const QPointF centre = view.at(0, -0.9, 9);
    const double tw = view.size(1.2, 9);
    const double th = view.size(1.5, 9);
    c.paint([&](QPainter& p) {
        p.setPen(QPen(kGold, tw * 0.06));
        p.setBrush(QColor(8, 8, 12));
        p.drawRect(QRectF(centre.x() - tw / 2, centre.y() - th / 2, tw, th));
        p.setPen(QPen(withAlpha(kGoldLight, 0.5), 1));
        for (double k = 0.15; k < 0.9; k += 0.09)
            c.runeLine(p, QPointF(centre.x() - tw * 0.38, centre.y() - th / 2 + th * k),
                       QPointF(centre.x() + tw * 0.38, centre.y() - th / 2 + th * k), th * 0.05,
                       withAlpha(kGoldLight, 0.45));
    });
    c.glow(centre, tw * 1.6, kGold, 0.3);
}

// A round hall where four ways meet, lit from the stair above.
void roundHall(ArtCanvas& c)
{
    // The rock reaches down to 0.7 of the height while the water starts at 0.62, so the water
    // painted later hides its lower edge.
    scenery::roughRock(c, QRectF(0, 0, c.w(), c.h() * 0.7), QColor(40, 46, 60), QColor(10, 12, 20));
    // Shared by the feet of the arches, the top of the water and the ripples, so moving it moves
    // all three together.
    const double waterY = c.h() * 0.62;
    // Three arches around the far wall: forges (ember), causeway (gold door), archive.
    struct Way { double x; double width; QColor light; double strength; };
    // Position and width are fractions of c.w(): the first arch runs from 0.07 to 0.27. The
    // ripples further down repeat these three x values and colours by hand, so each reflection
    // stays under its arch only if both are changed.
    const Way ways[] = {{0.17, 0.2, kEmber, 0.25}, {0.5, 0.26, kGold, 0.5}, {0.83, 0.2, kWaterLight, 0.3}};
    for (const Way& way : ways) {
        const QRectF arch(c.w() * (way.x - way.width / 2), c.h() * 0.26, c.w() * way.width, waterY - c.h() * 0.26);
        const QPainterPath path = scenery::arch(arch);
        c.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(60, 64, 76), c.w() * 0.012));
            p.setBrush(kAbyss);
            p.drawPath(path);
        });
        c.glow(QPointF(arch.center().x(), arch.bottom() - arch.height() * 0.3), arch.width() * 0.8, way.light,
               way.strength);
    }
    // Far off through the middle arch: the golden door, and the warden's shape beside it.
    c.glow(c.at(0.5, 0.52), c.w() * 0.05, kGoldLight, 0.8);
    c.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(18, 14, 12));
        p.drawRoundedRect(QRectF(c.w() * 0.535, c.h() * 0.47, c.w() * 0.018, c.h() * 0.1), 3, 3);
        p.drawEllipse(QPointF(c.w() * 0.544, c.h() * 0.465), c.w() * 0.012, c.w() * 0.012);
    });
    // Painted after the arches so that the water covers the lower half of their outlines at the
    // waterline.
    c.paint([&](QPainter& p) {
        QLinearGradient g(0, waterY, 0, c.h());
        g.setColorAt(0, kWater);
        g.setColorAt(1, kWaterDeep);
        p.fillRect(QRectF(0, waterY, c.w(), c.h() - waterY), g);
    });
    c.ripples(QRectF(0, waterY, c.w(), c.h() - waterY),
              {{c.w() * 0.5, withAlpha(kGold, 0.9)}, {c.w() * 0.17, withAlpha(kEmber, 0.6)},
               {c.w() * 0.83, withAlpha(kWaterLight, 0.6)}}, 420);
    // The stair coming down from the seal above, lit from the water beneath.
    c.lightShaft(c.at(0.5, 0.0), c.w() * 0.3, c.at(0.5, 0.95), c.w() * 0.7, kGoldLight, 0.3);
    c.paint([&](QPainter& p) {
        for (int i = 0; i < 7; ++i) {
            const double t = i / 7.0;
            // With t running from 0 to 6/7, the step tops go from 0.02 to about 0.49 of the
            // height, so the flight ends above the waterline. The sine bends it slightly sideways.
            const QRectF step(c.w() * (0.62 + 0.05 * std::sin(t * 4)), c.h() * (0.02 + t * 0.55), c.w() * 0.3, c.h() * 0.04);
            QLinearGradient g(0, step.top(), 0, step.bottom());
            g.setColorAt(0, QColor(90, 86, 80));
            g.setColorAt(1, QColor(30, 32, 40));
            p.fillRect(step, g);
        }
    });
    c.glow(c.at(0.5, 0.08), c.w() * 0.18, kGoldLight, 0.5);
}

} // namespace

// Builds a hall in layers: shell, furnishings, ripples, the pieces special to one hall, and
// finishing effects over everything. Each layer paints over the last, so the order of the calls
// decides what hides what.
void paintHall(ArtCanvas& c, Hall v)
{
    // This hall is laid out in fractions of the image, not through a View, so it takes its own
    // path with its own finishing effects and returns early.
    if (v == Hall::DrownedStair) {
        roundHall(c);
        c.motes(QRectF(0, 0, c.w(), c.h() * 0.6), 80, kGoldLight, 1.8);
        c.bloom(0.55, c.w() * 0.03, 0.6);
        c.vignette(0.75);
        return;
    }
    const HallLook look = lookFor(v);
    // The second number sets the eye level, a little lower in the picture for the Undercroft.
    // Every world measurement in the helpers becomes pixels through this one object.
    const View view{c.at(0.5, v == Hall::Undercroft ? 0.46 : 0.42), c.w() * 0.42};
    // Clears the image first, so that anything the shell's polygons leave uncovered is already
    // dark.
    c.image().fill(kAbyss);
    wallsFloorCeiling(c, view, look);
    switch (v) {
    case Hall::LampsDark:
    case Hall::LampsLit:
        // The map goes on before the pillars so that arches and lamps pass in front of it.
        if (v == Hall::LampsLit)
            ceilingMap(c, view, look);
        pillars(c, view, look, 1.6);
        hangingLamps(c, view, look, v == Hall::LampsLit);
        break;
    case Hall::CountingRoom:
        desks(c, view);
        break;
    case Hall::Forges:
        forges(c, view, look);
        break;
    case Hall::Archive:
        shelves(c, view, look);
        break;
    case Hall::Undercroft:
        pillars(c, view, look, 1.3);
        break;
    // The Antechamber and DefaultScene arrive here; DrownedStair has already returned.
    default:
        pillars(c, view, look, 1.5);
        break;
    }
    // Comes after the furnishings so that the ripples also run across the feet of pillars and
    // shelves standing in the water.
    if (look.water) {
        // The floor's far edge on screen, 0.42 c.w() / 14 = 0.03 c.w() below eye level. It uses
        // the shell's far depth so that the ripples begin where the water does.
        const double top = view.at(0, 1, 14).y();
        QList<QPair<double, QColor>> lights{{view.vanish.x(), withAlpha(look.endLight, 0.8)}};
        // Adds a reflection for each lamp row. The 0.45 repeats the offset in hangingLamps(), and
        // depth 2 puts the streaks 0.0945 c.w() to either side of the centre.
        if (v == Hall::LampsLit || v == Hall::LampsDark)
            lights << qMakePair(view.at(-0.45, 0, 2).x(), withAlpha(kGold, 0.6))
                   << qMakePair(view.at(0.45, 0, 2).x(), withAlpha(kGold, 0.6));
        c.ripples(QRectF(0, top, c.w(), c.h() - top), lights, 380);
    }
    // A second switch, because these pieces have to lie over the ripples.
    switch (v) {
    case Hall::Antechamber:
    case Hall::DefaultScene: {
        // The drowned moon: a round pool glowing from below in the middle of the hall.
        const QPointF pool = view.at(0, 1, 2.6);
        c.soft(c.w() * 0.01, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            // The gradient is a true circle while the ellipse is only a quarter as tall as it is
            // wide. The light fades to nothing at the sides but is still strong at the upper and
            // lower rim, which gives the pool a clear edge.
            QRadialGradient g(pool, c.w() * 0.2);
            g.setColorAt(0, withAlpha(kGoldWhite, 0.9));
            g.setColorAt(0.5, withAlpha(kGold, 0.5));
            g.setColorAt(1, withAlpha(kGold, 0.0));
            p.setBrush(g);
            p.drawEllipse(pool, c.w() * 0.2, c.w() * 0.05);
        });
        // Rises from the pool and narrows from 0.25 to 0.12 of c.w() on the way up.
        c.lightShaft(pool, c.w() * 0.25, pool + QPointF(0, -c.h() * 0.45), c.w() * 0.12, kGold, 0.2);
        // The only difference between DefaultScene and the Antechamber, which share everything
        // else.
        if (v == Hall::DefaultScene)
            scenery::cloakedFigure(c, c.at(0.36, 0.9), c.h() * 0.3, QColor(10, 12, 18), withAlpha(kGoldLight, 0.7),
                                   true);
        break;
    }
    case Hall::Undercroft: {
        // Glow from the depths, and the ledge where the sluice-keeper sits.
        c.glow(c.at(0.55, 0.8), c.w() * 0.5, kGold, 0.3);
        c.paint([&](QPainter& p) {
            // A ledge of worked stone along the left wall, a stair climbing from it.
            QPainterPath ledge;
            // The ledge and stair are placed in fractions of the image and not through view, so a
            // change to the perspective leaves them, and the figure seated there, where they are.
            ledge.moveTo(0, c.h() * 0.66);
            ledge.lineTo(c.w() * 0.26, c.h() * 0.69);
            ledge.lineTo(c.w() * 0.26, c.h() * 0.73);
            ledge.lineTo(0, c.h() * 0.72);
            ledge.closeSubpath();
            p.fillPath(ledge, QColor(58, 60, 66));
            p.fillRect(QRectF(0, c.h() * 0.72, c.w() * 0.26, c.h() * 0.06), QColor(24, 26, 30));
            // Each step is 0.04 of the height above the last and shifted slightly right. The
            // darkening factor goes from 100, which leaves the colour unchanged, to 184 at the
            // top.
            for (int i = 0; i < 8; ++i)
                p.fillRect(QRectF(c.w() * (0.02 + i * 0.012), c.h() * (0.64 - i * 0.04), c.w() * 0.08, c.h() * 0.015),
                           QColor(50, 52, 58).darker(100 + i * 12));
        });
        scenery::seatedFigure(c, c.at(0.12, 0.695), c.h() * 0.1, QColor(40, 40, 42), withAlpha(kGold, 0.4));
        break;
    }
    default:
        break;
    }
    // Bloom and vignette work on the finished picture, so a new element has to be drawn above this
    // point to be included in them.
    c.motes(QRectF(0, 0, c.w(), c.h()), 70, kGoldLight, 1.6);
    c.bloom(0.55, c.w() * 0.03, 0.6);
    c.vignette(0.8);
}

// Paints one of two doors on a shared rock background, then a floor strip and the finishing
// effects common to both. Any value other than CountingLock gets the golden disc.
void paintDoor(ArtCanvas& c, Door v)
{
    scenery::roughRock(c, QRectF(0, 0, c.w(), c.h()), QColor(44, 46, 58), QColor(10, 12, 18));
    const QPointF centre = c.at(0.5, 0.46);
    if (v == Door::CountingLock) {
        // A tall bronze door stamped with scales and coins, a twelve-slot wheel at its heart.
        const QRectF door(c.w() * 0.24, c.h() * 0.08, c.w() * 0.52, c.h() * 0.8);
        c.paint([&](QPainter& p) {
            QLinearGradient g(door.left(), 0, door.right(), 0);
            g.setColorAt(0, QColor(70, 48, 26));
            g.setColorAt(0.5, QColor(140, 98, 50));
            g.setColorAt(1, QColor(54, 38, 22));
            p.setPen(QPen(QColor(30, 22, 14), c.w() * 0.01));
            p.setBrush(g);
            p.drawRect(door);
            // Stamped coins in rows.
            for (double y = door.top() + door.height() * 0.08; y < door.bottom() - door.height() * 0.05;
                 y += door.height() * 0.1) {
                for (double x = door.left() + door.width() * 0.12; x < door.right() - door.width() * 0.05;
                     x += door.width() * 0.19) {
                    // Keeps a clear circle for the wheel. Coins have a radius of 0.025 c.w(), so
                    // one at the limit reaches in to 0.155, just outside the wheel's 0.15.
                    if (std::hypot(x - centre.x(), y - centre.y()) < c.w() * 0.18)
                        continue;
                    p.setPen(QPen(withAlpha(QColor(40, 26, 12), 0.7), 2));
                    p.setBrush(withAlpha(kGoldLight, 0.25));
                    p.drawEllipse(QPointF(x, y), c.w() * 0.025, c.w() * 0.025);
                }
            }
        });
        // Applied before the wheel is painted, so the mottling stays on the door and the wheel
        // lies over it.
        c.mottle(door, c.w() * 0.03, 0.35);
        const double r = c.w() * 0.15;
        c.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(40, 28, 14), c.w() * 0.01));
            p.setBrush(QColor(110, 80, 40));
            p.drawEllipse(centre, r, r);
            for (int i = 0; i < 12; ++i) {
                // Slot 0 is at the right, and since y points down the count runs clockwise, with
                // slot 3 at the bottom. The needle's glint below sits on that slot, at the same
                // 0.72 r.
                const double a = 2 * std::numbers::pi * i / 12;
                const QPointF slot = centre + QPointF(std::cos(a), std::sin(a)) * r * 0.72;
                p.setBrush(QColor(20, 14, 8));
                // The remainder gives four sizes, from 0.08 r to 0.11 r, repeated three times
                // around the wheel.
                p.drawEllipse(slot, r * (0.08 + 0.01 * (i % 4)), r * (0.08 + 0.01 * (i % 4)));
            }
            p.setBrush(QColor(20, 14, 8));
            p.drawRect(QRectF(centre.x() - r * 0.25, centre.y() - r * 0.04, r * 0.5, r * 0.08)); // the offering slot
        });
        c.glow(centre + QPointF(0, r * 0.72), r * 0.12, kGoldWhite, 0.8); // the needle's glint
        c.glow(centre, r * 2.5, kGold, 0.15);
    } else {
        // The vault door: a disc of gold taller than three men, ringed with runes.
        const double r = c.w() * 0.36;
        c.glow(centre, r * 1.6, kGold, 0.4);
        c.paint([&](QPainter& p) {
            // Centring the gradient up and to the left puts the highlight there. The upper left
            // rim is only 0.41 along the gradient and stays light gold, while the lower right rim
            // reaches the end and turns bronze.
            QRadialGradient g(centre - QPointF(r * 0.3, r * 0.3), r * 1.4);
            g.setColorAt(0, kGoldWhite);
            g.setColorAt(0.35, kGoldLight);
            g.setColorAt(0.8, kGold);
            g.setColorAt(1, kBronze);
            p.setPen(QPen(QColor(90, 60, 20), r * 0.05));
            p.setBrush(g);
            p.drawEllipse(centre, r, r);
            p.setPen(QPen(withAlpha(kBronze, 0.7), r * 0.015));
            // The inner circles are outlines only; with the gradient brush still set, each would
            // be filled again.
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(centre, r * 0.8, r * 0.8);
            p.drawEllipse(centre, r * 0.25, r * 0.25);
            // A radius of 0.9 r places the runes midway between the rim and the inner circle at
            // 0.8 r.
            c.runeRing(p, centre, r * 0.9, r * 0.08, withAlpha(QColor(110, 70, 20), 0.9));
        });
        c.glow(centre, r * 0.3, kGoldWhite, 0.6);
        c.motes(QRectF(0, 0, c.w(), c.h()), 120, kGoldLight, 2.0);
    }
    // The causeway or gallery floor in front.
    c.paint([&](QPainter& p) {
        QLinearGradient g(0, c.h() * 0.88, 0, c.h());
        g.setColorAt(0, QColor(40, 40, 44));
        g.setColorAt(1, QColor(10, 10, 14));
        p.fillRect(QRectF(0, c.h() * 0.88, c.w(), c.h() * 0.12), g);
    });
    c.bloom(0.55, c.w() * 0.03, 0.6);
    c.vignette(0.75);
}

} // namespace talevar::art
