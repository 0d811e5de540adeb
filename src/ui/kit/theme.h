#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;
class QApplication;

// The look of the application in one place: colours, type, sizes and durations, plus
// applyTheme(), which installs the dark palette and the shared style sheet.
namespace talevar::theme {

// Colours. Opaque unless the name says otherwise.
inline const QColor background{0x0B, 0x11, 0x20};    // page behind everything
inline const QColor surface{0x1E, 0x29, 0x3B};       // sheets, cards, app bar
inline const QColor surfaceHigh{0x27, 0x34, 0x49};   // raised parts on a surface (hover, tiles)
inline const QColor surfaceLow{0x11, 0x18, 0x27};    // wells and insets on a surface
inline const QColor outline{0x33, 0x41, 0x55};       // hairlines and card borders
inline const QColor outlineStrong{0x47, 0x55, 0x69}; // scroll handles, drag handle
inline const QColor gold{0xD4, 0xAF, 0x37};          // the accent
inline const QColor goldLight{0xE3, 0xC5, 0x62};     // accent when hovered
inline const QColor goldDark{0x9E, 0x7B, 0x35};      // accent borders, pressed accent
inline const QColor onGold{0x0B, 0x11, 0x20};        // text and icons on a gold fill
inline const QColor textPrimary{0xE5, 0xE9, 0xF0};
inline const QColor textSecondary{0xCB, 0xD5, 0xE1};
inline const QColor textMuted{0x94, 0xA3, 0xB8};
inline const QColor danger{0xEF, 0x44, 0x44};
inline const QColor dangerLight{0xFC, 0xA5, 0xA5};
inline const QColor success{0x10, 0xB9, 0x81};
inline const QColor scrim{0x00, 0x00, 0x00, 0x8C}; // behind modal sheets, 55 %
inline const QColor snackBarSurface{0x33, 0x41, 0x55};
inline const QColor focusRing{0xF6, 0xDC, 0x7A};   // keyboard focus, on dark and gold alike

// Sizes in logical pixels.
inline constexpr int radiusSmall = 8;
inline constexpr int radiusMedium = 12;
inline constexpr int radiusLarge = 16;
inline constexpr int sheetCornerRadius = 24;
inline constexpr int sheetMaxWidth = 720;
inline constexpr double sheetMaxHeightFactor = 0.99;
inline constexpr int spacingSmall = 4;
inline constexpr int spacing = 8;
inline constexpr int spacingLarge = 16;
inline constexpr int spacingHuge = 24;
inline constexpr int iconSize = 24;
inline constexpr int iconSizeSmall = 16;

// Durations in milliseconds. Everything that moves stays short.
inline constexpr int animationShort = 150;
inline constexpr int animationMedium = 200;

// Type sizes in points.
inline constexpr qreal fontSizeSmall = 8.5;
inline constexpr qreal fontSizeBody = 10.0;
inline constexpr qreal fontSizeTitle = 13.0;
inline constexpr qreal fontSizeHeadline = 17.0;

// The interface face (a clean sans).
QFont uiFont(qreal pointSize = fontSizeBody, QFont::Weight weight = QFont::Normal);
// Small letter-spaced capitals for labels and section headings ("AVAILABLE ACTIONS").
QFont capsFont(qreal pointSize = fontSizeSmall, QFont::Weight weight = QFont::Bold);
// The story text face: asks for Georgia, then installed serifs of similar shape.
QFont storyFont(qreal pointSize = 12.0);
// The first family of storyFont() that is installed, for tests and diagnostics.
QString storyFontFamily();

// The story text size in points: storyTextBasePoints grown or shrunk with the system's text
// size (systemPoints against the platform's usual size) and then by the reader's own scale.
inline constexpr qreal storyTextBasePoints = 13.0;
qreal storyTextPointSize(qreal readerScale, qreal systemPoints);
// The size of the platform's general font in points (the user's system text size).
qreal systemTextPointSize();

// Named looks for push buttons, set through the "variant" property the style sheet reads.
enum class ButtonVariant {
    Primary, // gold fill, dark text: the one main action of a screen or sheet
    Outline, // gold outline and text
    Text,    // gold text only
    Danger,  // red fill, light text
};
void setButtonVariant(QAbstractButton* button, ButtonVariant variant);

// Installs the Fusion style, the dark palette, the interface font, the icon font and the
// shared style sheet on the application. Safe to call more than once.
void applyTheme(QApplication& app);

// "#RRGGBB" or "rgba(r, g, b, a)" for use inside style sheets.
QString cssColor(const QColor& color);

} // namespace talevar::theme
