/*
 * Paints a clickable card in two layers: the card itself draws the rounded fill beneath its
 * children, and a transparent overlay child draws the corners, the press or hover tint and the
 * border above them. The overlay reads its colours, radius and state from the card on every paint,
 * so setters only store a value and ask the affected layer to repaint. The overlay has to match
 * the card's size and stay the topmost child, which resizeEvent and childEvent see to.
 */
#include "ui/widgets/tappable_card.h"

#include "ui/kit/theme.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace talevar {

namespace detail {

// Drawn above the card's children; takes no input.
class CardFrameOverlay final : public QWidget {
public:
    explicit CardFrameOverlay(TappableCard* card) : QWidget(card), m_card(card) {
        // The overlay covers the whole card, so without this it would take the clicks and hover
        // meant for the card and its children.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal radius = m_card->cornerRadius();
        const QRectF outer = rect();
        // Half a pixel in, so a one-pixel pen centred on the edge fills whole pixels: on a card
        // 100 wide the edge runs at 0.5 and 99.5, and the pen covers 0 to 1 and 99 to 100.
        const QRectF inner = outer.adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath rounded;
        rounded.addRoundedRect(inner, radius, radius);

        QPainterPath corners;
        corners.addRect(outer);
        // Only the area between the square bounds and the rounded shape is filled. It hides the
        // corners of children that reach the card's edge, so outsideColor has to match what lies
        // behind the card.
        p.fillPath(corners.subtracted(rounded), m_card->outsideColor());

        // A pressed card is normally under the mouse as well, so the press is tested first and the
        // two tints never add up.
        if (m_card->isDown())
            p.fillPath(rounded, theme::color(ColorRole::Overlay, 20));
        else if (m_card->underMouse())
            p.fillPath(rounded, theme::color(ColorRole::Overlay, 10));

        const bool focused = m_card->hasFocus() && m_card->focusPolicy() != Qt::NoFocus;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(focused ? theme::color(ColorRole::AccentLight) : m_card->borderColor(), focused ? 2.0 : 1.0));
        // The focus pen is two pixels wide and therefore needs a full pixel of inset to stay
        // inside the widget.
        p.drawRoundedRect(focused ? outer.adjusted(1, 1, -1, -1) : inner, radius, radius);
    }

private:
    TappableCard* m_card;
};

} // namespace detail

TappableCard::TappableCard(QWidget* parent)
    : QAbstractButton(parent), m_fill(ColorRole::Surface), m_border(ColorRole::Outline), m_outside(ColorRole::Background) {
    setFocusPolicy(Qt::StrongFocus);
    // A card narrows with the list that holds it, down to its content's minimum (its texts
    // elide or reflow); a button's usual policy would keep it at its natural width and let
    // the list cut it off.
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_overlay = new detail::CardFrameOverlay(this);
}

QColor TappableCard::fillColor() const {
    // Looked up on each call, so a repaint uses whatever colour the theme gives at that moment.
    return theme::color(m_fill);
}

QColor TappableCard::borderColor() const {
    return theme::color(m_border);
}

QColor TappableCard::outsideColor() const {
    return theme::color(m_outside);
}

void TappableCard::setFillColor(RoleColor color) {
    m_fill = color;
    update();
}

void TappableCard::setBorderColor(RoleColor color) {
    m_border = color;
    // The border belongs to the overlay, so the fill need not be asked to repaint.
    m_overlay->update();
}

void TappableCard::setOutsideColor(RoleColor color) {
    m_outside = color;
    m_overlay->update();
}

void TappableCard::setCornerRadius(int radius) {
    m_radius = radius;
    // Both layers use the radius: the fill here, the corners and border in the overlay.
    update();
    m_overlay->update();
}

void TappableCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

void TappableCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter clicks at once; Space is left to the base class.
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TappableCard::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // No layout manages the overlay, so its size is set by hand here.
    m_overlay->setGeometry(rect());
    m_overlay->raise();
}

// Creating the overlay in the constructor also sends a child event, before m_overlay has been
// assigned, hence the null test.
void TappableCard::childEvent(QChildEvent* event) {
    QAbstractButton::childEvent(event);
    // Children added later (by a layout) must not cover the frame.
    if (event->added() && m_overlay && event->child() != m_overlay && event->child()->isWidgetType())
        m_overlay->raise();
}

bool TappableCard::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Hover and focus show only in the overlay. The event still goes on to the base class
        // below.
        m_overlay->update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

} // namespace talevar
