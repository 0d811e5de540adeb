#pragma once
// Helpers of the campaign server tests: the server as a process, file trees, zip reading and
// plain sockets for clients that misbehave on purpose.

#include "support/campaign_server_process.h"
#include "support/test_support.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>
#include <zip.h>

#include <arpa/inet.h>
#include <chrono>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace talevar::test {

using Files = std::map<QString, QByteArray>;

// Regular files below `folder` by "/"-separated relative name.
inline Files filesBelow(const QString& folder) {
    Files files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = readFile(path);
    }
    return files;
}

inline void copyTree(const QString& from, const QString& to) {
    for (const auto& [name, bytes] : filesBelow(from))
        ASSERT_TRUE(writeFile(to + QLatin1Char('/') + name, bytes)) << name.toStdString();
}

// The entries of a zip file in stored order, with their contents.
inline std::vector<std::pair<QString, QByteArray>> unzip(const std::string& bytes) {
    std::vector<std::pair<QString, QByteArray>> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        ADD_FAILURE() << "not a zip file: " << zip_error_strerror(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        QByteArray content(static_cast<qsizetype>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        EXPECT_EQ(zip_fread(file, content.data(), stat.size), static_cast<zip_int64_t>(stat.size));
        zip_fclose(file);
        entries.emplace_back(QString::fromUtf8(stat.name), content);
    }
    zip_close(archive);
    return entries;
}

inline Files asFiles(const std::vector<std::pair<QString, QByteArray>>& entries) {
    return Files(entries.begin(), entries.end());
}

inline QString sha256Hex(const std::string& bytes) {
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256)
            .toHex());
}

// One run of the built talevar-campaign-server over root.
class ServerRun : public CampaignServerProcess {
public:
    explicit ServerRun(const QString& root, const QStringList& extra = {})
        : CampaignServerProcess(QStringLiteral(TALEVAR_SERVER_PATH), root, extra) {}
};

// Runs --export (and `extra`); the exit code, or -1 for a crash or no exit within 60 s.
inline int exportStore(const QString& root, const QString& site, const QStringList& extra = {}, QString* output = nullptr) {
    QProcess exporter;
    exporter.setProcessChannelMode(QProcess::MergedChannels);
    exporter.start(QStringLiteral(TALEVAR_SERVER_PATH),
                   QStringList{QStringLiteral("--root"), root, QStringLiteral("--export"), site} + extra);
    if (!exporter.waitForFinished(60000) || exporter.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromUtf8(exporter.readAll());
    return exporter.exitCode();
}

// A TCP connection to 127.0.0.1:port from the loopback address `from` (any of 127/8), for
// clients that send heads slowly, never read, or send what a library client would not.
class RawConnection {
public:
    RawConnection(int port, const char* from = "127.0.0.1") {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        m_connected = ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                      ::connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~RawConnection() { ::close(m_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    int fd() const { return m_fd; }
    // False when the peer is gone.
    bool send(const QByteArray& bytes) {
        return ::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    void setReceiveBuffer(int bytes) { ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes); }
    // Reads what arrives within `timeoutMs` (up to `max` bytes); `closed` tells whether the
    // peer closed (or reset) the connection.
    QByteArray receive(int timeoutMs, bool* closed = nullptr, qsizetype max = 1 << 20) {
        QByteArray out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (closed)
            *closed = false;
        while (out.size() < max) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[65536];
            const ssize_t n = ::recv(m_fd, buffer, std::min<qsizetype>(sizeof buffer, max - out.size()), 0);
            if (n <= 0) {
                if (closed)
                    *closed = true;
                break;
            }
            out.append(buffer, n);
        }
        return out;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// A memory figure of a process from /proc/<pid>/status, in KiB ("VmRSS" now, "VmHWM" its
// peak so far), or -1.
inline qint64 memoryKiB(qint64 pid, const QByteArray& field) {
    const QByteArray status = readFile(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace talevar::test
