// Files swapped for links to outside the store while packages and covers are being served.
#include "server/server_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace talevar::test {
namespace {

// Two files of a campaign (its cover and a picture, both stored unpacked in the package, so a
// leaked byte would show as it is) are swapped again and again between a regular file and a
// link to a file outside the store root, while clients fetch the package and the cover. Not
// one response may hold a byte of the outside file.
TEST(ServerRaceTest, FilesSwappedForLinksNeverLeakOutsideBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QStringLiteral("/store");
    const QString campaign = root + QStringLiteral("/race");
    const QByteArray marker = "OUTSIDE-THE-STORE-7f3a9c";
    ASSERT_TRUE(writeFile(dir.path() + QStringLiteral("/secret.jpg"), marker + QByteArray(2000, '#') + marker));
    ASSERT_TRUE(writeFile(campaign + QStringLiteral("/campaign.json"), R"({"slug": "race", "title": "Race"})"));
    ASSERT_TRUE(writeFile(campaign + QStringLiteral("/chapter_01/story.json"), "{}"));
    const QString targets[] = {campaign + QStringLiteral("/cover.jpg"), campaign + QStringLiteral("/chapter_01/map.png")};
    for (const QString& target : targets)
        ASSERT_TRUE(writeFile(target, "regular picture bytes"));

    ServerRun server(root);
    std::atomic<bool> running{true};
    std::atomic<long> swaps{0};
    // Hidden names are never scanned; rename() puts each in place at once.
    std::thread swapper([&] {
        const QByteArray secret = QFile::encodeName(dir.path() + QStringLiteral("/secret.jpg"));
        int round = 0;
        while (running) {
            for (const QString& target : targets) {
                const QString folder = QFileInfo(target).path();
                const QByteArray link = QFile::encodeName(folder + QStringLiteral("/.swap-link"));
                const QByteArray file = QFile::encodeName(folder + QStringLiteral("/.swap-file"));
                const QByteArray name = QFile::encodeName(target);
                if (round % 2 == 0) {
                    ::unlink(link.constData());
                    if (::symlink(secret.constData(), link.constData()) == 0)
                        ::rename(link.constData(), name.constData());
                } else {
                    writeFile(QFile::decodeName(file), "regular picture bytes, round " + QByteArray::number(round));
                    ::rename(file.constData(), name.constData());
                }
            }
            ++round;
            ++swaps;
            // A short pause lets some builds finish between swaps, so both outcomes are tried.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    std::atomic<long> packages{0};
    std::atomic<long> covers{0};
    std::atomic<long> leaks{0};
    const auto fetch = [&](const char* path, std::atomic<long>& served) {
        httplib::Client client("127.0.0.1", server.port());
        while (running) {
            const httplib::Result result = client.Get(path);
            if (!result)
                continue;
            if (result->body.find(marker.constData()) != std::string::npos)
                ++leaks;
            if (result->status == 200)
                ++served;
        }
    };
    std::thread packageClient(fetch, "/packages/race.zip", std::ref(packages));
    std::thread coverClient(fetch, "/covers/race/cover.jpg", std::ref(covers));
    std::this_thread::sleep_for(std::chrono::seconds(10));
    running = false;
    swapper.join();
    packageClient.join();
    coverClient.join();

    EXPECT_EQ(leaks.load(), 0);
    // The race really ran: many swaps, and files were served between them.
    EXPECT_GT(swaps.load(), 1000);
    EXPECT_GT(packages.load(), 10);
    EXPECT_GT(covers.load(), 10);
    std::printf("%ld swaps, %ld packages and %ld covers served\n", swaps.load(), packages.load(), covers.load());
}

} // namespace
} // namespace talevar::test
