#pragma once

#include "ui/kit/palette.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace talevar {

// Text that wraps onto at most maxLines lines and ends in an ellipsis when it is longer
// (one line: a name cut off at the right). Takes no clicks, so cards stay one tap target.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    int maxLines() const { return m_maxLines; }
    void setColor(RoleColor color);
    void setAlignment(Qt::Alignment alignment);
    // True when the last shown line had to be cut.
    bool isElided() const;

    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Laid {
        QStringList lines;
        bool elided = false;
    };
    Laid layOut(int width) const;
    // The lines for a width, kept for the last few widths asked about: layouts ask the same
    // few widths many times, and each fresh answer shapes the whole text.
    const Laid& laidOut(int width) const;
    int naturalWidth() const;
    // Drops what was kept when the font has changed since it was worked out.
    void checkKeptFont() const;
    void forgetKept() const;

    QString m_text;
    int m_maxLines = 1;
    RoleColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    mutable QFont m_keptFont;
    mutable int m_naturalWidth = -1;
    mutable QList<std::pair<int, Laid>> m_kept; // most recent first
};

} // namespace talevar
