/*
 * Folds a journal into one RunSummary in a single pass, summing play time from the gaps between
 * the entries' timestamps, and turns a length in seconds into display text.
 */
#include "core/journal/run_summary.h"

#include <QDateTime>

namespace talevar {

RunSummary summarizeRun(const QList<JournalEntry>& entries) {
    RunSummary s;
    QDateTime previous;
    for (const JournalEntry& e : entries) {
        if (e.roll)
            ++(e.roll->success ? s.checksPassed : s.checksFailed);
        if (e.death)
            ++s.deaths;
        const QDateTime when = QDateTime::fromString(e.time, Qt::ISODateWithMs);
        // A 25 minute gap adds 600 s; a clock that stepped back adds nothing.
        if (when.isValid() && previous.isValid() && when > previous)
            s.secondsPlayed += std::min(previous.secsTo(when), kLongestCountedPauseSeconds);
        // An unreadable time leaves previous alone, so the next gap spans that entry.
        if (when.isValid())
            previous = when;
    }
    return s;
}

QString playedTimeText(qint64 seconds) {
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1 min").arg(minutes);
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace talevar
