/*
 * Draws a small rounded label that can also serve as a button. The m_clickable flag, set through
 * setClickable(), decides whether the mouse and keyboard reach the chip and whether paintEvent()
 * shows hover, press and focus. sizeHint() and paintEvent() add up the same paddings, icon and
 * gap, so a change to one needs the same change in the other or the text no longer fits.
 */
#include "ui/kit/chip.h"

#include "ui/kit/material_icons.h"
#include "ui/kit/theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace talevar {

namespace {

constexpr int kHeight = 28;
constexpr int kPaddingX = 10;
constexpr int kIconSize = 16;
constexpr int kGap = 6;

QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

} // namespace

Chip::Chip(const QString& iconName, const QString& text, Tone tone, QWidget* parent)
    : QAbstractButton(parent), m_iconName(iconName), m_tone(tone) {
    setObjectName(QStringLiteral("chip"));
    setText(text);
    setFont(theme::uiFont(theme::fontSizeSmall + 0.5, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // QAbstractButton takes clicks and focus by default, so the passive state has to be applied
    // here; the member's initial value alone would not do it.
    setClickable(false);
}

void Chip::setClickable(bool clickable) {
    m_clickable = clickable;
    // With this attribute Qt hands mouse events to the widget underneath, which is how a passive
    // chip leaves a click to its holder.
    setAttribute(Qt::WA_TransparentForMouseEvents, !clickable);
    setAttribute(Qt::WA_Hover, clickable);
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// With an icon and a text 50 wide this gives 10 * 2 + (16 + 6) + 50 = 92 by 28; without an icon,
// 70 by 28.
QSize Chip::sizeHint() const {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int iconPart = m_iconName.isEmpty() ? 0 : kIconSize + kGap;
    return {kPaddingX * 2 + iconPart + textWidth, kHeight};
}

QSize Chip::minimumSizeHint() const {
    return sizeHint();
}

Chip::Colors Chip::colors() const {
    switch (m_tone) {
    case Tone::Accent:
        return {withAlpha(theme::color(ColorRole::Accent), 26), withAlpha(theme::color(ColorRole::Accent), 140), theme::color(ColorRole::Accent), theme::color(ColorRole::Accent)};
    case Tone::Danger:
        return {withAlpha(theme::color(ColorRole::Danger), 38), withAlpha(theme::color(ColorRole::Danger), 170), theme::color(ColorRole::DangerLight),
                theme::color(ColorRole::DangerLight)};
    case Tone::Success:
        return {withAlpha(theme::color(ColorRole::Success), 30), withAlpha(theme::color(ColorRole::Success), 150), theme::color(ColorRole::Success),
                theme::color(ColorRole::Success)};
    // Neutral shares the return below the switch, so the function has a result for a value outside
    // the enum as well.
    case Tone::Neutral:
        break;
    }
    return {withAlpha(theme::color(ColorRole::SurfaceHigh), 230), theme::color(ColorRole::Outline), theme::color(ColorRole::TextPrimary), theme::color(ColorRole::Accent)};
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Colors c = colors();
    // Pressed is tested before hovered, since a pressed chip is usually under the mouse too and
    // would otherwise get the weaker highlight.
    if (m_clickable && isDown())
        c.fill = c.fill.lighter(150);
    else if (m_clickable && underMouse())
        c.fill = c.fill.lighter(125);
    if (!isEnabled()) {
        c.text = withAlpha(c.text, 90);
        c.icon = withAlpha(c.icon, 90);
    }

    // A pen 1 wide is centred on its path, so moving the path in by half a pixel keeps the whole
    // border inside the widget and on full pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.fill);
    p.drawRoundedRect(r, theme::radiusSmall, theme::radiusSmall);

    qreal x = kPaddingX;
    if (!m_iconName.isEmpty()) {
        paintMaterialIcon(p, QRectF(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize),
                          m_iconName, c.icon, kIconSize);
        x += kIconSize + kGap;
    }
    if (m_clickable && hasFocus()) {
        p.setPen(QPen(theme::color(ColorRole::FocusRing), 2));
        p.setBrush(Qt::NoBrush);
        // The ring's pen is 2 wide, hence an inset of 1 rather than 0.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), theme::radiusSmall, theme::radiusSmall);
    }
    p.setPen(c.text);
    p.setFont(font());
    // The extra 1 gives the text a spare pixel against rounding: at 92 wide with an icon, x is 32
    // and the text gets 92 - 32 - 10 + 1 = 51 for its 50.
    p.drawText(QRectF(x, 0, width() - x - kPaddingX + 1, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}

void Chip::keyPressEvent(QKeyEvent* event) {
    // Enter presses a clickable chip as Space does; it must not fall through to the card
    // that holds the chip.
    if (m_clickable && !event->isAutoRepeat() &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace talevar
