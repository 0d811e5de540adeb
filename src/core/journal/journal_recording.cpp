/*
 * Builds a journal entry in two stages: first what the reader was shown, taken from the game
 * state, the run and the step record, then the time and the differences between the player before
 * and after. The stages can be called separately or together through journalEntryFor. Inventories
 * are compared by units per item id, so reordering items or splitting a stack is not in itself a
 * change. The run and the player are only read.
 */
#include "core/journal/journal_recording.h"

#include "core/models/game_state.h"
#include "core/models/run_state.h"
#include "core/state/step_record.h"
#include "core/util/clock.h"

#include <QHash>

namespace talevar {
namespace {

// Units held per item id, with the name to show for it.
struct Holding {
    QString name;
    int units = 0;
};

QHash<QString, Holding> holdings(const QList<InventoryItem>& items) {
    QHash<QString, Holding> held;
    for (const InventoryItem& item : items) {
        Holding& h = held[item.id];
        h.name = item.name.isEmpty() ? item.id : item.name;
        // Entries with the same id add up, and a quantity below 1 counts as one unit: entries of 2
        // and 0 give 3 units.
        h.units += std::max(item.qty, 1);
    }
    return held;
}

// Names of what `to` holds beyond `from`, in `order`'s item order.
QStringList surplus(const QHash<QString, Holding>& to, const QHash<QString, Holding>& from,
                    const QList<InventoryItem>& order) {
    QStringList names;
    QSet<QString> seen;
    for (const InventoryItem& item : order) {
        // The holdings already sum all entries of an id, so a second entry must not list its units
        // again.
        if (seen.contains(item.id))
            continue;
        seen.insert(item.id);
        // On a const QHash operator[] returns a value and inserts nothing; the reference keeps
        // that value alive.
        const Holding& h = to[item.id];
        const int extra = h.units - from.value(item.id).units;
        // Three units now against one before list the name twice. A zero or negative difference
        // lists nothing, as losses come from the call with the roles swapped.
        for (int i = 0; i < extra; ++i)
            names.append(h.name);
    }
    return names;
}

JournalEntry::Kind kindOf(const StepRecord& step) {
    // No default label, so a compiler can warn about a kind that is not handled.
    switch (step.kind) {
    case StepRecord::Kind::Roll: return JournalEntry::Kind::Roll;
    case StepRecord::Kind::Restart: return JournalEntry::Kind::Restart;
    case StepRecord::Kind::NextChapter: return JournalEntry::Kind::NextChapter;
    case StepRecord::Kind::Choice: break;
    }
    return JournalEntry::Kind::Choice;
}

} // namespace

JournalChanges changesBetween(const PlayerState& before, const PlayerState& after) {
    JournalChanges c;
    const QHash<QString, Holding> was = holdings(before.inventory);
    const QHash<QString, Holding> is = holdings(after.inventory);
    // The order has to be the inventory that the first argument was built from, since only its
    // items are looked at. Losses therefore follow the old inventory.
    c.itemsGained = surplus(is, was, after.inventory);
    c.itemsLost = surplus(was, is, before.inventory);
    c.wealth = after.wealth - before.wealth;
    c.hitPoints = after.protagonist.health.current - before.protagonist.health.current;
    c.energy = after.protagonist.energy.current - before.protagonist.energy.current;
    return c;
}

// Without a step the run counts as having arrived. Chapters are compared as well, because two
// chapters can use the same node id.
bool arrivesAtNoReturn(const GameState& shown, const RunState& run, const StepRecord* step) {
    // Staying at the node (a choice that leads back to it) is not arriving: the steps taken
    // inside it can still be taken back to the arrival.
    const bool arrived = !step || step->nodeBefore != step->nodeAfter || step->chapterBefore != step->chapterAfter;
    if (!arrived || !shown.story)
        return false;
    const StoryNode* node = shown.story->nodes.find(run.currentNodeId);
    return node && node->noReturn;
}

JournalEntry journalEntryShown(const GameState& shown, const RunState& run, const StepRecord* step) {
    JournalEntry e;
    e.chapter = run.chapter;
    e.chapterTitle = shown.activeChapter ? shown.activeChapter->title : QString();
    e.nodeId = run.currentNodeId;
    e.roomName = shown.currentRoomName;
    e.passage = shown.resolvedDescription;
    e.noReturn = arrivesAtNoReturn(shown, run, step);
    e.completed = run.isCompleted();
    e.debug = run.debug;
    // The kind stays Start, and there is no choice or roll to copy.
    if (!step)
        return e;
    e.kind = kindOf(*step);
    if (step->choice) {
        e.choiceId = step->choice->id;
        e.choiceText = step->choice->text;
    }
    if (step->roll) {
        const RollOutcome& r = *step->roll;
        // The difficulty comes from the step's choice, not from the outcome; without roll details
        // it is 0.
        const int dc = (step->choice && step->choice->rollDetails) ? step->choice->rollDetails->dc : 0;
        e.roll = JournalRoll{r.naturalRoll, r.attributeModifier, r.skillBonus, r.total, dc, r.success};
    }
    return e;
}

void completeJournalEntry(JournalEntry& entry, const PlayerState& after, const PlayerState* before) {
    entry.time = formatLocalTimestamp(currentLocalDateTime());
    if (!before)
        return;
    entry.changes = changesBetween(*before, after);
    // Only the step that crosses to 0 counts: 4 to 0 is a death, 0 to 0 is not.
    entry.death = before->protagonist.health.current > 0 && after.protagonist.health.current <= 0;
}

JournalEntry journalEntryFor(const GameState& shown, const RunState& run, const StepRecord* step,
                             const PlayerState* before) {
    JournalEntry e = journalEntryShown(shown, run, step);
    // Without a step `before` is ignored, so a start entry has no changes and no death.
    completeJournalEntry(e, run.player, step ? before : nullptr);
    return e;
}

} // namespace talevar
