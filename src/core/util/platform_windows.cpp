#include "core/util/platform.h"

#include <cstdio>
#include <io.h>
#include <windows.h>

namespace talevar::platform {

bool stdoutIsTerminal() {
    return ::_isatty(::_fileno(stdout)) != 0;
}

double msecsSinceProcessStart() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    FILETIME now{};
    ::GetSystemTimePreciseAsFileTime(&now);
    // FILETIME counts 100 ns intervals.
    auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(now) - ticks(created)) / 10000.0;
}

} // namespace talevar::platform
