#pragma once

#include "ui/kit/palette.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>

class QPainter;

namespace talevar {

class MapCanvasPainter;

// How the map is seen: canvas point p shows at scale * p + translation in a viewport of the
// given logical size; canvasSize is the size the painter is given.
struct MapViewTransform {
    QSizeF canvasSize;
    double scale = 1.0;
    QPointF translation;
    QSize viewport;
};

// The map drawn once into a picture at one zoom and device pixel ratio, so that a pan only
// copies pixels. The picture holds the whole map when it is at most maxViewports times the
// viewport's size, else the part within a margin around the viewport that keeps it so (a
// large map costs in proportion to the area drawn, so the picture is bounded to keep a zoom
// quick); beyond the map there is only background, which is filled, not kept.
//
// The picture is drawn again when the zoom, the ratio, the viewport or the canvas size
// changes, when the map's palette changes, when the view moves by a fraction of a device pixel, when it shows a part of the
// map the picture lacks, or after invalidate(). It shows what painting the map straight into
// the viewport shows, but for antialiasing where QPainter cuts a line at the device's edge.
class MapPictureCache {
public:
    static constexpr double kDefaultMaxViewports = 4;

    explicit MapPictureCache(double maxViewports = kDefaultMaxViewports) : m_maxViewports(maxViewports) {}

    // Fills the viewport (logical coordinates of painter, origin top-left) with the map.
    // The device pixel ratio is that of the painter's device.
    void paint(QPainter& painter, const MapCanvasPainter& map, const MapViewTransform& view);
    // Forgets the picture: the next paint draws the map again (a new painter).
    void invalidate() { m_picture = QImage(); }
    // How many times the map has been drawn into a picture.
    int renderCount() const { return m_renders; }
    // The picture's size in device pixels (empty before the first).
    QSize pictureSize() const { return m_picture.size(); }

private:
    void render(const MapCanvasPainter& map, const MapViewTransform& view, qreal dpr, const QRect& mapPixels);

    double m_maxViewports;
    QImage m_picture;
    MapViewTransform m_view; // the view the picture was drawn for
    Palette m_palette;       // and the colours
    qreal m_dpr = 1.0;
    QPoint m_origin;         // the viewport's device pixel that picture pixel (0, 0) showed then
    int m_renders = 0;
};

} // namespace talevar
