#pragma once

#include <QAbstractButton>
#include <QColor>

namespace talevar {

namespace detail {
class CardFrameOverlay;
}

// A rounded card that is one tap target as a whole: whatever it holds (pictures, labels,
// non-clickable chips) lets clicks through to it. It takes the Tab focus and Enter, Return
// or Space activate it (clicked()). Children that are buttons themselves keep their clicks.
// A frame drawn above the children rounds their corners off (in the colour of what lies
// around the card) and shows the border, hover, press and focus states.
class TappableCard : public QAbstractButton {
    Q_OBJECT
public:
    explicit TappableCard(QWidget* parent = nullptr);

    void setFillColor(const QColor& color);
    void setBorderColor(const QColor& color);
    // The colour behind the card, painted into the rounded-off corners.
    void setOutsideColor(const QColor& color);
    void setCornerRadius(int radius);

    QColor fillColor() const { return m_fill; }
    QColor borderColor() const { return m_border; }
    QColor outsideColor() const { return m_outside; }
    int cornerRadius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool event(QEvent* event) override;

private:
    detail::CardFrameOverlay* m_overlay = nullptr;
    QColor m_fill;
    QColor m_border;
    QColor m_outside;
    int m_radius = 12;
};

} // namespace talevar
