/*
 * Lets one process own a data folder and receive the arguments of later starts over a local
 * socket. A process first calls claim(); the owner then calls listen(), while a process that finds
 * the lock taken calls handOver(), which alternates between sending its message and trying the
 * lock again. Messages travel as length-prefixed frames, collected per socket until complete, and
 * a one-byte receipt confirms that a frame was decoded. The lock decides ownership; the socket
 * only carries messages.
 */
#include "core/services/instance_guard.h"

#include "core/services/data_paths.h"
#include "core/util/log.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

namespace talevar {

namespace {

// Written first in the payload; the decoder refuses a frame with another value, so a change of the
// payload's layout needs a new number.
constexpr quint8 kMessageVersion = 1;
constexpr char kReceipt = '\x01';
// A later start that connects but never finishes its message is dropped after this long.
constexpr int kReadTimeoutMs = 5000;
// Pause between attempts while the owner's server is not up yet.
constexpr int kRetryPauseMs = 50;

void logInstance(const QString& message) {
    logLine(QStringLiteral("[Instance] ") + message);
}

} // namespace

// Names that are already absolute ignore the base: from "/tmp/run", "../x.json" becomes
// "/tmp/x.json" while "/y.json" stays.
QStringList InstanceMessage::absoluteFiles() const {
    const QDir base(workingDirectory);
    QStringList result;
    for (const QString& file : files)
        result << QDir::cleanPath(base.absoluteFilePath(file));
    return result;
}

QByteArray encodeInstanceMessage(const InstanceMessage& message) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // Both sides pin the stream version, so processes built with different Qt releases still read
    // the same layout.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMessageVersion << message.workingDirectory << message.files;
    // The prefix counts the payload without itself. A message with an empty directory and no files
    // has a payload of 1 + 4 + 4 = 9 bytes and makes a frame of 13.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), frame.data());
    return frame + payload;
}

std::optional<InstanceMessage> decodeInstanceMessage(const QByteArray& frame) {
    if (frame.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(frame.constData());
    if (length > kMaxInstanceMessageBytes || qint64(frame.size()) != 4 + qint64(length))
        return std::nullopt;
    QDataStream in(frame.mid(4));
    in.setVersion(QDataStream::Qt_6_0);
    quint8 version = 0;
    InstanceMessage message;
    in >> version >> message.workingDirectory >> message.files;
    // Bytes left over after the last field make the message malformed, even when the length prefix
    // matches the frame.
    if (in.status() != QDataStream::Ok || version != kMessageVersion || !in.atEnd())
        return std::nullopt;
    return message;
}

QString instanceServerName(const QString& dataFolder) {
    // canonicalFilePath resolves links but returns an empty string for a path that does not exist;
    // the cleaned absolute path then takes its place.
    QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QDir(dataFolder).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256);
    // 20 hex digits keep the socket's path short and collisions out of reach.
    return QStringLiteral("talevar-") + QString::fromLatin1(hash.toHex().left(20));
}

InstanceGuard::InstanceGuard(QString dataFolder, QObject* parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder)) {}

// Left alone, the server would be deleted as a child by the QObject destructor, which runs after
// the m_lock member has been released.
InstanceGuard::~InstanceGuard() {
    // The server goes first, so that a later start never finds the lock free while the socket
    // still answers.
    delete m_server;
    m_server = nullptr;
}

InstanceGuard::Claim InstanceGuard::claim() {
    // Repeated calls by the owner succeed without touching the lock again.
    if (m_lock && m_lock->isLocked())
        return Claim::Owner;
    if (m_dataFolder.isEmpty() || !madeFolder(m_dataFolder))
        return Claim::Unguarded;
    // The name is computed after madeFolder has succeeded, because the canonical path needs an
    // existing folder. It is set even when the lock turns out to be taken, since deliverOnce
    // connects by it.
    if (m_serverName.isEmpty())
        m_serverName = instanceServerName(m_dataFolder);
    // A lock on the folder rather than a lock file: taking it writes nothing, where a lock file
    // is written and flushed to the disk, which the first window would wait for.
    if (!m_lock)
        m_lock = std::make_unique<platform::FolderLock>(m_dataFolder);
    if (m_lock->tryLock(0))
        return Claim::Owner;
    // A failed tryLock has two meanings: failed() tells a lock that cannot be taken at all from
    // one that another process holds.
    if (!m_lock->failed())
        return Claim::Taken;
    logInstance(QStringLiteral("Could not take the lock in %1; running without the one-instance rule").arg(m_dataFolder));
    return Claim::Unguarded;
}

bool InstanceGuard::listen() {
    // Without the lock this returns false; a second call while the server exists returns true and
    // changes nothing.
    if (!m_lock || !m_lock->isLocked() || m_server)
        return m_server != nullptr;
    m_server = new QLocalServer(this);
    // Only this user may connect; the owner acts on what it is handed.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::acceptConnections);
    if (!m_server->listen(m_serverName)) {
        // Holding the lock, a socket of that name can only be a dead owner's.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName)) {
            logInstance(QStringLiteral("Could not listen for later starts: ") + m_server->errorString());
            delete m_server;
            m_server = nullptr;
            return false;
        }
    }
    return true;
}

void InstanceGuard::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // The limit runs from acceptance and is not extended by arriving bytes. With the socket as
        // context, the timer's call is dropped if the socket is deleted earlier.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
        // Bytes may have arrived before readyRead was connected, and no further signal would
        // announce them.
        readFrom(socket);
    }
}

// Collects a frame that may arrive in pieces. The unfinished bytes are kept as a property of the
// socket, so several connections do not mix and the bytes go away with their socket. If 3 bytes
// arrive first, they are stored, as the length cannot be read before the fourth.
void InstanceGuard::readFrom(QLocalSocket* socket) {
    QByteArray buffer = socket->property("talevarFrame").toByteArray() + socket->readAll();
    if (buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(buffer.constData());
        // The announced length is checked as soon as it is known, so an oversized frame is refused
        // before its payload is gathered.
        if (length > kMaxInstanceMessageBytes || buffer.size() > 4 + qint64(length)) {
            socket->abort();
            return;
        }
        if (buffer.size() == 4 + qint64(length)) {
            socket->setProperty("talevarFrame", QByteArray());
            const std::optional<InstanceMessage> message = decodeInstanceMessage(buffer);
            if (!message) {
                socket->abort();
                return;
            }
            // The receipt goes out before the signal, so the sender does not wait for whatever the
            // connected slots do.
            socket->write(&kReceipt, 1);
            socket->flush();
            socket->disconnectFromServer();
            emit messageReceived(*message);
            return;
        }
    }
    socket->setProperty("talevarFrame", buffer);
}

bool InstanceGuard::deliverOnce(const QByteArray& frame, int timeoutMs) {
    // One deadline covers connecting, writing and reading: if connecting takes 300 of 1000 ms,
    // about 700 remain for the rest. The floor of 1 ms keeps each wait's limit positive once the
    // deadline has passed.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime()))))
        return false;
    socket.write(frame);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    char receipt = 0;
    return socket.read(&receipt, 1) == 1 && receipt == kReceipt;
}

InstanceGuard::HandOver InstanceGuard::handOver(const InstanceMessage& message, int timeoutMs) {
    const QByteArray frame = encodeInstanceMessage(message);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // An attempt gets at most 1000 ms, so a silent owner does not use up the whole timeout
        // before the lock is tried again; with 300 ms left it gets 300. Even a timeout of zero
        // allows one attempt.
        const int attempt = int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000));
        if (deliverOnce(frame, attempt))
            return HandOver::Delivered;
        // Delivery is tried before the lock, so a responding owner gets the message. Any result
        // other than Owner leads to another round until the deadline.
        if (claim() == Claim::Owner)
            return HandOver::Claimed;
        if (deadline.hasExpired())
            break;
        QThread::msleep(kRetryPauseMs);
    }
    logInstance(QStringLiteral("Another Talevar holds %1 but did not answer").arg(m_dataFolder));
    return HandOver::Failed;
}

} // namespace talevar
