#include "ui/widgets/wrap_row.h"

#include "ui/widgets/flow_layout.h"

#include <QEvent>

#include <algorithm>

namespace talevar {

WrapRow::WrapRow(QWidget* lead, QWidget* trailing, int minLeadWidth, QWidget* parent)
    : QWidget(parent), m_lead(lead), m_trailing(trailing), m_minLeadWidth(minLeadWidth) {
    m_lead->setParent(this);
    m_trailing->setParent(this);
    // Free to grow: below the lead part, the trailing one needs more than the side-by-side height.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::setSpacing(int spacing) {
    m_spacing = spacing;
    updateGeometry();
    place();
}

void WrapRow::setVerticalAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    place();
}

int WrapRow::trailingWidth() const {
    if (const auto* flow = dynamic_cast<const FlowLayout*>(m_trailing->layout()))
        return flow->oneLineWidth();
    // Within the part's own limits, as a layout would place it (a fixed-size button).
    return std::clamp(m_trailing->sizeHint().width(), m_trailing->minimumWidth(), m_trailing->maximumWidth());
}

int WrapRow::heightAt(const QWidget* part, int width) {
    const int height = part->hasHeightForWidth() ? part->heightForWidth(width) : part->sizeHint().height();
    return std::clamp(std::max(height, part->minimumSizeHint().height()), part->minimumHeight(), part->maximumHeight());
}

bool WrapRow::trailingBesideAt(int width) const {
    return width >= m_minLeadWidth + m_spacing + trailingWidth();
}

int WrapRow::heightForWidth(int width) const {
    const int trailing = trailingWidth();
    if (trailingBesideAt(width))
        return std::max(heightAt(m_lead, width - trailing - m_spacing), heightAt(m_trailing, trailing));
    // Below, a flow wraps within the whole width; anything else keeps its own width.
    return heightAt(m_lead, width) + m_spacing + heightAt(m_trailing, std::min(trailing, width));
}

QSize WrapRow::sizeHint() const {
    const int width = m_lead->sizeHint().width() + m_spacing + trailingWidth();
    return {width, heightForWidth(width)};
}

QSize WrapRow::minimumSizeHint() const {
    const auto* flow = dynamic_cast<const FlowLayout*>(m_trailing->layout());
    const int trailing = flow ? flow->minimumSize().width() : m_trailing->minimumSizeHint().width();
    const int width = std::max(m_lead->minimumSizeHint().width(), trailing);
    // The least height, side by side at ease; the height at a given width is heightForWidth().
    return {width, heightForWidth(sizeHint().width())};
}

void WrapRow::resizeEvent(QResizeEvent*) {
    place();
}

bool WrapRow::event(QEvent* event) {
    // A part asks for another size: tell the layout around and place the parts again.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void WrapRow::place() {
    const int width = this->width();
    const int trailing = trailingWidth();
    if (trailingBesideAt(width)) {
        const int leadWidth = width - trailing - m_spacing;
        const int leadHeight = heightAt(m_lead, leadWidth);
        const int trailingHeight = heightAt(m_trailing, trailing);
        const bool centred = m_alignment & Qt::AlignVCenter;
        m_lead->setGeometry(0, centred ? (height() - leadHeight) / 2 : 0, leadWidth, leadHeight);
        m_trailing->setGeometry(width - trailing, centred ? (height() - trailingHeight) / 2 : 0, trailing,
                                trailingHeight);
        return;
    }
    const int leadHeight = heightAt(m_lead, width);
    const int below = std::min(trailing, width);
    m_lead->setGeometry(0, 0, width, leadHeight);
    m_trailing->setGeometry(0, leadHeight + m_spacing, below, heightAt(m_trailing, below));
}

} // namespace talevar
