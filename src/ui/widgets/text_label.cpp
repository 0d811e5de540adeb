/*
 * Builds plain-text labels whose colour is kept on the label itself as dynamic properties. Setting
 * a colour stores role and opacity first, then either recolours a label that already had them or
 * registers the recolouring with the theme. The callback reads the properties again at each call,
 * so it uses the colour stored last.
 */
#include "ui/widgets/text_label.h"

#include "ui/kit/theme.h"

#include <QLabel>

namespace talevar {

namespace {

// The label's colour is kept as a role and an opacity in two properties, and worked out again
// from them after each theme change.
constexpr const char* kRoleProperty = "textColorRole";
constexpr const char* kOpacityProperty = "textColorOpacity";

void applyTextColor(QLabel* label) {
    const RoleColor color(ColorRole(label->property(kRoleProperty).toInt()),
                          label->property(kOpacityProperty).toReal());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, theme::color(color));
    label->setPalette(pal);
}

} // namespace

QLabel* makeTextLabel(const QString& text, const QFont& font, RoleColor color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setForegroundRole(QPalette::WindowText);
    setTextLabelColor(label, color);
    return label;
}

QLabel* makeCentredTextLabel(const QString& text, const QFont& font, RoleColor color, QWidget* parent) {
    QLabel* label = makeTextLabel(text, font, color, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

void setTextLabelColor(QLabel* label, RoleColor color) {
    // Must be read before the properties are written: a valid role means an earlier call has
    // already bound this label, so a further callback is not registered for it.
    const bool bound = label->property(kRoleProperty).isValid();
    label->setProperty(kRoleProperty, int(color.role));
    label->setProperty(kOpacityProperty, color.opacity);
    if (bound)
        applyTextColor(label);
    else
        theme::bindColors(label, [label] { applyTextColor(label); });
}

} // namespace talevar
