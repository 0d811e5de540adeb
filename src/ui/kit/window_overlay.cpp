#include "ui/kit/window_overlay.h"

#include "ui/kit/key_capture.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace talevar {

WindowOverlay::WindowOverlay(QWidget* context) : QWidget(context ? context->window() : nullptr) {
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    if (QWidget* window = parentWidget()) {
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    m_previousFocus = QApplication::focusWidget();
}

WindowOverlay::~WindowOverlay() = default;

void WindowOverlay::open() {
    show();
    raise();
}

void WindowOverlay::setScrimOpacity(qreal opacity) {
    m_scrimOpacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

void WindowOverlay::beginClosing() {
    if (m_closing)
        return;
    m_closing = true;
    // From here on, clicks already reach what lies underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_previousFocus && m_previousFocus->isVisible() && !isAncestorOf(m_previousFocus))
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    else if (QWidget* focused = QApplication::focusWidget(); focused && (focused == this || isAncestorOf(focused)))
        focused->clearFocus();
}

bool WindowOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        windowResized();
    }
    return QWidget::eventFilter(watched, event);
}

void WindowOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor scrim = theme::color(ColorRole::Scrim);
    scrim.setAlphaF(scrim.alphaF() * m_scrimOpacity);
    p.fillRect(rect(), scrim);
}

bool WindowOverlay::onScrim(const QPoint& position) const {
    const QWidget* scope = focusScope();
    return scope == this || !scope->geometry().contains(position);
}

void WindowOverlay::mousePressEvent(QMouseEvent* event) {
    // Presses that a control takes never get here; what is left either lies on the scrim or
    // on a blank part of the focus scope, and nothing underneath may have it.
    m_pressOnScrim = event->button() == Qt::LeftButton && onScrim(event->position().toPoint());
    event->accept();
}

void WindowOverlay::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const bool click = m_pressOnScrim && event->button() == Qt::LeftButton && rect().contains(at) && onScrim(at);
    m_pressOnScrim = false;
    event->accept();
    if (click && !m_closing)
        scrimClicked();
}

void WindowOverlay::keyPressEvent(QKeyEvent* event) {
    // Keys must not reach the screen underneath while the overlay is open.
    event->accept();
}

bool WindowOverlay::event(QEvent* event) {
    // Plain keys belong to the overlay while it is open.
    if (!m_closing && claimPlainKeyShortcut(event))
        return true;
    return QWidget::event(event);
}

bool WindowOverlay::focusNextPrevChild(bool next) {
    // Tab cycles through the controls of the focus scope only.
    QWidget* scope = focusScope();
    QWidget* start = QApplication::focusWidget();
    if (!start || !isAncestorOf(start))
        start = this;
    QWidget* candidate = start;
    for (int guard = 0; guard < 1000; ++guard) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == start)
            break;
        // The inner editor of a spin box or an editable combo box hands its focus back to the
        // box: taking it would leave the focus where it was.
        QWidget* target = candidate;
        while (target->focusProxy())
            target = target->focusProxy();
        if (target == start)
            continue;
        if (scope->isAncestorOf(candidate) && candidate->isVisibleTo(this) && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

} // namespace talevar
