#pragma once

#include "core/models/story_models.h"
#include "ui/views/choice_presentation.h"

#include <QAbstractButton>
#include <QString>

class QLabel;

namespace talevar {

// One choice of the story screen: a rounded, bordered body with a leading die or arrow, the
// label, the check line for a skill check, and either a trailing chevron (enabled) or a
// padlock with the lock reason (locked). A leading key cap shows the number key that takes
// it, dimmed when locked. A locked button is disabled, so it ignores clicks.
// Assistive tools read the choice's text as its name and the check line or the lock reason
// as its description. Enter and Space take it; a held key or a double click takes it once.
// Tabbing to it scrolls it into view.
class ChoiceButton : public QAbstractButton {
    Q_OBJECT
public:
    // lockReason is shown only when the choice is locked (enabled false); keyNumber is the
    // number key shown on the cap (1 to 9), 0 for none.
    ChoiceButton(const Choice& choice, bool enabled, const QString& lockReason, int keyNumber,
                 QWidget* parent = nullptr);

    const Choice& choice() const { return m_choice; }
    bool isLocked() const { return !isEnabled(); }
    bool isCheck() const { return m_check; }
    // In the active palette.
    ChoiceColors colors() const { return choiceColors(m_colors); }
    // The visible texts; empty when the line is not shown.
    QString checkLine() const;
    QString lockReason() const;
    bool hasChevron() const { return m_chevron != nullptr; }

    // While blocked the button looks as usual but ignores clicks and keys (the story screen
    // blocks a node's new buttons until they have settled).
    void setInputBlocked(bool blocked) { m_inputBlocked = blocked; }
    bool isInputBlocked() const { return m_inputBlocked; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Choice m_choice;
    bool m_check = false;
    ChoiceRoles m_colors;
    QLabel* m_checkLine = nullptr;
    QLabel* m_lockReason = nullptr;
    QLabel* m_chevron = nullptr;
    bool m_inputBlocked = false;
};

} // namespace talevar
