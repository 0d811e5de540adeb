#include "core/util/platform.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace talevar::platform {

bool stdoutIsTerminal() {
    return ::isatty(::fileno(stdout)) == 1;
}

double msecsSinceProcessStart() {
#ifdef __linux__
    // Field 22 of /proc/self/stat is the start time in clock ticks since boot, on the same
    // clock as CLOCK_BOOTTIME.
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    if (!file)
        return -1;
    char buffer[1024] = {};
    const std::size_t length = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[length] = '\0';
    // The command name (field 2) may hold spaces and parentheses; fields resume after the last ')'.
    const char* rest = std::strrchr(buffer, ')');
    if (!rest)
        return -1;
    unsigned long long startTicks = 0;
    // After ')' come field 3 (state) to field 21, then field 22.
    if (std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &startTicks) != 1)
        return -1;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{};
    if (ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return -1;
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - static_cast<double>(startTicks) * 1000.0 / static_cast<double>(ticksPerSecond);
#else
    return -1;
#endif
}

} // namespace talevar::platform
