#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

namespace talevar::art {

class ArtCanvas;

// Pieces of scenery that several motifs put together: ridges, the cliff gate of Thrunhald,
// fires, wrecks, cracked mud, a one-point hall, figures. Sizes are in pixels of the canvas.
namespace scenery {

// A jagged ridge line from the left edge to the right, closed down to `floorY`.
QPainterPath ridge(ArtCanvas& c, double baseY, double amplitude, double floorY, int detail);

// The cliff of Thrunhald with its door, seen across the lakebed. `gateCentre` is the foot of
// the door; `glow` 0..1 is how strongly its runes burn.
void cliffWithGate(ArtCanvas& c, QPointF gateCentre, double gateHeight, double glow);

// A small fire with its flames, sparks and the light it throws around it.
void campfire(ArtCanvas& c, QPointF base, double size);

// The ribs of a wrecked boat lying keel-up on the mud.
void wreck(ArtCanvas& c, QPointF centre, double length, double tilt);

// Cracked, drying mud between `top` and the bottom edge, lit from `light`.
void crackedMud(ArtCanvas& c, double top, QPointF light);

// A person in a long cloak seen from behind or the side; `feet` is where they stand.
void cloakedFigure(ArtCanvas& c, QPointF feet, double height, const QColor& body, const QColor& rim,
                   bool lantern);

// A squat figure sitting hunched (an old dwarf by a fire, a drowned keeper against a wall).
void seatedFigure(ArtCanvas& c, QPointF seat, double height, const QColor& body, const QColor& rim);

// A round-headed arch filling `r`: straight jambs and a half circle as wide as `r`.
QPainterPath arch(const QRectF& r);

// A coal of the first forge: a glowing orb of width 2r, cracked with brighter fire.
void burningCoal(ArtCanvas& c, QPointF centre, double r);

// An open hand, palm towards the viewer, the mark of the wardens; `size` is its height.
QPainterPath openHand(QPointF centre, double size);

// A toothed wheel; `teeth` around a rim of `radius`, with a hub and spokes cut out.
QPainterPath gear(QPointF centre, double radius, int teeth, double toothDepth);

// A hanging chain of oval links from `from` to `to`.
void chain(QPainter& p, QPointF from, QPointF to, double linkSize, const QColor& color);

// Rough natural rock over `area`: a shaded gradient, blotches, strata and cracks.
void roughRock(ArtCanvas& c, const QRectF& area, const QColor& light, const QColor& dark);

// Wisps of low fog across a band of the picture.
void fogBand(ArtCanvas& c, double y, double thickness, const QColor& color, double strength);

// A dark backdrop with a few out-of-focus lights, the same behind every portrait.
void portraitGround(ArtCanvas& c, const QColor& tint);

// The ground every inventory item sits on: navy with a soft gold pool of light.
void itemGround(ArtCanvas& c);

} // namespace scenery
} // namespace talevar::art
