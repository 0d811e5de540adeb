/*
 * Shows one choice as a clickable card: an optional key cap, an icon, the wrapped text, an
 * optional check line, and either a lock reason or a chevron. The constructor fixes contents and
 * colours from the choice and its enabled state, and paintEvent draws just the rounded background
 * and border behind the child labels. The input handlers filter keys and mouse before the base
 * class turns them into clicks. While m_inputBlocked is set they swallow new activations, but a
 * mouse press already under way may still finish.
 */
#include "ui/views/choice_button.h"

#include "ui/kit/material_icons.h"
#include "ui/kit/theme.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace talevar {

namespace {

constexpr int kRadius = 10;
constexpr int kKeyCapSize = 20;
// Room kept around a choice scrolled into view, so the ones beside it show too.
constexpr int kScrollMargin = 24;

// Lets the mouse pass through to the button beneath; otherwise the label would be the widget under
// the pointer and could take presses meant for the card.
QLabel* makeText(const QString& text, const QFont& font, RoleColor color, QWidget* parent) {
    QLabel* label = makeTextLabel(text, font, color, parent);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* makeIcon(const QString& name, RoleColor color, int size, QWidget* parent) {
    QLabel* icon = materialIconLabel(name, color, size, parent);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return icon;
}

} // namespace

// The colours are chosen here once, from enabled and m_check, so a later setEnabled() alone would
// not restyle the labels. m_colors is computed from m_check, so m_check must stay declared before
// it in the class.
ChoiceButton::ChoiceButton(const Choice& choice, bool enabled, const QString& lockReason, int keyNumber,
                           QWidget* parent)
    : QAbstractButton(parent), m_choice(choice), m_check(isCheckChoice(choice)),
      m_colors(choiceRoles(enabled, m_check)) {
    setObjectName(QStringLiteral("choiceButton"));
    // paintEvent does not draw this text; the wrapping label added below shows it.
    setText(choice.text);
    setAccessibleName(choice.text);
    // A locked check choice announces its lock reason here, not its check line, although both are
    // shown on the card.
    if (!enabled)
        setAccessibleDescription(QStringLiteral("Locked: ") + lockReason);
    else if (m_check && choice.rollDetails)
        setAccessibleDescription(checkLineText(*choice.rollDetails));
    setEnabled(enabled);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    if (enabled)
        setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // A key number of 0 or less means no key cap, and the icon moves to the left edge.
    if (keyNumber > 0) {
        auto* keyCap = new QLabel(QString::number(keyNumber), this);
        keyCap->setObjectName(QStringLiteral("choiceKeyCap"));
        keyCap->setAccessibleName(QStringLiteral("Key %1").arg(keyNumber));
        keyCap->setAttribute(Qt::WA_TransparentForMouseEvents);
        keyCap->setAlignment(Qt::AlignCenter);
        keyCap->setFont(theme::uiFont(theme::fontSizeSmall, QFont::Bold));
        keyCap->setFixedSize(kKeyCapSize, kKeyCapSize);
        theme::setStyleProperty(keyCap, "locked", !enabled);
        row->addWidget(keyCap, 0, Qt::AlignTop);
    }
    auto* icon = makeIcon(choiceIconName(m_check), m_colors.icon, 20, this);
    icon->setObjectName(QStringLiteral("choiceIcon"));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* label = makeText(choice.text, theme::uiFont(theme::fontSizeBody + 0.5, QFont::DemiBold), m_colors.label, this);
    label->setObjectName(QStringLiteral("choiceLabel"));
    // The choices grow and shrink with the story text.
    theme::setReaderFont(label, label->font());
    texts->addWidget(label);
    // A check choice without roll details keeps its check icon and colours but gets no line, and
    // checkLine() then returns an empty string.
    if (m_check && choice.rollDetails) {
        m_checkLine = makeText(checkLineText(*choice.rollDetails), theme::uiFont(theme::fontSizeSmall + 0.5),
                               m_colors.checkLine, this);
        m_checkLine->setObjectName(QStringLiteral("choiceCheckLine"));
        theme::setReaderFont(m_checkLine, m_checkLine->font());
        texts->addWidget(m_checkLine);
    }
    if (!enabled) {
        const RoleColor lockColor(ColorRole::ChoiceLockReason);
        auto* lockRow = new QHBoxLayout;
        lockRow->setSpacing(6);
        lockRow->addWidget(makeIcon(QStringLiteral("lock"), lockColor, 12, this), 0, Qt::AlignTop);
        QFont italic = theme::uiFont(theme::fontSizeSmall + 0.5);
        italic.setItalic(true);
        m_lockReason = makeText(lockReason, italic, lockColor, this);
        m_lockReason->setObjectName(QStringLiteral("choiceLockReason"));
        theme::setReaderFont(m_lockReason, m_lockReason->font());
        lockRow->addWidget(m_lockReason, 1);
        texts->addLayout(lockRow);
    }
    // The texts take all spare width, which pushes the chevron to the right edge.
    row->addLayout(texts, 1);
    if (enabled) {
        m_chevron = makeIcon(QStringLiteral("chevron_right"), ColorRole::TextMuted, 20, this);
        m_chevron->setObjectName(QStringLiteral("choiceChevron"));
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    }
}

QString ChoiceButton::checkLine() const {
    return m_checkLine ? m_checkLine->text() : QString();
}

QString ChoiceButton::lockReason() const {
    return m_lockReason ? m_lockReason->text() : QString();
}

// Replaces the base class's painting entirely. A press takes precedence over hover: lighter(125)
// raises the colour's brightness by a quarter, lighter(115) by 15 percent. Locked choices react to
// neither.
void ChoiceButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme::color(m_colors.background);
    if (isEnabled()) {
        if (isDown())
            fill = fill.lighter(125);
        else if (underMouse())
            fill = fill.lighter(115);
    }
    const bool ring = hasFocus();
    p.setPen(QPen(ring ? theme::color(ColorRole::FocusRing) : theme::color(m_colors.border), ring ? 2 : 1));
    p.setBrush(fill);
    // Half the pen width, so the stroke stays inside the widget: a 1 px border centred at 0.5
    // covers 0 to 1, and the 2 px focus ring centred at 1.0 covers 0 to 2.
    const qreal inset = ring ? 1.0 : 0.5;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
}

void ChoiceButton::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    // Tabbing to a choice brings it into view in every scroll area around it, innermost first
    // (the panel's own list, then the shell's column). A step that moves the focus
    // leaves the scrolling alone, so the new text is not scrolled past.
    if (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason)
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            area->ensureWidgetVisible(this, kScrollMargin, kScrollMargin);
    }
}

void ChoiceButton::keyPressEvent(QKeyEvent* event) {
    const bool activates =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Auto-repeat is swallowed even when input is not blocked, so a key held down activates a
    // choice once and does not go on to take another that receives the focus. Accepting the event
    // also keeps it from travelling up to the parent widgets.
    if (activates && (m_inputBlocked || event->isAutoRepeat())) {
        event->accept();
        return;
    }
    // Enter takes a focused choice too (the base class only reacts to Space).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// The base class clicks on the release of Space, not on its press, so blocking the press alone
// would let through a Space that went down before the block began.
void ChoiceButton::keyReleaseEvent(QKeyEvent* event) {
    if (m_inputBlocked && event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void ChoiceButton::mousePressEvent(QMouseEvent* event) {
    if (m_inputBlocked) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void ChoiceButton::mouseReleaseEvent(QMouseEvent* event) {
    // A press that began before the block left the button down, so its release goes to the base
    // class and still clicks. A release without such a press is swallowed.
    if (m_inputBlocked && !isDown()) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// By default Qt handles a double click as another press, which would click again on release. With
// it swallowed here the button is not down, so the second release does nothing.
void ChoiceButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is part of the first activation.
    event->accept();
}

} // namespace talevar
