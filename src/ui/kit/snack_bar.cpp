/*
 * Shows a short message as a child widget of the window, fading it in, holding it and fading it
 * out. The constructor does the whole setup and starts both the fade and the timer; the timer's
 * end calls dismiss, which reuses the same animation to fade out and then deletes the bar. An
 * event filter on the window calls place again whenever the window is resized.
 */
#include "ui/kit/snack_bar.h"

#include "ui/kit/spoken_text.h"
#include "ui/kit/theme.h"
#include "ui/widgets/text_label.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace talevar {

namespace {

constexpr int kMaxWidth = 560;
constexpr int kWindowMargin = 16;
constexpr int kBottomMargin = 24;
constexpr int kPaddingX = 16;
constexpr int kPaddingY = 12;

} // namespace

SnackBar::SnackBar(QWidget* context, const QString& text, int durationMs)
    : QWidget(context->window()) {
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);

    // Replace whatever message is showing; two stacked bars would cover each other.
    for (SnackBar* other : parentWidget()->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly)) {
        // This bar is already a child of the window, so the search finds it too.
        if (other != this) {
            // deleteLater waits for the event loop, so the old bar is hidden at once to keep the
            // two from overlapping until then.
            other->hide();
            other->deleteLater();
        }
    }

    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("snackBarText"));
    m_label->setWordWrap(true);
    // Markup in a message is shown literally instead of being interpreted.
    m_label->setTextFormat(Qt::PlainText);
    // Heard when it appears, wherever the focus is.
    makeSpokenText(m_label);
    m_label->setFont(theme::uiFont(theme::fontSizeBody));
    setTextLabelColor(m_label, ColorRole::TextPrimary);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    layout->addWidget(m_label);

    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.0);
    setGraphicsEffect(effect);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(theme::animationShort);
    connect(m_fade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toReal()); });

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SnackBar::dismiss);

    parentWidget()->installEventFilter(this);
    // Placed before show(), so the bar first appears at its final position and size.
    place();
    show();
    raise();
    // Follows show(), so that the text change it reports concerns a label already on screen.
    setSpokenText(m_label, text);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->start();
    m_timer->start(std::max(1, durationMs));
}

QString SnackBar::text() const {
    return m_label->text();
}

void SnackBar::dismiss() {
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer->stop();
    // Dismissed halfway through the fade-in, say at 0.4, the bar fades from 0.4 instead of jumping
    // to full opacity first.
    const qreal from = m_fade->currentValue().isValid() ? m_fade->currentValue().toReal() : 1.0;
    m_fade->stop();
    m_fade->setStartValue(from);
    m_fade->setEndValue(0.0);
    // Connected only here: the fade-in also ends with finished, and a connection made in the
    // constructor would close the bar as soon as it had appeared.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    m_fade->start();
}

void SnackBar::place() {
    const QWidget* window = parentWidget();
    const int available = std::max(0, window->width() - 2 * kWindowMargin);
    const int maxWidth = std::min(kMaxWidth, available);
    // The 2 extra pixels keep rounding from wrapping a text that just fits.
    const int textWidth = m_label->fontMetrics().horizontalAdvance(m_label->text()) + 2;
    // In a window 800 wide, a 200 pixel text gives 202 + 32 = 234, at x = 283. A 900 pixel text is
    // held to 560, leaving 528 for the label, and heightForWidth then makes the bar tall enough
    // for the wrapped lines.
    const int width = std::min(maxWidth, textWidth + 2 * kPaddingX);
    const int labelWidth = std::max(1, width - 2 * kPaddingX);
    const int height = m_label->heightForWidth(labelWidth) + 2 * kPaddingY;
    setGeometry((window->width() - width) / 2, window->height() - height - kBottomMargin, width,
                height);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The event is only observed; the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void SnackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), theme::radiusSmall, theme::radiusSmall);
    p.fillPath(shape, theme::color(ColorRole::SnackBarSurface));
    // A thin accent on the leading edge ties the message to the application's gold.
    p.setClipPath(shape);
    p.fillRect(QRectF(0, 0, 4, height()), theme::color(ColorRole::Accent));
}

SnackBar* showSnackBar(QWidget* context, const QString& text, int ms) {
    if (!context)
        return nullptr;
    // The window owns the bar, which also deletes itself, so the returned pointer is good only
    // until the bar has faded out or been replaced.
    return new SnackBar(context, text, ms);
}

} // namespace talevar
