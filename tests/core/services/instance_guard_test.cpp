/*
 * Tests how one running instance owns a data folder and how later starts pass their files to it.
 * The first tests cover the parts inside this process: the message frame, the server name derived
 * from a folder, and the claim on that folder. The last two start a separate probe program through
 * the Probe class and follow the handover by the lines it prints. There, each process must have
 * printed its line before the next step, since that line shows which role it took.
 */
#include "core/services/instance_guard.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace talevar {
namespace {

TEST(InstanceMessage, RoundTripsAndResolvesFilesAgainstTheStartFolder) {
    const InstanceMessage message{QStringLiteral("/home/reader/Downloads"),
                                  {QStringLiteral("tale.talevar"), QStringLiteral("../x/./ë.zip"),
                                   QStringLiteral("/abs/a.talevar")}};
    // Decoding returns the file names as they were sent; only absoluteFiles() resolves them. From
    // /home/reader/Downloads, "../x/./ë.zip" becomes /home/reader/x/ë.zip, and an absolute path
    // stays as it is.
    const std::optional<InstanceMessage> back = decodeInstanceMessage(encodeInstanceMessage(message));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, message);
    EXPECT_EQ(back->absoluteFiles(),
              (QStringList{"/home/reader/Downloads/tale.talevar", "/home/reader/x/ë.zip", "/abs/a.talevar"}));
}

TEST(InstanceMessage, RefusesFramesThatAreNotExactlyOneMessage) {
    const QByteArray good = encodeInstanceMessage({QStringLiteral("/w"), {QStringLiteral("f")}});
    // A frame starts with a four-byte big-endian length, followed by the payload. This one
    // declares one byte more than the limit, so it must be refused although only 16 bytes follow.
    QByteArray huge(4, '\0');
    qToBigEndian(quint32(kMaxInstanceMessageBytes + 1), huge.data());
    QByteArray otherVersion = good;
    // Index 4 is the first payload byte, right after the length, and holds the version.
    otherVersion[4] = char(9);
    QByteArray shortLength = good;
    // The payload is good.size() - 4 bytes long. Declaring one less and also chopping the last
    // byte in the table below makes length and frame agree again, so the refusal has to come from
    // reading the strings, not from comparing sizes.
    qToBigEndian(quint32(good.size() - 5), shortLength.data());
    const struct {
        const char* name;
        QByteArray frame;
    } cases[] = {
        {"empty", QByteArray()},
        {"length only", good.left(4)},
        {"cut short", good.chopped(1)},
        {"trailing bytes", good + 'x'},
        {"declared length too long", huge + QByteArray(16, 'a')},
        {"unknown version", otherVersion},
        {"payload longer than the strings", shortLength.chopped(1)},
        {"garbage payload", QByteArray::fromHex("00000003ffffff")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decodeInstanceMessage(c.frame));
    }
}

TEST(InstanceServerName, OneFolderOneNameWhateverTheSpelling) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("a/inner") && QDir(root.path()).mkpath("b"));
    ASSERT_TRUE(QFile::link(root.path() + "/a", root.path() + "/link"));
    // The plain path, a detour through "inner/.." and a symbolic link with a trailing slash all
    // lead to the same folder. If they gave different names, two starts on one folder would not
    // find each other.
    const QString a = instanceServerName(root.path() + "/a");
    EXPECT_EQ(a, instanceServerName(root.path() + "/a/inner/.."));
    EXPECT_EQ(a, instanceServerName(root.path() + "/link/"));
    EXPECT_NE(a, instanceServerName(root.path() + "/b"));
    EXPECT_TRUE(a.startsWith("talevar-"));
}

TEST(InstanceGuard, OneOwnerPerFolderAndTheLockGoesWithIt) {
    QTemporaryDir root;
    const QString folder = root.path() + "/data/made";
    // Held by pointer so that the test can destroy the owner while the second guard lives on.
    auto first = std::make_unique<InstanceGuard>(folder);
    EXPECT_EQ(first->claim(), InstanceGuard::Claim::Owner);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    InstanceGuard second(folder);
    EXPECT_EQ(second.claim(), InstanceGuard::Claim::Taken);
    InstanceGuard elsewhere(root.path() + "/other");
    EXPECT_EQ(elsewhere.claim(), InstanceGuard::Claim::Owner);
    first.reset();
    // The same guard that was refused before may claim again, and succeeds once the owner is gone.
    EXPECT_EQ(second.claim(), InstanceGuard::Claim::Owner);
}

TEST(InstanceGuard, UnguardedWithoutAUsableDataFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(test::writeFile(root.path() + "/file", "x"));
    // An empty path and a path that names a regular file cannot serve as a data folder. The result
    // is Unguarded rather than Taken, so a caller can tell this from another instance holding the
    // folder.
    EXPECT_EQ(InstanceGuard(QString()).claim(), InstanceGuard::Claim::Unguarded);
    EXPECT_EQ(InstanceGuard(root.path() + "/file").claim(), InstanceGuard::Claim::Unguarded);
}

// One run of the probe program: the application's start on a data folder.
class Probe {
public:
    Probe(const QString& dataFolder, const QStringList& files = {}, const QString& workingDirectory = {}) {
        m_process.setProgram(QStringLiteral(TALEVAR_INSTANCE_PROBE_PATH));
        m_process.setArguments(QStringList{dataFolder} + files);
        if (!workingDirectory.isEmpty())
            m_process.setWorkingDirectory(workingDirectory);
        // Returns without waiting for the program to start; nextLine() is where a test waits for
        // it.
        m_process.start();
    }
    ~Probe() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            // Waits for the killed process to be gone, so that it does not outlive the test's
            // temporary folder.
            m_process.waitForFinished(10000);
        }
    }

    // Waits for the next line of output; empty when none came in time.
    QString nextLine(int timeoutMs = 20000) {
        while (!m_out.contains('\n')) {
            // The timeout applies to each wait, not to the whole line. When the process has ended
            // or nothing new came, one last read picks up output that is still buffered before
            // giving up.
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(timeoutMs)) {
                m_out += m_process.readAllStandardOutput();
                if (!m_out.contains('\n'))
                    return QString();
            }
            m_out += m_process.readAllStandardOutput();
        }
        const qsizetype end = m_out.indexOf('\n');
        const QString line = QString::fromUtf8(m_out.left(end));
        // One read may deliver several lines, so whatever follows the newline stays in m_out for
        // the next call.
        m_out.remove(0, end + 1);
        return line;
    }
    // The exit status once it ended by itself; -1 when it crashed or ran on.
    int finished(int timeoutMs = 20000) {
        if (!m_process.waitForFinished(timeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        // The exit code has a meaning only after a normal exit, which the check above ensures.
        return m_process.exitCode();
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_out;
};

TEST(InstanceGuardProcesses, ALaterStartHandsItsFileToTheOwnerAndEndsWithZero) {
    QTemporaryDir root;
    const QString data = root.path() + "/data";
    const QString downloads = root.path() + "/downloads";
    ASSERT_TRUE(QDir().mkpath(downloads));

    Probe owner(data);
    // Waiting for this line settles who owns the folder before the second process starts;
    // otherwise either of them could win.
    ASSERT_EQ(owner.nextLine(), "owner") << owner.process().readAllStandardError().toStdString();
    Probe later(data, {QStringLiteral("tale.talevar")}, downloads);
    EXPECT_EQ(later.nextLine(), "handed over");
    EXPECT_EQ(later.finished(), 0);
    // The later start was given the bare name "tale.talevar" and ran in the downloads folder. The
    // owner runs elsewhere, so the full path shows that the name was resolved against the sender's
    // folder.
    EXPECT_EQ(owner.nextLine(), "received " + downloads + "/tale.talevar");
    EXPECT_EQ(owner.process().state(), QProcess::Running);

    // A start on another data folder runs beside it.
    Probe other(root.path() + "/other-data");
    EXPECT_EQ(other.nextLine(), "owner");
}

TEST(InstanceGuardProcesses, AStartAfterTheOwnerWasKilledBecomesTheOwner) {
    QTemporaryDir root;
    const QString data = root.path() + "/data";
    {
        Probe crashed(data);
        // The kill must come after ownership was taken, or there would be nothing left behind to
        // recover from.
        ASSERT_EQ(crashed.nextLine(), "owner");
        crashed.process().kill(); // SIGKILL: its socket stays behind
        ASSERT_TRUE(crashed.process().waitForFinished(10000));
    }

    // Uses the same data folder as the killed process, so it has to get past whatever that one
    // left there.
    Probe next(data);
    ASSERT_EQ(next.nextLine(), "owner") << next.process().readAllStandardError().toStdString();
    // The new owner answers on the dead one's socket name.
    Probe later(data, {QStringLiteral("/tmp/a.zip")});
    EXPECT_EQ(later.nextLine(), "handed over");
    EXPECT_EQ(later.finished(), 0);
    EXPECT_EQ(next.nextLine(), "received /tmp/a.zip");
}

} // namespace
} // namespace talevar
