/*
 * Checks how an image widget turns a path into a picture or a fallback, from choosing the source
 * to the pixels painted. SetUp() writes small banded PNGs into two temporary folders, one used as
 * the asset bundle and one for plain files, and makeImage() builds a widget over that bundle with
 * a network manager that counts requests. Local paths reach their state inside setAssetPath(),
 * while network paths need the event loop, so those tests wait. Decoded pictures are kept in a
 * cache that widgets share, so tests that depend on a first load or decode use a path of their
 * own.
 */
#include "ui/widgets/dynamic_asset_image.h"

#include "support/test_support.h"
#include "ui/kit/theme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace talevar {
namespace {

// Upper limit in milliseconds for waits on the event loop; a wait ends as soon as its condition
// holds.
constexpr int kWait = 5000;
using State = DynamicAssetImage::State;

// A PNG of three vertical bands (red | green | blue), each bandWidth wide.
QByteArray bandedPng(int bandWidth = 100, int height = 100) {
    // With the defaults the picture is 300 x 100, so a centred square crop is exactly the green
    // band. One pixel of another colour then shows that the crop is off.
    QImage image(bandWidth * 3, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, bandWidth, height, Qt::red);
    painter.fillRect(bandWidth, 0, bandWidth, height, Qt::green);
    painter.fillRect(2 * bandWidth, 0, bandWidth, height, Qt::blue);
    // Painting has to end before the image is read for saving.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A real network manager that counts the requests it is asked to make.
class CountingNetwork : public QNetworkAccessManager {
public:
    int requests = 0;

protected:
    // QNetworkAccessManager passes its requests through this virtual function, so counting here
    // catches them whichever call started them. The request is still really sent.
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* body) override {
        ++requests;
        return QNetworkAccessManager::createRequest(op, request, body);
    }
};

// Serves a picture, an error and a non-picture on 127.0.0.1 at a free port.
class PictureServer {
public:
    PictureServer() {
        const std::string png = bandedPng().toStdString();
        // The handler holds its own copy of the bytes: it runs on the server's side after this
        // constructor, and its local png, are gone.
        m_server.Get("/pic.png", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        // The same picture at a second address, so the test that counts fetches does not find one
        // cached from /pic.png.
        m_server.Get("/other.png", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        // The content type claims a PNG while the body is none, so the bytes must decide and not
        // the header.
        m_server.Get("/text.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("not a picture", "image/png");
        });
        m_server.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("Not Found", "text/plain");
        });
        // One request per connection, so stopping never waits for an idle keep-alive.
        m_server.set_keep_alive_max_count(1);
        // Binding comes before the thread starts, so the port is known once the constructor
        // returns and url() can be used at once. A failed bind leaves a port that started()
        // reports as false.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    // stop() makes the listening call return so that join() can finish. The thread must be joined
    // before it is destroyed, and before m_server goes, which it uses.
    ~PictureServer() {
        m_server.stop();
        m_thread.join();
    }
    // Not copyable, because the running thread holds a pointer to this object.
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;

    // The path must begin with a slash, as it directly follows the port.
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }
    bool started() const { return m_port > 0; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
};

// Restores the working folder when it goes out of scope.
class WorkingFolder {
public:
    // The old folder is stored before the change. The working folder belongs to the whole process,
    // so leaving it changed would affect how later tests resolve relative paths.
    explicit WorkingFolder(const QString& path) : m_previous(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    QString m_previous;
};

class DynamicAssetImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bundleDir.isValid());
        ASSERT_TRUE(filesDir.isValid());
        ASSERT_TRUE(test::writeFile(bundleDir.filePath(QStringLiteral("assets/pics/bands.png")), bandedPng()));
        // Starts like a PNG but holds no picture, for the case where the bytes are found and
        // cannot be decoded.
        ASSERT_TRUE(test::writeFile(bundleDir.filePath(QStringLiteral("assets/pics/broken.png")),
                                    QByteArrayLiteral("\x89PNG but not really")));
        ASSERT_TRUE(test::writeFile(filesDir.filePath(QStringLiteral("cover.png")), bandedPng()));
        bundle = std::make_shared<FolderAssetBundle>(bundleDir.path());
    }

    // The widget is also resized by hand because no layout does it here, so grab() gives a picture
    // of the box's size without showing the widget. The image uses the fixture's network manager
    // and must not outlive it, which holds for images local to a test.
    std::unique_ptr<DynamicAssetImage> makeImage(QSize box = {100, 100}) {
        auto image = std::make_unique<DynamicAssetImage>(bundle, &network);
        image->setBoxWidth(box.width());
        image->setBoxHeight(box.height());
        image->resize(box);
        return image;
    }

    QTemporaryDir bundleDir;
    QTemporaryDir filesDir;
    AssetBundlePtr bundle;
    CountingNetwork network;
};

TEST(AssetSourceTest, PrefixesDecideTheSourceCaseSensitively) {
    struct Case {
        const char* path;
        AssetSource expected;
    };
    // The prefixes are compared exactly: the slash belongs to "assets/", so "assetsx/" does not
    // match, and neither does a capital letter. Whatever is not empty and matches no prefix counts
    // as a file path, even "ftp:".
    const Case cases[] = {
        {"", AssetSource::None},
        {"http://example.org/a.jpg", AssetSource::Network},
        {"https://example.org/a.jpg", AssetSource::Network},
        {"HTTPS://example.org/a.jpg", AssetSource::File},
        {"ftp://example.org/a.jpg", AssetSource::File},
        {"assets/campaigns/x/cover.jpg", AssetSource::Bundle},
        {"Assets/campaigns/x/cover.jpg", AssetSource::File},
        {"assetsx/cover.jpg", AssetSource::File},
        {"C:/Users/reader/cover.jpg", AssetSource::File},
        {"/home/reader/cover.jpg", AssetSource::File},
        {"cover.jpg", AssetSource::File},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(classifyAssetPath(QString::fromLatin1(c.path)), c.expected);
    }
}

TEST(AssetSourceTest, CoverShowsTheLargestCentredRegionOfTheBoxShape) {
    struct Case {
        const char* name;
        QSize image;
        QSize box;
        QRect expected;
    };
    // The result is in the picture's own pixels, whatever the size of the box. For 120 x 120 in a
    // 200 x 100 box the shape is 2:1, so the full width of 120 needs a height of 60, and (120 -
    // 60) / 2 = 30 rows are skipped at the top. An empty picture or box gives an empty rectangle.
    const Case cases[] = {
        {"wide picture in a square", {300, 100}, {100, 100}, {100, 0, 100, 100}},
        {"tall picture in a square", {100, 300}, {50, 50}, {0, 100, 100, 100}},
        {"same shape, larger box", {200, 100}, {400, 200}, {0, 0, 200, 100}},
        {"square picture in a wide box", {120, 120}, {200, 100}, {0, 30, 120, 60}},
        {"empty picture", {0, 0}, {100, 100}, {}},
        {"empty box", {100, 100}, {0, 50}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(coverSourceRect(c.image, c.box), c.expected);
    }
}

TEST_F(DynamicAssetImageTest, LocalSourcesShowThePictureOrTheFallbackAtOnce) {
    struct Case {
        const char* name;
        QString path;
        State expected;
    };
    // Each of these is settled when setAssetPath() returns, so the loop checks the state without
    // waiting. A failure of any kind ends in the same fallback.
    const Case cases[] = {
        {"empty reference", QString(), State::Fallback},
        {"bundle picture", QStringLiteral("assets/pics/bands.png"), State::Picture},
        {"bundle key that names nothing", QStringLiteral("assets/pics/none.png"), State::Fallback},
        {"bundle key that escapes the bundle", QStringLiteral("assets/../outside.png"), State::Fallback},
        {"bundle bytes that are no picture", QStringLiteral("assets/pics/broken.png"), State::Fallback},
        // Capital A is not the bundle prefix: a file path, and no such file exists here.
        {"capitalised Assets", QStringLiteral("Assets/pics/bands.png"), State::Fallback},
        {"existing file", filesDir.filePath(QStringLiteral("cover.png")), State::Picture},
        {"missing file", filesDir.filePath(QStringLiteral("nope.png")), State::Fallback},
        {"a folder, not a file", filesDir.path(), State::Fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = makeImage();
        image->setAssetPath(c.path);
        EXPECT_EQ(image->state(), c.expected);
        // A size is reported exactly when a picture is shown.
        EXPECT_EQ(image->pictureSize().isEmpty(), c.expected != State::Picture);
    }
    EXPECT_EQ(network.requests, 0);
}

TEST_F(DynamicAssetImageTest, CapitalisedAssetsIsReadFromTheWorkingFolder) {
    QTemporaryDir work;
    ASSERT_TRUE(test::writeFile(work.filePath(QStringLiteral("Assets/pics/bands.png")), bandedPng()));
    // Declared after the temporary folder, so the old working folder is back before that one is
    // removed.
    const WorkingFolder cwd(work.path());
    auto image = makeImage();
    image->setAssetPath(QStringLiteral("Assets/pics/bands.png"));
    EXPECT_TRUE(image->isShowingPicture());
}

TEST_F(DynamicAssetImageTest, AFileThatAppearsLaterShowsOnTheNextRefresh) {
    const QString path = filesDir.filePath(QStringLiteral("later/portrait.png"));
    auto image = makeImage();
    // The spy is attached before the first path is set, so it would also record a signal sent for
    // the missing file.
    QSignalSpy changes(image.get(), &DynamicAssetImage::stateChanged);
    image->setAssetPath(path);
    EXPECT_TRUE(image->isShowingFallback());

    ASSERT_TRUE(test::writeFile(path, bandedPng()));
    // The widget does not watch the disk: the new file goes unnoticed until refresh().
    EXPECT_TRUE(image->isShowingFallback());
    image->refresh();
    EXPECT_TRUE(image->isShowingPicture());
    // One signal in all: setting the path of the missing file sent none, and the step to Picture
    // sent this one.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<State>(), State::Picture);

    // Setting the same path again re-tests it too: the file is gone now.
    ASSERT_TRUE(QFile::remove(path));
    // The picture was decoded a moment ago, yet a cached copy must not stand in for a file that is
    // gone.
    image->setAssetPath(path);
    EXPECT_TRUE(image->isShowingFallback());
}

TEST_F(DynamicAssetImageTest, NetworkPicturesLoadAsynchronouslyAndErrorsEndInTheFallback) {
    PictureServer server;
    ASSERT_TRUE(server.started());
    struct Case {
        const char* name;
        const char* path;
        State expected;
    };
    const Case cases[] = {
        {"200 with a PNG", "/pic.png", State::Picture},
        {"404", "/missing.png", State::Fallback},
        {"200 with bytes that are no picture", "/text.png", State::Fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = makeImage();
        image->setAssetPath(server.url(c.path));
        // No events have been handled since the path was set, so the reply cannot have arrived and
        // the state must still be loading.
        EXPECT_TRUE(image->isLoading());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !image->isLoading(); }, kWait));
        EXPECT_EQ(image->state(), c.expected);
    }
}

TEST_F(DynamicAssetImageTest, AnUnreachableAddressEndsInTheFallback) {
    // Take a free port and close it again, so that nothing is listening there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The number is read before the probe closes, as a closed server reports no port.
    const int port = probe.serverPort();
    probe.close();
    auto image = makeImage();
    image->setAssetPath(QStringLiteral("http://127.0.0.1:%1/pic.png").arg(port));
    // The refused connection is reported through the event loop, so the fallback has to be waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !image->isLoading(); }, kWait));
    EXPECT_TRUE(image->isShowingFallback());
}

TEST_F(DynamicAssetImageTest, ANetworkPictureIsFetchedOncePerSession) {
    PictureServer server;
    ASSERT_TRUE(server.started());
    auto first = makeImage();
    first->setAssetPath(server.url("/other.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isShowingPicture(); }, kWait));
    const int afterFirst = network.requests;
    EXPECT_EQ(afterFirst, 1);

    // Another image of the same address, even with its own network manager, shows at once.
    DynamicAssetImage second(bundle);
    second.setAssetPath(server.url("/other.png"));
    // Nothing waits here, so the picture must come from the cache. The counter below does not see
    // requests of second, which was not given the counted manager; a fetch would show as a loading
    // state in this check.
    EXPECT_TRUE(second.isShowingPicture());
    EXPECT_EQ(network.requests, afterFirst);
}

TEST_F(DynamicAssetImageTest, ChangingThePathWhileLoadingForgetsTheOldRequest) {
    PictureServer server;
    ASSERT_TRUE(server.started());
    auto image = makeImage();
    image->setAssetPath(server.url("/missing.png"));
    ASSERT_TRUE(image->isLoading());
    // A bundle picture is shown at once, while the reply for the old address is still to come.
    image->setAssetPath(QStringLiteral("assets/pics/bands.png"));
    EXPECT_TRUE(image->isShowingPicture());
    // Gives the old reply time to arrive. It is a 404, so if it were still listened to, the
    // picture would turn into the fallback.
    QTest::qWait(300);
    EXPECT_TRUE(image->isShowingPicture());
}

TEST_F(DynamicAssetImageTest, CoverFitFillsTheBoxWithTheCentreOfThePicture) {
    auto image = makeImage({100, 100});
    image->setAssetPath(QStringLiteral("assets/pics/bands.png"));
    ASSERT_TRUE(image->isShowingPicture());
    EXPECT_EQ(image->pictureSize(), QSize(300, 100));
    const QImage shot = image->grab().toImage();
    // A grab is in device pixels: at a ratio of 2 the 100 x 100 box gives 200 x 200. The points
    // below are therefore taken from the size of the shot.
    ASSERT_EQ(shot.size(), QSize(100, 100) * shot.devicePixelRatio());
    // Only the green middle band fits: every edge is green.
    for (const QPoint p : {QPoint(1, 1), QPoint(shot.width() - 2, 1), QPoint(1, shot.height() - 2),
                           QPoint(shot.width() - 2, shot.height() - 2)}) {
        SCOPED_TRACE(p.x());
        EXPECT_EQ(shot.pixelColor(p), QColor(Qt::green));
    }
}

TEST_F(DynamicAssetImageTest, APictureWhoseBodyIsDamagedFallsBackWhenFirstPainted) {
    // The header is whole, so the size is known at once; the pixels are not there.
    const QString path = filesDir.filePath(QStringLiteral("cut-short.png"));
    // A PNG begins with 8 bytes of signature and a 25-byte header chunk that holds the size. The
    // first 80 bytes keep both and cut the file off after them.
    ASSERT_TRUE(test::writeFile(path, bandedPng().left(80)));
    auto image = makeImage();
    image->setAssetPath(path);
    EXPECT_TRUE(image->isShowingPicture());
    EXPECT_EQ(image->pictureSize(), QSize(300, 100));
    // Grabbing paints the widget, which is what first needs the pixels and finds them missing. The
    // fallback may follow a little later, so the next line waits for it.
    image->grab();
    QTRY_VERIFY_WITH_TIMEOUT(image->isShowingFallback(), kWait);
}

TEST_F(DynamicAssetImageTest, PicturesDecodedAheadShowLikeAnyOtherWhoeverDecodesFirst) {
    QThreadPool* pool = &DynamicAssetImage::decodeAheadPool();
    // With every worker held busy the image cannot wait for the decoding ahead: it decodes the
    // picture itself, and the worker, once free, leaves it alone. With free workers the image
    // takes or waits for their result.
    for (const bool workersBusy : {true, false}) {
        SCOPED_TRACE(workersBusy);
        // A file of its own each round: a picture decoded before stays in the shared cache.
        const QString file = filesDir.filePath(QStringLiteral("ahead-%1.png").arg(workersBusy));
        ASSERT_TRUE(test::writeFile(file, bandedPng(40, 60)));
        QSemaphore hold;
        // Queues one blocking task for each worker in the busy round and none in the other. The
        // tasks refer to hold, so it has to outlive them.
        for (int i = 0; workersBusy && i < pool->maxThreadCount(); ++i)
            pool->start([&hold] { hold.acquire(); });
        // The list also holds a broken picture, a network address and an empty path, which must do
        // no harm to the good one.
        DynamicAssetImage::decodeAhead(bundle, {file, QStringLiteral("assets/pics/broken.png"),
                                                QStringLiteral("https://example.org/ignored.png"), QString()});

        auto picture = makeImage({40, 60});
        picture->setAssetPath(file);
        EXPECT_TRUE(picture->isShowingPicture());
        EXPECT_EQ(picture->pictureSize(), QSize(120, 60));
        const QImage shot = picture->grab().toImage();
        // The picture is 120 x 60 and the box 40 x 60, so the crop is the green band from x = 40
        // to 79 and even the corner is green.
        EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::green));
        auto broken = makeImage();
        broken->setAssetPath(QStringLiteral("assets/pics/broken.png"));
        EXPECT_TRUE(broken->isShowingFallback());

        // Frees the blocked workers; in the other round nobody waits and the permits stay unused.
        hold.release(pool->maxThreadCount());
        // The tasks must be finished before hold goes out of scope, and no decoding may run on
        // into the next round.
        pool->waitForDone();
    }
    EXPECT_EQ(network.requests, 0);
}

#ifdef Q_OS_LINUX
// Decoding ahead runs at the lowest priority, which a thread cannot leave again; the shared
// workers, which load the campaign lists among others, must never be left there.
TEST_F(DynamicAssetImageTest, DecodingAheadLeavesTheSharedWorkersAtNormalPriority) {
    QThreadPool* shared = QThreadPool::globalInstance();
    const QString file = filesDir.filePath(QStringLiteral("priority.png"));
    ASSERT_TRUE(test::writeFile(file, bandedPng(40, 60)));
    DynamicAssetImage::decodeAhead(bundle, {file});
    // Taking the picture waits for its decoding; the worker that did it stays in its pool.
    auto image = makeImage({40, 60});
    image->setAssetPath(file);
    ASSERT_TRUE(image->isShowingPicture());
    // One task on every shared worker at once, each telling its scheduling policy.
    QSemaphore started;
    // Each task reports its start and then blocks on release, so no worker can take a second task.
    // Without this a quick worker might run several and leave others unchecked.
    QSemaphore release;
    std::atomic<int> idle = 0;
    for (int i = 0; i < shared->maxThreadCount(); ++i) {
        shared->start([&] {
            // On Linux, 0 means the calling thread, so each task reports on the worker it runs on.
            if (sched_getscheduler(0) == SCHED_IDLE)
                ++idle;
            started.release();
            release.acquire();
        });
    }
    // Returns once all the tasks have started, which means that each is on a worker of its own.
    // Only then are they let go.
    started.acquire(shared->maxThreadCount());
    release.release(shared->maxThreadCount());
    // The tasks refer to the local semaphores and the counter, so they must be over before the
    // count is read and the test ends.
    shared->waitForDone();
    EXPECT_EQ(idle.load(), 0);
}
#endif

TEST_F(DynamicAssetImageTest, BuiltInPlaceholderIsAGradientBoxWithAGoldLandscapeGlyph) {
    auto image = makeImage({200, 120});
    image->setAssetPath(QStringLiteral("assets/pics/none.png"));
    ASSERT_TRUE(image->isShowingFallback());
    const QImage shot = image->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(200, 120) * shot.devicePixelRatio());

    // Corners are near-black, the middle lighter slate, and gold ink sits around the centre.
    const QColor corner = shot.pixelColor(0, 0);
    // The sum of the three channels, so an average below 20 out of 255 counts as near-black.
    EXPECT_LT(corner.red() + corner.green() + corner.blue(), 60);
    int goldPixels = 0;
    const QColor gold = theme::color(ColorRole::Accent);
    // The middle half in each direction: for a shot of 200 x 120 that is x from 50 to 149 and y
    // from 30 to 89.
    const QRect middle(shot.width() / 4, shot.height() / 4, shot.width() / 2, shot.height() / 2);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The tolerance of 30 in each channel also counts edge pixels that smoothing has
            // blended slightly with the background.
            if (std::abs(c.red() - gold.red()) < 30 && std::abs(c.green() - gold.green()) < 30 &&
                std::abs(c.blue() - gold.blue()) < 30) {
                ++goldPixels;
                EXPECT_TRUE(middle.contains(x, y)) << x << "," << y;
            }
        }
    }
    // Without a minimum the test would pass with no glyph at all, as the position check runs just
    // for gold pixels.
    EXPECT_GT(goldPixels, 50);
}

TEST_F(DynamicAssetImageTest, ACallersFallbackFillsTheBoxOnlyWhileThereIsNoPicture) {
    auto image = makeImage({160, 90});
    auto* fallback = new QLabel(QStringLiteral("no portrait"));
    image->setFallback(fallback);
    // isVisible() is false for a child of a window that is not shown, so the widget has to be on
    // screen before the fallback's visibility means anything.
    image->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(image.get()));

    image->setAssetPath(filesDir.filePath(QStringLiteral("missing.png")));
    EXPECT_TRUE(fallback->isVisible());
    // The fallback's geometry is in the image's coordinates, so equality with rect() means that it
    // fills the box from corner to corner.
    EXPECT_EQ(fallback->geometry(), image->rect());

    image->setAssetPath(filesDir.filePath(QStringLiteral("cover.png")));
    EXPECT_TRUE(image->isShowingPicture());
    EXPECT_FALSE(fallback->isVisible());

    // Without a size of its own the box takes what it is given, and so does the fallback.
    image->setBoxWidth(std::nullopt);
    // Both fixed sizes are cleared before the resize, so that the box can follow the 300 x 200 it
    // is given instead of staying at 160 x 90.
    image->setBoxHeight(std::nullopt);
    image->setAssetPath(QString());
    image->resize(300, 200);
    // The fallback may be laid out by a later event, so its geometry is waited for and not read
    // straight after the resize.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fallback->geometry() == QRect(0, 0, 300, 200); }, kWait));
    EXPECT_TRUE(fallback->isVisible());
}

} // namespace
} // namespace talevar
