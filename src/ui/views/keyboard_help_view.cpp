/*
 * Lays out a static list of keys and actions as a scrolling page with a Close button at its foot.
 * The constructor reads keyboardShortcutHelp() once and turns each section into a header and a
 * grid of its own, so the page doesn't change after it is built. All of it sits on one canvas
 * widget inside a scroll area, and sizeHint() measures that canvas to tell the sheet how tall the
 * page would like to be.
 */
#include "ui/views/keyboard_help_view.h"

#include "ui/kit/material_icons.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/theme.h"
#include "ui/widgets/text_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace talevar {

// Sections and rows appear on the page in the order given here. Keys don't identify a row: Escape
// stands in two sections, and Ctrl+O twice within one with different actions.
QList<ShortcutHelpSection> keyboardShortcutHelp() {
    // The keys are wording for the reader, not key sequences: "1 – 9" covers nine keys and "F1  or
    // ?" two alternatives, so they can't be passed to a QKeySequence as they are.
    return {
        {QStringLiteral("Everywhere"),
         {
             {QStringLiteral("F1  or  ?"), QStringLiteral("Show the keyboard shortcuts")},
             {QStringLiteral("Ctrl+comma"), QStringLiteral("Open the settings")},
             {QStringLiteral("Tab  /  Shift+Tab"), QStringLiteral("Move to the next or previous control")},
             {QStringLiteral("Enter  or  Space"), QStringLiteral("Press the focused button, card or choice")},
             {QStringLiteral("Escape"), QStringLiteral("Close the open sheet")},
         }},
        {QStringLiteral("Campaign library and character pages"),
         {
             {QStringLiteral("Escape"), QStringLiteral("Go back a page")},
             {QStringLiteral("Ctrl+O"), QStringLiteral("Install a campaign from a package file")},
             {QStringLiteral("Ctrl+O"), QStringLiteral("On the character selection: import a character from a backup file")},
             {QStringLiteral("Ctrl+Shift+O"), QStringLiteral("Play a campaign straight from its folder")},
         }},
        {QStringLiteral("Story"),
         {
             {QStringLiteral("1 \u2013 9"), QStringLiteral("Take the choice marked with that number")},
             {QStringLiteral("Ctrl+plus"), QStringLiteral("Larger story text")},
             {QStringLiteral("Ctrl+minus"), QStringLiteral("Smaller story text")},
             {QStringLiteral("Ctrl+0"), QStringLiteral("Story text at its usual size")},
             {QStringLiteral("Ctrl+1"), QStringLiteral("Open the quest map")},
             {QStringLiteral("Ctrl+2"), QStringLiteral("Open the location map")},
             {QStringLiteral("Ctrl+3"), QStringLiteral("Open the journal of this run")},
             {QStringLiteral("Ctrl+Z"), QStringLiteral("Take back the last choice")},
             {QStringLiteral("Ctrl+Shift+Z"), QStringLiteral("Take the choice again")},
             {QStringLiteral("F12"), QStringLiteral("Show or hide the debug panel")},
         }},
        {QStringLiteral("Journal"),
         {
             {QStringLiteral("Ctrl+F"), QStringLiteral("Search the passages; Enter finds the next, older one")},
         }},
        {QStringLiteral("Location map"),
         {
             {QStringLiteral("Arrow keys"), QStringLiteral("Pan the map")},
             {QStringLiteral("+  /  \u2212"), QStringLiteral("Zoom in or out")},
             {QStringLiteral("0"), QStringLiteral("Fit the map again")},
         }},
        {QStringLiteral("Skill check"),
         {
             {QStringLiteral("Enter, Space  or  Escape"), QStringLiteral("Continue the story once the die has landed")},
         }},
    };
}

KeyboardHelpView::KeyboardHelpView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keyboardHelpView"));
    setAccessibleName(QStringLiteral("Keyboard shortcuts"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The canvas follows the viewport's width, so long actions wrap instead of running off the
    // side, where no scroll bar would reach them. Without focus of its own, the scroll area isn't
    // an extra Tab stop.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Created without a parent, since scroll->setWidget() below takes ownership of it. The pointer
    // is kept for sizeHint().
    auto* canvas = new QWidget;
    m_canvas = canvas;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(theme::spacingHuge, 0, theme::spacingHuge, theme::spacingHuge);
    column->setSpacing(theme::spacing);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(theme::spacing);
    heading->addWidget(materialIconLabel(QStringLiteral("keyboard"), ColorRole::Accent, 22, canvas));
    auto* title = makeTextLabel(QStringLiteral("KEYBOARD SHORTCUTS"), theme::capsFont(theme::fontSizeTitle, QFont::Bold),
                                ColorRole::Accent, canvas);
    title->setObjectName(QStringLiteral("keyboardHelpTitle"));
    heading->addWidget(title, 1);
    column->addLayout(heading);

    for (const ShortcutHelpSection& section : keyboardShortcutHelp()) {
        column->addSpacing(theme::spacing);
        auto* header = makeTextLabel(section.title, theme::capsFont(theme::fontSizeSmall + 0.5, QFont::Bold),
                                     ColorRole::TextMuted, canvas);
        header->setObjectName(QStringLiteral("keyboardHelpSection"));
        column->addWidget(header);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(theme::spacingLarge);
        grid->setVerticalSpacing(theme::spacingSmall + 2);
        // Every section has a separate grid, so a shared minimum is what lines up the action
        // columns from one section to the next. Keys wider than 180 pixels would push out the
        // column of their own section only.
        grid->setColumnMinimumWidth(0, 180);
        grid->setColumnStretch(1, 1);
        int row = 0;
        for (const ShortcutHelpRow& entry : section.rows) {
            auto* keys = makeTextLabel(entry.keys, theme::uiFont(theme::fontSizeBody, QFont::Bold), ColorRole::Accent, canvas);
            keys->setObjectName(QStringLiteral("keyboardHelpKeys"));
            auto* action = makeTextLabel(entry.action, theme::uiFont(theme::fontSizeBody), ColorRole::TextPrimary, canvas);
            action->setObjectName(QStringLiteral("keyboardHelpAction"));
            theme::setReaderFont(action, action->font());
            action->setWordWrap(true);
            // Both cells stay at the top, which keeps the keys beside the first line of an action
            // that wraps onto several.
            grid->addWidget(keys, row, 0, Qt::AlignTop);
            grid->addWidget(action, row, 1, Qt::AlignTop);
            ++row;
        }
        column->addLayout(grid);
    }
    column->addSpacing(theme::spacing);
    auto* close = new QPushButton(QStringLiteral("Close"), canvas);
    close->setObjectName(QStringLiteral("keyboardHelpClose"));
    close->setAccessibleDescription(QStringLiteral("Close the keyboard shortcuts"));
    theme::setButtonVariant(close, theme::ButtonVariant::Outline);
    // The sheet is looked up at the click, not here, because the view may not have been placed in
    // one yet. Outside a sheet the button does nothing.
    connect(close, &QPushButton::clicked, this, [this] {
        if (ModalSheet* sheet = ModalSheet::of(this))
            sheet->dismiss();
    });
    column->addWidget(close, 0, Qt::AlignRight);
    // Takes up the spare height when the viewport is taller than the tables; otherwise the rows
    // would be spread apart.
    column->addStretch();
    scroll->setWidget(canvas);
    outer->addWidget(scroll);
}

// The height comes from the canvas because a QScrollArea limits its own size hint, which would
// open the sheet too short for a long list.
QSize KeyboardHelpView::sizeHint() const {
    return {theme::sheetMaxWidth, m_canvas->sizeHint().height()};
}

} // namespace talevar
