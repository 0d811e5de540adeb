#pragma once

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPair>
#include <QPointF>
#include <QRandomGenerator>
#include <QRectF>

#include <functional>

namespace talevar::art {

// One picture being painted: the image, a generator seeded from the picture's name (so a
// run always paints the same pixels) and the light, water and stone effects the motifs share.
// Every helper paints straight onto the image; motifs layer them back to front.
class ArtCanvas {
public:
    ArtCanvas(int width, int height, quint32 seed);

    double w() const { return m_image.width(); }
    double h() const { return m_image.height(); }
    // A point given as fractions of the width and height.
    QPointF at(double fx, double fy) const { return {fx * w(), fy * h()}; }
    QImage& image() { return m_image; }

    double rand(double lo, double hi);
    int randInt(int lo, int hi); // inclusive

    // Paint with a painter already set up for antialiasing.
    void paint(const std::function<void(QPainter&)>& draw);
    // Paint into a transparent layer, blur it by `radius` pixels and composite it; the blur is
    // what turns hard shapes into haze, glow and shafts of light.
    void soft(double radius, QPainter::CompositionMode mode, double opacity,
              const std::function<void(QPainter&)>& draw);

    void verticalGradient(const QList<QPair<double, QColor>>& stops);
    // Additive light: a radial falloff from `color` at the centre to nothing at `radius`.
    void glow(QPointF centre, double radius, const QColor& color, double strength);
    // A soft wedge of light between two segments (top and bottom), added to the picture.
    void lightShaft(QPointF top, double topWidth, QPointF bottom, double bottomWidth,
                    const QColor& color, double strength);
    // Low-frequency blotches (stone, silt, cloud) overlaid on `area`, blotches about `cell`
    // pixels wide; the second form keeps them inside `clip`.
    void mottle(const QRectF& area, double cell, double strength);
    void mottle(const QRectF& area, double cell, double strength, const QPainterPath& clip);
    // Light bleeding from everything brighter than `threshold` (0..1): the glow of gold in haze.
    void bloom(double threshold, double radius, double strength);
    void vignette(double strength);
    // Fine noise of ±`amount` levels over an opaque picture, like the tooth of paper.
    void grain(double amount);
    void stars(const QRectF& area, int count);
    // Dust motes or sparks drifting in light.
    void motes(const QRectF& area, int count, const QColor& color, double maxRadius);
    // Horizontal ripple strokes over still water, brightest under each light's x position.
    void ripples(const QRectF& water, const QList<QPair<double, QColor>>& lights, int count);
    // Abstract rune marks along a line: short strokes and ticks, never letters.
    void runeLine(QPainter& p, QPointF from, QPointF to, double size, const QColor& color);
    void runeRing(QPainter& p, QPointF centre, double radius, double size, const QColor& color);

private:
    void glyph(QPainter& p, QPointF centre, QPointF along, QPointF across, double size);

    QImage m_image;
    QRandomGenerator m_rng;
};

// Box blur, three passes, on a premultiplied image (close to a gaussian of that radius).
QImage blurred(const QImage& source, int radius);

} // namespace talevar::art
