// A campaign of 500 MB served to four clients at once, cold: one build on disk, and memory
// bounded however big the package.
#include "server/server_test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace talevar::test {
namespace {

// Lets four clients download a newly added package together and judges the server from outside: by
// its memory figures in /proc, its log and its cache folder. The order of steps carries the test:
// idle memory is read before the campaign exists, and the finished campaign is then moved into the
// store in one step. Clients hash the stream as it arrives, and the resulting digest serves to
// compare the downloads and to find the cached file and the catalogue entry.
constexpr qint64 kPictureBytes = 100LL * 1000 * 1000;
// 5 x 100,000,000 bytes make 500 MB in decimal units, while the memory limit below is counted in
// KiB.
constexpr int kPictures = 5;

// Random (incompressible) bytes, fast: xorshift, 8 bytes a step, written in 4 MiB blocks.
void writeNoise(const QString& path, qint64 size, std::uint64_t seed) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    // Xorshift never leaves a state of zero, so the lowest bit is set to rule that out.
    std::uint64_t x = seed | 1;
    for (qint64 done = 0; done < size;) {
        for (qsizetype i = 0; i + 8 <= block.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(block.data() + i, &x, 8);
        }
        // The last block is usually short: for 100,000,000 bytes, 23 full blocks cover 96,468,992
        // and the 24th writes the remaining 3,531,008.
        const qint64 n = std::min<qint64>(block.size(), size - done);
        ASSERT_EQ(file.write(block.constData(), n), n);
        done += n;
    }
}

struct Download {
    int status = 0;
    qint64 bytes = 0;
    QString sha256;
};

// Fetches the package, hashing it as it arrives instead of keeping it.
Download fetch(int port, const std::string& path) {
    Download download;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    httplib::Client client("127.0.0.1", port);
    // The wait is generous because a cold package has to be built while the client is waiting.
    client.set_read_timeout(60, 0);
    const httplib::Result result = client.Get(path.c_str(), [&](const char* data, size_t length) {
        EVP_DigestUpdate(context.get(), data, length);
        download.bytes += static_cast<qint64>(length);
        // Returning false here would cancel the transfer.
        return true;
    });
    // -1 marks a request that ended without a usable response, so it can't pass for an HTTP
    // status.
    download.status = result ? result->status : -1;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    download.sha256 = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
    return download;
}

TEST(ServerMemoryTest, FourColdDownloadsOfA500MBCampaignShareOneBuildInBoundedMemory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QStringLiteral("/store");
    ASSERT_TRUE(writeFile(root + QStringLiteral("/small/campaign.json"), R"({"slug": "small", "title": "Small"})"));
    // The cache goes beside the store rather than inside it, where the test can look for it later.
    ServerRun server(root, {QStringLiteral("--cache-dir"), dir.path()});
    // Answering one request first puts start-up and a first catalogue into the idle figure, so the
    // later difference reflects the big package.
    ASSERT_EQ(server.get("/api/v1/campaigns")->status, 200);
    const qint64 idleKiB = memoryKiB(server.pid(), "VmRSS");
    ASSERT_GT(idleKiB, 0);

    // The campaign appears while the server runs, so no request has built it yet.
    QElapsedTimer timer;
    timer.start();
    const QString big = dir.path() + QStringLiteral("/big-in-making");
    ASSERT_TRUE(writeFile(big + QStringLiteral("/campaign.json"), R"({"slug": "big", "title": "Big"})"));
    for (int i = 0; i < kPictures; ++i)
        writeNoise(big + QStringLiteral("/pictures/scene_%1.jpg").arg(i), kPictureBytes, 977 + i);
    // A rename within one file system happens at once, so the server can't see a campaign with
    // half its pictures.
    ASSERT_TRUE(QDir().rename(big, root + QStringLiteral("/big")));
    const qint64 generatedMs = timer.restart();

    // Sized before the threads start and not resized after, so each thread can write to its own
    // element without a lock.
    std::vector<Download> downloads(4);
    std::vector<std::thread> clients;
    for (Download& download : downloads)
        clients.emplace_back([&, port = server.port()] { download = fetch(port, "/packages/big.zip"); });
    for (std::thread& client : clients)
        client.join();
    const qint64 servedMs = timer.elapsed();
    // VmHWM is the highest value over the life of the process, so reading it after the downloads
    // still catches a peak during the build.
    const qint64 peakKiB = memoryKiB(server.pid(), "VmHWM");

    for (const Download& download : downloads) {
        EXPECT_EQ(download.status, 200);
        // The noise can't be compressed, so the package must be larger than the 500,000,000 bytes
        // of pictures in it.
        EXPECT_GT(download.bytes, kPictures * kPictureBytes);
        EXPECT_EQ(download.sha256, downloads.front().sha256);
    }
    // One build for all four, on disk, named by its hash.
    const QRegularExpression built(QStringLiteral("Built package big "));
    // Waiting for the line comes before counting it, since the log output may reach the test later
    // than the downloads do.
    EXPECT_TRUE(server.waitForOutput(built));
    EXPECT_EQ(server.output().count(built), 1) << server.output().toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("talevar-server-*")}, QDir::Dirs).size(), 1);
    const QString cacheFolder =
        dir.path() + QLatin1Char('/') + QDir(dir.path()).entryList({QStringLiteral("talevar-server-*")}, QDir::Dirs).value(0);
    EXPECT_TRUE(QFileInfo::exists(cacheFolder + QLatin1Char('/') + downloads.front().sha256 + QStringLiteral(".zip")));
    const httplib::Result catalogue = server.get("/api/v1/campaigns");
    ASSERT_TRUE(catalogue);
    EXPECT_NE(catalogue->body.find(downloads.front().sha256.toStdString()), std::string::npos);

    // 64 x 1024 KiB is 64 MiB, about an eighth of the package, so holding even one whole copy in
    // memory would break the limit.
    EXPECT_LE(peakKiB - idleKiB, 64 * 1024);
    std::printf("500 MB campaign: generated in %lld ms; built once and sent to 4 clients in %lld ms; "
                "server memory idle %lld KiB, peak %lld KiB (+%lld KiB)\n",
                static_cast<long long>(generatedMs), static_cast<long long>(servedMs), static_cast<long long>(idleKiB),
                static_cast<long long>(peakKiB), static_cast<long long>(peakKiB - idleKiB));

    // Evicted when the campaign goes: nothing of it stays on disk.
    ASSERT_TRUE(QDir(root + QStringLiteral("/big")).removeRecursively());
    // The catalogue is requested between the removal and the check, so the server has handled a
    // request on the changed store before the file is looked for.
    ASSERT_EQ(server.get("/api/v1/campaigns")->status, 200);
    EXPECT_FALSE(QFileInfo::exists(cacheFolder + QLatin1Char('/') + downloads.front().sha256 + QStringLiteral(".zip")));
}

} // namespace
} // namespace talevar::test
