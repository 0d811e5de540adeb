#pragma once

#include "ui/views/game_shell_layout.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QToolButton;

namespace talevar {

class AppContext;
class ElidedLabel;
class ModalSheet;
class StatPill;
class StoryBody;

// Builds the content of an entry's sheet, afresh for every opening; the sheet owns it.
using ShellViewFactory = std::function<QWidget*(AppContext& ctx)>;

// The views the shell's entries open. An entry whose factory is unset is not offered.
struct ShellViews {
    ShellViewFactory questMap;       // "Story"
    ShellViewFactory locationMap;    // "Map"
    ShellViewFactory characterSheet; // "Character"
    ShellViewFactory journal;        // "Journal"
};

// One navigation entry of the shell.
struct ShellEntry {
    int index = 0; // 0 Story, 1 Map, 2 Character, 3 Journal: the value of selectedTab
    QString label;
    QString iconName;
    QString shortcut; // portable key sequence text; empty when the entry has none
};

// The entries whose view is set, in bar order.
QList<ShellEntry> offeredShellEntries(const ShellViews& views);

// Tooltip of an entry: its label, with its shortcut in parentheses when it has one.
QString shellEntryToolTip(const ShellEntry& entry);

// The entry views that exist in this build: the quest map, the location map, the run's
// journal and the character sheet of the live player.
ShellViews builtShellViews();

// The in-game screen: an app bar with the "Campaign Library" button, the campaign title and
// the SCORE and MOVES pills; the story screen below it (StoryBody); and the sheet entries,
// as icon buttons in the app bar of a wide window or as a bottom navigation bar in a narrow
// one. It reads the session controller's snapshot and keeps only selectedTab. An "Undo" button
// and Ctrl+Z take back the last choice, Ctrl+Shift+Z takes it again; when a step completes the
// run, the ending page opens.
class GameShell : public QWidget {
    Q_OBJECT
public:
    GameShell(AppContext& ctx, ShellViews views, QWidget* parent = nullptr);

    // The bottom bar's highlighted entry (ShellEntry::index); starts at the first offered entry.
    int selectedTab() const { return m_selectedTab; }
    bool isWideLayout() const { return m_wide; }
    QString title() const;
    StoryBody* body() const { return m_body; }

    // Opens entry index's view in a modal sheet; nullptr when that entry has no view.
    ModalSheet* openEntry(int index);
    // Opens the ending page of the running run.
    ModalSheet* openEnding();
    QToolButton* undoButton() const { return m_undo; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The shell hands the focus it is given to the story (its first choice).
    void focusInEvent(QFocusEvent* event) override;

private:
    void sync();
    void applyWindowSize();
    void tapBottomItem(int index);
    void showSelectedTab();
    void rewind(bool forward);

    AppContext& m_ctx;
    ShellViews m_views;
    QList<ShellEntry> m_entries;
    int m_selectedTab = 0;
    bool m_wide = true;

    ElidedLabel* m_title = nullptr;
    StatPill* m_score = nullptr;
    StatPill* m_moves = nullptr;
    QWidget* m_appBarEntries = nullptr;
    StoryBody* m_body = nullptr;
    QWidget* m_bottomBar = nullptr;
    QList<QAbstractButton*> m_appBarItems; // in the order of m_entries, as m_bottomItems
    QList<QAbstractButton*> m_bottomItems;
    QToolButton* m_undo = nullptr;
    bool m_endingShown = false; // the ending page opens once per completed run
};

} // namespace talevar
