/*
 * Builds a picture by layering onto one premultiplied image that every method shares, so the order
 * of calls matters. Shapes go straight onto it through paint, or through soft, which draws on a
 * separate transparent layer, blurs it and composites the result. Bloom and grain instead read
 * back the pixels already there, so they act only on what was painted before them. All randomness
 * comes from one seeded generator; adding, dropping or reordering a single draw changes everything
 * random that follows.
 */
#include "art_canvas.h"

#include "art_palette.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace talevar::art {

namespace {

// One horizontal (or, with the stride swapped, vertical) box pass over premultiplied pixels.
void boxPass(const QRgb* src, QRgb* dst, int count, int stride, int radius)
{
    const int window = radius * 2 + 1;
    long sums[4] = {0, 0, 0, 0};
    auto add = [&](QRgb px, int sign) {
        sums[0] += sign * qAlpha(px);
        sums[1] += sign * qRed(px);
        sums[2] += sign * qGreen(px);
        sums[3] += sign * qBlue(px);
    };
    // Positions past either end repeat the edge pixel, so the window always holds the same number
    // of samples and borders don't darken. Count must be at least 1.
    auto pixel = [&](int i) { return src[std::clamp(i, 0, count - 1) * stride]; };
    for (int i = -radius; i <= radius; ++i)
        add(pixel(i), 1);
    for (int i = 0; i < count; ++i) {
        // Alpha is averaged like the colours. On premultiplied pixels this keeps transparent
        // neighbours from tinting the result, and no colour can exceed its alpha.
        dst[i * stride] = qRgba(static_cast<int>(sums[1] / window), static_cast<int>(sums[2] / window),
                                static_cast<int>(sums[3] / window), static_cast<int>(sums[0] / window));
        // Slides the window on by one, so the cost per pixel doesn't grow with the radius. With
        // radius 2 at i = 0, pixel 3 enters and pixel -2, clamped to 0, leaves. The leaving pixel
        // may already have been written in dst, so src and dst must be different buffers.
        add(pixel(i + radius + 1), 1);
        add(pixel(i - radius), -1);
    }
}

} // namespace

QImage blurred(const QImage& source, int radius)
{
    QImage a = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Too small a radius skips the blur but still returns the premultiplied format.
    if (radius < 1)
        return a;
    QImage b(a.size(), a.format());
    const int w = a.width();
    const int h = a.height();
    // Three box passes in a row come close to a Gaussian. Each pass goes across from a to b, then
    // down from b to a, so the result always ends in a.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            boxPass(reinterpret_cast<const QRgb*>(a.constScanLine(y)),
                    reinterpret_cast<QRgb*>(b.scanLine(y)), w, 1, radius);
        // Distance between rows in pixels, for walking down a column; bytesPerLine counts bytes
        // and a pixel takes four.
        const int stride = static_cast<int>(b.bytesPerLine() / 4);
        for (int x = 0; x < w; ++x)
            boxPass(reinterpret_cast<const QRgb*>(b.constBits()) + x,
                    reinterpret_cast<QRgb*>(a.bits()) + x, h, stride, radius);
    }
    return a;
}

ArtCanvas::ArtCanvas(int width, int height, quint32 seed)
    : m_image(width, height, QImage::Format_ARGB32_Premultiplied), m_rng(seed)
{
    m_image.fill(palette::kNight);
}

double ArtCanvas::rand(double lo, double hi)
{
    // generateDouble stays below 1, so lo can come up while hi is the open end.
    return lo + (hi - lo) * m_rng.generateDouble();
}

int ArtCanvas::randInt(int lo, int hi)
{
    // bounded excludes its argument, hence the + 1: randInt(1, 3) draws 0 to 2 and returns 1 to 3.
    // Needs hi >= lo.
    return lo + static_cast<int>(m_rng.bounded(static_cast<quint32>(hi - lo + 1)));
}

void ArtCanvas::paint(const std::function<void(QPainter&)>& draw)
{
    // This painter stays open while draw runs, and an image takes only one painter at a time. A
    // callback must therefore use the painter it is given and not call another method that paints
    // on the canvas.
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    draw(p);
}

void ArtCanvas::soft(double radius, QPainter::CompositionMode mode, double opacity,
                     const std::function<void(QPainter&)>& draw)
{
    // Large blurs are done on a smaller layer: the result is as soft and far cheaper.
    const double scale = radius > 12 ? 6.0 / radius : 1.0;
    // A radius of 24 gives scale 0.25, so an 800 by 400 canvas gets a 200 by 100 layer, blurred by
    // 6.
    const QSize small(std::max(1, static_cast<int>(w() * scale)), std::max(1, static_cast<int>(h() * scale)));
    QImage layer(small, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is read and replaced. Its scale lets
        // draw keep using canvas coordinates whatever the layer's size.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
    }
    layer = blurred(layer, std::max(1, static_cast<int>(std::lround(radius * scale))));
    if (layer.size() != m_image.size())
        layer = layer.scaled(m_image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(&m_image);
    // Mode and opacity apply to the finished layer as a whole, not to the shapes inside it.
    p.setCompositionMode(mode);
    p.setOpacity(opacity);
    p.drawImage(0, 0, layer);
}

void ArtCanvas::verticalGradient(const QList<QPair<double, QColor>>& stops)
{
    paint([&](QPainter& p) {
        QLinearGradient g(0, 0, 0, h());
        for (const auto& [pos, color] : stops)
            g.setColorAt(pos, color);
        p.fillRect(m_image.rect(), g);
    });
}

void ArtCanvas::glow(QPointF centre, double radius, const QColor& color, double strength)
{
    paint([&](QPainter& p) {
        // Adding light means overlapping glows brighten each other. The stops drop steeply and
        // reach zero at the rim, so the circle shows no edge.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        QRadialGradient g(centre, radius);
        g.setColorAt(0.0, withAlpha(color, strength));
        g.setColorAt(0.25, withAlpha(color, strength * 0.45));
        g.setColorAt(0.6, withAlpha(color, strength * 0.12));
        g.setColorAt(1.0, withAlpha(color, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(centre, radius, radius);
    });
}

void ArtCanvas::lightShaft(QPointF top, double topWidth, QPointF bottom, double bottomWidth,
                           const QColor& color, double strength)
{
    // The blur follows the lower width: 200 wide gives a radius of 24, and narrow shafts still get
    // 6.
    soft(std::max(6.0, bottomWidth * 0.12), QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        QPainterPath path;
        path.moveTo(top.x() - topWidth / 2, top.y());
        path.lineTo(top.x() + topWidth / 2, top.y());
        path.lineTo(bottom.x() + bottomWidth / 2, bottom.y());
        path.lineTo(bottom.x() - bottomWidth / 2, bottom.y());
        path.closeSubpath();
        // Runs along the shaft's own axis, so a slanted shaft fades along its length.
        QLinearGradient g(top, bottom);
        g.setColorAt(0, withAlpha(color, strength));
        g.setColorAt(0.7, withAlpha(color, strength * 0.35));
        g.setColorAt(1, withAlpha(color, 0));
        p.fillPath(path, g);
    });
}

void ArtCanvas::mottle(const QRectF& area, double cell, double strength)
{
    mottle(area, cell, strength, QPainterPath());
}

void ArtCanvas::mottle(const QRectF& area, double cell, double strength, const QPainterPath& clip)
{
    // A coarse random grid, enlarged to a quarter of the area and blurred there: smooth blotches
    // without the blocky seams of enlarging the grid straight to full size.
    const int cols = std::max(2, static_cast<int>(area.width() / cell) + 2);
    // The grid is stretched to fit the area, so cell is only approximate: 100 pixels with a cell
    // of 40 give 4 cells of 25.
    const int rows = std::max(2, static_cast<int>(area.height() / cell) + 2);
    QImage noise(cols, rows, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // Centred on middle grey, which Overlay leaves nearly unchanged; strength 0.5 gives
            // about 64 to 191, darkening and lightening evenly.
            const int v = std::clamp(static_cast<int>(128 + rand(-1, 1) * 127 * strength), 0, 255);
            noise.setPixel(x, y, qRgb(v, v, v));
        }
    const QSize quarter = (area.size() / 4).toSize().expandedTo(QSize(2, 2));
    QImage mid = noise.scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Cell is in canvas pixels but this image is a quarter of that size: a cell of 40 is 10 wide
    // here and the blur of 5 is half of it.
    mid = blurred(mid, std::max(1, static_cast<int>(cell / 8)));
    const QImage big = mid.scaled(area.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    paint([&](QPainter& p) {
        // An empty path stands for no clipping; setting it as the clip would hide everything.
        if (!clip.isEmpty())
            p.setClipPath(clip);
        p.setCompositionMode(QPainter::CompositionMode_Overlay);
        p.drawImage(area.topLeft(), big);
    });
}

void ArtCanvas::bloom(double threshold, double radius, double strength)
{
    // Only what is brighter than the threshold spills light around itself.
    QImage bright = m_image.scaled(m_image.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With a threshold of 0.8 the cut is 204: a channel at 230 keeps 26, and one at 204 or below
    // becomes 0 and adds nothing.
    const int cut = static_cast<int>(threshold * 255);
    for (int y = 0; y < bright.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bright.scanLine(y));
        for (int x = 0; x < bright.width(); ++x) {
            const QRgb px = line[x];
            auto over = [cut](int v) { return std::max(0, v - cut); };
            line[x] = qRgba(over(qRed(px)), over(qGreen(px)), over(qBlue(px)), 255);
        }
    }
    // The radius is divided by 4 to match the quarter-size copy.
    bright = blurred(bright, std::max(1, static_cast<int>(radius / 4)))
                 .scaled(m_image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter p(&m_image);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setOpacity(strength);
    p.drawImage(0, 0, bright);
}

void ArtCanvas::grain(double amount)
{
    for (int y = 0; y < m_image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int x = 0; x < m_image.width(); ++x) {
            // One offset for all three channels changes brightness rather than hue. The cast drops
            // fractions, so an amount below 1 has no effect.
            const int d = static_cast<int>(rand(-amount, amount));
            const QRgb px = line[x];
            line[x] = qRgba(std::clamp(qRed(px) + d, 0, 255), std::clamp(qGreen(px) + d, 0, 255),
                            std::clamp(qBlue(px) + d, 0, 255), qAlpha(px));
        }
    }
}

void ArtCanvas::vignette(double strength)
{
    paint([&](QPainter& p) {
        // Corners lie at 0.5 of the diagonal, or 0.89 of this radius, so they get about three
        // quarters of strength.
        QRadialGradient g(w() / 2, h() / 2, std::hypot(w(), h()) * 0.56);
        g.setColorAt(0.0, withAlpha(palette::kAbyss, 0));
        g.setColorAt(0.55, withAlpha(palette::kAbyss, 0));
        g.setColorAt(1.0, withAlpha(palette::kAbyss, strength));
        p.fillRect(m_image.rect(), g);
    });
}

void ArtCanvas::stars(const QRectF& area, int count)
{
    paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < count; ++i) {
            const QPointF at(rand(area.left(), area.right()), rand(area.top(), area.bottom()));
            const double depth = (at.y() - area.top()) / area.height(); // fainter towards the horizon
            // About 7 in 100 stars use the larger factor, for radii of 0.8 to 2.0 instead of 0.44
            // to 1.1.
            const double r = rand(0.4, 1.0) * (rand(0, 1) > 0.93 ? 2.0 : 1.1);
            p.setBrush(withAlpha(mix(palette::kGoldWhite, palette::kGhost, rand(0, 1)),
                                 rand(0.3, 0.95) * (1.0 - depth * 0.8)));
            p.drawEllipse(at, r, r);
        }
    });
}

void ArtCanvas::motes(const QRectF& area, int count, const QColor& color, double maxRadius)
{
    soft(1.2, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < count; ++i) {
            const QPointF at(rand(area.left(), area.right()), rand(area.top(), area.bottom()));
            const double r = rand(0.5, maxRadius);
            p.setBrush(withAlpha(color, rand(0.25, 0.9)));
            p.drawEllipse(at, r, r);
        }
    });
}

void ArtCanvas::ripples(const QRectF& water, const QList<QPair<double, QColor>>& lights, int count)
{
    soft(1.0, QPainter::CompositionMode_Plus, 1.0, [&](QPainter& p) {
        for (int i = 0; i < count; ++i) {
            const double t = std::pow(rand(0, 1), 1.6); // strokes crowd near the far edge
            const double y = water.top() + t * water.height();
            const double spread = 0.4 + t * 1.6; // nearer water, longer strokes
            for (const auto& [lx, color] : lights) {
                // Multiplying two random numbers gathers strokes close below the light, with a few
                // straying out.
                const double x = lx + rand(-1, 1) * rand(0, 1) * w() * 0.12 * spread;
                // Spread cancels out here, so the fade is the same near and far: a stroke at half
                // its reach keeps about 0.64.
                const double falloff = std::exp(-std::pow((x - lx) / (w() * 0.09 * spread), 2));
                if (falloff < 0.05)
                    continue;
                const double len = rand(6, 40) * spread;
                p.setPen(QPen(withAlpha(color, falloff * rand(0.25, 0.8) * color.alphaF()),
                              rand(0.8, 2.2) * (0.6 + t), Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(x - len / 2, y), QPointF(x + len / 2, y));
            }
        }
    });
}

// Uses whatever pen the caller has set. Along and across are expected to be unit vectors at right
// angles, since size alone sets the lengths.
void ArtCanvas::glyph(QPainter& p, QPointF centre, QPointF along, QPointF across, double size)
{
    const QPointF top = centre - across * (size * 0.5);
    const QPointF bottom = centre + across * (size * 0.5);
    p.drawLine(top, bottom); // the stave
    const int ticks = randInt(1, 3);
    for (int t = 0; t < ticks; ++t) {
        const QPointF start = top + (bottom - top) * rand(0.0, 0.8);
        const double dir = rand(0, 1) > 0.5 ? 1 : -1;
        p.drawLine(start, start + along * (size * 0.38 * dir) + across * (size * rand(0.1, 0.35)));
    }
}

void ArtCanvas::runeLine(QPainter& p, QPointF from, QPointF to, double size, const QColor& color)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    // Also keeps a zero-length line from being divided by below, given a positive size.
    if (length < size)
        return;
    const QPointF along = d / length;
    p.setPen(QPen(color, std::max(1.0, size * 0.14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Centres keep half a glyph from both ends. Size must be positive, or s would never advance.
    // For a line running right, across points down, so glyphs stand upright.
    for (double s = size * 0.5; s < length - size * 0.5; s += size * rand(0.9, 1.3))
        glyph(p, from + along * s, along, QPointF(-along.y(), along.x()), size);
}

void ArtCanvas::runeRing(QPainter& p, QPointF centre, double radius, double size, const QColor& color)
{
    p.setPen(QPen(color, std::max(1.0, size * 0.14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Rounding to whole steps closes the ring evenly: radius 100 and size 20 give 28 glyphs.
    const int steps = std::max(8, static_cast<int>(2 * std::numbers::pi * radius / (size * 1.1)));
    for (int i = 0; i < steps; ++i) {
        const double a = 2 * std::numbers::pi * i / steps;
        const QPointF radial(std::cos(a), std::sin(a));
        // Across points outward, so each glyph's top faces the ring's centre.
        glyph(p, centre + radial * radius, QPointF(-radial.y(), radial.x()), radial, size);
    }
}

} // namespace talevar::art
