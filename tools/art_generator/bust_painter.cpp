/*
 * Paints a head-and-shoulders figure lit from one side, and a pale see-through version of the same
 * figure. paintBust() places its shapes in head-height units through a Frame, shades the larger
 * ones with shadeFill() from dark to the key light, and works back to front: hood back and hair,
 * shoulders and gear, face, front hair and headwear, then edge light. Later layers hide the rough
 * ends of earlier ones, so the order of the blocks is part of the drawing. paintGhostBust() runs
 * the same painter on a transparent canvas, recolours the pixels by brightness and lays them over
 * the scene.
 */
#include "bust_painter.h"

#include "art_canvas.h"
#include "art_palette.h"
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

// Linear search; an empty list gives false. Extras are tested one by one, so a figure can wear
// several, and the order of the tests below, not the order in the style, decides which lies on
// top.
bool has(const BustStyle& style, Extra extra)
{
    return std::find(std::begin(style.extras), std::end(style.extras), extra) != std::end(style.extras);
}

// Every shape is built around the chin point `o` with the head height `h`; `wx` widens dwarves.
struct Frame {
    QPointF o;
    double h;
    double wx;
    // Turns head-height units into pixels, widening x only; y runs down, so the crown is negative
    // and the shoulders positive. With o at (100, 200), h 50 and wx 1.18, at(0.5, -1) is (129.5,
    // 150). Ellipse radii and pen widths are plain multiples of the head height instead, so eyes
    // and pendants keep their shape on a broad figure.
    QPointF at(double x, double y) const { return {o.x() + x * h * wx, o.y() + y * h}; }
};

QPainterPath headPath(const Frame& f)
{
    QPainterPath path;
    path.moveTo(f.at(0, 0));
    path.cubicTo(f.at(0.2, 0), f.at(0.36, -0.25), f.at(0.37, -0.5));
    path.cubicTo(f.at(0.38, -0.86), f.at(0.2, -1.05), f.at(0, -1.05));
    path.cubicTo(f.at(-0.2, -1.05), f.at(-0.38, -0.86), f.at(-0.37, -0.5));
    path.cubicTo(f.at(-0.36, -0.25), f.at(-0.2, 0), f.at(0, 0));
    return path;
}

// Here bottom is a Frame y in head heights, not pixels. The arm lines run from the shoulder at
// 1.15 down to it, so they only fall away while bottom is greater than 1.15.
QPainterPath torsoPath(const Frame& f, double bottom)
{
    // Trapezius rising to the neck, shoulders, then the arms falling away.
    QPainterPath path;
    path.moveTo(f.at(-1.75, bottom));
    path.lineTo(f.at(-1.62, 1.15));
    path.cubicTo(f.at(-1.58, 0.78), f.at(-1.3, 0.62), f.at(-0.95, 0.56));
    path.cubicTo(f.at(-0.6, 0.5), f.at(-0.32, 0.36), f.at(-0.2, 0.16));
    path.lineTo(f.at(0.2, 0.16));
    path.cubicTo(f.at(0.32, 0.36), f.at(0.6, 0.5), f.at(0.95, 0.56));
    path.cubicTo(f.at(1.3, 0.62), f.at(1.58, 0.78), f.at(1.62, 1.15));
    path.lineTo(f.at(1.75, bottom));
    path.closeSubpath();
    return path;
}

QPainterPath hoodPath(const Frame& f)
{
    QPainterPath path;
    path.moveTo(f.at(-0.95, 0.55));
    path.cubicTo(f.at(-0.75, 0.0), f.at(-0.75, -1.0), f.at(-0.2, -1.32));
    path.quadTo(f.at(0.0, -1.4), f.at(0.2, -1.32));
    path.cubicTo(f.at(0.75, -1.0), f.at(0.75, 0.0), f.at(0.95, 0.55));
    path.closeSubpath();
    return path;
}

// Fills a shape with a horizontal sweep from shadow to key light. The sweep spans box, and the
// callers pass the shape's own bounds, so a small plate shows the full range from dark to lit.
// litAmount is the share of key colour at the bright edge: 0 leaves the base, 1 gives the pure key
// colour.
void shadeFill(QPainter& p, const QPainterPath& path, const QColor& base, const BustStyle& s, const QRectF& box,
               double litAmount)
{
    // The gradient runs towards the light: left to right when keySide is positive, otherwise right
    // to left. Elsewhere keySide also multiplies offsets, so it is meant as a sign, 1 or -1; zero
    // would count as light from the left here and put those offsets on the centre line.
    QLinearGradient g(s.keySide > 0 ? box.left() : box.right(), 0, s.keySide > 0 ? box.right() : box.left(), 0);
    g.setColorAt(0, base.darker(220));
    g.setColorAt(0.55, base.darker(130));
    g.setColorAt(1, mix(base, s.key, litAmount));
    p.fillPath(path, g);
}

// The cap starts 0.39 out from the middle against the head's 0.37, so it covers the temples, and
// its lower edge arches up to y -0.84 to leave the forehead free.
void hairCap(QPainter& p, const Frame& f, const BustStyle& s)
{
    QPainterPath cap;
    cap.moveTo(f.at(-0.39, -0.45));
    cap.cubicTo(f.at(-0.45, -0.95), f.at(-0.2, -1.15), f.at(0, -1.14));
    cap.cubicTo(f.at(0.2, -1.15), f.at(0.45, -0.95), f.at(0.39, -0.45));
    cap.cubicTo(f.at(0.33, -0.7), f.at(0.2, -0.82), f.at(0.0, -0.84));
    cap.cubicTo(f.at(-0.2, -0.82), f.at(-0.33, -0.7), f.at(-0.39, -0.45));
    cap.closeSubpath();
    shadeFill(p, cap, s.hairColor, s, cap.boundingRect(), 0.25);
}

} // namespace

// The head height is a divisor below, so it must be above zero. Drawing is split into several
// blocks because glow and soft put light on the image themselves; they are called between paint
// blocks, as Qt allows only one active painter on an image.
void paintBust(ArtCanvas& c, QPointF chin, double head, const BustStyle& s)
{
    const Frame f{chin, head, s.broad ? 1.18 : 1.0};
    // Canvas height below the chin in head heights, plus 0.2 so that the torso's closing edge lies
    // outside the picture. On a 512 pixel high canvas with the chin at 300 and a head of 100 this
    // is 2.32, which puts the edge at 532.
    const double bottom = (c.h() - chin.y()) / head + 0.2;
    const QPainterPath head_ = headPath(f);
    const QPainterPath torso = torsoPath(f, bottom);
    const QRectF headBox = head_.boundingRect();

    // Behind the head: a hood's back, long hair.
    c.paint([&](QPainter& p) {
        // Only the back of the hood: the head goes on top of it, and the band over the brow is
        // added after the face.
        if (s.headwear == Headwear::Hood || s.headwear == Headwear::DeepHood)
            shadeFill(p, hoodPath(f), s.cloth, s, hoodPath(f).boundingRect(), 0.25);
        if (s.hair == Hair::Long) {
            QPainterPath hair;
            hair.moveTo(f.at(-0.42, -0.6));
            hair.cubicTo(f.at(-0.6, -0.1), f.at(-0.7, 0.6), f.at(-0.9, 1.3));
            hair.lineTo(f.at(0.9, 1.3));
            hair.cubicTo(f.at(0.7, 0.6), f.at(0.6, -0.1), f.at(0.42, -0.6));
            hair.closeSubpath();
            shadeFill(p, hair, s.hairColor, s, hair.boundingRect(), 0.2);
        }
        if (s.hair == Hair::TiedBack)
            p.fillPath([&] {
                QPainterPath bun;
                bun.addEllipse(f.at(-0.28 * s.keySide, -1.05), head * 0.17, head * 0.15);
                return bun;
            }(), s.hairColor.darker(120));
    });

    // Shoulders and what is worn on them.
    c.paint([&](QPainter& p) {
        // The neck is longer than what shows, from -0.2 to 0.3: the torso covers it from 0.16 down
        // and the face goes over its top, so no gap opens at either end.
        QPainterPath neck;
        neck.addRect(QRectF(f.at(-0.19, -0.2), f.at(0.19, 0.3)));
        shadeFill(p, neck, s.skin.darker(130), s, neck.boundingRect(), 0.2);
        shadeFill(p, torso, s.cloth, s, torso.boundingRect(), 0.3);
        // A collar where cloth meets throat.
        p.setPen(QPen(withAlpha(kAbyss, 0.55), head * 0.04));
        // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock, so this
        // sweeps from 200 to 340 degrees, the lower part of the ellipse.
        p.drawArc(QRectF(f.at(-0.32, 0.02), f.at(0.32, 0.4)), 200 * 16, 140 * 16);
        if (has(s, Extra::Apron)) {
            QPainterPath bib;
            bib.moveTo(f.at(-0.55, 0.55));
            bib.lineTo(f.at(0.55, 0.55));
            bib.lineTo(f.at(0.7, bottom));
            bib.lineTo(f.at(-0.7, bottom));
            bib.closeSubpath();
            shadeFill(p, bib, QColor(92, 62, 40), s, bib.boundingRect(), 0.25);
            p.setPen(QPen(QColor(60, 40, 26), head * 0.05));
            p.drawLine(f.at(-0.5, 0.58), f.at(-0.2, 0.3));
            p.drawLine(f.at(0.5, 0.58), f.at(0.2, 0.3));
        }
        if (has(s, Extra::Harness)) {
            p.setPen(QPen(QColor(36, 24, 18), head * 0.09));
            p.drawLine(f.at(-1.1, 0.55), f.at(0.9, bottom));
            p.drawLine(f.at(1.1, 0.55), f.at(-0.9, bottom));
            p.setPen(QPen(kGold, head * 0.025));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(f.at(-0.08, 1.1), f.at(0.08, 1.25)));
            // Knife hilts riding on the straps.
            p.setPen(QPen(QColor(24, 20, 18), head * 0.07, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(f.at(-0.75, 0.6), f.at(-0.6, 1.0));
            p.drawLine(f.at(0.8, 0.65), f.at(0.68, 1.05));
            p.setPen(QPen(withAlpha(kGoldLight, 0.6), head * 0.02, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(f.at(-0.73, 0.62), f.at(-0.64, 0.85));
        }
        if (has(s, Extra::Rope)) {
            // Four strands set 0.05 lower each time but drawn 0.07 wide, so they overlap into one
            // coil. The mix towards kAbyss grows from 0 to 0.45, making the lower strands darker.
            for (int k = 0; k < 4; ++k) {
                QPainterPath coil;
                coil.moveTo(f.at(-1.2 + k * 0.06, 0.55));
                coil.cubicTo(f.at(-0.6, 1.2 + k * 0.05), f.at(0.4, 1.5 + k * 0.05), f.at(1.3, 1.6 + k * 0.05));
                p.setPen(QPen(mix(QColor(150, 120, 80), kAbyss, k * 0.15), head * 0.07, Qt::SolidLine, Qt::RoundCap));
                p.setBrush(Qt::NoBrush);
                p.drawPath(coil);
            }
        }
        if (has(s, Extra::Pauldrons)) {
            for (double side : {-1.0, 1.0}) {
                QPainterPath plate;
                plate.moveTo(f.at(side * 0.45, 0.42));
                plate.cubicTo(f.at(side * 0.9, 0.2), f.at(side * 1.6, 0.35), f.at(side * 1.7, 1.0));
                plate.lineTo(f.at(side * 0.9, 0.85));
                plate.closeSubpath();
                shadeFill(p, plate, QColor(120, 110, 100), s, plate.boundingRect(), 0.5);
            }
        }
        if (has(s, Extra::OpenHandPendant)) {
            p.setPen(QPen(withAlpha(kGold, 0.8), head * 0.015));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(f.at(-0.35, 0.0), f.at(0.35, 0.95)), 200 * 16, 140 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(kGold);
            p.drawEllipse(f.at(0, 0.95), head * 0.14, head * 0.14);
            p.fillPath(scenery::openHand(f.at(0, 0.97), head * 0.18), QColor(90, 60, 20));
        }
    });
    if (has(s, Extra::OpenHandPendant))
        c.glow(f.at(0, 0.95), head * 0.8, kGold, 0.35);
    if (has(s, Extra::Pauldrons))
        c.soft(head * 0.03, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
            p.setPen(QPen(withAlpha(kGoldLight, 0.8), head * 0.03));
            p.drawLine(f.at(0.9, 0.5), f.at(1.4, 0.7));
            p.drawLine(f.at(-0.9, 0.5), f.at(-1.4, 0.7));
        });

    // The face.
    c.paint([&](QPainter& p) {
        // Starts from skin in deep shadow; the gradient over it fades in from nothing on the dark
        // side to full cover on the lit side, where it carries 35 percent key colour.
        p.fillPath(head_, s.skin.darker(260));
        p.save();
        p.setClipPath(head_);
        QLinearGradient lit(s.keySide > 0 ? headBox.left() : headBox.right(), 0,
                            s.keySide > 0 ? headBox.right() : headBox.left(), 0);
        lit.setColorAt(0, withAlpha(s.skin, 0.0));
        lit.setColorAt(0.45, withAlpha(s.skin, 0.55));
        lit.setColorAt(1, withAlpha(mix(s.skin, s.key, 0.35), 1.0));
        p.fillRect(headBox, lit);
        if (!s.faceHidden) {
            for (double side : {-1.0, 1.0}) {
                const QPointF eye = f.at(side * 0.15, -0.5);
                const bool litSide = side * s.keySide > 0;
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(s.skin.darker(300), 0.7));
                p.drawEllipse(eye, head * 0.1, head * 0.055);
                p.setBrush(QColor(20, 16, 14));
                p.drawEllipse(eye, head * 0.042, head * 0.034);
                p.setBrush(withAlpha(kGoldWhite, litSide ? 0.9 : 0.35));
                // The glint moves the same way in both eyes, towards the one light. With keySide 1
                // the eye at side 1 gets 0.9 opacity and the other 0.35.
                p.drawEllipse(eye + QPointF(s.keySide * head * 0.014, -head * 0.01), head * 0.011, head * 0.011);
                p.setPen(QPen(s.hairColor.darker(110), head * 0.03, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(f.at(side * 0.07, -0.6), f.at(side * 0.25, -0.62 + 0.02));
            }
            // Nose: shadow on the dark side, a glint on the lit one.
            p.setPen(QPen(withAlpha(s.skin.darker(300), 0.6), head * 0.03, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(f.at(-0.03 * s.keySide, -0.46), f.at(-0.05 * s.keySide, -0.28));
            p.setPen(QPen(withAlpha(mix(s.skin, s.key, 0.5), 0.6), head * 0.018, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(f.at(0.03 * s.keySide, -0.44), f.at(0.04 * s.keySide, -0.3));
            p.setPen(QPen(withAlpha(s.skin.darker(320), 0.8), head * 0.025, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(f.at(-0.07, -0.16), f.at(0.07, -0.17));
        } else {
            // The hood's shadow swallows all but the mouth and chin.
            QLinearGradient shadow(0, headBox.top(), 0, headBox.bottom());
            shadow.setColorAt(0, withAlpha(kAbyss, 0.97));
            // The box runs from y -1.05 to 0, so stop 0.62 is near y -0.4: brow and eyes stay
            // almost black and the shadow thins below them.
            shadow.setColorAt(0.62, withAlpha(kAbyss, 0.9));
            shadow.setColorAt(1, withAlpha(kAbyss, 0.2));
            p.fillRect(headBox, shadow);
            p.setPen(Qt::NoPen);
            for (double side : {-1.0, 1.0}) {
                p.setBrush(withAlpha(s.key, 0.85));
                p.drawEllipse(f.at(side * 0.14, -0.52), head * 0.018, head * 0.012);
            }
        }
        p.restore();
    });

    // Hair, beard and headwear over the face.
    c.paint([&](QPainter& p) {
        switch (s.hair) {
        case Hair::TiedBack:
        case Hair::Cropped:
        case Hair::Long:
        case Hair::Braids:
            // The cap would show under a hood's brow or below the helm's rim at -0.55, so those
            // leave it out. Long hair, the bun and braids are painted whatever the headwear.
            if (s.headwear != Headwear::Hood && s.headwear != Headwear::DeepHood && s.headwear != Headwear::Helm)
                hairCap(p, f, s);
            break;
        case Hair::Bald:
        case Hair::None:
            break;
        }
        if (s.hair == Hair::Braids) {
            for (double side : {-1.0, 1.0})
                for (int k = 0; k < 7; ++k) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(s.hairColor.darker(100 + k * 8));
                    p.drawEllipse(f.at(side * 0.4, -0.35 + k * 0.16), head * 0.08, head * 0.1);
                }
        }
        if (s.beard) {
            QPainterPath beard;
            const double length = s.longBeard ? 1.25 : 0.3;
            beard.moveTo(f.at(-0.37, -0.45));
            beard.cubicTo(f.at(-0.4, -0.1), f.at(-0.3, length * 0.7), f.at(0, length));
            beard.cubicTo(f.at(0.3, length * 0.7), f.at(0.4, -0.1), f.at(0.37, -0.45));
            beard.cubicTo(f.at(0.25, -0.2), f.at(0.12, -0.26), f.at(0, -0.24));
            beard.cubicTo(f.at(-0.12, -0.26), f.at(-0.25, -0.2), f.at(-0.37, -0.45));
            beard.closeSubpath();
            shadeFill(p, beard, s.hairColor, s, beard.boundingRect(), 0.35);
            if (s.longBeard) {
                p.setPen(QPen(withAlpha(kAbyss, 0.5), head * 0.02));
                for (double x : {-0.15, 0.0, 0.15})
                    p.drawLine(f.at(x, -0.1), f.at(x * 0.6, length * 0.92));
                p.setPen(QPen(kGold, head * 0.05));
                for (double x : {-0.12, 0.0, 0.12})
                    p.drawLine(f.at(x * 0.8 - 0.04, length * 0.7), f.at(x * 0.8 + 0.04, length * 0.7));
            }
            // The beard's upper edge at y -0.24 lies above the mouth at -0.16 and covers it, so
            // the same mouth line is drawn again on top.
            p.setPen(QPen(withAlpha(s.skin.darker(320), 0.8), head * 0.025, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(f.at(-0.07, -0.16), f.at(0.07, -0.17));
        }
        switch (s.headwear) {
        case Headwear::Hood:
        case Headwear::DeepHood: {
            // The front edge of the hood over the brow.
            QPainterPath edge;
            edge.moveTo(f.at(-0.5, 0.2));
            edge.cubicTo(f.at(-0.6, -0.6), f.at(-0.35, -1.2), f.at(0, -1.2));
            edge.cubicTo(f.at(0.35, -1.2), f.at(0.6, -0.6), f.at(0.5, 0.2));
            edge.lineTo(f.at(0.4, 0.2));
            // The path goes out along the outer arch and back along this inner one, which leaves
            // the face open. A deep hood returns at y -0.8 rather than -0.98, so its band reaches
            // further down the brow.
            edge.cubicTo(f.at(0.48, -0.5), f.at(0.3, s.headwear == Headwear::DeepHood ? -0.78 : -0.95),
                         f.at(0, s.headwear == Headwear::DeepHood ? -0.8 : -0.98));
            edge.cubicTo(f.at(-0.3, s.headwear == Headwear::DeepHood ? -0.78 : -0.95), f.at(-0.48, -0.5), f.at(-0.4, 0.2));
            edge.closeSubpath();
            shadeFill(p, edge, s.cloth.lighter(115), s, edge.boundingRect(), 0.35);
            break;
        }
        case Headwear::Helm: {
            QPainterPath helm;
            helm.moveTo(f.at(-0.42, -0.62));
            helm.cubicTo(f.at(-0.45, -1.05), f.at(-0.2, -1.25), f.at(0, -1.25));
            helm.cubicTo(f.at(0.2, -1.25), f.at(0.45, -1.05), f.at(0.42, -0.62));
            helm.lineTo(f.at(0.42, -0.55));
            helm.lineTo(f.at(-0.42, -0.55));
            helm.closeSubpath();
            shadeFill(p, helm, QColor(110, 104, 96), s, helm.boundingRect(), 0.6);
            p.setPen(QPen(QColor(80, 76, 70), head * 0.06, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(f.at(0, -0.6), f.at(0, -0.32)); // the nasal
            p.setPen(QPen(withAlpha(kGoldLight, 0.5), head * 0.02));
            p.drawLine(f.at(-0.4, -0.62), f.at(0.4, -0.62));
            break;
        }
        case Headwear::Circlet:
            p.setPen(QPen(kGold, head * 0.035));
            p.setBrush(Qt::NoBrush);
            // The lower half of the ellipse, so the band dips to y -0.6 at the middle, where the
            // gem sits.
            p.drawArc(QRectF(f.at(-0.4, -0.95), f.at(0.4, -0.6)), 180 * 16, 180 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(220, 230, 236));
            p.drawEllipse(f.at(0, -0.62), head * 0.035, head * 0.035);
            break;
        case Headwear::None:
            break;
        }
        if (has(s, Extra::Goggles)) {
            p.setPen(QPen(QColor(50, 36, 28), head * 0.06));
            p.drawLine(f.at(-0.4, -0.82), f.at(0.4, -0.82));
            for (double side : {-1.0, 1.0}) {
                p.setPen(QPen(kBronze, head * 0.035));
                QRadialGradient lens(f.at(side * 0.15 + 0.03 * s.keySide, -0.86), head * 0.1);
                lens.setColorAt(0, withAlpha(kGoldWhite, 0.9));
                lens.setColorAt(1, withAlpha(kWater, 0.9));
                p.setBrush(lens);
                p.drawEllipse(f.at(side * 0.15, -0.84), head * 0.1, head * 0.08);
            }
        }
        if (has(s, Extra::Quill)) {
            QPainterPath feather;
            feather.moveTo(f.at(0.36 * s.keySide, -0.45));
            feather.quadTo(f.at(0.55 * s.keySide, -0.9), f.at(0.5 * s.keySide, -1.25));
            feather.quadTo(f.at(0.45 * s.keySide, -0.9), f.at(0.36 * s.keySide, -0.45));
            p.fillPath(feather, QColor(200, 196, 180));
        }
    });
    if (has(s, Extra::Sigil)) {
        const QPointF at = f.at(1.15 * s.keySide, 0.25);
        c.soft(head * 0.03, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
            p.setPen(QPen(withAlpha(kWaterLight, 0.9), head * 0.02));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(at, head * 0.3, head * 0.3);
            // runeRing draws with the painter it is given, so it can be used inside the layer and
            // is blurred and added together with the circle.
            c.runeRing(p, at, head * 0.22, head * 0.08, withAlpha(kGoldLight, 0.9));
        });
        c.glow(at, head * 0.9, kWaterLight, 0.4);
    }
    // Edge light: warm on the lit side, cool on the other.
    QPainterPath outline = torso.united(head_);
    // Merging the hood swallows the head's contour, so the light follows the hood's edge and does
    // not cut a line around the face.
    if (s.headwear == Headwear::Hood || s.headwear == Headwear::DeepHood)
        outline = outline.united(hoodPath(f));
    c.soft(head * 0.02, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        const QRectF box = outline.boundingRect().adjusted(-10, -10, 10, 10);
        const double mid = chin.x();
        p.save();
        // The figure is split at the chin's x. The half facing the key light is stroked in the key
        // colour, then the clip is swapped for the other half and the rim colour.
        p.setClipRect(s.keySide > 0 ? QRectF(QPointF(mid, box.top()), box.bottomRight())
                                    : QRectF(box.topLeft(), QPointF(mid, box.bottom())));
        p.setPen(QPen(withAlpha(s.key, 0.5), head * 0.025));
        p.drawPath(outline);
        p.restore();
        p.setClipRect(s.keySide > 0 ? QRectF(box.topLeft(), QPointF(mid, box.bottom()))
                                    : QRectF(QPointF(mid, box.top()), box.bottomRight()));
        p.setPen(QPen(withAlpha(s.rim, 0.35), head * 0.02));
        p.drawPath(outline);
    });
}

// Paints the figure alone on a canvas of the same size, so the chin and head arguments mean the
// same place in both. The layer has its own generator with a fixed seed, so painting the figure
// takes no random numbers from c.
void paintGhostBust(ArtCanvas& c, QPointF chin, double head, const BustStyle& style)
{
    ArtCanvas layer(static_cast<int>(c.w()), static_cast<int>(c.h()), 7u);
    layer.image().fill(Qt::transparent);
    paintBust(layer, chin, head, style);
    // Keep the light and shade of the figure but in the ghost's pale colour, half seen through.
    QImage& img = layer.image();
    for (int y = 0; y < img.height(); ++y) {
        // Reading rows as QRgb relies on the canvas holding 32-bit pixels, with colour
        // premultiplied by alpha as the sums below expect.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            if (a == 0)
                continue;
            // Dividing by alpha undoes the premultiplication and gives a brightness from 0 to 1:
            // alpha 128 with the channels at 64 gives 0.5.
            const double lum = (qRed(px) * 0.3 + qGreen(px) * 0.59 + qBlue(px) * 0.11) / std::max(1, a);
            // The 0.25 floor keeps black parts faintly visible, and the 1.3 cap is met from a
            // brightness of about 0.66. For alpha 128 and brightness 0.5, k is 1.05 * 128 / 255 *
            // 0.75, about 0.395, so kGhost (160, 210, 222) becomes (63, 83, 87) with alpha 96.
            const double k = std::clamp(0.25 + lum * 1.6, 0.0, 1.3) * a / 255.0 * 0.75;
            const int alpha = static_cast<int>(a * 0.75);
            // The limit matters for bright opaque pixels: there k is 0.975, so blue would come to
            // 216 against an alpha of 191.
            auto channel = [&](int v) { return std::min(alpha, static_cast<int>(v * k)); }; // stay premultiplied
            line[x] = qRgba(channel(kGhost.red()), channel(kGhost.green()), channel(kGhost.blue()), alpha);
        }
    }
    c.glow(QPointF(chin.x(), chin.y() + head * 0.3), head * 2.4, kGhost, 0.3);
    c.paint([&](QPainter& p) {
        // Screen can only lighten what is below, so the scene shows through the ghost's dark
        // parts.
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        p.drawImage(0, 0, img);
    });
}

} // namespace talevar::art
