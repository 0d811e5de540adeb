#pragma once

#include "ui/kit/palette.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;
class QPainter;
class QRectF;
class QWidget;

// Material icon glyphs drawn from the icon font embedded in the resources. Icons are named
// as in the Material catalogue ("auto_stories"); the font's ligatures turn a name into its
// glyph. Style variants this font lacks ("_outlined") fall back to the filled glyph, except
// the outlined variants that drawsOutlinedVariant() names: those are drawn from the filled
// glyph's shape (its body as an edge, its cut-out details filled), as the outlined set has them.
namespace talevar {

// Family of the embedded icon font, registering it with the font database on first use. Empty
// if it could not be loaded. Needs the application object (the UI thread). Icons are drawn
// without it; it is there for text set in the icon font.
QString materialIconFamily();
// Reads the embedded icon font and its ligature table into memory, on any thread, before the
// application object exists if need be.
void readMaterialIconFontAhead();
// The icon font at a pixel size, as a font for text (see materialIconFamily()).
QFont materialIconFont(int pixelSize);

// The name actually drawn for an icon name: the name itself when the font has it,
// else the filled glyph of a style variant ("explore_outlined" -> "explore"), else
// "help_outline".
QString resolveMaterialIconName(const QString& name);
// True when the name (without substitution) shapes into a single glyph of the font.
bool hasMaterialGlyph(const QString& name);
// True for an outlined variant that is drawn rather than taken from the font.
bool drawsOutlinedVariant(const QString& name);

// Draws an icon centred in rect at the given pixel size.
void paintMaterialIcon(QPainter& painter, const QRectF& rect, const QString& name,
                       const QColor& color, int pixelSize);

// A square pixmap of the icon, size in logical pixels, sharp at the given device pixel ratio.
QPixmap materialPixmap(const QString& name, const QColor& color, int size,
                       qreal devicePixelRatio = 2.0);
// An icon for buttons and actions, in the active palette's colour for the role when it is
// drawn. The disabled look is the colour at 38 % opacity.
QIcon materialIcon(const QString& name, RoleColor color, int size);
// A fixed-size label showing the icon, drawn again after a theme change; objectName left to
// the caller.
QLabel* materialIconLabel(const QString& name, RoleColor color, int size,
                          QWidget* parent = nullptr);

} // namespace talevar
