#pragma once

#include <QAbstractButton>
#include "ui/kit/palette.h"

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

    void setFillColor(RoleColor color);
    void setBorderColor(RoleColor color);
    // The colour behind the card, painted into the rounded-off corners.
    void setOutsideColor(RoleColor color);
    void setCornerRadius(int radius);

    QColor fillColor() const;
    QColor borderColor() const;
    QColor outsideColor() const;
    int cornerRadius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool event(QEvent* event) override;

private:
    detail::CardFrameOverlay* m_overlay = nullptr;
    RoleColor m_fill;
    RoleColor m_border;
    RoleColor m_outside;
    int m_radius = 12;
};

} // namespace talevar
