/*
 * Reads the local time through a replaceable clock held in a function-local static, created on
 * first use, and writes times as text to the millisecond.
 */
#include "core/util/clock.h"

namespace talevar {

namespace {
std::function<QDateTime()>& clockOverride() {
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime currentLocalDateTime() {
    if (clockOverride())
        return clockOverride()();
    return QDateTime::currentDateTime();
}

void setClockForTesting(std::function<QDateTime()> clock) {
    clockOverride() = std::move(clock);
}

QString formatLocalTimestamp(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace talevar
