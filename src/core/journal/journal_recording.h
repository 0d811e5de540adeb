#pragma once

#include "core/journal/journal_entry.h"

namespace talevar {

struct GameState;
struct PlayerState;
struct RunState;
struct StepRecord;

// The entry that records a published snapshot: the passage as shown, and, when a step led
// there, the choice with its text, the check in full and what changed from `before`. Without
// a step it is a Start entry (a run begun or resumed without history).
JournalEntry journalEntryFor(const GameState& shown, const RunState& run, const StepRecord* step,
                             const PlayerState* before);

// The two halves of journalEntryFor. The first reads the snapshot and the step (a few strings
// are copied), so the thread that made the step can take it without copying either; the
// second sets the local time and what changed from `before` (when given), which the writer can
// do later from the run after the step.
JournalEntry journalEntryShown(const GameState& shown, const RunState& run, const StepRecord* step);
void completeJournalEntry(JournalEntry& entry, const PlayerState& after, const PlayerState* before);

// Whether the step (none: the start of a run) arrived at a node that forbids returning to
// before it. Staying at such a node does not count again.
bool arrivesAtNoReturn(const GameState& shown, const RunState& run, const StepRecord* step);

// The items gained and lost (by name, one per unit), and the wealth, hit point and energy
// differences between two player states.
JournalChanges changesBetween(const PlayerState& before, const PlayerState& after);

} // namespace talevar
