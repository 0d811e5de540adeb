#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/util/platform.h"

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace talevar {

// What a later start of the application hands to the one already running on its data folder:
// the folder it was started in and the files it was asked to open, as they were typed
// (relative names are relative to that folder).
struct InstanceMessage {
    QString workingDirectory;
    QStringList files;

    // The files as clean absolute paths.
    QStringList absoluteFiles() const;
    bool operator==(const InstanceMessage&) const = default;
};

// Encoded as a 4-byte big-endian length and that many bytes of payload.
QByteArray encodeInstanceMessage(const InstanceMessage& message);
// Decodes one complete frame; nothing when `frame` is incomplete, malformed, longer than
// kMaxInstanceMessageBytes or followed by more bytes.
std::optional<InstanceMessage> decodeInstanceMessage(const QByteArray& frame);
inline constexpr qint64 kMaxInstanceMessageBytes = 1 << 20;

// The local-server name of the instance that owns `dataFolder`: derived from a hash of the
// folder's canonical path, so two spellings of one folder meet and different folders never do.
// The folder must exist.
QString instanceServerName(const QString& dataFolder);

// Keeps one application per data folder. claim() takes a lock on the data folder, which the
// system lets go of when the owner ends, however it ends; the owner then listen()s on a local server
// named after the folder, and a later start hands its arguments over with handOver() and ends.
// The lock is released when the guard is destroyed or the process ends.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Owner,     // this process holds the lock
        Taken,     // a live process holds it
        Unguarded, // no data folder, or it cannot be locked (logged); run without the rule
    };
    enum class HandOver {
        Delivered, // the owner received the message
        Claimed,   // the owner went away meanwhile and this process now holds the lock
        Failed,    // the owner holds the lock but never answered (logged)
    };

    // `dataFolder` is made when missing; an empty one leaves the guard unguarded.
    explicit InstanceGuard(QString dataFolder, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // Cheap (a file in the data folder); needs no application object.
    Claim claim();
    // Owner only, once an application object exists: accepts hand-overs from later starts.
    // False (logged) when the server cannot be set up; the lock is kept all the same.
    bool listen();
    // After claim() returned Taken, with an application object: sends `message` to the owner
    // and waits up to timeoutMs for its receipt, retrying while the owner's server is not up yet
    // and taking the lock should the owner end meanwhile.
    HandOver handOver(const InstanceMessage& message, int timeoutMs = 5000);

signals:
    // A later start handed this over (emitted on the owner's thread).
    void messageReceived(const talevar::InstanceMessage& message);

private:
    void acceptConnections();
    void readFrom(QLocalSocket* socket);
    bool deliverOnce(const QByteArray& frame, int timeoutMs);

    QString m_dataFolder;
    QString m_serverName;
    std::unique_ptr<platform::FolderLock> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace talevar
