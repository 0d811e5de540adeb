#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace talevar {

// An indeterminate circular progress indicator: a gold arc that turns and breathes.
// It animates only while shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    // diameter and strokeWidth in logical pixels.
    explicit ProgressSpinner(QWidget* parent = nullptr, int diameter = 36, int strokeWidth = 4);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_animation = nullptr;
    QColor m_color;
    int m_diameter = 36;
    int m_strokeWidth = 4;
    qreal m_phase = 0.0;
};

} // namespace talevar
