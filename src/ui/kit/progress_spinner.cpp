/*
 * Draws a faint full ring with a stronger arc over it, the arc either spinning or standing still
 * at a given share. An endless animation runs m_phase from 0 to 1, and paintEvent derives the
 * arc's angles from it; once m_progress holds a value the phase is ignored. setProgress, showEvent
 * and hideEvent share the control of the animation, which is started only for a visible widget
 * without a progress value.
 */
#include "ui/kit/progress_spinner.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talevar {

namespace {

// One phase: the arc grows, then shrinks, while the whole indicator keeps turning.
constexpr int kCycleMs = 1200;
constexpr qreal kMinSweep = 20.0;
constexpr qreal kMaxSweep = 270.0;
constexpr qreal kTurnsPerCycle = 1.0; // whole turns, so the loop has no visible seam

} // namespace

// The stroke limit is computed from the already clamped m_diameter, so m_diameter must stay
// declared before m_strokeWidth. A diameter of 5 becomes 8, and a stroke of 10 is then cut to 4.
ProgressSpinner::ProgressSpinner(QWidget* parent, int diameter, int strokeWidth)
    : QWidget(parent), m_color(ColorRole::Accent), m_diameter(std::max(8, diameter)),
      m_strokeWidth(std::clamp(strokeWidth, 1, m_diameter / 2)) {
    setObjectName(QStringLiteral("progressSpinner"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kCycleMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_phase = value.toReal();
        update();
    });
}

QColor ProgressSpinner::color() const {
    return theme::color(m_color);
}

void ProgressSpinner::setColor(RoleColor color) {
    m_color = color;
    update();
}

bool ProgressSpinner::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize ProgressSpinner::sizeHint() const {
    return {m_diameter, m_diameter};
}

void ProgressSpinner::setProgress(std::optional<qreal> fraction) {
    if (fraction)
        fraction = std::clamp(*fraction, 0.0, 1.0);
    // Compared after clamping, so 1.2 following 1.0 changes nothing and causes no repaint.
    if (fraction == m_progress)
        return;
    m_progress = fraction;
    if (m_progress)
        m_animation->stop();
    else if (isVisible())
        m_animation->start();
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    // A pen is centred on its path, so half the stroke would fall outside the widget; the extra
    // half pixel leaves room for the smoothed edge. With 36 and 4 the inset is 2.5 and the box is
    // 31 wide.
    const qreal inset = m_strokeWidth / 2.0 + 0.5;
    const QRectF box((width() - side) / 2 + inset, (height() - side) / 2 + inset, side - 2 * inset,
                     side - 2 * inset);

    const QColor color = this->color();
    QColor track = color;
    track.setAlphaF(0.15);
    p.setPen(QPen(track, m_strokeWidth));
    p.drawEllipse(box);

    if (m_progress) {
        p.setPen(QPen(color, m_strokeWidth, Qt::SolidLine, Qt::FlatCap));
        // Qt counts arcs in sixteenths of a degree, from three o'clock and counterclockwise. Hence
        // 90 * 16 is the top and the minus sign fills clockwise: a share of 0.25 spans -1440.
        p.drawArc(box, 90 * 16, -static_cast<int>(*m_progress * 360.0 * 16));
        return;
    }

    // Sweep follows a smooth grow-and-shrink; the start angle runs ahead so the tail catches up.
    const qreal wave = (1.0 - std::cos(m_phase * 2.0 * std::numbers::pi)) / 2.0;
    const qreal sweep = kMinSweep + (kMaxSweep - kMinSweep) * wave;
    // The far end, start + sweep, is -360 * phase, so it turns clockwise evenly while the sweep
    // only moves the front. Phase 0 covers -20 to 0 degrees, phase 0.5 covers -450 to -180, and
    // phase 1 lands on the same place as phase 0.
    const qreal start = -360.0 * kTurnsPerCycle * m_phase - sweep;
    p.setPen(QPen(color, m_strokeWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(box, static_cast<int>(start * 16), static_cast<int>(sweep * 16));
}

void ProgressSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Also picks up a switch to indeterminate made while hidden, when setProgress leaves the
    // animation stopped.
    if (!m_progress)
        m_animation->start();
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
}

} // namespace talevar
