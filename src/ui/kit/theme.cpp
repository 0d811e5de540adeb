/*
 * Turns the active palette into what the application draws with: a QPalette for Qt's own controls,
 * one style sheet text, and single colours for code that paints. ThemeManager holds the palette
 * and the reader's text scale, and the free functions read them when they are called. One of the
 * two apply functions puts the look on the application, completeStyleSheet() replaces the short
 * sheet with the whole one, and setPalette() repeats the work for another palette. They share
 * g_wholeSheet, so a palette change keeps whichever sheet is installed.
 */
#include "ui/kit/theme.h"

#include "ui/kit/material_icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <QStringList>

#include <algorithm>

namespace talevar::theme {

namespace {

// Whether the application carries the whole style sheet, or only the rules of the first screen
// until completeStyleSheet().
bool g_wholeSheet = true;

// Windows has Segoe UI; elsewhere the first installed of the rest keeps a similar shape.
const QStringList kUiFamilies = {QStringLiteral("Roboto"), QStringLiteral("Segoe UI"),
                                 QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("DejaVu Sans")};

// Georgia first; Gelasio matches its metrics; the others are common installed serifs.
const QStringList kStoryFamilies = {QStringLiteral("Georgia"), QStringLiteral("Gelasio"),
                                    QStringLiteral("DejaVu Serif"),
                                    QStringLiteral("Liberation Serif"), QStringLiteral("Caladea"),
                                    QStringLiteral("Noto Serif")};

// The family OpenDyslexic's files name (Debian's fonts-opendyslexic).
const QString kOpenDyslexicFamily = QStringLiteral("OpenDyslexic");

// These names are the values the sheet's [variant="..."] selectors compare with, so a name changed
// here must change there too. The switch has no default, which lets compilers warn about an
// enumerator without a case; the last return serves values outside the enum.
QString buttonVariantName(ButtonVariant variant) {
    switch (variant) {
    case ButtonVariant::Primary:
        return QStringLiteral("primary");
    case ButtonVariant::Outline:
        return QStringLiteral("outline");
    case ButtonVariant::Text:
        return QStringLiteral("text");
    case ButtonVariant::Danger:
        return QStringLiteral("danger");
    }
    return QStringLiteral("primary");
}

// Alpha runs from 0 to 255 here and from 0 to 1 in withOpacity(). Both change a copy and replace
// the colour's own alpha rather than multiply it.
QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

// The widget palette Qt's own controls draw with, from a palette of roles.
QPalette qtPalette(const Palette& c) {
    QPalette p;
    p.setColor(QPalette::Window, c.color(ColorRole::Background));
    p.setColor(QPalette::WindowText, c.color(ColorRole::TextPrimary));
    p.setColor(QPalette::Base, c.color(ColorRole::SurfaceLow));
    p.setColor(QPalette::AlternateBase, c.color(ColorRole::Surface));
    p.setColor(QPalette::Text, c.color(ColorRole::TextPrimary));
    p.setColor(QPalette::PlaceholderText, c.color(ColorRole::TextMuted));
    p.setColor(QPalette::Button, c.color(ColorRole::Surface));
    p.setColor(QPalette::ButtonText, c.color(ColorRole::TextPrimary));
    p.setColor(QPalette::BrightText, c.color(ColorRole::Overlay));
    p.setColor(QPalette::Highlight, c.color(ColorRole::Accent));
    p.setColor(QPalette::HighlightedText, c.color(ColorRole::OnAccent));
    p.setColor(QPalette::Link, c.color(ColorRole::Accent));
    p.setColor(QPalette::LinkVisited, c.color(ColorRole::AccentDark));
    p.setColor(QPalette::ToolTipBase, c.color(ColorRole::SnackBarSurface));
    p.setColor(QPalette::ToolTipText, c.color(ColorRole::TextPrimary));
    p.setColor(QPalette::Light, c.color(ColorRole::SurfaceHigh));
    p.setColor(QPalette::Midlight, c.color(ColorRole::Outline));
    p.setColor(QPalette::Mid, c.color(ColorRole::Outline));
    p.setColor(QPalette::Dark, c.color(ColorRole::SurfaceLow));
    p.setColor(QPalette::Shadow, c.color(ColorRole::Shadow));
    // setColor() without a group writes the active, inactive and disabled colours alike, so the
    // disabled ones have to be set last or they would be overwritten. An alpha of 77 out of 255 is
    // about 30 % opacity.
    const QColor disabledText = withAlpha(c.color(ColorRole::Overlay), 77);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

// The roles a label may take through setLabelRole(): one style sheet rule each.
constexpr ColorRole kLabelRoles[] = {
    ColorRole::TextPrimary, ColorRole::TextSecondary, ColorRole::TextMuted, ColorRole::Accent,
    ColorRole::OnAccent,    ColorRole::Success,       ColorRole::Danger,    ColorRole::DangerLight,
    ColorRole::Healthy,     ColorRole::Wounded,
};

} // namespace

// Qt tries the families in list order; the style hint guides its choice when none of them is
// installed.
QFont uiFont(qreal pointSize, QFont::Weight weight) {
    QFont f;
    f.setFamilies(kUiFamilies);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pointSize);
    f.setWeight(weight);
    return f;
}

// The capitals are a drawing option of the font, so a widget's text() stays as it was given. The
// spacing adds 1.2 pixels between letters whatever the point size, so small text looks wider set
// than large text.
QFont capsFont(qreal pointSize, QFont::Weight weight) {
    QFont f = uiFont(pointSize, weight);
    f.setCapitalization(QFont::AllUppercase);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return f;
}

QFont storyFont(qreal pointSize) {
    QFont f;
    f.setFamilies(kStoryFamilies);
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(pointSize);
    return f;
}

// Serif leaves the switch for the last return, which also serves a value outside the enum.
QFont readingFont(ReadingFont font, qreal pointSize) {
    switch (font) {
    case ReadingFont::Serif:
        break;
    case ReadingFont::SansSerif:
        return uiFont(pointSize);
    case ReadingFont::OpenDyslexic: {
        QFont f = storyFont(pointSize);
        // setFamilies() replaces the whole list, so the serifs are added again behind OpenDyslexic
        // to act as its fallback. Size and style hint stay as storyFont() set them.
        f.setFamilies(QStringList{kOpenDyslexicFamily} + kStoryFamilies);
        return f;
    }
    }
    return storyFont(pointSize);
}

void setReaderFont(QWidget* widget, const QFont& base) {
    if (!widget)
        return;
    // The lambda keeps its own copy of the unscaled font, so scales don't pile up: a 10 pt base is
    // 15 pt at scale 1.5 and then 12 pt at 1.2, not 18. The base must be sized in points, because
    // pointSizeF() is -1 for a font sized in pixels.
    const auto apply = [widget, base] {
        QFont scaled = base;
        scaled.setPointSizeF(base.pointSizeF() * ThemeManager::instance().readerTextScale());
        widget->setFont(scaled);
    };
    apply();
    // With the widget as context the connection ends when the widget is destroyed, so the captured
    // pointer is not used after that. A second call for the same widget adds a second connection;
    // they run in the order they were made, so the later base wins.
    QObject::connect(&ThemeManager::instance(), &ThemeManager::readerTextScaleChanged, widget, apply);
}

// With 12 system points against the usual 9 and a reader scale of 1.5, the result is 13 * 1.333 *
// 1.5 = 26 pt.
qreal storyTextPointSize(qreal readerScale, qreal systemPoints) {
    // Windows and the plain Unix themes use 9 pt by default, macOS 13 pt.
#ifdef Q_OS_MACOS
    constexpr qreal usualSystemPoints = 13.0;
#else
    constexpr qreal usualSystemPoints = 9.0;
#endif
    // Only the system's factor is limited: 36 points against 9 would be 4 and is held at 3, and 6
    // points would be 0.67 and is raised to 0.75. A size of zero or less counts as the usual size.
    const qreal system = systemPoints > 0 ? std::clamp(systemPoints / usualSystemPoints, 0.75, 3.0) : 1.0;
    const qreal reader = readerScale > 0 ? readerScale : 1.0;
    return storyTextBasePoints * system * reader;
}

// Gives -1 when the platform describes its general font in pixels; storyTextPointSize() then
// leaves the system's factor at 1.
qreal systemTextPointSize() {
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
}

// Walks the same list as storyFont(), in the same order. When none is installed, QFontInfo reports
// the family the font system really picked, where QFont itself would only repeat the one asked
// for.
QString storyFontFamily() {
    for (const QString& family : kStoryFamilies) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return QFontInfo(storyFont()).family();
}

// Polishes the button again even when the variant is unchanged, unlike setStyleProperty(), which
// compares first.
void setButtonVariant(QAbstractButton* button, ButtonVariant variant) {
    if (!button)
        return;
    button->setProperty("variant", buttonVariantName(variant));
    button->setCursor(Qt::PointingHandCursor);
    // A dynamic property only takes effect in the style sheet after a re-polish.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// Starting with the dark palette means color() and palette() have an answer before a theme is
// installed.
ThemeManager::ThemeManager() : m_palette(Palette::dark()) {}

// Created at the first call, so code that runs early can use it without a set-up step.
ThemeManager& ThemeManager::instance() {
    static ThemeManager manager;
    return manager;
}

void ThemeManager::setPalette(const Palette& palette) {
    // Polishing every widget is costly, so a palette equal to the active one stops here and sends
    // no signal.
    if (palette == m_palette)
        return;
    // Stored before anything is restyled, because the slots on themeChanged and the painters read
    // their colours back through this object.
    m_palette = palette;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a QApplication the palette is still kept and announced; installTheme() picks it up
    // later.
    if (app) {
        app->setPalette(qtPalette(m_palette));
        // Polishes every widget again, so the rules keyed by names and properties restyle it.
        app->setStyleSheet(g_wholeSheet ? styleSheet(m_palette) : firstScreenStyleSheet(m_palette));
    }
    // Sent once the new sheet is in place, so a slot that sets a widget's own colours or icons
    // does so after the polishing, not before it.
    emit themeChanged();
    // Painted widgets look their colours up when they paint: have them paint.
    if (app) {
        for (QWidget* widget : QApplication::allWidgets())
            widget->update();
    }
}

void ThemeManager::setReaderTextScale(qreal scale) {
    // Written as a negation so that NaN is turned away as well: each comparison with NaN is false,
    // and "scale <= 0" would let it through. The previous scale stays in force.
    if (!(scale > 0) || scale == m_readerTextScale)
        return;
    m_readerTextScale = scale;
    emit readerTextScaleChanged();
}

QColor color(RoleColor role) {
    return ThemeManager::instance().palette().color(role);
}

QColor color(ColorRole role, int alpha) {
    return withAlpha(ThemeManager::instance().palette().color(role), alpha);
}

void bindColors(QObject* context, std::function<void()> apply) {
    // Has to run before the connect below, which moves the function away and leaves this variable
    // unfit to call. The context object ends the connection when it is destroyed, so whatever
    // apply captures should live at least as long as context.
    apply();
    QObject::connect(&ThemeManager::instance(), &ThemeManager::themeChanged, context, std::move(apply));
}

// Only the roles in kLabelRoles have a textRole rule. Another role is still stored as the property
// but matches none of them, so a role new to labels must be added to that list first.
void setLabelRole(QLabel* label, ColorRole role) {
    setStyleProperty(label, "textRole", QString::fromLatin1(colorRoleName(role)));
}

void setStyleProperty(QWidget* widget, const char* name, const QVariant& value) {
    // A property that was never set reads as an invalid QVariant, which differs from a value such
    // as "true", so the first call goes through. Setting the same value again costs no polish.
    if (!widget || widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    // A widget not yet polished takes the property when it is.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        // The style sheet style remembers which rules match a widget; unpolish() drops that and
        // polish() matches again with the new value.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}

namespace {

// Shared by both apply functions. It works from the palette ThemeManager already holds and sends
// no themeChanged, so colours taken through bindColors() are not taken again here.
void installTheme(QApplication& app, bool wholeSheet) {
    // create() gives null for a style it doesn't know, and the current style then stays. The
    // application takes ownership of the new one. The palette comes afterwards because changing
    // the style can reset it.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    const Palette& palette = ThemeManager::instance().palette();
    app.setPalette(qtPalette(palette));
    app.setFont(uiFont());
    // Remembered so that a later setPalette() generates the same kind of sheet.
    g_wholeSheet = wholeSheet;
    app.setStyleSheet(wholeSheet ? styleSheet(palette) : firstScreenStyleSheet(palette));
}

} // namespace

void applyTheme(QApplication& app) {
    installTheme(app, true);
}

// Called once the whole sheet is in place, this puts the short one back, and the rules of single
// screens are gone until completeStyleSheet() runs.
void applyThemeForFirstScreen(QApplication& app) {
    installTheme(app, false);
}

void completeStyleSheet() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The flag starts as true, so a call before any theme was installed returns here too. With no
    // application the flag keeps its value, and a later call can still complete the sheet.
    if (g_wholeSheet || !app)
        return;
    g_wholeSheet = true;
    app->setStyleSheet(styleSheet(ThemeManager::instance().palette()));
}

// A focused button shows its focus by its border alone: "outline: none" keeps the style's
// own focus rectangle from being drawn inside it as a second one. The shared rules come
// first, then those of single screens, keyed by object names, with dynamic properties where
// a widget's look depends on its state.
namespace {

// FirstScreen is the beginning of Whole: the same rules in the same order, cut off by the early
// return in styleSheetPart().
enum class SheetPart { FirstScreen, Whole };

// Writes the colours into the text as plain values, so the result is fixed for one palette and has
// to be generated again for another. Of two matching rules the more specific one wins, and of
// equally specific ones the later, so moving a rule can change the look.
QString styleSheetPart(const Palette& p, SheetPart part) {
    using R = ColorRole;
    // The three helpers differ in opacity: c() takes the role's colour as it is, a() sets an alpha
    // from 0 to 255, and o() an opacity from 0 to 1.
    const auto c = [&p](R role) { return cssColor(p.color(role)); };
    const auto a = [&p](R role, int alpha) { return cssColor(withAlpha(p.color(role), alpha)); };
    const auto o = [&p](R role, double opacity) { return cssColor(withOpacity(p.color(role), opacity)); };
    QString css;
    // Only spares reallocations while the rules are appended; a longer sheet still fits.
    css.reserve(16000);
    // Adds the braces itself, so the body holds declarations only, with its placeholders already
    // filled in.
    const auto rule = [&css](QLatin1String selector, const QString& body) {
        css += selector;
        css += QLatin1String(" { ");
        css += body;
        css += QLatin1String(" }\n");
    };
    const auto L = [](const char* s) { return QLatin1String(s); };
    const auto S = [](const char* s) { return QString::fromLatin1(s); };

    // Shared controls.
    rule(L("QToolTip"), S("color: %1; background: %2; border: none; border-radius: 4px; padding: 4px 8px;")
                            .arg(c(R::TextPrimary), c(R::Surface)));
    rule(L("QScrollArea"), S("background: transparent; border: none;"));
    rule(L("QScrollArea:focus"), S("border: 2px solid %1; border-radius: 8px;").arg(c(R::FocusRing)));
    // Reaches the content widget, which is a child of the viewport, so that the page behind shows
    // through. Widgets deeper in the content are not matched and keep their backgrounds.
    rule(L("QScrollArea > QWidget > QWidget"), S("background: transparent;"));
    rule(L("QScrollBar:vertical"), S("background: transparent; width: 10px; margin: 2px;"));
    rule(L("QScrollBar:horizontal"), S("background: transparent; height: 10px; margin: 2px;"));
    rule(L("QScrollBar::handle:vertical"),
         S("background: %1; border-radius: 3px; min-height: 32px;").arg(c(R::OutlineStrong)));
    rule(L("QScrollBar::handle:horizontal"),
         S("background: %1; border-radius: 3px; min-width: 32px;").arg(c(R::OutlineStrong)));
    rule(L("QScrollBar::handle:hover"), S("background: %1;").arg(c(R::TextMuted)));
    // Takes away the arrow buttons at both ends and the room they would need.
    rule(L("QScrollBar::add-line, QScrollBar::sub-line"), S("width: 0; height: 0; border: none; background: none;"));
    rule(L("QScrollBar::add-page, QScrollBar::sub-page"), S("background: none;"));
    // Matches push buttons that have the property at all, whatever its value; the rules for single
    // variants below add to it.
    rule(L("QPushButton[variant]"), S("border-radius: 8px; padding: 8px 18px; font-weight: 600; outline: none;"));
    rule(L("QPushButton[variant=\"primary\"]"),
         S("background: %1; color: %2; border: none;").arg(c(R::Accent), c(R::OnAccent)));
    rule(L("QPushButton[variant=\"primary\"]:hover"), S("background: %1;").arg(c(R::AccentLight)));
    // A pressed button is usually hovered too, and both rules are equally specific, so this one
    // must follow the hover rule to show.
    rule(L("QPushButton[variant=\"primary\"]:pressed"), S("background: %1;").arg(c(R::AccentDark)));
    rule(L("QPushButton[variant=\"primary\"]:disabled"),
         S("background: %1; color: %2;").arg(o(R::Accent, 0.35), o(R::OnAccent, 0.6)));
    rule(L("QPushButton[variant=\"outline\"]"),
         S("background: transparent; color: %1; border: 1px solid %1;").arg(c(R::Accent)));
    rule(L("QPushButton[variant=\"outline\"]:hover"), S("background: %1;").arg(o(R::Accent, 0.12)));
    rule(L("QPushButton[variant=\"outline\"]:disabled"),
         S("color: %1; border-color: %2;").arg(o(R::Overlay, 0.3), o(R::Overlay, 0.12)));
    rule(L("QPushButton[variant=\"text\"]"),
         S("background: transparent; color: %1; border: none; padding: 6px 12px;").arg(c(R::Accent)));
    rule(L("QPushButton[variant=\"text\"]:hover"), S("background: %1;").arg(o(R::Accent, 0.12)));
    rule(L("QPushButton[variant=\"danger\"]"),
         S("background: %1; color: %2; border: none;").arg(c(R::Danger), c(R::OnDanger)));
    rule(L("QPushButton[variant=\"danger\"]:hover"), S("background: %1;").arg(c(R::DangerHover)));
    rule(L("QToolButton[variant=\"icon\"]"), S("background: transparent; border: none; border-radius: 20px; padding: 8px;"));
    rule(L("QToolButton[variant=\"icon\"]:hover"), S("background: %1;").arg(o(R::Overlay, 0.08)));
    rule(L("QToolButton[variant=\"icon\"]:pressed"), S("background: %1;").arg(o(R::Overlay, 0.14)));
    // The 2 px ring comes out of the padding, 8 = 2 + 6, so the icon doesn't move when the button
    // takes the focus.
    rule(L("QToolButton[variant=\"icon\"]:focus"), S("border: 2px solid %1; padding: 6px;").arg(c(R::FocusRing)));
    // For a button without a border the size stays the same: 8 and 18 px of padding become 2 + 6
    // and 2 + 16.
    rule(L("QPushButton[variant]:focus"), S("border: 2px solid %1; padding: 6px 16px;").arg(c(R::FocusRing)));
    // As specific as the rule above, so it has to come after it. It replaces the ring's colour on
    // filled buttons and leaves the padding set there.
    rule(L("QPushButton[variant=\"primary\"]:focus, QPushButton[variant=\"danger\"]:focus"),
         S("border: 2px solid %1;").arg(c(R::FocusRingOnFill)));
    // Text buttons start from 6 and 12 px of padding, so they need their own values: 2 + 4 and 2 +
    // 10.
    rule(L("QPushButton[variant=\"text\"]:focus"), S("padding: 4px 10px;"));
    rule(L("QDialog, QMessageBox"), S("background: %1;").arg(c(R::Surface)));
    rule(L("QMenu"), S("background: %1; color: %2; border: 1px solid %3; padding: 4px;")
                         .arg(c(R::Surface), c(R::TextPrimary), c(R::OutlineStrong)));
    rule(L("QMenu::item:selected"), S("background: %1;").arg(c(R::SurfaceHigh)));
    for (ColorRole role : kLabelRoles) {
        // Uses colorRoleName(), as setLabelRole() does, so the selector and the property value
        // can't drift apart.
        css += QLatin1String("QLabel[textRole=\"") + QLatin1String(colorRoleName(role)) + QLatin1String("\"]");
        // The selector is put together at run time and already appended, so rule() gets an empty
        // one and adds just the body.
        rule(L(""), S("color: %1; background: transparent;").arg(c(role)));
    }
    // Every page's app bar, the library's among them.
    rule(L("QLabel#pageTitle"), S("color: %1;").arg(c(R::Accent)));
    // A rule the first window needs has to stand above this line, or it shows only after
    // completeStyleSheet().
    if (part == SheetPart::FirstScreen)
        return css;

    // Frames and cards of single screens.
    rule(L("#confirmDialogCard"), S("background: %1; border: 1px solid %2; border-radius: %3px;")
                                      .arg(c(R::Surface), c(R::OutlineStrong))
                                      .arg(radiusLarge));
    rule(L("#gameShellAppBar"), S("background: %1; border-bottom: 1px solid %2;").arg(c(R::Surface), c(R::Outline)));
    rule(L("#bottomNavigationBar"), S("background: %1; border-top: 1px solid %2;").arg(c(R::Surface), c(R::Outline)));
    rule(L("#bottomNavigationBar QToolButton"),
         S("color: %1; background: transparent; border: none; padding-top: 6px; font-weight: 600;").arg(c(R::TextMuted)));
    rule(L("#bottomNavigationBar QToolButton:checked"), S("color: %1;").arg(c(R::Accent)));
    rule(L("#bottomNavigationBar QToolButton:focus"), S("border: 2px solid %1; border-radius: 10px;").arg(c(R::FocusRing)));
    rule(L("#sceneFallback"), S("background: %1;").arg(c(R::Background)));
    rule(L("QWidget#storyRule"), S("background: %1;").arg(o(R::Overlay, 0.12)));
    // The transparent border keeps room for the focus ring. Focus then changes only its colour,
    // and the text doesn't shift.
    rule(L("QLabel#descriptionText"), S("border: 2px solid transparent; border-radius: 6px; padding: 2px;"));
    rule(L("QLabel#descriptionText:focus"), S("border-color: %1;").arg(c(R::FocusRing)));
    // A deeper lower edge makes a choice's number read as a key rather than a badge.
    rule(L("QLabel#choiceKeyCap"),
         S("color: %1; background: %2; border: 1px solid %3; border-bottom-width: 2px; border-radius: 5px;")
             .arg(c(R::Accent), c(R::SurfaceLow), c(R::AccentDark)));
    // Sets border-color alone, so the widths, with the deeper lower edge, carry over from the rule
    // above.
    rule(L("QLabel#choiceKeyCap[locked=\"true\"]"),
         S("color: %1; background: %2; border-color: %3;")
             .arg(o(R::Overlay, 0.24), c(R::ChoiceLockedFill), c(R::ChoiceLockedBorder)));
    rule(L("#diceRollCard"), S("background: %1; border: 1px solid %2; border-radius: 16px;").arg(c(R::Surface), c(R::Accent)));
    rule(L("#diceRollResult"), S("background: %1; border-radius: 12px;").arg(c(R::SurfaceLow)));

    // The map sheet.
    rule(L("QFrame#mapDivider"), S("background: %1;").arg(c(R::Outline)));
    rule(L("#mapExploredBadge"), S("background: %1; border: 1px solid %2; border-radius: 10px; padding: 4px 10px;")
                                     .arg(o(R::Accent, 0.15), o(R::Accent, 0.4)));
    rule(L("#mapLegend"), S("background: %1; border-top: 1px solid %2;").arg(c(R::SurfaceLow), c(R::Outline)));

    // The quest sheet.
    rule(L("QFrame[milestone=\"done\"]"), S("background: %1; border: 1px solid %2; border-radius: 12px;")
                                              .arg(c(R::QuestCard), o(R::Accent, 0.5)));
    rule(L("QFrame[milestone=\"open\"]"), S("background: %1; border: 1px solid %2; border-radius: 12px;")
                                              .arg(c(R::QuestCard), o(R::Overlay, 0.10)));
    rule(L("QLabel#milestoneBadge"), S("background: %1; border: 1px solid %2; border-radius: 8px; padding: 3px 8px;")
                                         .arg(o(R::Overlay, 0.04), o(R::Overlay, 0.10)));
    rule(L("QLabel#milestoneBadge[done=\"true\"]"),
         S("background: %1; border-color: %2;").arg(o(R::Accent, 0.15), o(R::Accent, 0.3)));
    rule(L("QFrame#questHeaderCard"),
         S("background: %1; border: 1px solid %2; border-radius: 16px;").arg(c(R::QuestCard), o(R::Accent, 0.35)));
    rule(L("QFrame#questHeaderRule"), S("background: %1; border: none;").arg(o(R::Overlay, 0.1)));

    // The character sheet and the character list.
    rule(L("#inventoryRow"), S("background: %1; border: 1px solid %2; border-radius: 10px;")
                                 .arg(a(R::Background, 110), c(R::Outline)));
    rule(L("QLabel#itemQuantity"), S("color: %1; background: %2; border-radius: 9px; padding: 2px 8px;")
                                       .arg(c(R::OnAccent), c(R::Accent)));
    // cssColor() writes these alphas as fractions: 30 out of 255 becomes 0.12 and 140 becomes
    // 0.55.
    rule(L("#runWealthBadge"), S("background: %1; border: 1px solid %2; border-radius: 10px;")
                                   .arg(a(R::Accent, 30), a(R::Accent, 140)));
    rule(L("#completedRunCard"), S("background: %1; border: 1px solid %2; border-radius: 12px;")
                                     .arg(a(R::Success, 28), a(R::Success, 150)));
    rule(L("#statTile"), S("background: %1; border: 1px solid %2; border-radius: 10px;")
                             .arg(a(R::Surface, 200), a(R::Accent, 60)));
    rule(L("#skillBadge"), S("background: %1; border: 1px solid %2; border-radius: 10px;")
                               .arg(a(R::Accent, 28), a(R::Accent, 120)));
    // The object name makes these rules outrank the plain textRole ones, whose transparent
    // background would otherwise remove the tint. One setLabelRole() call therefore changes text,
    // fill and border together.
    for (R role : {R::Healthy, R::Wounded}) {
        css += QLatin1String("QLabel#hitPointBadge[textRole=\"") + QLatin1String(colorRoleName(role)) + QLatin1String("\"]");
        rule(L(""), S("color: %1; background: %2; border: 1px solid %3; border-radius: 9px; padding: 2px 8px;")
                        .arg(c(role), a(role, 36), a(role, 150)));
    }

    // The campaign store.
    rule(L("#catalogCard"), S("background: %1; border: 1px solid %2; border-radius: %3px;")
                                .arg(c(R::SurfaceHigh), c(R::Outline))
                                .arg(radiusMedium));
    rule(L("QLabel#installText"), S("color: %1; background: transparent;").arg(c(R::OnAccent)));
    // A state other than the two named here keeps the colour of the rule above.
    rule(L("QLabel#installText[state=\"disabled\"]"), S("color: %1;").arg(o(R::OnAccent, 0.6)));
    rule(L("QLabel#installText[state=\"installed\"]"), S("color: %1;").arg(c(R::Success)));
    rule(L("QListView#journalList"), S("background: %1;").arg(c(R::Surface)));
    rule(L("#catalogList"), S("border: 2px solid transparent; border-radius: %1px;").arg(radiusMedium));
    rule(L("#catalogList:focus"), S("border-color: %1;").arg(c(R::FocusRing)));
    // The debug panel's flags: the style's own boxes barely show on the dark surfaces.
    rule(L("QListWidget#debugFlags::indicator"),
         S("width: 13px; height: 13px; border: 1px solid %1; border-radius: 3px; background: %2;")
             .arg(c(R::TextMuted), c(R::SurfaceLow)));
    rule(L("QListWidget#debugFlags::indicator:checked"), S("background: %1; border-color: %1;").arg(c(R::Accent)));
    // The row the keyboard is on, and the list that has the keyboard.
    rule(L("QListWidget#debugFlags::item:selected, QListWidget#debugNodeList::item:selected"),
         S("background: %1; color: %2;").arg(c(R::SurfaceHigh), c(R::TextPrimary)));
    rule(L("QListWidget#debugFlags:focus, QListWidget#debugNodeList:focus"),
         S("border: 2px solid %1;").arg(c(R::FocusRing)));
    // The pill never squeezes its label; its border is its only focus mark.
    rule(L("QPushButton#environmentPill"),
         S("background: %1; color: %2; border: 2px solid transparent; border-radius: 13px; padding: 2px 12px;"
           " min-height: 18px; outline: none;")
             .arg(c(R::ServerDevelopment), c(R::OnServerPill)));
    // Qt compares the property in its string form, so a bool that is true matches as well. Other
    // values leave the development colour.
    rule(L("QPushButton#environmentPill[production=\"true\"]"), S("background: %1;").arg(c(R::ServerProduction)));
    rule(L("QPushButton#environmentPill:focus"), S("border-color: %1;").arg(c(R::FocusRing)));
    rule(L("QPushButton#environmentPill:disabled"),
         S("background: %1; color: %2;").arg(o(R::ServerDevelopment, 0.45), o(R::OnServerPill, 0.6)));
    // Needed because the general disabled rule, as specific as the production rule and later,
    // would paint a disabled production pill in the development colour. The text colour still
    // comes from that general rule.
    rule(L("QPushButton#environmentPill[production=\"true\"]:disabled"),
         S("background: %1;").arg(o(R::ServerProduction, 0.45)));
    return css;
}

} // namespace

QString styleSheet(const Palette& palette) {
    return styleSheetPart(palette, SheetPart::Whole);
}

QString firstScreenStyleSheet(const Palette& palette) {
    return styleSheetPart(palette, SheetPart::FirstScreen);
}

// Opaque colours give the short form. Otherwise alpha is rounded to two decimals, so 77 out of 255
// is written as 0.30, while 254 becomes 1.00 and 1 becomes 0.00.
QString cssColor(const QColor& color) {
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb).toUpper();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 2));
}

} // namespace talevar::theme
