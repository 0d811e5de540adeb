/*
 * Paints a linear gradient in palette colours, and offers a helper that keeps a widget the size of
 * its parent without a layout. Colours are stored as roles and resolved at each paint, so a
 * repaint after a palette change picks up the new ones.
 */
#include "ui/widgets/gradient_shade.h"

#include "ui/kit/theme.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

namespace talevar {

namespace {

class FillParentFilter final : public QObject {
public:
    FillParentFilter(QWidget* child, const QMargins& margins) : QObject(child), m_child(child), m_margins(margins) {}

    // Checks the current parent, so a child moved elsewhere stops following the old one. Returning
    // false lets the parent handle its own resize as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == m_child->parentWidget())
            m_child->setGeometry(m_child->parentWidget()->rect().marginsRemoved(m_margins));
        return false;
    }

private:
    QWidget* m_child;
    QMargins m_margins;
};

} // namespace

GradientShade::GradientShade(Qt::Orientation orientation, std::vector<Stop> stops, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_stops(std::move(stops)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

QGradientStops GradientShade::stops() const {
    QGradientStops stops;
    stops.reserve(qsizetype(m_stops.size()));
    for (const auto& [at, color] : m_stops)
        stops.append({at, theme::color(color)});
    return stops;
}

void GradientShade::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPointF end = m_orientation == Qt::Vertical ? QPointF(0, height()) : QPointF(width(), 0);
    QLinearGradient gradient(QPointF(0, 0), end);
    gradient.setStops(stops());
    p.fillRect(rect(), gradient);
}

void keepFillingParent(QWidget* child, const QMargins& margins) {
    QWidget* parent = child ? child->parentWidget() : nullptr;
    if (!parent)
        return;
    // The filter is owned by the child and goes away with it. The geometry is also set once now,
    // because the filter acts only on later resizes.
    parent->installEventFilter(new FillParentFilter(child, margins));
    child->setGeometry(parent->rect().marginsRemoved(margins));
}

} // namespace talevar
