#pragma once
// The real campaign server as a child process, for the tests that talk to it over HTTP.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <string>

namespace talevar::test {

// One run of talevar-campaign-server on a free port of 127.0.0.1; stopped with SIGKILL if a
// test leaves it running.
class CampaignServerProcess {
public:
    CampaignServerProcess(const QString& program, const QString& root, const QStringList& extra = {}) {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program,
                        QStringList{QStringLiteral("--root"), root, QStringLiteral("--port"), QStringLiteral("0")} + extra);
        static const QRegularExpression serving(QStringLiteral("Serving .* at http://127\\.0\\.0\\.1:(\\d+)\n"));
        while (m_process.waitForReadyRead(10000) || m_process.bytesAvailable() > 0) {
            m_output += QString::fromUtf8(m_process.readAll());
            if (const QRegularExpressionMatch match = serving.match(m_output); match.hasMatch()) {
                m_port = match.captured(1).toInt();
                return;
            }
        }
        ADD_FAILURE() << "the server did not start: " << m_output.toStdString();
    }
    ~CampaignServerProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    int port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) const {
        httplib::Client client("127.0.0.1", m_port);
        // Compressed only when a test asks for it, so a body compares with the bytes on disk.
        client.set_decompress(false);
        return client.Get(path.c_str(), headers);
    }
    // Everything written so far (the access log and warnings go to standard error).
    QString output() {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }
    // A request's log line is written after its response went out, so it may come a little later.
    bool waitForOutput(const QRegularExpression& pattern) {
        for (int i = 0; i < 50 && !output().contains(pattern); ++i)
            m_process.waitForReadyRead(100);
        return output().contains(pattern);
    }
    // Sends the signal and returns the exit code, or -1 for a crash or no exit within 10 s.
    int stopWith(int signal) {
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
        if (!m_process.waitForFinished(10000) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        m_output += QString::fromUtf8(m_process.readAll());
        return m_process.exitCode();
    }

private:
    QProcess m_process;
    QString m_output;
    int m_port = 0;
};

} // namespace talevar::test
