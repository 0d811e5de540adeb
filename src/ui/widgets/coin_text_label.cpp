/*
 * Measures and paints one line of text with an icon in place of each coin sign. sizeHint() and
 * paintEvent() split the text at coinSign() in the same way and add up the same advances, so a
 * change to one needs the same change in the other, or the line no longer fits its measured width.
 */
#include "ui/widgets/coin_text_label.h"

#include "ui/kit/material_icons.h"
#include "ui/kit/theme.h"

#include <QFontMetrics>
#include <QPainter>

namespace talevar {

namespace {

const QString kCoinGlyph = QStringLiteral("toll");

} // namespace

const QString& CoinTextLabel::coinSign() {
    static const QString sign = QString::fromUtf8("\xF0\x9F\xAA\x99");
    return sign;
}

CoinTextLabel::CoinTextLabel(const QString& text, QWidget* parent)
    : QWidget(parent), m_text(text), m_color(ColorRole::TextPrimary), m_coinColor(ColorRole::Accent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CoinTextLabel::setColor(RoleColor color) {
    m_color = color;
    update();
}

void CoinTextLabel::setCoinColor(RoleColor color) {
    m_coinColor = color;
    update();
}

int CoinTextLabel::coinSize() const {
    return QFontMetrics(font()).height();
}

QSize CoinTextLabel::sizeHint() const {
    const QFontMetrics fm(font());
    int width = 0;
    // One coin follows each piece but the last: "5" with a sign after it splits into "5" and an
    // empty piece, so one coin is counted.
    const QStringList pieces = m_text.split(coinSign());
    for (int i = 0; i < pieces.size(); ++i) {
        width += fm.horizontalAdvance(pieces.at(i));
        if (i + 1 < pieces.size())
            width += coinSize();
    }
    return {width + 2, fm.height()};
}

void CoinTextLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    const QFontMetrics fm(font());
    const QStringList pieces = m_text.split(coinSign());
    qreal x = 0;
    const qreal y = (height() - fm.height()) / 2.0;
    for (int i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces.at(i);
        p.setPen(theme::color(m_color));
        p.drawText(QRectF(x, y, fm.horizontalAdvance(piece) + 1, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, piece);
        x += fm.horizontalAdvance(piece);
        if (i + 1 < pieces.size()) {
            // The icon is asked for at 2 px less than its slot, but x moves on by the whole slot,
            // as sizeHint() counted it.
            paintMaterialIcon(p, QRectF(x, y, coinSize(), fm.height()), kCoinGlyph, theme::color(m_coinColor), coinSize() - 2);
            x += coinSize();
        }
    }
}

} // namespace talevar
