/*
 * Shows the published run in a column of widgets and turns what the author changes there into
 * debug edits. Each edit handler takes a copy of the current run, passes it through one of the
 * edit functions and hands the result to the controller's applyDebugEdit. The controller's
 * stateChanged signal leads back to sync, which refills the widgets from the published state.
 * Refilling makes the widgets emit the same signals as a user's change, so sync raises m_syncing
 * for its duration and the handlers of those signals return while it is set.
 */
#include "ui/views/debug_panel.h"

#include "core/state/app_context.h"
#include "core/state/debug_edits.h"
#include "core/state/game_controller.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace talevar {

namespace {

QSpinBox* numberBox(const QString& name, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setKeyboardTracking(false); // one edit per value typed, not per digit
    return box;
}

} // namespace

DebugPanel::DebugPanel(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("debugPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);

    auto* form = new QFormLayout;
    m_node = new QLabel(this);
    m_node->setObjectName(QStringLiteral("debugNodeId"));
    m_node->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_room = new QLabel(this);
    m_room->setObjectName(QStringLiteral("debugRoom"));
    form->addRow(QStringLiteral("Node"), m_node);
    form->addRow(QStringLiteral("Room"), m_room);
    m_wealth = numberBox(QStringLiteral("debugWealth"), this);
    // The spin box holds an int while wealth is wider, so the top of the range is the largest int;
    // sync cuts the shown value to fit.
    m_wealth->setRange(0, std::numeric_limits<int>::max());
    m_hitPoints = numberBox(QStringLiteral("debugHitPoints"), this);
    m_energy = numberBox(QStringLiteral("debugEnergy"), this);
    form->addRow(QStringLiteral("Wealth"), m_wealth);
    form->addRow(QStringLiteral("Hit points"), m_hitPoints);
    form->addRow(QStringLiteral("Energy"), m_energy);
    layout->addLayout(form);

    layout->addWidget(new QLabel(QStringLiteral("Flags"), this));
    m_flags = new QListWidget(this);
    m_flags->setObjectName(QStringLiteral("debugFlags"));
    layout->addWidget(m_flags, 1);

    layout->addWidget(new QLabel(QStringLiteral("Items"), this));
    auto* items = new QHBoxLayout;
    m_items = new QComboBox(this);
    m_items->setObjectName(QStringLiteral("debugItemChoice"));
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("debugAddItem"));
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_remove->setObjectName(QStringLiteral("debugRemoveItem"));
    items->addWidget(m_items, 1);
    items->addWidget(m_add);
    items->addWidget(m_remove);
    layout->addLayout(items);

    m_goTo = new QPushButton(QStringLiteral("Go to node…"), this);
    m_goTo->setObjectName(QStringLiteral("debugGoToNode"));
    layout->addWidget(m_goTo);
    m_nodeFilter = new QLineEdit(this);
    m_nodeFilter->setObjectName(QStringLiteral("debugNodeFilter"));
    m_nodeFilter->setPlaceholderText(QStringLiteral("Search the nodes"));
    m_nodeFilter->setClearButtonEnabled(true);
    m_nodes = new QListWidget(this);
    m_nodes->setObjectName(QStringLiteral("debugNodeList"));
    m_nodeFilter->hide();
    m_nodes->hide();
    layout->addWidget(m_nodeFilter);
    layout->addWidget(m_nodes, 2);

    connect(m_flags, &QListWidget::itemChanged, this, &DebugPanel::toggleFlag);
    connect(m_add, &QPushButton::clicked, this, &DebugPanel::addItem);
    connect(m_remove, &QPushButton::clicked, this, &DebugPanel::removeItem);
    // Wires one spin box to one edit function. The function is passed as a plain pointer and
    // copied into the slot, so it outlives this constructor.
    const auto applyNumber = [this](RunState (*edit)(RunState, int), QSpinBox* box) {
        connect(box, &QSpinBox::valueChanged, this, [this, edit](int value) {
            // sync sets ranges and values itself; without this check a refill would come back as
            // an edit of the run being shown.
            if (m_syncing)
                return;
            if (const std::optional<RunState> run = m_ctx.gameControllerProvider().run())
                m_ctx.gameControllerProvider().applyDebugEdit(edit(*run, value));
        });
    };
    applyNumber(&withHitPoints, m_hitPoints);
    applyNumber(&withEnergy, m_energy);
    // withWealth is wrapped to fit the pointer type applyNumber takes; a lambda without captures
    // converts to such a pointer.
    applyNumber([](RunState run, int wealth) { return withWealth(std::move(run), wealth); }, m_wealth);
    connect(m_goTo, &QPushButton::clicked, this, &DebugPanel::openNodeSearch);
    connect(m_nodeFilter, &QLineEdit::textChanged, this, &DebugPanel::filterNodes);
    // Enter goes to the first row the filter leaves visible, and does nothing when no row matches.
    connect(m_nodeFilter, &QLineEdit::returnPressed, this, [this] {
        for (int i = 0; i < m_nodes->count(); ++i)
            if (!m_nodes->item(i)->isHidden())
                return goToNode(m_nodes->item(i));
    });
    connect(m_nodes, &QListWidget::itemActivated, this, &DebugPanel::goToNode);
    connect(&m_ctx.gameControllerProvider(), &GameController::stateChanged, this, &DebugPanel::sync);
}

void DebugPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    sync();
}

// Refills the whole panel from the published state. While hidden it returns at once, and showEvent
// calls it again after the base class has handled the show.
void DebugPanel::sync() {
    if (!isVisible())
        return;
    const GameState& state = m_ctx.gameControllerProvider().state();
    const std::optional<RunState> run = m_ctx.gameControllerProvider().run();
    // Raised before the first widget changes and lowered on both ways out; left set, it would make
    // the panel ignore the author's flag and number edits.
    m_syncing = true;
    setEnabled(state.isInGame && run && state.story);
    // With no running chapter the panel is disabled and keeps its last texts. The pointers and the
    // optional are tested again here because the code below dereferences them, the campaign
    // included.
    if (!isEnabled() || !run || !state.story || !state.activeCampaign) {
        m_syncing = false;
        return;
    }
    const PlayerState& player = run->player;
    m_node->setText(run->currentNodeId);
    m_room->setText(state.currentRoomName);
    // Wealth beyond an int is shown as the largest int: 3000000000 appears as 2147483647. The run
    // keeps its own value, since m_syncing stops this from being applied.
    m_wealth->setValue(static_cast<int>(std::min<qint64>(player.wealth, std::numeric_limits<int>::max())));
    // The range is set before the value because a spin box clamps its value to the range in force:
    // with an old maximum of 10, a value of 15 would end up as 10. A negative maximum is treated
    // as 0.
    m_hitPoints->setRange(0, std::max(0, player.protagonist.health.max));
    m_hitPoints->setValue(player.protagonist.health.current);
    m_energy->setRange(0, std::max(0, player.protagonist.energy.max));
    m_energy->setValue(player.protagonist.energy.current);

    // The keyboard stays on the flag it set: every edit rebuilds the list.
    const QString currentFlag = m_flags->currentItem() ? m_flags->currentItem()->text() : QString();
    // Deletes the old items, so the current flag is remembered by its text rather than by its
    // item.
    m_flags->clear();
    for (const QString& flag : chapterFlags(*state.story, player)) {
        auto* item = new QListWidgetItem(flag, m_flags);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // A flag the run has no entry for counts as unset. The item is already in the list, so
        // this emits itemChanged, which toggleFlag ignores while m_syncing is set.
        item->setCheckState(player.flags.value(flag, false) ? Qt::Checked : Qt::Unchecked);
        if (flag == currentFlag)
            m_flags->setCurrentItem(item);
    }
    // The chosen id is remembered across the rebuild and looked up again below. If it is no longer
    // offered, the box stays on its first item.
    const QString chosen = m_items->currentData().toString();
    m_items->clear();
    for (const DebugItem& item : chapterItems(*state.story, *state.activeCampaign)) {
        // Quantities are summed over the inventory entries with the same id: entries of 2 and 3
        // show as "id (5)". The count is in the visible text only; the item's data stays the plain
        // id, which addItem and removeItem read.
        int held = 0;
        for (const InventoryItem& have : player.inventory)
            if (have.id == item.id)
                held += have.qty;
        m_items->addItem(held > 0 ? QStringLiteral("%1 (%2)").arg(item.id).arg(held) : item.id, item.id);
    }
    if (const int index = m_items->findData(chosen); index >= 0)
        m_items->setCurrentIndex(index);

    // New rows start out visible, so the filter is applied again after the rebuild; otherwise a
    // search in progress would show the full list after each step.
    const QString filter = m_nodeFilter->text();
    m_nodes->clear();
    for (const auto& [id, node] : state.story->nodes)
        m_nodes->addItem(id);
    filterNodes(filter);
    m_syncing = false;
}

void DebugPanel::openNodeSearch() {
    m_nodeFilter->show();
    m_nodes->show();
    m_nodeFilter->setFocus(Qt::OtherFocusReason);
}

// Hides the rows whose id does not contain the trimmed text. An empty or blank filter is contained
// in each id, so it shows them all.
void DebugPanel::filterNodes(const QString& text) {
    for (int i = 0; i < m_nodes->count(); ++i)
        m_nodes->item(i)->setHidden(!m_nodes->item(i)->text().contains(text.trimmed(), Qt::CaseInsensitive));
}

void DebugPanel::toggleFlag(QListWidgetItem* item) {
    if (m_syncing || !item)
        return;
    // The edit can lead to sync, which deletes the list's items, so item must not be used after
    // this call.
    if (const std::optional<RunState> run = m_ctx.gameControllerProvider().run())
        m_ctx.gameControllerProvider().applyDebugEdit(withFlag(*run, item->text(), item->checkState() == Qt::Checked));
}

void DebugPanel::addItem() {
    const GameState& state = m_ctx.gameControllerProvider().state();
    const std::optional<RunState> run = m_ctx.gameControllerProvider().run();
    if (!run || !state.story || !state.activeCampaign)
        return;
    // The combo box keeps just the id, while withItemAdded needs the whole DebugItem, so the
    // chapter's items are searched for it. An empty box yields an empty id.
    const QString id = m_items->currentData().toString();
    for (const DebugItem& item : chapterItems(*state.story, *state.activeCampaign))
        if (item.id == id)
            return void(m_ctx.gameControllerProvider().applyDebugEdit(withItemAdded(*run, item, state.story)));
}

void DebugPanel::removeItem() {
    // Removal needs the id alone, so unlike addItem it looks up neither the story nor the
    // campaign.
    if (const std::optional<RunState> run = m_ctx.gameControllerProvider().run())
        m_ctx.gameControllerProvider().applyDebugEdit(withItemRemoved(*run, m_items->currentData().toString()));
}

// The row's text is the node id, as sync adds the ids unchanged. Reached from a list activation or
// from Enter in the filter.
void DebugPanel::goToNode(QListWidgetItem* item) {
    if (!item)
        return;
    if (const std::optional<RunState> run = m_ctx.gameControllerProvider().run())
        m_ctx.gameControllerProvider().applyDebugEdit(atNode(*run, item->text()));
}

} // namespace talevar
