#include "core/util/platform.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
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

namespace {

// SIGUSR1 is the wake-up: the process sends it to itself.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    return set;
}

} // namespace

void holdStopRequests() {
    // Blocked in this thread and so in every thread started later; sigwait takes them.
    const sigset_t set = stopSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

StopRequest waitForStopRequest() {
    const sigset_t set = stopSignals();
    int received = 0;
    while (::sigwait(&set, &received) != 0) {
    }
    switch (received) {
    case SIGINT:
        return StopRequest::Interrupt;
    case SIGTERM:
        return StopRequest::Terminate;
    default:
        return StopRequest::Woken;
    }
}

void wakeStopWait() {
    ::kill(::getpid(), SIGUSR1);
}

} // namespace talevar::platform
