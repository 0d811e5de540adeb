#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QTimer;
class QVariantAnimation;

namespace talevar {

// A short message floating at the bottom centre of a window, above everything else in it,
// for a few seconds. Owned by the window; deletes itself when it has faded out.
// One at a time per window: a new one replaces the one on screen. Clicks pass through it.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    // Shows text over context's window for durationMs (at least 1) and then fades out.
    SnackBar(QWidget* context, const QString& text, int durationMs);

    QString text() const;

public slots:
    // Fades out now.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QLabel* m_label = nullptr;
    QTimer* m_timer = nullptr;
    QVariantAnimation* m_fade = nullptr;
    bool m_leaving = false;
};

// Shows a snack bar (objectName "snackBar", its label "snackBarText") over context's window.
// Returns it, or nullptr when context is null.
SnackBar* showSnackBar(QWidget* context, const QString& text, int ms = 4000);

} // namespace talevar
