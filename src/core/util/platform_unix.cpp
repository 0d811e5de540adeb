#include "core/util/platform.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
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

bool syncToDisk(const QString& path) {
    // A folder can only be opened for reading; fsync works on any descriptor of it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    ::close(fd);
    return result == 0;
}

FolderLock::FolderLock(QString folder) : m_folder(std::move(folder)) {}

FolderLock::~FolderLock() {
    if (isLocked())
        ::close(static_cast<int>(m_handle)); // closing lets go of the lock
}

bool FolderLock::tryLock(int timeoutMs) {
    if (isLocked())
        return true;
    m_failed = false;
    // flock() on the folder's own descriptor: each open description holds its lock, so two
    // objects of one process exclude each other as two processes do.
    const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_failed = true;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_handle = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_failed = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
    return false;
}

} // namespace talevar::platform
