/*
 * Draws scroll bars on top of the content instead of beside it. The scroll area's own bars stay
 * hidden but still hold the range and value, and each is mirrored by a visible bar that passes its
 * changes back. Resizing puts the visible bars along the viewport's edges again.
 */
#include "ui/widgets/overlay_scroll_area.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollBar>

namespace talevar {

namespace {

constexpr int kBarThickness = 10;

} // namespace

OverlayScrollArea::OverlayScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The real bars keep range and value but never take room from the viewport.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_vertical = makeOverlay(verticalScrollBar(), Qt::Vertical);
    m_vertical->setObjectName(QStringLiteral("overlayVerticalBar"));
    m_horizontal = makeOverlay(horizontalScrollBar(), Qt::Horizontal);
    m_horizontal->setObjectName(QStringLiteral("overlayHorizontalBar"));
}

QScrollBar* OverlayScrollArea::makeOverlay(QScrollBar* source, Qt::Orientation orientation) {
    auto* bar = new QScrollBar(orientation, this);
    bar->hide();
    // Shows the bar only while there is something to scroll, and raises it above the viewport.
    const auto syncRange = [bar, source](int min, int max) {
        bar->setRange(min, max);
        bar->setPageStep(source->pageStep());
        bar->setSingleStep(source->singleStep());
        bar->setVisible(max > min);
        bar->raise();
    };
    connect(source, &QScrollBar::rangeChanged, bar, syncRange);
    // Values flow both ways without looping, because QScrollBar::setValue() emits nothing when the
    // value is unchanged.
    connect(source, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    connect(bar, &QScrollBar::valueChanged, source, &QScrollBar::setValue);
    // Applies the present range at once, as rangeChanged reports only later changes.
    syncRange(source->minimum(), source->maximum());
    return bar;
}

void OverlayScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeBars();
}

void OverlayScrollArea::wheelEvent(QWheelEvent* event) {
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    if (vertical->maximum() == vertical->minimum() && horizontal->maximum() > horizontal->minimum()) {
        // A wheel without a sideways axis still moves a strip that only scrolls sideways.
        QCoreApplication::sendEvent(horizontal, event);
        return;
    }
    QScrollArea::wheelEvent(event);
}

void OverlayScrollArea::placeBars() {
    const QRect area = viewport()->geometry();
    // For a viewport from 0 with width 300, right() is 299, so the bar starts at 290 and covers
    // the last 10 pixels.
    m_vertical->setGeometry(area.right() + 1 - kBarThickness, area.top(), kBarThickness, area.height());
    m_horizontal->setGeometry(area.left(), area.bottom() + 1 - kBarThickness, area.width(), kBarThickness);
    // The bars are siblings of the viewport and must be raised to stay visible; where they cross,
    // the horizontal one is on top.
    m_vertical->raise();
    m_horizontal->raise();
}

} // namespace talevar
