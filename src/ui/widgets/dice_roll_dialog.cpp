/*
 * Covers a window with a scrim and a card, spins a die for a fixed delay, then runs the roll
 * callback and shows its outcome or an error. The constructor builds the card, shows the dialog
 * and starts the timer; from there roll() fills m_outcome or m_error, showResult() picks the
 * matching pages, and finish() closes. m_rolling keeps finish() from closing before the roll is
 * in, and m_closed makes it take effect once. The dialog deletes itself after emitting closed().
 */
#include "ui/widgets/dice_roll_dialog.h"

#include "ui/kit/key_capture.h"
#include "ui/kit/spoken_text.h"
#include "ui/kit/theme.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <exception>

namespace talevar {

namespace {

constexpr int kCardWidth = 340;
constexpr int kDieSide = 88;

} // namespace

namespace detail {

// The die: a rounded square with a gold outline and a soft glow, turned by `angle`, showing
// "?" or the natural roll.
class DieFace final : public QWidget {
public:
    explicit DieFace(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("diceRollDie"));
        // Room for the square's corners while it turns.
        const int side = static_cast<int>(kDieSide * 1.5);
        // 88 * 1.5 gives a side of 132 px, while the square's diagonal is about 124.5 px.
        setFixedSize(side, side);
    }

    void setAngle(qreal angle) {
        m_angle = angle;
        update();
    }
    qreal angle() const { return m_angle; }
    void setText(const QString& text) {
        m_text = text;
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // With the origin at the widget's centre the rotation turns the die about its own middle,
        // and the square runs from -44 to 44 on both axes.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_angle);
        const QRectF square(-kDieSide / 2.0, -kDieSide / 2.0, kDieSide, kDieSide);
        // Glow: a few widening, fading outlines.
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 6; ++i) {
            QColor glow = theme::color(ColorRole::Accent);
            // Alpha falls from 0.078 on the first ring to 0.018 on the sixth. From the eighth ring
            // on it would be negative, so more rings need a smaller step.
            glow.setAlphaF(0.09 - i * 0.012);
            p.setPen(QPen(glow, 3));
            const qreal grow = i * 2.5;
            // The corner radius grows by as much as the sides move out, which keeps the rings
            // parallel to the die's outline.
            p.drawRoundedRect(square.adjusted(-grow, -grow, grow, grow), 16 + grow, 16 + grow);
        }
        p.setPen(QPen(theme::color(ColorRole::Accent), 2));
        p.setBrush(theme::color(ColorRole::SurfaceLow));
        p.drawRoundedRect(square, 16, 16);
        QFont font = theme::uiFont(26, QFont::Bold);
        p.setFont(font);
        p.setPen(theme::color(ColorRole::TextPrimary));
        p.drawText(square, Qt::AlignCenter, m_text);
    }

private:
    qreal m_angle = 0.0;
    QString m_text = QStringLiteral("?");
};

} // namespace detail

// Attribute "strength" with a DC of 15 reads "STRENGTH (DC 15)".
QString checkHeadlineText(const RollDetails& details) {
    return details.attribute.toUpper() + QStringLiteral(" (DC %1)").arg(details.dc);
}

QString rollFormulaText(const RollOutcome& outcome) {
    return QStringLiteral("Formula: %1 (d20) + %2 (Attr) + %3 (Skill) = %4")
        .arg(outcome.naturalRoll)
        .arg(outcome.attributeModifier)
        .arg(outcome.skillBonus)
        .arg(outcome.total);
}

// The verdict follows outcome.success alone; dc is only printed, not compared with the total here.
QString rollVerdictText(const RollOutcome& outcome, int dc) {
    return outcome.success ? QStringLiteral("SUCCESS! (Target >= %1)").arg(dc)
                           : QStringLiteral("FAILURE (Target >= %1)").arg(dc);
}

QColor rollVerdictColor(const RollOutcome& outcome) {
    return theme::color(outcome.success ? ColorRole::RollSuccess : ColorRole::RollFailure);
}

// The parent is the context's whole window rather than the context itself, so the scrim covers
// everything in it and openOver() can find the dialog among the window's children.
DiceRollDialog::DiceRollDialog(QWidget* context, const Choice& choice, RollCallback onRoll)
    : QWidget(context ? context->window() : nullptr), m_choice(choice), m_onRoll(std::move(onRoll)) {
    setObjectName(QStringLiteral("diceRollDialog"));
    setFocusPolicy(Qt::StrongFocus);
    // Without a system background the scrim from paintEvent() is laid straight over the story,
    // which stays visible beneath it.
    setAttribute(Qt::WA_NoSystemBackground);
    const RollDetails details = m_choice.rollDetails.value_or(RollDetails{});
    setAccessibleName(QStringLiteral("Skill check"));
    setAccessibleDescription(checkHeadlineText(details));

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("diceRollCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setFixedWidth(kCardWidth);

    auto* title = makeCentredTextLabel(QStringLiteral("SKILL CHECK"), theme::capsFont(theme::fontSizeSmall, QFont::Bold),
                            ColorRole::Accent, m_card);
    title->setObjectName(QStringLiteral("diceRollTitle"));
    auto* headline = makeCentredTextLabel(checkHeadlineText(details), theme::uiFont(theme::fontSizeTitle, QFont::Bold),
                               ColorRole::TextPrimary, m_card);
    headline->setObjectName(QStringLiteral("diceRollHeadline"));
    m_die = new detail::DieFace(m_card);

    // The result and the way out take the room they will need from the start, so the card
    // keeps its size and place when the die lands.
    auto* outcomeSlot = new QWidget(m_card);
    outcomeSlot->setObjectName(QStringLiteral("diceRollOutcomeSlot"));
    // A stacked layout shows one page at a time but takes its size from the largest, so switching
    // between result and error does not resize the slot.
    m_outcomePages = new QStackedLayout(outcomeSlot);

    m_resultPanel = new QWidget(outcomeSlot);
    m_resultPanel->setObjectName(QStringLiteral("diceRollResult"));
    m_resultPanel->setAttribute(Qt::WA_StyledBackground);
    m_formula = makeCentredTextLabel({}, theme::uiFont(theme::fontSizeBody), ColorRole::TextSecondary, m_resultPanel);
    m_formula->setObjectName(QStringLiteral("diceRollFormula"));
    m_verdict = makeCentredTextLabel({}, theme::uiFont(theme::fontSizeBody + 1, QFont::Bold), ColorRole::TextPrimary, m_resultPanel);
    // The result is heard as it shows, without the focus moving to it.
    makeSpokenText(m_verdict);
    m_verdict->setObjectName(QStringLiteral("diceRollVerdict"));
    auto* resultLayout = new QVBoxLayout(m_resultPanel);
    resultLayout->setContentsMargins(16, 12, 16, 12);
    resultLayout->setSpacing(6);
    resultLayout->addWidget(m_formula);
    resultLayout->addWidget(m_verdict);
    m_outcomePages->addWidget(m_resultPanel);

    m_errorLabel = makeCentredTextLabel({}, theme::uiFont(theme::fontSizeBody), ColorRole::DangerLight, outcomeSlot);
    m_errorLabel->setObjectName(QStringLiteral("diceRollError"));
    m_outcomePages->addWidget(m_errorLabel);

    auto* buttonSlot = new QWidget(m_card);
    buttonSlot->setObjectName(QStringLiteral("diceRollButtonSlot"));
    m_buttonPages = new QStackedLayout(buttonSlot);
    m_continue = new QPushButton(QStringLiteral("Continue Story"), buttonSlot);
    m_continue->setObjectName(QStringLiteral("continueStoryButton"));
    theme::setButtonVariant(m_continue, theme::ButtonVariant::Primary);
    connect(m_continue, &QPushButton::clicked, this, &DiceRollDialog::finish);
    m_buttonPages->addWidget(m_continue);
    m_close = new QPushButton(QStringLiteral("Close"), buttonSlot);
    m_close->setObjectName(QStringLiteral("closeRollButton"));
    theme::setButtonVariant(m_close, theme::ButtonVariant::Outline);
    connect(m_close, &QPushButton::clicked, this, &DiceRollDialog::finish);
    m_buttonPages->addWidget(m_close);

    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    cardLayout->setSpacing(10);
    cardLayout->addWidget(title);
    cardLayout->addWidget(headline);
    cardLayout->addWidget(m_die, 0, Qt::AlignHCenter);
    cardLayout->addWidget(outcomeSlot);
    cardLayout->addSpacing(4);
    cardLayout->addWidget(buttonSlot);

    // The result panel's height for the widest figures a check can show, so that no outcome
    // needs more lines than were kept for it.
    m_formula->setText(rollFormulaText(RollOutcome{20, -10, 10, 20, true}));
    m_verdict->setText(rollVerdictText(RollOutcome{0, 0, 0, 0, true}, 100));
    // 340 less the two side margins of 24 leaves 292 px, the width at which the result panel wraps
    // its text.
    const int slotWidth = kCardWidth - cardLayout->contentsMargins().left() - cardLayout->contentsMargins().right();
    outcomeSlot->setMinimumHeight(m_resultPanel->heightForWidth(slotWidth));
    m_formula->clear();
    m_verdict->clear();
    for (QWidget* slot : {outcomeSlot, buttonSlot}) {
        QSizePolicy policy = slot->sizePolicy();
        // A layout normally gives a hidden widget no room. Without this flag the card would grow
        // when showResult() shows the slots.
        policy.setRetainSizeWhenHidden(true);
        slot->setSizePolicy(policy);
        slot->hide();
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_card, 0, Qt::AlignCenter);

    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    // 0 and 360 degrees look the same, so the endless loop has no visible jump; roll() stops it.
    m_spin->setEndValue(360.0);
    m_spin->setDuration(kSpinTurnMs);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_die->setAngle(value.toReal()); });

    if (QWidget* window = parentWidget()) {
        // No layout of the window places the dialog, so the event filter has to follow the
        // window's resizes.
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    // Read before setFocus() below, which would otherwise make the dialog its own previous focus.
    m_previousFocus = QApplication::focusWidget();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);

    m_rolling = true;
    m_spin->start();
    // The timer is bound to the dialog, so nothing is rolled if the dialog is destroyed during the
    // delay.
    QTimer::singleShot(kRollDelayMs, this, &DiceRollDialog::roll);
}

DiceRollDialog::~DiceRollDialog() = default;

// A dialog that has finished stays a child of the window until its deferred deletion runs.
// Skipping those with m_closed set lets the story take input, or open another check, at once.
DiceRollDialog* DiceRollDialog::openOver(const QWidget* widget) {
    if (!widget)
        return nullptr;
    for (QObject* child : widget->window()->children()) {
        auto* dialog = qobject_cast<DiceRollDialog*>(child);
        if (dialog && !dialog->m_closed)
            return dialog;
    }
    return nullptr;
}

// The callback runs here, not when the dialog opens. The situation panel passes one that makes the
// choice in the controller, so the story may move on behind the open dialog. An empty outcome and
// an exception both end with m_outcome unset and a text in m_error, which is what showResult()
// branches on.
void DiceRollDialog::roll() {
    try {
        m_outcome = m_onRoll ? m_onRoll() : std::nullopt;
        if (!m_outcome)
            m_error = QStringLiteral("The check could not be rolled.");
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
    }
    m_spin->stop();
    // Stopping the animation leaves the die at its last angle; zero sets it upright so that the
    // number reads level.
    m_die->setAngle(0.0);
    // Cleared before the button appears, as finish() ignores calls while this is set.
    m_rolling = false;
    showResult();
}

void DiceRollDialog::showResult() {
    if (m_outcome) {
        m_die->setText(QString::number(m_outcome->naturalRoll));
        m_formula->setText(rollFormulaText(*m_outcome));
        m_verdict->setText(rollVerdictText(*m_outcome, m_choice.rollDetails ? m_choice.rollDetails->dc : 0));
        setTextLabelColor(m_verdict, m_outcome->success ? ColorRole::RollSuccess : ColorRole::RollFailure);
        // Formula and verdict are joined into one sentence pair, such as "Formula: 14 (d20) + 2
        // (Attr) + 3 (Skill) = 19. SUCCESS! (Target >= 15)".
        setSpokenText(m_verdict, m_formula->text() + QStringLiteral(". ") + m_verdict->text());
        m_outcomePages->setCurrentWidget(m_resultPanel);
        m_buttonPages->setCurrentWidget(m_continue);
    } else {
        m_errorLabel->setText(m_error);
        m_outcomePages->setCurrentWidget(m_errorLabel);
        m_buttonPages->setCurrentWidget(m_close);
    }
    // Both slots have been hidden since the constructor. They are shown before the focus call
    // below because a button in a hidden slot could not take the focus at once.
    m_outcomePages->parentWidget()->show();
    m_buttonPages->parentWidget()->show();
    (m_outcome ? m_continue : m_close)->setFocus(Qt::OtherFocusReason);
}

// m_closed is set first, so that openOver() no longer counts this dialog while the focus moves and
// the listeners of closed() run. The signal comes after the focus is restored, which lets a
// listener such as the situation panel's focusStory() have the last word on where it goes.
// Deletion is deferred because a click on one of the dialog's own buttons may still be in
// delivery.
void DiceRollDialog::finish() {
    if (m_closed || m_rolling)
        return;
    m_closed = true;
    hide();
    // The step taken by the roll can have replaced the choice button that had the focus, so it is
    // used only while still visible.
    if (m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    emit closed(m_outcome);
    deleteLater();
}

bool DiceRollDialog::event(QEvent* event) {
    // Plain keys belong to the dialog, so the story's number keys stay quiet behind it.
    if (!m_closed && claimPlainKeyShortcut(event))
        return true;
    return QWidget::event(event);
}

bool DiceRollDialog::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: the window still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DiceRollDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
        // Keys that the focused button leaves unhandled arrive here as well. While the die spins
        // finish() returns at once, so Escape cannot cancel a check.
        finish();
        break;
    default:
        break;
    }
    // Nothing reaches the story underneath while the dialog is open.
    event->accept();
}

void DiceRollDialog::mousePressEvent(QMouseEvent* event) {
    // A click beside the card is swallowed: the dialog closes only through its button.
    event->accept();
}

void DiceRollDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::color(ColorRole::Scrim));
}

bool DiceRollDialog::focusNextPrevChild(bool) {
    // Tab stays on the dialog's one button.
    if (m_continue->isVisible())
        m_continue->setFocus(Qt::TabFocusReason);
    else if (m_close->isVisible())
        m_close->setFocus(Qt::TabFocusReason);
    // True tells Qt that the focus has been dealt with, so it looks no further in the window.
    // During the spin both buttons are hidden and Tab does nothing.
    return true;
}

} // namespace talevar
