#pragma once

#include <QGradientStops>
#include <QWidget>

namespace talevar {

// A gradient laid over a picture so that the text on it stays readable. Takes no input.
// Stops run from the top edge to the bottom (vertical) or from the left edge to the right.
class GradientShade : public QWidget {
    Q_OBJECT
public:
    GradientShade(Qt::Orientation orientation, const QGradientStops& stops, QWidget* parent = nullptr);

    const QGradientStops& stops() const { return m_stops; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    QGradientStops m_stops;
};

// Keeps child covering its parent's whole area (inset by margins) as the parent resizes,
// for pictures and shades behind a layout's content. Lower layers are created first.
void keepFillingParent(QWidget* child, const QMargins& margins = {});

} // namespace talevar
