#include "core/util/platform.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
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

namespace {

// Console control events arrive on a thread the system starts; they are handed to the waiter.
struct StopMailbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<StopRequest> request;

    void post(StopRequest r) {
        {
            const std::lock_guard lock(mutex);
            if (!request)
                request = r;
        }
        arrived.notify_all();
    }
};

StopMailbox& mailbox() {
    static StopMailbox box;
    return box;
}

BOOL WINAPI onConsoleControl(DWORD event) {
    mailbox().post(event == CTRL_C_EVENT ? StopRequest::Interrupt : StopRequest::Terminate);
    // For close, log-off and shut-down the system ends the process when this returns; give the
    // waiter a moment to stop cleanly first.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::Sleep(2000);
    return TRUE;
}

} // namespace

void holdStopRequests() {
    // Windows has no SIGPIPE: a peer that hangs up is an error code on the socket.
    ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

StopRequest waitForStopRequest() {
    StopMailbox& box = mailbox();
    std::unique_lock lock(box.mutex);
    box.arrived.wait(lock, [&box] { return box.request.has_value(); });
    const StopRequest request = *box.request;
    box.request.reset();
    return request;
}

void wakeStopWait() {
    mailbox().post(StopRequest::Woken);
}

} // namespace talevar::platform
