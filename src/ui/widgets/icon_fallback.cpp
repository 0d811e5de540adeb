/*
 * Builds the widgets shown in place of a picture: one paints a centred icon on a filled box, the
 * other paints nothing. Both let mouse events through to what lies beneath.
 */
#include "ui/widgets/icon_fallback.h"

#include "ui/kit/material_icons.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QWidget>

namespace talevar {

namespace {

class IconFallback final : public QWidget {
public:
    IconFallback(const QString& iconName, int iconSize, RoleColor fill)
        : m_icon(iconName), m_size(iconSize), m_fill(fill) {
        setObjectName(QStringLiteral("iconFallback"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), theme::color(m_fill));
        paintMaterialIcon(p, QRectF(rect()), m_icon, theme::color(ColorRole::TextMuted), m_size);
    }

private:
    QString m_icon;
    int m_size;
    RoleColor m_fill;
};

} // namespace

// The widget has no parent yet, so the caller owns it until it is handed over.
QWidget* makeIconFallback(const QString& iconName, int iconSize, RoleColor fill) {
    return new IconFallback(iconName, iconSize, fill);
}

// Differs from passing nullptr to setFallback(), which would bring back the built-in placeholder.
QWidget* makeEmptyFallback() {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyFallback"));
    empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    return empty;
}

} // namespace talevar
