#include "app_icon.h"

#include "art_palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace talevar::art {

namespace {

// A stroke width given as a fraction of the icon, never thinner than one pixel.
double stroke(double size, double fraction)
{
    return std::max(1.0, size * fraction);
}

} // namespace

void paintAppIcon(QPainter& p, double size)
{
    using namespace palette;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // The tile: a rounded square with a little margin, as desktop icon sets draw them.
    const double margin = size <= 16 ? 0.5 : size * 0.06;
    const QRectF tile(margin, margin, size - 2 * margin, size - 2 * margin);
    const double radius = tile.width() * 0.2;
    QLinearGradient ground(tile.topLeft(), tile.bottomLeft());
    ground.setColorAt(0.0, kDusk);
    ground.setColorAt(0.55, kNavy);
    ground.setColorAt(1.0, kNight);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(tile, radius, radius);

    // Light from the die pooling on the tile.
    const QPointF centre = tile.center() + QPointF(0, size * 0.01);
    QRadialGradient glowGradient(centre, tile.width() * 0.5);
    glowGradient.setColorAt(0.0, withAlpha(kGoldLight, 0.45));
    glowGradient.setColorAt(0.6, withAlpha(kGold, 0.12));
    glowGradient.setColorAt(1.0, withAlpha(kGold, 0.0));
    p.setBrush(glowGradient);
    p.drawRoundedRect(tile, radius, radius);

    // The die seen face on: a hexagon, its front triangle and the lines from the triangle's
    // corners to the rim.
    const double r = tile.width() * 0.34;
    std::array<QPointF, 6> rim;
    for (int i = 0; i < 6; ++i) {
        const double angle = std::numbers::pi / 2 + i * std::numbers::pi / 3;
        rim[static_cast<std::size_t>(i)] = centre + QPointF(std::cos(angle) * r, -std::sin(angle) * r);
    }
    const double t = r * 0.56;
    const std::array<QPointF, 3> face = {centre + QPointF(0, -t), centre + QPointF(-t * 0.866, t * 0.5),
                                         centre + QPointF(t * 0.866, t * 0.5)};

    QLinearGradient body(rim[0], rim[3]);
    body.setColorAt(0.0, kGoldLight);
    body.setColorAt(0.5, kGold);
    body.setColorAt(1.0, kBronze);
    p.setBrush(body);
    p.setPen(QPen(kGoldWhite, stroke(size, 0.012), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(QPolygonF(QList<QPointF>(rim.begin(), rim.end())));

    QLinearGradient front(face[0], (face[1] + face[2]) / 2);
    front.setColorAt(0.0, kGoldWhite);
    front.setColorAt(1.0, kGoldLight);
    p.setBrush(front);
    const QColor edge = mix(kBronze, kNight, 0.35);
    p.setPen(QPen(edge, stroke(size, 0.022), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(QPolygonF(QList<QPointF>(face.begin(), face.end())));
    // Small icons keep only the outline and the face; the facets would blur into mud.
    if (size >= 32) {
        p.setPen(QPen(edge, stroke(size, 0.016), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(face[0], rim[0]);
        p.drawLine(face[1], rim[2]);
        p.drawLine(face[2], rim[4]);
        p.drawLine(face[0], rim[1]);
        p.drawLine(face[0], rim[5]);
        p.drawLine(face[1], rim[3]);
        p.drawLine(face[2], rim[3]);
        p.drawLine(face[1], rim[1]);
        p.drawLine(face[2], rim[5]);
    }

    // A thin gold keyline around the tile, as on the application's cards.
    if (size >= 48) {
        const double inset = stroke(size, 0.02);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(kGold, 0.55), stroke(size, 0.012)));
        p.drawRoundedRect(tile.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    }
    p.restore();
}

} // namespace talevar::art
