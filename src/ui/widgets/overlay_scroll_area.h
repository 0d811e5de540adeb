#pragma once

#include <QScrollArea>

class QScrollBar;

namespace talevar {

// A scroll area whose scroll bars float over the content's edge instead of taking room
// from it, so the content keeps the exact size the layout gave it. A bar shows only while
// there is something to scroll in its direction; wheel, keys and dragging the bar scroll.
// A plain wheel scrolls sideways when only that direction has something to scroll.
class OverlayScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit OverlayScrollArea(QWidget* parent = nullptr);

    // The bars the reader sees (the area's own bars stay hidden and keep the range).
    QScrollBar* visibleVerticalBar() const { return m_vertical; }
    QScrollBar* visibleHorizontalBar() const { return m_horizontal; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QScrollBar* makeOverlay(QScrollBar* source, Qt::Orientation orientation);
    void placeBars();

    QScrollBar* m_vertical = nullptr;
    QScrollBar* m_horizontal = nullptr;
};

} // namespace talevar
