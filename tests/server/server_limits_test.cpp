// The campaign server against clients that misbehave: slow or silent connections, bodies and
// oversized heads, readers that stop reading.
#include "server/server_test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>

namespace talevar::test {
namespace {

using Clock = std::chrono::steady_clock;

class ServerLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        copyTree(fixturePath(QStringLiteral("server/store")), root());
    }
    QString root() const { return m_dir.path() + QStringLiteral("/store"); }

    QTemporaryDir m_dir;
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Fifty connections that send their head a few bytes at a time hold no part of the server:
// the catalogue answers at once all along. One address gets no more connections than its cap
// (503 beyond it), and every slow head is cut at the total deadline even though bytes keep coming.
TEST_F(ServerLimitsTest, CatalogueStaysAvailableUnderFiftySlowConnections) {
    ServerRun server(root(), {QStringLiteral("--head-timeout"), QStringLiteral("3"),
                              QStringLiteral("--connections-per-address"), QStringLiteral("20")});
    const Clock::time_point opened = Clock::now();
    std::vector<std::unique_ptr<RawConnection>> slow;
    // 30 from one address (10 over its cap), 20 more from 20 others.
    for (int i = 0; i < 50; ++i) {
        const std::string from = i < 30 ? "127.0.0.2" : "127.0.1." + std::to_string(i);
        slow.push_back(std::make_unique<RawConnection>(server.port(), from.c_str()));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send("GET /api/v1/campaigns HTTP/1.1\r\nHost: store\r\n");
    }
    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        while (trickling) {
            for (auto& connection : slow)
                connection->send("X-Slow: a\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });

    // The address at its cap is refused more, with a 503 rather than a wait.
    RawConnection overCap(server.port(), "127.0.0.2");
    ASSERT_TRUE(overCap.connected());
    overCap.send("GET /api/v1/campaigns HTTP/1.1\r\nHost: store\r\n\r\n");
    EXPECT_TRUE(overCap.receive(2000).startsWith("HTTP/1.1 503 "));

    double slowest = 0;
    int answered = 0;
    while (secondsSince(opened) < 2.5) {
        const Clock::time_point start = Clock::now();
        const httplib::Result result = server.get("/api/v1/campaigns");
        slowest = std::max(slowest, secondsSince(start));
        answered += result && result->status == 200 ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(answered, 10);
    EXPECT_LT(slowest, 0.5);

    // By the deadline (3 s, checked every 0.2 s) each slow connection is closed, 503 or not.
    int refused = 0;
    int cut = 0;
    for (auto& connection : slow) {
        bool closed = false;
        const QByteArray answer = connection->receive(std::max(100, int(1000 * (4.5 - secondsSince(opened)))), &closed);
        refused += answer.startsWith("HTTP/1.1 503 ") ? 1 : 0;
        cut += closed && answer.isEmpty() ? 1 : 0;
    }
    trickling = false;
    trickle.join();
    EXPECT_EQ(refused, 10);
    EXPECT_EQ(cut, 40);
    EXPECT_LT(secondsSince(opened), 5.0);

    // Their places are free again.
    RawConnection again(server.port(), "127.0.0.2");
    again.send("GET /api/v1/campaigns HTTP/1.1\r\nHost: store\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(again.receive(2000).startsWith("HTTP/1.1 200 "));
}

// Nothing the server offers takes a body: one is refused before it is read, and the
// connection closed. Heads beyond the size or field-count caps are refused too.
TEST_F(ServerLimitsTest, BodiesAndOversizedHeadsAreRefusedUnread) {
    ServerRun server(root());
    QByteArray manyFields;
    for (int i = 0; i < 200; ++i)
        manyFields += "X-Field-" + QByteArray::number(i) + ": v\r\n";
    struct Case {
        const char* name;
        QByteArray request;
        QByteArray status;
    };
    const Case cases[] = {
        {"declared 256 MiB body",
         "GET /api/v1/campaigns HTTP/1.1\r\nHost: s\r\nContent-Length: 268435456\r\n\r\n" + QByteArray(65536, 'x'), "413"},
        {"chunked body", "GET /packages/lantern.zip HTTP/1.1\r\nHost: s\r\nTransfer-Encoding: chunked\r\n\r\n1000\r\n" +
                             QByteArray(4096, 'x'), "413"},
        {"200 header fields", "GET /api/v1/campaigns HTTP/1.1\r\nHost: s\r\n" + manyFields + "\r\n", "431"},
        {"64 KiB header", "GET /api/v1/campaigns HTTP/1.1\r\nHost: s\r\nX-Big: " + QByteArray(65536, 'b') + "\r\n\r\n", "431"},
        {"POST", "POST /api/v1/campaigns HTTP/1.1\r\nHost: s\r\nContent-Length: 2\r\n\r\n{}", "405"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(server.port());
        connection.send(c.request);
        bool closed = false;
        const QByteArray answer = connection.receive(3000, &closed);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + c.status + " ")) << answer.left(200).toStdString();
        EXPECT_TRUE(closed);
    }
    // The 256 MiB never arrived, and were never waited for.
    const qint64 peakKiB = memoryKiB(server.pid(), "VmHWM");
    EXPECT_GT(peakKiB, 0);
    EXPECT_LT(peakKiB, 200 * 1024);
    EXPECT_EQ(server.get("/api/v1/campaigns")->status, 200);
}

// A reader that pauses for less than the send timeout gets the whole package; one that stops
// for longer is cut off, and the log says how much it got rather than a full 200.
TEST_F(ServerLimitsTest, StalledDownloadIsCutAfterTheSendTimeoutAndLoggedAsAborted) {
    // Random bytes under a picture's name are stored, not deflated: the package is as big as they are.
    std::mt19937_64 random(7);
    QByteArray noise(24 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i + 8 <= noise.size(); i += 8) {
        const std::uint64_t value = random();
        std::memcpy(noise.data() + i, &value, 8);
    }
    ASSERT_TRUE(writeFile(root() + QStringLiteral("/lantern/map.png"), noise));
    ServerRun server(root(), {QStringLiteral("--send-timeout"), QStringLiteral("2")});
    const QByteArray request = "GET /packages/lantern.zip HTTP/1.1\r\nHost: s\r\nConnection: close\r\n\r\n";

    {
        RawConnection patient(server.port());
        patient.setReceiveBuffer(64 * 1024);
        patient.send(request);
        QByteArray got = patient.receive(1000, nullptr, 256 * 1024);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        bool closed = false;
        got += patient.receive(10000, &closed, 64 * 1024 * 1024);
        EXPECT_TRUE(closed);
        EXPECT_GT(got.size(), noise.size());
    }
    RawConnection stalled(server.port());
    stalled.setReceiveBuffer(64 * 1024);
    stalled.send(request);
    ASSERT_FALSE(stalled.receive(1000, nullptr, 256 * 1024).isEmpty());
    const QRegularExpression aborted(QStringLiteral(
        "127\\.0\\.0\\.1 GET /packages/lantern\\.zip 200 (\\d+) \\d+\\.\\dms aborted \\(timeout, \\1 of (\\d+) bytes sent\\)\n"));
    ASSERT_TRUE(server.waitForOutput(aborted)) << server.output().toStdString();
    const QRegularExpressionMatch match = aborted.match(server.output());
    EXPECT_GT(match.captured(1).toLongLong(), 0);
    EXPECT_LT(match.captured(1).toLongLong(), noise.size() / 2);
    EXPECT_GT(match.captured(2).toLongLong(), noise.size());
    bool closed = false;
    stalled.receive(3000, &closed, 64 * 1024 * 1024);
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace talevar::test
