#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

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
    void setColor(const QColor& color);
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

    QString m_text;
    int m_maxLines = 1;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace talevar
