#pragma once

#include <QString>

namespace talevar::platform {

// Calls into the operating system that Qt does not wrap. Each platform has one source file
// (platform_unix.cpp, platform_windows.cpp); nothing else in the code calls the OS directly.

// Whether standard output is an interactive terminal (prompts and colours only then).
bool stdoutIsTerminal();

// Milliseconds since the operating system created this process, so that a start-up figure
// includes loading the shared libraries and static set-up before main(). Negative when the
// platform cannot tell. On Linux the creation time has the kernel's clock-tick resolution
// (usually 10 ms).
double msecsSinceProcessStart();

// Stop requests for a console program: Ctrl+C or a termination request from the system (SIGINT
// and SIGTERM on Unix; Ctrl+C, Ctrl+Break, closing the console, log-off and shut-down on
// Windows). They are taken as ordinary calls, not handlers.
enum class StopRequest { Interrupt, Terminate, Woken };

// Holds stop requests back until waitForStopRequest() takes them, and keeps a peer that hangs up
// from ending the process. Call at the start of main, before any thread starts, so that every
// thread inherits it.
void holdStopRequests();

// Blocks until a stop request arrives, or until wakeStopWait() is called from another thread
// (StopRequest::Woken).
StopRequest waitForStopRequest();

// Ends a waitForStopRequest() running in another thread.
void wakeStopWait();

// Asks the operating system to put what it holds of the file or folder at `path` on the disk
// (fsync): a file's content, or a folder's list of names after a rename or removal in it. False
// when the path cannot be opened or the flush fails. Folders count as flushed where the system
// has no call for them.
bool syncToDisk(const QString& path);

// An exclusive lock on a folder, among the processes and the objects that ask for it. The system
// lets go of it when the object is destroyed or the process ends, a crash included, so a lock is
// never left stale. On Unix it is a lock on the folder itself; on Windows a hidden lock file in it
// that goes when the lock does.
class FolderLock {
public:
    explicit FolderLock(QString folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock, waiting at most timeoutMs for another holder to let go (0: no wait). False
    // when the time ran out or the folder cannot be opened (see failed()).
    bool tryLock(int timeoutMs);
    bool isLocked() const { return m_handle != kNoHandle; }
    // True when the last tryLock() failed for a reason other than another holder.
    bool failed() const { return m_failed; }

private:
    static constexpr long long kNoHandle = -1;
    QString m_folder;
    long long m_handle = kNoHandle; // a file descriptor, or a Windows handle
    bool m_failed = false;
};

} // namespace talevar::platform
