#include "ui/widgets/text_label.h"

#include <QLabel>

namespace talevar {

QLabel* makeTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setForegroundRole(QPalette::WindowText);
    setTextLabelColor(label, color);
    return label;
}

QLabel* makeCentredTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* label = makeTextLabel(text, font, color, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

void setTextLabelColor(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

} // namespace talevar
