#pragma once

#include "ui/kit/palette.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace talevar {

// A circular progress indicator: by default an indeterminate gold arc that turns and breathes
// (animating only while shown); given a share done, a still arc from the top that fills
// clockwise.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    // diameter and strokeWidth in logical pixels.
    explicit ProgressSpinner(QWidget* parent = nullptr, int diameter = 36, int strokeWidth = 4);

    void setColor(RoleColor color);
    QColor color() const;
    bool isAnimating() const;
    // A share done, clamped to 0..1, or nothing for the indeterminate indicator.
    void setProgress(std::optional<qreal> fraction);
    std::optional<qreal> progress() const { return m_progress; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_animation = nullptr;
    RoleColor m_color;
    int m_diameter = 36;
    int m_strokeWidth = 4;
    qreal m_phase = 0.0;
    std::optional<qreal> m_progress;
};

} // namespace talevar
