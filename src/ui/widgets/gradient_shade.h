#pragma once

#include "ui/kit/palette.h"

#include <QGradientStops>
#include <QWidget>

#include <utility>
#include <vector>

namespace talevar {

// A gradient laid over a picture so that the text on it stays readable. Takes no input.
// Stops run from the top edge to the bottom (vertical) or from the left edge to the right.
class GradientShade : public QWidget {
    Q_OBJECT
public:
    // A stop: where it is, from 0 to 1, and its colour as a role of the active palette.
    using Stop = std::pair<qreal, RoleColor>;
    GradientShade(Qt::Orientation orientation, std::vector<Stop> stops, QWidget* parent = nullptr);

    // The stops in the active palette's colours.
    QGradientStops stops() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    std::vector<Stop> m_stops;
};

// Keeps child covering its parent's whole area (inset by margins) as the parent resizes,
// for pictures and shades behind a layout's content. Lower layers are created first.
void keepFillingParent(QWidget* child, const QMargins& margins = {});

} // namespace talevar
