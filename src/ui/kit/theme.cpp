#include "ui/kit/theme.h"

#include "ui/kit/material_icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStringList>

#include <algorithm>

namespace talevar::theme {

namespace {

// Windows has Segoe UI; elsewhere the first installed of the rest keeps a similar shape.
const QStringList kUiFamilies = {QStringLiteral("Roboto"), QStringLiteral("Segoe UI"),
                                 QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("DejaVu Sans")};

// Georgia first; Gelasio matches its metrics; the others are common installed serifs.
const QStringList kStoryFamilies = {QStringLiteral("Georgia"), QStringLiteral("Gelasio"),
                                    QStringLiteral("DejaVu Serif"),
                                    QStringLiteral("Liberation Serif"), QStringLiteral("Caladea"),
                                    QStringLiteral("Noto Serif")};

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

QPalette darkPalette() {
    QPalette p;
    const QColor disabledText(255, 255, 255, 77);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, textPrimary);
    p.setColor(QPalette::Base, surfaceLow);
    p.setColor(QPalette::AlternateBase, surface);
    p.setColor(QPalette::Text, textPrimary);
    p.setColor(QPalette::PlaceholderText, textMuted);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, textPrimary);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, gold);
    p.setColor(QPalette::HighlightedText, onGold);
    p.setColor(QPalette::Link, gold);
    p.setColor(QPalette::LinkVisited, goldDark);
    p.setColor(QPalette::ToolTipBase, snackBarSurface);
    p.setColor(QPalette::ToolTipText, textPrimary);
    p.setColor(QPalette::Light, surfaceHigh);
    p.setColor(QPalette::Midlight, outline);
    p.setColor(QPalette::Mid, outline);
    p.setColor(QPalette::Dark, surfaceLow);
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

// A focused button shows its focus by its border alone: "outline: none" keeps the style's
// own focus rectangle from being drawn inside it as a second one.
QString styleSheet() {
    const QString css = QStringLiteral(R"(
QToolTip { color: %1; background: %2; border: none; border-radius: 4px; padding: 4px 8px; }
QScrollArea { background: transparent; border: none; }
QScrollArea:focus { border: 2px solid %11; border-radius: 8px; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: %3; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:horizontal { background: %3; border-radius: 3px; min-width: 32px; }
QScrollBar::handle:hover { background: %4; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QPushButton[variant] { border-radius: 8px; padding: 8px 18px; font-weight: 600; outline: none; }
QPushButton[variant="primary"] { background: %5; color: %6; border: none; }
QPushButton[variant="primary"]:hover { background: %7; }
QPushButton[variant="primary"]:pressed { background: %8; }
QPushButton[variant="primary"]:disabled { background: rgba(212, 175, 55, 0.35); color: rgba(11, 17, 32, 0.6); }
QPushButton[variant="outline"] { background: transparent; color: %5; border: 1px solid %5; }
QPushButton[variant="outline"]:hover { background: rgba(212, 175, 55, 0.12); }
QPushButton[variant="outline"]:disabled { color: rgba(255, 255, 255, 0.3); border-color: rgba(255, 255, 255, 0.12); }
QPushButton[variant="text"] { background: transparent; color: %5; border: none; padding: 6px 12px; }
QPushButton[variant="text"]:hover { background: rgba(212, 175, 55, 0.12); }
QPushButton[variant="danger"] { background: %9; color: white; border: none; }
QPushButton[variant="danger"]:hover { background: #DC2626; }
QToolButton[variant="icon"] { background: transparent; border: none; border-radius: 20px; padding: 8px; }
QToolButton[variant="icon"]:hover { background: rgba(255, 255, 255, 0.08); }
QToolButton[variant="icon"]:pressed { background: rgba(255, 255, 255, 0.14); }
QToolButton[variant="icon"]:focus { border: 2px solid %11; padding: 6px; }
QPushButton[variant]:focus { border: 2px solid %11; padding: 6px 16px; }
QPushButton[variant="primary"]:focus, QPushButton[variant="danger"]:focus { border: 2px solid white; }
QPushButton[variant="text"]:focus { padding: 4px 10px; }
QDialog, QMessageBox { background: %2; }
QMenu { background: %2; color: %1; border: 1px solid %3; padding: 4px; }
QMenu::item:selected { background: %10; }
)");
    return css.arg(cssColor(textPrimary), cssColor(surface), cssColor(outlineStrong),
                   cssColor(textMuted), cssColor(gold), cssColor(onGold), cssColor(goldLight),
                   cssColor(goldDark), cssColor(danger))
        .arg(cssColor(surfaceHigh), cssColor(focusRing));
}

} // namespace

QFont uiFont(qreal pointSize, QFont::Weight weight) {
    QFont f;
    f.setFamilies(kUiFamilies);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pointSize);
    f.setWeight(weight);
    return f;
}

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

qreal storyTextPointSize(qreal readerScale, qreal systemPoints) {
    // Windows and the plain Unix themes use 9 pt by default, macOS 13 pt.
#ifdef Q_OS_MACOS
    constexpr qreal usualSystemPoints = 13.0;
#else
    constexpr qreal usualSystemPoints = 9.0;
#endif
    const qreal system = systemPoints > 0 ? std::clamp(systemPoints / usualSystemPoints, 0.75, 3.0) : 1.0;
    const qreal reader = readerScale > 0 ? readerScale : 1.0;
    return storyTextBasePoints * system * reader;
}

qreal systemTextPointSize() {
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
}

QString storyFontFamily() {
    for (const QString& family : kStoryFamilies) {
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return QFontInfo(storyFont()).family();
}

void setButtonVariant(QAbstractButton* button, ButtonVariant variant) {
    if (!button)
        return;
    button->setProperty("variant", buttonVariantName(variant));
    button->setCursor(Qt::PointingHandCursor);
    // A dynamic property only takes effect in the style sheet after a re-polish.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void applyTheme(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setPalette(darkPalette());
    app.setFont(uiFont());
    materialIconFamily();
    app.setStyleSheet(styleSheet());
}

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
