#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace talevar {

// One line of the keyboard help: the keys as the reader presses them and what they do.
struct ShortcutHelpRow {
    QString keys;
    QString action;
};
struct ShortcutHelpSection {
    QString title;
    QList<ShortcutHelpRow> rows;
};

// Every keyboard shortcut of the application, by screen. A QShortcut's whatsThis is its
// action text here, so the help and the shortcuts can be checked against each other.
QList<ShortcutHelpSection> keyboardShortcutHelp();

// The keyboard help shown in a modal sheet (F1 or ?): the sections of keyboardShortcutHelp()
// as two-column tables. Escape, a click outside or the "Close" button closes it.
class KeyboardHelpView : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardHelpView(QWidget* parent = nullptr);

    // As tall as the tables, so the sheet opens showing them all when the window allows.
    QSize sizeHint() const override;

private:
    QWidget* m_canvas = nullptr;
};

} // namespace talevar
