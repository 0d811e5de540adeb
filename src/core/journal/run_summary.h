#pragma once

#include "core/journal/journal_entry.h"

#include <QList>

namespace talevar {

// What the ending page counts over a run's journal.
struct RunSummary {
    int checksPassed = 0;
    int checksFailed = 0;
    int deaths = 0;
    qint64 secondsPlayed = 0;
    bool operator==(const RunSummary&) const = default;
};

// A pause longer than this between two steps counts as this long: the reader was away.
inline constexpr qint64 kLongestCountedPauseSeconds = 10 * 60;

RunSummary summarizeRun(const QList<JournalEntry>& entries);

// "1 h 05 min", "12 min", "40 s".
QString playedTimeText(qint64 seconds);

} // namespace talevar
