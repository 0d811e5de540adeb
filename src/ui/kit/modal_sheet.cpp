#include "ui/kit/modal_sheet.h"

#include "ui/kit/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace talevar {

namespace {

constexpr int kHandleAreaHeight = 28;
constexpr int kHandleWidth = 40;
constexpr int kHandleThickness = 4;
// A drag further down than this (or a third of the sheet, if smaller) closes the sheet.
constexpr int kCloseDragDistance = 120;

} // namespace

namespace detail {

// The rounded panel of a sheet. Presses that no control inside takes arrive here: a short
// press-and-release is a tap that closes the sheet, a pull downwards drags it.
class ModalSheetSurface final : public QWidget {
public:
    explicit ModalSheetSurface(ModalSheet* sheet) : QWidget(sheet), m_sheet(sheet) {
        setObjectName(QStringLiteral("modalSheetSurface"));
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const qreal radius = theme::sheetCornerRadius;
        // Rounded at the top only: the bottom edge sits on the window's bottom edge.
        QPainterPath path;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + radius);
        path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
        path.lineTo(r.right() + 1 - radius, r.top());
        path.arcTo(QRectF(r.right() + 1 - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, theme::color(ColorRole::Surface));
        p.setPen(QPen(theme::color(ColorRole::Overlay, 18), 1));
        p.drawPath(path);

        const QRectF handle((width() - kHandleWidth) / 2.0, (kHandleAreaHeight - kHandleThickness) / 2.0,
                            kHandleWidth, kHandleThickness);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::color(ColorRole::OutlineStrong));
        p.drawRoundedRect(handle, kHandleThickness / 2.0, kHandleThickness / 2.0);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        m_pressed = true;
        m_dragging = false;
        m_pressY = event->globalPosition().y();
        m_pressPos = event->globalPosition().toPoint();
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_pressed)
            return;
        const QPoint moved = event->globalPosition().toPoint() - m_pressPos;
        if (!m_dragging && moved.manhattanLength() >= QApplication::startDragDistance())
            m_dragging = true;
        if (m_dragging)
            m_sheet->dragSurface(pullDistance(event));
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!m_pressed || event->button() != Qt::LeftButton)
            return;
        m_pressed = false;
        m_sheet->releaseSurface(m_dragging ? pullDistance(event) : 0, !m_dragging);
    }

private:
    int pullDistance(const QMouseEvent* event) const {
        return std::max(0, static_cast<int>(std::lround(event->globalPosition().y() - m_pressY)));
    }

    ModalSheet* m_sheet;
    QPoint m_pressPos;
    qreal m_pressY = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace detail

ModalSheet::ModalSheet(QWidget* context, QWidget* content) : WindowOverlay(context), m_content(content) {
    setObjectName(QStringLiteral("modalSheet"));
    setFocusPolicy(Qt::ClickFocus);
    // The sheet holds the focus while it opens: assistive tools name it after its content.
    const QString contentName = m_content ? m_content->accessibleName() : QString();
    setAccessibleName(contentName.isEmpty() ? QStringLiteral("Sheet") : contentName);
    setAccessibleDescription(QStringLiteral("Escape closes it"));

    m_surface = new detail::ModalSheetSurface(this);
    setFocusScope(m_surface);
    auto* layout = new QVBoxLayout(m_surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The sheet's size is decided by layoutSurface(), never by the content's minimum.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    auto* handle = new QWidget(m_surface);
    handle->setObjectName(QStringLiteral("modalSheetHandle"));
    handle->setFixedHeight(kHandleAreaHeight);
    layout->addWidget(handle);
    if (m_content) {
        m_content->setParent(m_surface);
        layout->addWidget(m_content, 1);
    }
    m_surface->installEventFilter(this);

    m_animation = new QVariantAnimation(this);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOpenProgress(value.toReal()); });

    // With reduced motion the sheet is in place from its first frame.
    const bool slide = !theme::ThemeManager::instance().reduceMotion();
    setOpenProgress(slide ? 0.0 : 1.0);
    open();
    setFocus(Qt::PopupFocusReason);
    if (!slide)
        return;

    m_animation->setDuration(theme::animationMedium);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->start();
}

ModalSheet::~ModalSheet() = default;

ModalSheet* ModalSheet::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* sheet = qobject_cast<ModalSheet*>(const_cast<QWidget*>(w)))
            return sheet;
    }
    return nullptr;
}

ModalSheet* ModalSheet::topSheet(const QWidget* widget) {
    if (!widget)
        return nullptr;
    const QObjectList& children = widget->window()->children();
    // Children are kept in stacking order, so the last open sheet is the top one.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* sheet = qobject_cast<ModalSheet*>(*it);
        if (sheet && !sheet->isClosing())
            return sheet;
    }
    return nullptr;
}

int ModalSheet::heightToShowAll(const QScrollArea* scroll, int width) {
    const int frame = 2 * scroll->frameWidth();
    const QWidget* inner = scroll->widget();
    if (!inner)
        return frame;
    // A widget with a layout answers heightForWidth() from it.
    const int height = inner->hasHeightForWidth() ? inner->heightForWidth(std::max(0, width - frame))
                                                  : inner->sizeHint().height();
    return frame + std::max(height, inner->minimumSizeHint().height());
}

QRect ModalSheet::restingSurfaceGeometry() const {
    const int width = std::min(theme::sheetMaxWidth, this->width());
    const int maxHeight = static_cast<int>(std::floor(height() * theme::sheetMaxHeightFactor));
    // The content is asked itself: a layout item would answer for a content that has a layout
    // from that layout, over what the content says of its own height.
    int wanted = kHandleAreaHeight;
    if (m_content)
        wanted += m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    const int sheetHeight = std::clamp(wanted, std::min(kHandleAreaHeight, maxHeight), maxHeight);
    return {(this->width() - width) / 2, height() - sheetHeight, width, sheetHeight};
}

void ModalSheet::layoutSurface() {
    const QRect resting = restingSurfaceGeometry();
    const int slide = static_cast<int>(std::lround((1.0 - m_openProgress) * resting.height()));
    m_surface->setGeometry(resting.translated(0, slide + m_dragOffset));
    // The scrim fades in with the opening and lightens while the sheet is pulled down.
    const qreal dragFade =
        m_surface->height() > 0 ? std::min(1.0, qreal(m_dragOffset) / m_surface->height()) : 0.0;
    setScrimOpacity(m_openProgress * (1.0 - 0.6 * dragFade));
}

void ModalSheet::setOpenProgress(qreal progress) {
    m_openProgress = progress;
    layoutSurface();
}

void ModalSheet::dragSurface(int offset) {
    if (isClosing())
        return;
    m_dragOffset = offset;
    layoutSurface();
}

void ModalSheet::releaseSurface(int offset, bool wasTap) {
    if (isClosing())
        return;
    const int closeAt = std::min(kCloseDragDistance, m_surface->height() / 3);
    if (wasTap || offset > closeAt) {
        dismiss();
        return;
    }
    if (theme::ThemeManager::instance().reduceMotion()) {
        dragSurface(0);
        return;
    }
    // Not pulled far enough: spring back into place.
    auto* back = new QVariantAnimation(this);
    back->setDuration(theme::animationShort);
    back->setEasingCurve(QEasingCurve::OutCubic);
    back->setStartValue(offset);
    back->setEndValue(0);
    connect(back, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { dragSurface(value.toInt()); });
    back->start(QAbstractAnimation::DeleteWhenStopped);
}

void ModalSheet::finish(const QVariant& result) {
    if (isClosing())
        return;
    // While it slides away, clicks already reach what lies underneath.
    beginClosing();

    QPointer<ModalSheet> self(this);
    emit closed(result);
    if (!self)
        return;

    m_animation->stop();
    if (theme::ThemeManager::instance().reduceMotion()) {
        hide();
        deleteLater();
        return;
    }
    m_animation->setDuration(theme::animationShort);
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    m_animation->setStartValue(m_openProgress);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    m_animation->start();
}

bool ModalSheet::eventFilter(QObject* watched, QEvent* event) {
    // The content asks for another size: grow or shrink within the limits.
    if (watched == m_surface && event->type() == QEvent::LayoutRequest)
        layoutSurface();
    return WindowOverlay::eventFilter(watched, event);
}

void ModalSheet::windowResized() {
    layoutSurface();
}

void ModalSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        dismiss();
    WindowOverlay::keyPressEvent(event);
}

} // namespace talevar
