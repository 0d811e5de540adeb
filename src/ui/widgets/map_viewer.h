#pragma once

#include "mapdraw/map_canvas_painter.h"
#include "mapdraw/map_picture_cache.h"

#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

class QHelpEvent;

namespace talevar {

// Pan-and-zoom viewer of the location map. Shows a canvas painted by a MapCanvasPainter under
// a translation and a uniform scale (0.4 to 2.5), clipped to its own bounds, on the map's
// background. The map is drawn once per painter, zoom and size into a picture that pans
// follow by copying. Dragging pans, the wheel and a pinch zoom; from the keyboard the arrows
// pan, + and - zoom and 0 asks for the initial fit again (fitRequested). A tap that does not
// drag is passed on to the parent. Hovering a room shows its full name as a tooltip.
class MapViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinScale = 0.4;
    static constexpr double kMaxScale = 2.5;

    explicit MapViewer(QWidget* parent = nullptr);
    ~MapViewer() override;

    // Takes a new painter and the canvas size it asks for; repaints when the painter says so.
    void setPainter(std::unique_ptr<MapCanvasPainter> painter, const QSizeF& canvasSize);

    // Canvas point p is shown at scale() * p + translation().
    double scale() const { return m_scale; }
    QPointF translation() const { return m_translation; }
    // Replaces the transformation by a pure translation at scale 1.
    void setTranslation(const QPointF& translation);
    void panBy(const QPointF& delta);
    // Multiplies the scale (kept within range) around a point of the viewer.
    void zoomBy(double factor, const QPointF& anchor);
    // The size the canvas is given: what it asks for, within the viewer's own size.
    QSizeF canvasSize() const;
    // The room under a point of the viewer, or nothing.
    std::optional<MapCanvasPainter::RoomHit> roomAt(const QPointF& viewerPoint) const;
    const MapPictureCache& pictureCache() const { return m_picture; }

signals:
    void fitRequested();
    // The viewer got its size (shown or resized).
    void laidOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool showRoomToolTip(QHelpEvent* event);

    std::unique_ptr<MapCanvasPainter> m_painter;
    MapPictureCache m_picture;
    QSizeF m_canvasSize;
    double m_scale = 1.0;
    QPointF m_translation;
    std::optional<QPointF> m_pressAt;
    QPointF m_lastDragAt;
    bool m_dragging = false;
};

} // namespace talevar
