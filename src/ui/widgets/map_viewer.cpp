/*
 * Shows a painted map under a scale and a translation, and turns mouse, wheel, touch and key input
 * into changes of those two. Input handlers go through panBy() and zoomBy(), which request a
 * repaint; paintEvent() then hands the transformation to the picture cache. Hit tests and tooltips
 * use the same transformation, backwards and forwards. The viewer does not choose its starting
 * position: it emits laidOut() and fitRequested(), and a listener can answer with
 * setTranslation().
 */
#include "ui/widgets/map_viewer.h"

#include "ui/kit/theme.h"

#include <QApplication>
#include <QGestureEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace talevar {

namespace {

constexpr double kKeyPanStep = 40;
constexpr double kKeyZoomStep = 1.25;
// One notch of a mouse wheel (120 units) zooms by this factor.
constexpr double kWheelZoomPerNotch = 1.15;

} // namespace

MapViewer::MapViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mapViewer"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Map"));
    setAccessibleDescription(QStringLiteral("Arrows pan, + and - zoom, 0 centres the current room"));
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // The picture covers every pixel, background included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    grabGesture(Qt::PinchGesture);
}

MapViewer::~MapViewer() = default;

void MapViewer::setPainter(std::unique_ptr<MapCanvasPainter> painter, const QSizeF& canvasSize) {
    // The palette is set before the comparison below, so shouldRepaint() sees the new painter as
    // it would be drawn.
    if (painter)
        painter->setPalette(theme::ThemeManager::instance().palette());
    const bool changed = !m_painter || !painter || painter->shouldRepaint(*m_painter) || canvasSize != m_canvasSize;
    m_painter = std::move(painter);
    m_canvasSize = canvasSize;
    // Dropped even when no repaint is requested, because the picture came from the previous
    // painter.
    m_picture.invalidate();
    if (changed)
        update();
}

void MapViewer::setTranslation(const QPointF& translation) {
    m_scale = 1.0;
    m_translation = translation;
    update();
}

void MapViewer::panBy(const QPointF& delta) {
    m_translation += delta;
    update();
}

void MapViewer::zoomBy(double factor, const QPointF& anchor) {
    // At scale 2 a factor of 1.5 would give 3, so the result stops at 2.5.
    const double scale = std::clamp(m_scale * factor, kMinScale, kMaxScale);
    // Keep the canvas point under the anchor where it is.
    const QPointF canvasPoint = (anchor - m_translation) / m_scale;
    // With the anchor at 100, a translation of 20 and scale 1, the canvas point is 80. At scale 2
    // the translation becomes 100 - 160 = -60, and 80 * 2 - 60 is 100 again.
    m_scale = scale;
    m_translation = anchor - canvasPoint * m_scale;
    update();
}

QSizeF MapViewer::canvasSize() const {
    return QSizeF(std::min(m_canvasSize.width(), double(width())), std::min(m_canvasSize.height(), double(height())));
}

std::optional<MapCanvasPainter::RoomHit> MapViewer::roomAt(const QPointF& viewerPoint) const {
    if (!m_painter)
        return std::nullopt;
    // Undoes the display transformation, since the painter knows rooms only in canvas coordinates.
    return m_painter->roomAt((viewerPoint - m_translation) / m_scale);
}

void MapViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_painter) {
        painter.fillRect(rect(), theme::color(ColorRole::MapBackground));
        return;
    }
    // The active palette, looked up now: the picture is drawn again when it differs.
    m_painter->setPalette(theme::ThemeManager::instance().palette());
    m_picture.paint(painter, *m_painter, {canvasSize(), m_scale, m_translation, size()});
}

// Returns true in either case, so event() does not pass the tooltip on to QWidget. Ignoring the
// event where there is no named room lets Qt offer it to the parent widget.
bool MapViewer::showRoomToolTip(QHelpEvent* event) {
    const std::optional<MapCanvasPainter::RoomHit> room = roomAt(event->pos());
    if (!room || room->name.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The tip stays while the pointer is over the same room.
    const QRectF square = MapCanvasPainter::roomRect(room->center);
    // Maps the room to viewer coordinates: a corner at 10 with scale 2 and translation 5 is shown
    // at 25.
    const QRect shown = QRectF(square.topLeft() * m_scale + m_translation, square.size() * m_scale).toAlignedRect();
    QToolTip::showText(event->globalPos(), room->name, this, shown);
    return true;
}

void MapViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A set m_pressAt also means that the left button is held; the move and release handlers do
    // nothing without it.
    m_pressAt = event->position();
    m_lastDragAt = event->position();
    m_dragging = false;
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void MapViewer::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressAt)
        return;
    // Small movements still count as a tap. Since m_lastDragAt stays at the press point until the
    // drag starts, the first pan covers the whole distance: with a threshold of 10, moves to 4 and
    // 8 pixels do nothing and one to 11 pans by 11.
    if (!m_dragging && (event->position() - *m_pressAt).manhattanLength() >= QApplication::startDragDistance())
        m_dragging = true;
    if (m_dragging) {
        panBy(event->position() - m_lastDragAt);
        m_lastDragAt = event->position();
    }
}

void MapViewer::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return;
    const bool tap = !m_dragging;
    // The drag state is cleared before the parent gets its events, so whatever they trigger finds
    // the viewer idle.
    m_pressAt.reset();
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    if (!tap || !parentWidget())
        return;
    // Rooms take no taps: the press and release go to what holds the map, as if the map
    // were not there.
    const QPointF at = mapTo(parentWidget(), event->position().toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, at, event->globalPosition(), Qt::LeftButton, Qt::LeftButton,
                      event->modifiers());
    QMouseEvent release(QEvent::MouseButtonRelease, at, event->globalPosition(), Qt::LeftButton, Qt::NoButton,
                        event->modifiers());
    QApplication::sendEvent(parentWidget(), &press);
    QApplication::sendEvent(parentWidget(), &release);
}

void MapViewer::wheelEvent(QWheelEvent* event) {
    // Using notches as an exponent makes fine steps add up: four events of 30 units zoom by 1.15
    // in total, like one of 120. A purely sideways turn gives 0 and is ignored.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    zoomBy(std::pow(kWheelZoomPerNotch, notches), event->position());
    event->accept();
}

void MapViewer::keyPressEvent(QKeyEvent* event) {
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    // Arrows move the view, so the canvas shifts the opposite way: Left pushes it 40 pixels to the
    // right.
    case Qt::Key_Left:
        panBy({kKeyPanStep, 0});
        break;
    case Qt::Key_Right:
        panBy({-kKeyPanStep, 0});
        break;
    case Qt::Key_Up:
        panBy({0, kKeyPanStep});
        break;
    case Qt::Key_Down:
        panBy({0, -kKeyPanStep});
        break;
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so zooming in works without Shift too.
    case Qt::Key_Equal:
        zoomBy(kKeyZoomStep, centre);
        break;
    case Qt::Key_Minus:
        zoomBy(1 / kKeyZoomStep, centre);
        break;
    case Qt::Key_0:
        emit fitRequested();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void MapViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit laidOut();
}

bool MapViewer::event(QEvent* event) {
    if (event->type() == QEvent::Gesture) {
        auto* gesture = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gesture->gesture(Qt::PinchGesture))) {
            // scaleFactor() is the change since the last gesture event, so it can be multiplied
            // onto the current scale.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomBy(pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            gesture->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        // Touchpad pinch on platforms that report it natively: value is the scale change.
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() == Qt::ZoomNativeGesture) {
            // A value of 0.1 zooms by 1.1, and -0.1 by 0.9.
            zoomBy(1 + native->value(), native->position());
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip)
        return showRoomToolTip(static_cast<QHelpEvent*>(event));
    // A viewer shown again at an unchanged size may get no resize event, so showing is announced
    // as well.
    if (event->type() == QEvent::Show)
        emit laidOut();
    return QWidget::event(event);
}

} // namespace talevar
