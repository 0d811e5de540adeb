#include "core/util/platform.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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

bool syncToDisk(const QString& path) {
    const std::wstring native = path.toStdWString();
    // FILE_FLAG_BACKUP_SEMANTICS lets the call open folders as well as files.
    const HANDLE handle = ::CreateFileW(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // NTFS journals a folder's names itself; a folder that cannot be opened for writing is fine.
        const DWORD attributes = ::GetFileAttributesW(native.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    const bool ok = ::FlushFileBuffers(handle) != 0 ||
                    (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    ::CloseHandle(handle);
    return ok;
}

FolderLock::FolderLock(QString folder) : m_folder(std::move(folder)) {}

FolderLock::~FolderLock() {
    if (isLocked())
        ::CloseHandle(reinterpret_cast<HANDLE>(m_handle)); // the lock file goes with the handle
}

bool FolderLock::tryLock(int timeoutMs) {
    if (isLocked())
        return true;
    m_failed = false;
    // A folder cannot be locked itself: a lock file opened without sharing stands for it.
    const std::wstring path = (m_folder + QStringLiteral("/.talevar-install.lock")).toStdWString();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                            FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            m_handle = reinterpret_cast<long long>(handle);
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
            m_failed = true;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace talevar::platform
