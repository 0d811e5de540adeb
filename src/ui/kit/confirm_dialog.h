#pragma once

#include "ui/kit/window_overlay.h"

#include <QString>
#include <QVariant>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace talevar {

// A question asked inside the window ("Uninstall Campaign"): a card centred over the dimmed
// window with a title, a text, a safe button and a confirm button. The focus starts on the
// safe button; Enter or Space presses the focused button only, Tab moves between the two;
// Escape or a click beside the card dismisses it. Owned by the window; it deletes itself once
// closed, after giving the focus back to where it was.
class ConfirmDialog : public WindowOverlay {
    Q_OBJECT
public:
    // Opens at once over context's window; context must not be null.
    ConfirmDialog(QWidget* context, const QString& title, const QString& text, const QString& cancelText,
                  const QString& confirmText);
    ~ConfirmDialog() override;

    QLabel* titleLabel() const { return m_title; }
    QLabel* textLabel() const { return m_text; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }
    // A third answer between the two ("Keep Both"): its button closes with `result`.
    QPushButton* addChoice(const QString& text, const QVariant& result);
    // The card that holds the texts and buttons.
    QWidget* card() const { return m_card; }

public slots:
    // Closes with a result: true from the confirm button, false from the safe one, an invalid
    // QVariant when dismissed. Later calls are ignored.
    void finish(const QVariant& result);

signals:
    // Emitted once, after the focus has gone back.
    void closed(const QVariant& result);
    // Emitted once, right after closed(true).
    void confirmed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void windowResized() override;
    void scrimClicked() override { finish(QVariant()); }

private:
    void placeCard();

    QWidget* m_card = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
    QHBoxLayout* m_buttons = nullptr;
};

} // namespace talevar
