#pragma once

#include "ui/kit/palette.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace talevar {

// One line of text in which the coin sign (U+1FA99) is drawn as a gold coin glyph of the
// icon font, because few installed fonts carry that character. text() keeps the sign.
class CoinTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit CoinTextLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setColor(RoleColor color);
    void setCoinColor(RoleColor color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static const QString& coinSign();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int coinSize() const;

    QString m_text;
    RoleColor m_color;
    RoleColor m_coinColor;
};

} // namespace talevar
