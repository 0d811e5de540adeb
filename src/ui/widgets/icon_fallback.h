#pragma once

#include "ui/kit/palette.h"

#include <QColor>
#include <QString>

class QWidget;

namespace talevar {

// A picture's stand-in: a Material icon centred on a dark fill (a person for portraits,
// an inventory box for items). Hand it to DynamicAssetImage::setFallback.
QWidget* makeIconFallback(const QString& iconName, int iconSize, RoleColor fill);

// A stand-in that shows nothing, for pictures that are only decoration.
QWidget* makeEmptyFallback();

} // namespace talevar
