#include "mapdraw/map_picture_cache.h"

#include "mapdraw/map_canvas_painter.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>

namespace talevar {

namespace {

// A pan whose device-pixel shift is this close to whole numbers is taken as whole: the
// picture moved by it matches a fresh drawing.
constexpr double kWholePixelTolerance = 1e-6;
// Antialiasing reaches this many device pixels beyond the shapes the map draws.
constexpr int kBleedPixels = 2;

std::optional<QPoint> wholeDeviceShift(const QPointF& from, const QPointF& to, qreal dpr) {
    const QPointF shift = (to - from) * dpr;
    const double x = std::round(shift.x()), y = std::round(shift.y());
    if (std::abs(shift.x() - x) > kWholePixelTolerance || std::abs(shift.y() - y) > kWholePixelTolerance)
        return std::nullopt;
    return QPoint(int(x), int(y));
}

QSize devicePixels(const QSize& logical, qreal dpr) {
    return QSize(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr)));
}

// Where the map draws anything, in the viewport's device pixels.
QRect mapDevicePixels(const MapCanvasPainter& map, const MapViewTransform& view, qreal dpr) {
    const QRectF bounds = map.bounds(view.canvasSize);
    if (bounds.isEmpty())
        return QRect();
    const QRectF device((view.translation + bounds.topLeft() * view.scale) * dpr, bounds.size() * view.scale * dpr);
    return device.toAlignedRect().adjusted(-kBleedPixels, -kBleedPixels, kBleedPixels, kBleedPixels);
}

// The widest margin around the viewport that keeps (w + 2m) x (h + 2m) within maxViewports
// times w x h.
int marginWithin(const QSize& viewport, double maxViewports) {
    const double w = viewport.width(), h = viewport.height();
    const double discriminant = (w + h) * (w + h) - 4 * (w * h - maxViewports * w * h);
    if (discriminant < 0)
        return 0;
    return std::max(0, int(std::floor((std::sqrt(discriminant) - (w + h)) / 4)));
}

} // namespace

void MapPictureCache::paint(QPainter& painter, const MapCanvasPainter& map, const MapViewTransform& view) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRect viewportPixels(QPoint(0, 0), devicePixels(view.viewport, dpr));
    const QRect mapPixels = mapDevicePixels(map, view, dpr);
    std::optional<QPoint> shift;
    if (!m_picture.isNull() && dpr == m_dpr && view.scale == m_view.scale && view.canvasSize == m_view.canvasSize &&
        view.viewport == m_view.viewport && map.palette() == m_palette)
        shift = wholeDeviceShift(m_view.translation, view.translation, dpr);
    const QRect needed = viewportPixels & mapPixels;
    if (!needed.isEmpty() && (!shift || !QRect(m_origin + *shift, m_picture.size()).contains(needed))) {
        render(map, view, dpr, mapPixels);
        shift = QPoint(0, 0);
    }
    const QRect shown = shift ? QRect(m_origin + *shift, m_picture.size()) : QRect();

    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), view.viewport));
    // Beyond the picture there is only background.
    for (const QRect& rest : QRegion(viewportPixels).subtracted(QRegion(shown)))
        painter.fillRect(QRectF(QPointF(rest.topLeft()) / dpr, QSizeF(rest.size()) / dpr),
                         map.palette().color(ColorRole::MapBackground));
    if (shown.intersects(viewportPixels))
        painter.drawImage(QPointF(shown.topLeft()) / dpr, m_picture);
    painter.restore();
}

void MapPictureCache::render(const MapCanvasPainter& map, const MapViewTransform& view, qreal dpr,
                             const QRect& mapPixels) {
    const QRect viewportPixels(QPoint(0, 0), devicePixels(view.viewport, dpr));
    const int margin = marginWithin(viewportPixels.size(), m_maxViewports);
    const QRect area = viewportPixels.adjusted(-margin, -margin, margin, margin) & mapPixels;
    // Opaque, so that showing it is a plain copy.
    m_picture = QImage(area.size(), QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(dpr);
    m_picture.fill(map.palette().color(ColorRole::MapBackground));
    m_palette = map.palette();
    m_origin = area.topLeft();
    m_view = view;
    m_dpr = dpr;
    ++m_renders;

    // Picture pixel q shows viewport device pixel q + m_origin: the viewport's transformation
    // moved by a whole number of device pixels.
    const QPointF offset = view.translation - QPointF(m_origin) / dpr;
    const double bleed = kBleedPixels / dpr;
    const QRectF logical(-bleed, -bleed, m_picture.width() / dpr + 2 * bleed, m_picture.height() / dpr + 2 * bleed);
    const QRectF exposed((logical.topLeft() - offset) / view.scale, logical.size() / view.scale);

    QPainter painter(&m_picture);
    painter.translate(offset);
    painter.scale(view.scale, view.scale);
    map.paint(painter, view.canvasSize, exposed);
}

} // namespace talevar
