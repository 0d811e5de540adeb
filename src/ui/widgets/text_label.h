#pragma once

#include "ui/kit/palette.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace talevar {

// A plain-text label in a font and colour of its own. The colour holds inside buttons too,
// where a label would otherwise draw in the button's text colour, and follows theme changes.
QLabel* makeTextLabel(const QString& text, const QFont& font, RoleColor color, QWidget* parent = nullptr);
// The same, centred and wrapping onto as many lines as it needs.
QLabel* makeCentredTextLabel(const QString& text, const QFont& font, RoleColor color, QWidget* parent = nullptr);
// Changes the colour of a label, made by makeTextLabel or not.
void setTextLabelColor(QLabel* label, RoleColor color);

} // namespace talevar
