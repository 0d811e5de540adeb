#pragma once

#include <QDateTime>

#include <functional>

namespace talevar {

// The local "now" used for progress timestamps. Tests may replace it.
QDateTime currentLocalDateTime();
void setClockForTesting(std::function<QDateTime()> clock); // empty function restores the real clock

// ISO 8601 local time without zone: 2026-12-15T10:04:05.123 (microseconds would follow
// the milliseconds when non-zero; QDateTime keeps milliseconds only).
QString formatLocalTimestamp(const QDateTime& when);

} // namespace talevar
