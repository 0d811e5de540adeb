/*
 * Frames the story body with an app bar above and a navigation bar below, and opens the other
 * views as modal sheets over it. One list of entries, made from the view factories that are set,
 * feeds the app bar buttons, the bottom bar items and the shortcuts. Their clicks end in
 * openEntry, in the narrow layout by way of tapBottomItem, which also moves the highlight. The
 * controller's stateChanged refreshes the title, figures and undo button through sync, while
 * stepTaken opens the ending page once a run completes. applyWindowSize decides from the window's
 * size which of the two bars shows the entries.
 */
#include "ui/views/game_shell.h"

#include "core/models/game_state.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/stat_pill.h"
#include "ui/kit/theme.h"
#include "ui/views/character_sheet_view.h"
#include "ui/views/ending_view.h"
#include "ui/views/journal_view.h"
#include "ui/views/location_map_view.h"
#include "ui/views/quest_map_view.h"
#include "ui/views/situation_choices_view.h"
#include "ui/views/story_body.h"
#include "ui/widgets/elided_label.h"
#include "ui/views/settings_view.h"
#include "ui/widgets/modal_sheet_helper.h"
#include "ui/widgets/page_app_bar.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace talevar {

namespace {

constexpr int kAppBarHeight = 60;
constexpr int kBottomBarHeight = 68;
// Makes names such as "navButtonMap" and "bottomNavMap", so the two buttons of one entry can be
// told apart.
QString entryObjectName(const QString& prefix, const ShellEntry& entry) {
    return prefix + entry.label;
}

// What assistive tools say an entry does, beside its label.
QString entryDescription(const ShellEntry& entry) {
    // Ordered by ShellEntry::index, not by place in the bar: index 3 is the journal, although it
    // stands third there. An index outside the table gives an empty description.
    static const QString sheets[] = {QStringLiteral("quest map"), QStringLiteral("location map"),
                                     QStringLiteral("character sheet"), QStringLiteral("journal of this run")};
    const bool known = entry.index >= 0 && entry.index < int(std::size(sheets));
    return known ? QStringLiteral("Open the ") + sheets[entry.index] : QString();
}

} // namespace

// Keeps the entries whose factory is set, in bar order. The index names the view and does not
// change with the position: without a journal factory the result is Story 0, Map 1 and Character
// 2, and Ctrl+3 is bound to nothing.
QList<ShellEntry> offeredShellEntries(const ShellViews& views) {
    const ShellEntry all[] = {
        {0, QStringLiteral("Story"), QStringLiteral("auto_stories"), QStringLiteral("Ctrl+1")},
        {1, QStringLiteral("Map"), QStringLiteral("explore_outlined"), QStringLiteral("Ctrl+2")},
        {3, QStringLiteral("Journal"), QStringLiteral("history"), QStringLiteral("Ctrl+3")},
        {2, QStringLiteral("Character"), QStringLiteral("health_and_safety_outlined"), QString()},
    };
    // Runs parallel to the array above, so journal comes before characterSheet here as well. An
    // entry added or moved in one must be added or moved in the other, and the loop's 4 must
    // match.
    const bool offered[] = {bool(views.questMap), bool(views.locationMap), bool(views.journal),
                            bool(views.characterSheet)};
    QList<ShellEntry> entries;
    for (int i = 0; i < 4; ++i) {
        if (offered[i])
            entries.append(all[i]);
    }
    return entries;
}

// Gives for example "Map (Ctrl+2)", with the keys written the platform's way, or the bare label
// for an entry without a shortcut.
QString shellEntryToolTip(const ShellEntry& entry) {
    if (entry.shortcut.isEmpty())
        return entry.label;
    const QString keys = QKeySequence(entry.shortcut).toString(QKeySequence::NativeText);
    return QStringLiteral("%1 (%2)").arg(entry.label, keys);
}

// The factories capture nothing and get the context when called. Each call makes a new view, so a
// sheet opened again starts from the current state.
ShellViews builtShellViews() {
    ShellViews views;
    views.questMap = [](AppContext& ctx) -> QWidget* { return new QuestMapView(ctx); };
    views.locationMap = [](AppContext& ctx) -> QWidget* { return new LocationMapView(ctx); };
    views.characterSheet = [](AppContext& ctx) -> QWidget* {
        return new CharacterSheetView(ctx, std::nullopt, std::nullopt, {});
    };
    views.journal = [](AppContext& ctx) -> QWidget* { return new JournalView(ctx); };
    return views;
}

// The entries are made from the member m_views, because the parameter has been moved from by then.
// This relies on m_views being initialised before m_entries.
GameShell::GameShell(AppContext& ctx, ShellViews views, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_views(std::move(views)), m_entries(offeredShellEntries(m_views)) {
    setObjectName(QStringLiteral("gameShell"));
    // The first offered entry starts out highlighted; with no entries the value 0 matches no item.
    m_selectedTab = m_entries.isEmpty() ? 0 : m_entries.first().index;

    auto* appBar = new QWidget(this);
    appBar->setObjectName(QStringLiteral("gameShellAppBar"));
    appBar->setAttribute(Qt::WA_StyledBackground);
    appBar->setFixedHeight(kAppBarHeight);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(theme::spacing, 0, theme::spacingLarge, 0);
    bar->setSpacing(theme::spacing);

    QToolButton* library = PageAppBar::createIconButton(
        QStringLiteral("collections_bookmark"), QStringLiteral("Campaign Library"), QStringLiteral("libraryButton"), appBar);
    library->setAccessibleDescription(QStringLiteral("Leave the story for the campaign library"));
    connect(library, &QToolButton::clicked, this, [this] { m_ctx.gameControllerProvider().exitToMenu(); });
    bar->addWidget(library);

    m_title = new ElidedLabel(QString(), 1, appBar);
    m_title->setObjectName(QStringLiteral("gameShellTitle"));
    m_title->setFont(theme::uiFont(theme::fontSizeTitle, QFont::Bold));
    m_title->setColor(ColorRole::Accent);
    bar->addWidget(m_title, 1);

    m_score = new StatPill(QStringLiteral("SCORE"), QStringLiteral("0"), appBar);
    m_score->setObjectName(QStringLiteral("scorePill"));
    m_moves = new StatPill(QStringLiteral("MOVES"), QStringLiteral("0"), appBar);
    m_moves->setObjectName(QStringLiteral("movesPill"));
    bar->addWidget(m_score);
    bar->addWidget(m_moves);

    m_undo = PageAppBar::createIconButton(QStringLiteral("undo"), QStringLiteral("Undo (Ctrl+Z)"),
                                          QStringLiteral("undoButton"), appBar);
    m_undo->setAccessibleDescription(QStringLiteral("Take back the last choice"));
    connect(m_undo, &QToolButton::clicked, this, [this] { rewind(false); });
    bar->addWidget(m_undo);

    m_appBarEntries = new QWidget(appBar);
    m_appBarEntries->setObjectName(QStringLiteral("appBarEntries"));
    auto* entryRow = new QHBoxLayout(m_appBarEntries);
    entryRow->setContentsMargins(theme::spacing, 0, 0, 0);
    entryRow->setSpacing(theme::spacingSmall);
    // The app bar buttons and the bottom bar items are both appended in the order of m_entries.
    // applyWindowSize pairs the two lists by position and showSelectedTab pairs the items with
    // m_entries, so neither loop may skip an entry.
    for (const ShellEntry& entry : m_entries) {
        QToolButton* button = PageAppBar::createIconButton(
            entry.iconName, entry.label, entryObjectName(QStringLiteral("navButton"), entry), m_appBarEntries);
        button->setToolTip(shellEntryToolTip(entry));
        button->setAccessibleDescription(entryDescription(entry));
        // Copied, because the slot runs long after the loop's reference has ended.
        const int index = entry.index;
        // The wide layout opens the sheet and leaves selectedTab alone.
        connect(button, &QToolButton::clicked, this, [this, index] { openEntry(index); });
        entryRow->addWidget(button);
        m_appBarItems.append(button);
    }
    bar->addWidget(m_appBarEntries);

    QToolButton* settings = PageAppBar::createIconButton(QStringLiteral("settings"), QStringLiteral("Settings (Ctrl+,)"),
                                                         QStringLiteral("settingsButton"), appBar);
    settings->setAccessibleDescription(QStringLiteral("Theme, reading font, text size, spacing and motion"));
    connect(settings, &QToolButton::clicked, this, [this] { openSettingsSheet(this, m_ctx.readerSettings()); });
    bar->addWidget(settings);

    m_body = new StoryBody(ctx, this);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("bottomNavigationBar"));
    m_bottomBar->setAttribute(Qt::WA_StyledBackground);
    m_bottomBar->setFixedHeight(kBottomBarHeight);
    auto* items = new QHBoxLayout(m_bottomBar);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(0);
    for (const ShellEntry& entry : m_entries) {
        auto* item = new QToolButton(m_bottomBar);
        item->setObjectName(entryObjectName(QStringLiteral("bottomNav"), entry));
        item->setText(entry.label);
        item->setAccessibleName(entry.label);
        item->setAccessibleDescription(entryDescription(entry));
        item->setToolTip(shellEntryToolTip(entry));
        // The pixmaps have their colours drawn in, so the icon is made in a callback that reads
        // the palette when it runs. The checked item uses the On pixmap in the accent colour, the
        // others the Off one. The icon name is captured by value, as the entry reference ends with
        // the loop.
        theme::bindColors(item, [item, name = entry.iconName] {
            QIcon icon;
            icon.addPixmap(materialPixmap(name, theme::color(ColorRole::TextMuted), theme::iconSize), QIcon::Normal, QIcon::Off);
            icon.addPixmap(materialPixmap(name, theme::color(ColorRole::Accent), theme::iconSize), QIcon::Normal, QIcon::On);
            item->setIcon(icon);
        });
        item->setIconSize(QSize(theme::iconSize, theme::iconSize));
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // A click toggles a checkable button by itself, so tapping the highlighted item would
        // clear it; tapBottomItem sets the checks again after each tap.
        item->setCheckable(true);
        item->setCursor(Qt::PointingHandCursor);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const int index = entry.index;
        connect(item, &QToolButton::clicked, this, [this, index] { tapBottomItem(index); });
        items->addWidget(item);
        m_bottomItems.append(item);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(appBar);
    column->addWidget(m_body, 1);
    column->addWidget(m_bottomBar);

    for (const ShellEntry& entry : m_entries) {
        if (entry.shortcut.isEmpty())
            continue;
        // Only while focus is in the shell, and never over an open sheet: sheets are modal.
        auto* shortcut = new QShortcut(QKeySequence(entry.shortcut), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setWhatsThis(entryDescription(entry));
        const int index = entry.index;
        // Does what a click in the visible bar would do: in the wide layout it opens the sheet
        // alone, in the narrow one it also moves the highlight.
        connect(shortcut, &QShortcut::activated, this, [this, index] {
            if (ModalSheet::topSheet(this))
                return;
            if (m_wide)
                openEntry(index);
            else
                tapBottomItem(index);
        });
    }

    // Undo and redo take the platform's standard keys and are ignored while a sheet is open, so
    // the run does not change beneath it.
    for (const auto& [keys, forward] : {std::pair{QKeySequence::Undo, false}, std::pair{QKeySequence::Redo, true}}) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setWhatsThis(forward ? QStringLiteral("Take the choice again") : QStringLiteral("Take back the last choice"));
        connect(shortcut, &QShortcut::activated, this, [this, forward = forward] {
            if (!ModalSheet::topSheet(this))
                rewind(forward);
        });
    }
    // Ctrl+Shift+Z everywhere, whatever the platform's own redo keys are.
    if (QKeySequence(QKeySequence::Redo) != QKeySequence(QStringLiteral("Ctrl+Shift+Z"))) {
        // Added only where the platform's redo keys differ, for example Ctrl+Y. Two shortcuts with
        // the same keys in the same widget are ambiguous to Qt, and then neither would be
        // activated.
        auto* redo = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Z")), this);
        redo->setContext(Qt::WidgetWithChildrenShortcut);
        redo->setWhatsThis(QStringLiteral("Take the choice again"));
        connect(redo, &QShortcut::activated, this, [this] {
            if (!ModalSheet::topSheet(this))
                rewind(true);
        });
    }

    // Opens the ending on the step that completes the run. m_endingShown then stays set while the
    // run is completed, so further steps in that state do not open it again. The zero timer waits
    // for the event loop, and with this shell as its context it is dropped if the shell is
    // destroyed first.
    connect(&m_ctx.gameControllerProvider(), &GameController::stepTaken, this, [this] {
        const std::optional<RunState> run = m_ctx.gameControllerProvider().run();
        const bool completed = run && run->isCompleted();
        // After the step's snapshot is published: the page shows the finished run.
        if (completed && !m_endingShown && m_ctx.gameControllerProvider().state().isInGame)
            QTimer::singleShot(0, this, [this] { openEnding(); });
        m_endingShown = completed;
    });
    connect(&m_ctx.gameControllerProvider(), &GameController::stateChanged, this, &GameShell::sync);
    // The signal reports later changes only, so the first state is read here. The next two calls
    // need both bars filled and stay after the loops above.
    sync();
    showSelectedTab();
    applyWindowSize();
}

QString GameShell::title() const {
    return m_title->text();
}

// Copies the published state into the app bar. It runs on each stateChanged, so it must stay cheap
// and must not change the run.
void GameShell::sync() {
    const GameState& state = m_ctx.gameControllerProvider().state();
    m_title->setText(shellTitle(state));
    m_score->setValue(QString::number(state.score));
    m_moves->setValue(QString::number(state.moves));
    const GameController& controller = m_ctx.gameControllerProvider();
    // Asks why the run cannot return to the journal entry before the last one: with a length of 5
    // that is index 3. With fewer than two entries there is none to return to, and the index would
    // be negative.
    const QString blocked =
        controller.journalLength() >= 2 ? controller.returnBlockedReason(controller.journalLength() - 2) : QString();
    m_undo->setEnabled(controller.canUndo());
    // The reason replaces the usual tool tip only when undo is unavailable and a reason is given.
    m_undo->setToolTip(controller.canUndo() || blocked.isEmpty() ? QStringLiteral("Undo (Ctrl+Z)")
                                                                 : QStringLiteral("Undo: ") + blocked);
    // A run that is not completed (any more, after a rewind) may end again.
    const std::optional<RunState> run = controller.run();
    // Lets a run that was rewound from its ending, or a new run, show the page again when it
    // completes.
    if (!run || !run->isCompleted())
        m_endingShown = false;
}

// Shared by the undo button and the shortcuts. It touches no widget itself; the app bar follows
// through sync when the controller publishes the state.
void GameShell::rewind(bool forward) {
    GameController& controller = m_ctx.gameControllerProvider();
    if (forward)
        controller.redo();
    else
        controller.undo();
}

ModalSheet* GameShell::openEnding() {
    // Set here too, so that an ending opened by a direct call counts as shown and the next step of
    // the completed run does not open a second one.
    m_endingShown = true;
    return showTalevarModalSheet(this, new EndingView(m_ctx));
}

// Measures the top-level window, not this widget, which may be smaller. Runs again on each resize
// and show, so it has to give the same result when repeated.
void GameShell::applyWindowSize() {
    const bool wide = isWideWindow(QSizeF(window()->size()));
    const bool switching = wide != m_wide;
    m_wide = wide;
    QWidget* shown = m_wide ? m_appBarEntries : m_bottomBar;
    QWidget* hidden = m_wide ? m_bottomBar : m_appBarEntries;
    // The new bar is shown before the focus moves, since a hidden widget cannot take it, and the
    // old bar is hidden last. Without entries neither bar is shown.
    shown->setVisible(!m_entries.isEmpty());
    if (switching) {
        // An entry that has the focus hands it to its twin in the other bar before it hides;
        // hidden with the focus, it would pass the focus on to the next control in the window.
        const QList<QAbstractButton*>& from = m_wide ? m_bottomItems : m_appBarItems;
        // Button i in one list and item i in the other stand for the same entry, so the focus
        // stays on that entry across the switch.
        const QList<QAbstractButton*>& to = m_wide ? m_appBarItems : m_bottomItems;
        for (qsizetype i = 0; i < from.size() && i < to.size(); ++i) {
            if (from.at(i)->hasFocus())
                to.at(i)->setFocus(Qt::OtherFocusReason);
        }
    }
    hidden->setVisible(false);
}

void GameShell::tapBottomItem(int index) {
    // The item stays highlighted after its sheet closes.
    m_selectedTab = index;
    // Runs on each tap, also when the selection did not change, to restore the check that the
    // click toggled off.
    showSelectedTab();
    openEntry(index);
}

// Compares by the entry's index, not its position: with the entries 0, 1, 3, 2 and a selected tab
// of 3, the third item is checked and the rest are cleared.
void GameShell::showSelectedTab() {
    for (int i = 0; i < m_bottomItems.size(); ++i)
        m_bottomItems.at(i)->setChecked(m_entries.at(i).index == m_selectedTab);
}

// Maps an entry's index to its factory and shows a new view in a sheet. The cases must agree with
// the indexes in offeredShellEntries. An unknown index or an empty factory opens nothing and
// returns null, so callers have to allow for that.
ModalSheet* GameShell::openEntry(int index) {
    const ShellViewFactory* factory = nullptr;
    switch (index) {
    case 0:
        factory = &m_views.questMap;
        break;
    case 1:
        factory = &m_views.locationMap;
        break;
    case 2:
        factory = &m_views.characterSheet;
        break;
    case 3:
        factory = &m_views.journal;
        break;
    default:
        break;
    }
    // The first test covers an unknown index, the second a view that was not supplied; calling an
    // empty std::function would throw.
    if (!factory || !*factory)
        return nullptr;
    return showTalevarModalSheet(this, (*factory)(m_ctx));
}

void GameShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWindowSize();
}

// The shell has nothing of its own to do with the focus, so focus given to it is passed on to the
// story, where the reading keys are of use.
void GameShell::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_body->situation()->focusStory();
}

// Measured again here, because at construction the shell may not have been placed in its final
// window yet and window() would have been another widget.
void GameShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyWindowSize();
}

} // namespace talevar
