/*
 * Shows a label and a value side by side on a painted rounded background and gives the pair one
 * accessible name. The two child labels hold the only copy of the texts: label() and value() read
 * them back, and setValue() replaces the second. The accessible name is derived from both, so it
 * is worked out again after each change of the value.
 */
#include "ui/kit/stat_pill.h"

#include "ui/kit/theme.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace talevar {

namespace {

QLabel* makeLabel(const QString& text, const QFont& font, RoleColor color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextLabelColor(label, color);
    return label;
}

} // namespace

StatPill::StatPill(const QString& label, const QString& value, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statPill"));
    m_label = makeLabel(label, theme::capsFont(theme::fontSizeSmall, QFont::DemiBold),
                        ColorRole::TextMuted, this);
    m_label->setObjectName(QStringLiteral("statPillLabel"));
    m_value = makeLabel(value, theme::uiFont(theme::fontSizeBody + 1, QFont::Bold), ColorRole::Accent, this);
    m_value->setObjectName(QStringLiteral("statPillValue"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(6);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    layout->addWidget(m_value, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateAccessibleName();
}

void StatPill::updateAccessibleName() {
    // Read as words ("Score 150"), not as the shouted capitals drawn on screen.
    const QString label = m_label->text().toLower();
    // at(0) needs a character, so an empty label passes through as it is. "SCORE" is lowered to
    // "score" and becomes "Score".
    const QString spoken = label.isEmpty() ? label : label.at(0).toUpper() + label.mid(1);
    setAccessibleName(spoken + QLatin1Char(' ') + m_value->text());
}

QString StatPill::label() const {
    return m_label->text();
}

QString StatPill::value() const {
    return m_value->text();
}

void StatPill::setValue(const QString& value) {
    m_value->setText(value);
    updateAccessibleName();
}

void StatPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on the path, so the half-pixel inset keeps the stroke inside the
    // widget. Height 30 gives a radius of 14.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = r.height() / 2;
    p.setPen(QPen(theme::color(ColorRole::Outline), 1));
    p.setBrush(theme::color(ColorRole::SurfaceLow));
    p.drawRoundedRect(r, radius, radius);
}

} // namespace talevar
