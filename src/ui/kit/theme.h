#pragma once

#include "core/services/reader_settings.h"
#include "ui/kit/palette.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QAbstractButton;
class QApplication;
class QLabel;
class QWidget;

// The look of the application in one place: the active palette, type, sizes and durations,
// plus applyTheme(), which installs the palette and the one application style sheet.
namespace talevar::theme {

// Holds the active palette. Setting another one restyles the application at once: the style
// sheet is generated again, and everything that took a colour when it was built takes it
// again on themeChanged. Painters ask for colours when they paint. UI thread only.
class ThemeManager final : public QObject {
    Q_OBJECT
public:
    static ThemeManager& instance();

    const Palette& palette() const { return m_palette; }
    // Installs palette on the running application (if any) and emits themeChanged, unless it
    // is the active one already.
    void setPalette(const Palette& palette);

    // The reader's text scale (the one of the story text), which the choices and the sheets'
    // body text follow through setReaderFont(). 1.0 is the designed size.
    qreal readerTextScale() const { return m_readerTextScale; }
    void setReaderTextScale(qreal scale);

    // True when the reader asked for less motion: no fades, slides or spinning dice; what
    // would move shows in its final state at once.
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }

signals:
    void themeChanged();
    void readerTextScaleChanged();

private:
    ThemeManager();
    Palette m_palette;
    qreal m_readerTextScale = 1.0;
    bool m_reduceMotion = false;
};

// A colour of the active palette, looked up now.
QColor color(RoleColor role);
QColor color(ColorRole role, int alpha);

// Runs apply now and again after every theme change, for as long as context lives: for what
// takes a colour when it is built (icon pixmaps, a widget's own palette).
void bindColors(QObject* context, std::function<void()> apply);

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
// The story text face the reader chose. OpenDyslexic falls back to the serif where it is
// not installed.
QFont readingFont(ReadingFont font, qreal pointSize = 12.0);

// Gives widget base grown or shrunk by the reader's text scale, now and after every change of
// the scale: the body text of choices and sheets.
void setReaderFont(QWidget* widget, const QFont& base);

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

// Installs the Fusion style, the active palette, the interface font and the application style
// sheet on the application. Safe to call more than once.
void applyTheme(QApplication& app);
// The same with only the style sheet's rules for the controls every screen shares and for the
// campaign library, which is all the first window shows: the application parses the rest, and
// matches every widget against it, only once completeStyleSheet() is called.
void applyThemeForFirstScreen(QApplication& app);
// Installs the whole style sheet after applyThemeForFirstScreen(), which polishes every widget
// made so far again. Does nothing when the whole sheet is in place.
void completeStyleSheet();

// The one application style sheet, worked out from a palette. Widgets take part through
// their object names and the dynamic properties it names ("variant", "textRole", "tone").
QString styleSheet(const Palette& palette);
// Its first part: the rules of the shared controls and of the campaign library.
QString firstScreenStyleSheet(const Palette& palette);

// Colours a label through the style sheet's textRole rules (it has no style sheet of its own).
void setLabelRole(QLabel* label, ColorRole role);
// Sets a dynamic property the style sheet reads and polishes the widget again, which a change
// of such a property needs to show.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);

// "#RRGGBB" or "rgba(r, g, b, a)" for use inside style sheets.
QString cssColor(const QColor& color);

} // namespace talevar::theme
