#pragma once

#include <QString>

#include <sys/types.h>

#include <cstdint>

namespace talevar {

// What a scan saw of a file, compared again when the file is opened for sending, so that a
// file swapped for another (or for a link) between the scan and the read is never sent.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // nanoseconds since the epoch

    bool operator==(const FileIdentity&) const = default;
};

// An owned file descriptor; -1 holds nothing.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();

private:
    int m_fd = -1;
};

// The identity of the regular file at `path` without following a link at its end; nullopt
// for anything else (a link, a folder, a missing file).
bool regularFileIdentity(const QString& path, FileIdentity& identity);

// Opens the regular file `relativePath` ("/"-separated, no "." or ".." pieces) below the
// folder open as `folderFd`, refusing a link at every step, and checks that it is still the
// file the scan saw. Returns the descriptor, or an invalid one with `error` set.
UniqueFd openRegularBelow(int folderFd, const QString& relativePath, const FileIdentity& expected, QString& error);

// Opens a folder to serve as the handle openRegularBelow starts from. Invalid on failure.
UniqueFd openFolder(const QString& path);

} // namespace talevar
