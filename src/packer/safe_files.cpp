/*
 * Opens files below a folder descriptor so that the file read is the one seen earlier.
 * regularFileIdentity records a file's identity during a scan; openRegularBelow later walks the
 * path piece by piece and compares the opened file with that record. UniqueFd owns each descriptor
 * on the way, so every early return closes what was opened.
 */
#include "packer/safe_files.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talevar {

namespace {

// The modification time becomes one count of nanoseconds: 2 s and 5 ns give 2000000005.
FileIdentity identityOf(const struct stat& info) {
    return FileIdentity{info.st_dev, info.st_ino, static_cast<std::int64_t>(info.st_size),
                        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Must run straight after the failed call, before another one can change errno.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

UniqueFd::~UniqueFd() {
    if (m_fd >= 0)
        ::close(m_fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        // release() empties the other object, so only one of the two will close the descriptor.
        m_fd = other.release();
    }
    return *this;
}

int UniqueFd::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

bool regularFileIdentity(const QString& path, FileIdentity& identity) {
    // lstat does not follow a link in the last piece, so a link is reported as not regular.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    identity = identityOf(info);
    return true;
}

UniqueFd openFolder(const QString& path) {
    return UniqueFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

UniqueFd openRegularBelow(int folderFd, const QString& relativePath, const FileIdentity& expected, QString& error) {
    const QStringList pieces = relativePath.split(QLatin1Char('/'));
    for (const QString& piece : pieces) {
        // An empty piece covers a leading, trailing or doubled slash: "/a", "a/" and "a//b" are
        // all refused.
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String("..")) {
            error = QStringLiteral("%1: not a plain relative path").arg(relativePath);
            return {};
        }
    }
    // Each folder is opened from the one before it, never by a path the kernel would resolve
    // through a link: a link put in place of any piece fails the open instead of leading out.
    UniqueFd folder;
    // Borrowed from the caller or from folder, so it is never closed through this variable.
    int at = folderFd;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        UniqueFd next(::openat(at, QFile::encodeName(pieces[i]).constData(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            error = QStringLiteral("%1: %2").arg(relativePath, systemError());
            return {};
        }
        // The move closes the previous folder, which is no longer needed once next has been opened
        // from it.
        folder = std::move(next);
        at = folder.get();
    }
    UniqueFd file(::openat(at, QFile::encodeName(pieces.last()).constData(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        error = QStringLiteral("%1: %2").arg(relativePath, systemError());
        return {};
    }
    struct stat info {};
    // Checked on the open descriptor, so a later swap of the name cannot change which file is
    // read.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || !(identityOf(info) == expected)) {
        error = QStringLiteral("%1: the file changed since the folder was read").arg(relativePath);
        return {};
    }
    // O_NONBLOCK only kept a FIFO put in the file's place from blocking the open.
    ::fcntl(file.get(), F_SETFL, O_RDONLY);
    return file;
}

} // namespace talevar
