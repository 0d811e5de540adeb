/*
 * Runs catalogue requests against small local HTTP servers and checks both the entries that come
 * back and the lines written to the log. Most tests start a server, begin capturing the log, then
 * call fetch(), which points the development address at that server and turns the event loop until
 * the request reports its result. Failures reach the caller as an empty list, so the log is what
 * tells a failed request from an empty catalogue. The last test needs no server: it turns JSON
 * objects into entries and checks the defaults.
 */
#include "core/services/api_config.h"
#include "core/services/campaign_storage_service.h"
#include "core/util/log.h"

#include "support/store_support.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>

#include <httplib.h>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

using namespace std::chrono_literals;

// The tests pick out the request's log lines by this exact text, trailing space included, and the
// base address follows it directly. If the logged wording changes, the tests that expect no line
// would still pass, so change both together.
constexpr const char* kLogPrefix = "Failed to fetch remote catalog from ";

// Runs one catalogue request against the development address base and waits for its answer.
QList<Json> fetch(const QString& base, std::chrono::milliseconds limit = 2000ms) {
    // Declared first and so destroyed last: the address override outlives the network manager and
    // the storage service.
    const DevelopmentServerScope dev(base);
    QNetworkAccessManager network;
    const CampaignStorageService storage(nullptr);
    CatalogRequest* request = storage.fetchRemoteCatalog(network, limit);
    // An empty list is a valid answer, so a separate flag records that the signal came.
    QList<Json> entries;
    bool done = false;
    QObject::connect(request, &CatalogRequest::finished, [&](const QList<Json>& result) {
        entries = result;
        done = true;
    });
    // The wait ends after 20 seconds whatever limit the caller passed, and the list is then empty.
    // EXPECT is used because the ASSERT macros return without a value and don't compile in a
    // function that returns a list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    return entries;
}

// Serves body with the status and content type at /api/v1/campaigns.
struct CatalogServer {
    // Both lambdas capture by value, because the constructor's parameters are gone by the time a
    // request is answered.
    CatalogServer(int status, std::string body, std::string contentType)
        : server([=](httplib::Server& s, const TestHttpServer&) {
              s.Get("/api/v1/campaigns", [=](const httplib::Request&, httplib::Response& res) {
                  res.status = status;
                  res.set_content(body, contentType);
              });
          }) {}
    TestHttpServer server;
};

TEST(CatalogTest, ServerDownLogsOneLineAndYieldsNothing) {
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    LogCapture log;
    EXPECT_TRUE(fetch(base).isEmpty());
    const QStringList lines = log.linesStartingWith(QLatin1String(kLogPrefix));
    ASSERT_EQ(lines.size(), 1);
    // The whole line is compared: prefix, base address, then the reason after a colon.
    EXPECT_EQ(lines.first(), QLatin1String(kLogPrefix) + base + QStringLiteral(": Connection refused"));
}

// Text that doesn't parse as JSON is logged, while valid JSON of the wrong shape is dropped
// silently. The 404 body isn't JSON either, yet no line is expected, so the status has to be
// judged before the body is parsed.
TEST(CatalogTest, StatusAndShapeDecideTheEntriesAndTheLog) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        int entries;
        bool logged;
    };
    const Case cases[] = {
        {"array of objects", 200, R"([{"slug":"a"},{"slug":"b"}])", 2, false},
        {"empty array", 200, "[]", 0, false},
        {"elements that are not objects are left out", 200, R"([{"slug":"a"},3,"x",null])", 1, false},
        {"object instead of array", 200, R"({"campaigns":[{"slug":"a"}]})", 0, false},
        {"server error with an array", 500, R"([{"slug":"a"}])", 0, false},
        {"not found", 404, "Not Found", 0, false},
        {"garbage", 200, "<html>oops</html>", 0, true},
        {"truncated JSON", 200, R"([{"slug":"a")", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogServer peer(c.status, c.body, "application/json");
        LogCapture log;
        const QList<Json> entries = fetch(peer.server.url());
        EXPECT_EQ(entries.size(), c.entries);
        EXPECT_EQ(log.linesStartingWith(QLatin1String(kLogPrefix)).size(), c.logged ? 1 : 0);
    }
}

TEST(CatalogTest, BodyIsDecodedInTheCharsetOfItsContentType) {
    // The accented letter U+00E9 is the two bytes C3 A9 in UTF-8 and the single byte E9 in
    // Latin-1. A hex escape takes in every hex digit after it; here the backslash of the escaped
    // quote ends it.
    const std::string utf8 = "[{\"title\":\"Caf\xC3\xA9\"}]";
    const std::string latin1 = "[{\"title\":\"Caf\xE9\"}]";
    QStringEncoder toUtf16(QStringConverter::Utf16LE);
    // Each character takes two bytes here, and for ASCII one of them is zero. toStdString() below
    // copies by length, so the zeros don't cut the body short.
    const QByteArray utf16 = toUtf16(QStringLiteral("[{\"title\":\"Caf\u00e9\"}]"));
    struct Case {
        const char* name;
        std::string body;
        const char* contentType;
        const char* title; // nullptr: nothing, and a log line
    };
    // The charset decides even when it gives the wrong text: C3 A9 read as Latin-1 becomes the two
    // characters U+00C3 and U+00A9, and the entry is kept without a log line. The other way round
    // fails: in UTF-8, E9 must be followed by continuation bytes, but a quote follows.
    const Case cases[] = {
        {"JSON without charset is UTF-8", utf8, "application/json", "Caf\u00e9"},
        {"named UTF-8", utf8, "application/json; charset=utf-8", "Caf\u00e9"},
        {"named charset in quotes and capitals", latin1, "application/json; Charset=\"ISO-8859-1\"", "Caf\u00e9"},
        {"named Latin-1", latin1, "application/json;charset=iso-8859-1", "Caf\u00e9"},
        {"named UTF-16", utf16.toStdString(), "application/json; charset=utf-16le", "Caf\u00e9"},
        {"other types without charset are Latin-1", latin1, "text/plain", "Caf\u00e9"},
        {"UTF-8 bytes read as Latin-1", utf8, "text/plain", "Caf\u00c3\u00a9"},
        {"Latin-1 bytes in a UTF-8 body", latin1, "application/json", nullptr},
        {"unknown charset", utf8, "application/json; charset=x-no-such-charset", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogServer peer(200, c.body, c.contentType);
        LogCapture log;
        const QList<Json> entries = fetch(peer.server.url());
        if (!c.title) {
            EXPECT_TRUE(entries.isEmpty());
            EXPECT_EQ(log.linesStartingWith(QLatin1String(kLogPrefix)).size(), 1);
            continue;
        }
        // ASSERT, because first() on an empty list is not allowed.
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(CatalogEntry::fromJson(entries.first()).title, QString::fromUtf8(c.title));
        EXPECT_TRUE(log.linesStartingWith(QLatin1String(kLogPrefix)).isEmpty());
    }
}

// The late answer is a valid array with one entry, so an empty result points to the time limit and
// not to the body. The handler keeps a reference to the server object, which must outlive it.
TestHttpServer::Routes slowCatalog(int delayMs) {
    return [delayMs](httplib::Server& s, const TestHttpServer& self) {
        s.Get("/api/v1/campaigns", [&self, delayMs](const httplib::Request&, httplib::Response& res) {
            self.waitFor(delayMs);
            res.set_content(R"([{"slug":"late"}])", "application/json");
        });
    };
}

TEST(CatalogTest, AnswerSlowerThanTheLimitYieldsNothingAndALogLine) {
    TestHttpServer peer(slowCatalog(3000));
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(fetch(peer.url(), 300ms).isEmpty());
    // Below the server's 3000 ms delay, so passing shows that the request gave up by itself and
    // did not wait for the answer.
    EXPECT_LT(clock.elapsed(), 2500);
    const QStringList lines = log.linesStartingWith(QLatin1String(kLogPrefix));
    ASSERT_EQ(lines.size(), 1);
    // A limit of 300 ms is logged in milliseconds; the test of the real limit expects whole
    // seconds.
    EXPECT_EQ(lines.first(), QLatin1String(kLogPrefix) + peer.url() + QStringLiteral(": no answer within 300 milliseconds"));
    peer.release();
}

TEST(CatalogTest, RealLimitIsEightSeconds) {
    TestHttpServer peer(slowCatalog(12000));
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(fetch(peer.url(), kCatalogTimeLimit).isEmpty());
    // The window leaves 100 ms of slack under eight seconds and ends before the server's 12 second
    // delay is over.
    EXPECT_GE(clock.elapsed(), 7900);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(log.linesStartingWith(QLatin1String(kLogPrefix)),
              QStringList{QLatin1String(kLogPrefix) + peer.url() + QStringLiteral(": no answer within 8 seconds")});
    peer.release();
}

TEST(CatalogTest, AnswerWithinTheLimitIsKept) {
    TestHttpServer peer(slowCatalog(200));
    EXPECT_EQ(fetch(peer.url(), 3000ms).size(), 1);
}

// The number of entries tells which server answered: one for development, two for production.
// Going back to false with the same storage and manager shows that the address is chosen anew for
// each request.
TEST(CatalogTest, RequestGoesToTheServerTheSwitchSelects) {
    CatalogServer development(200, R"([{"slug":"dev"}])", "application/json");
    CatalogServer production(200, R"([{"slug":"prod"},{"slug":"prod2"}])", "application/json");
    const StoreUrlScope storeUrl(production.server.url());
    const DevelopmentServerScope dev(development.server.url());
    QNetworkAccessManager network;
    const CampaignStorageService storage(nullptr);
    for (bool useProduction : {false, true, false}) {
        SCOPED_TRACE(useProduction);
        ApiConfig::setUseProductionServer(useProduction);
        // The spy is attached before the event loop runs again, so an answer delivered through the
        // loop can't slip past it.
        QSignalSpy spy(storage.fetchRemoteCatalog(network), &CatalogRequest::finished);
        ASSERT_TRUE(spy.wait(5000));
        EXPECT_EQ(spy.first().first().value<QList<Json>>().size(), useProduction ? 2 : 1);
    }
}

// An answer that never ends is cut at the cap, long before the time limit, with a line that
// says why.
TEST(CatalogTest, AnEndlessAnswerIsCutAtTheCap) {
    TestHttpServer peer([](httplib::Server& s, const TestHttpServer& self) {
        s.Get("/api/v1/campaigns", [&self](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [&self](size_t offset, httplib::DataSink& sink) {
                // Built once, on the first call. One object with its comma is 33 bytes, so the
                // loop stops at 1986 objects, 65538 bytes, and 256 such blocks pass 16 MiB.
                static const std::string entries = [] {
                    std::string text;
                    while (text.size() < 65536)
                        text += R"({"slug":"again","title":"Again"},)";
                    return text;
                }();
                // The offset counts the bytes already sent, so the bracket that opens the array
                // goes out just once.
                if (offset == 0)
                    sink.write("[", 1);
                sink.write(entries.data(), entries.size());
                // The sink is never told that the body is done; the stream goes on until release()
                // makes this false.
                return !self.released();
            });
        });
    });
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    // The limit is set far above the 20 seconds fetch() waits, so it can't be what ends the
    // request.
    EXPECT_TRUE(fetch(peer.url(), 60000ms).isEmpty());
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(log.linesStartingWith(QLatin1String(kLogPrefix)),
              QStringList{QLatin1String(kLogPrefix) + peer.url() +
                          QStringLiteral(": the answer is larger than 16 MiB, the most a catalogue may be")});
    peer.release();
}

TEST(CatalogTest, TheCapHoldsAtItsByteAndForADeclaredLength) {
    // A valid array padded with blanks to the exact size.
    auto arrayOf = [](qint64 size) {
        std::string body = R"([{"slug":"edge"})";
        // The opening text is 16 bytes and the closing bracket one, so a size of 20 gets 3 blanks.
        // The size must be at least 17, or the unsigned subtraction wraps round.
        body.append(size_t(size) - body.size() - 1, ' ');
        return body + "]";
    };
    struct Case {
        const char* name;
        std::string body;
        int entries;
    };
    const Case cases[] = {
        {"exactly the cap", arrayOf(kCatalogMaxBytes), 1},
        {"one byte more", arrayOf(kCatalogMaxBytes + 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogServer peer(200, c.body, "application/json");
        LogCapture log;
        EXPECT_EQ(fetch(peer.server.url(), 20000ms).size(), c.entries);
        EXPECT_EQ(log.linesStartingWith(QLatin1String(kLogPrefix)).size(), c.entries == 0 ? 1 : 0);
    }

    // A length over the cap is refused when it is announced, before the body comes.
    TestHttpServer announced([](httplib::Server& s, const TestHttpServer& self) {
        s.Get("/api/v1/campaigns", [&self](const httplib::Request&, httplib::Response& res) {
            // Declares twice the cap but sends a single byte and then stalls, so the header alone
            // can give the size away.
            res.set_content_provider(size_t(kCatalogMaxBytes) * 2, "application/json",
                                     [&self](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0)
                                             sink.write("[", 1);
                                         self.waitFor(30000);
                                         return false;
                                     });
        });
    });
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(fetch(announced.url(), 20000ms).isEmpty());
    // Far below both the 20 second limit and the server's 30 second stall, so neither of them can
    // have ended the request.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(log.linesStartingWith(QLatin1String(kLogPrefix)).size(), 1);
    announced.release();
}

// A null counts as a missing key, and numbers and booleans are turned into text. "size" wins over
// "file_size", which is used when "size" is missing. The byline keeps its bullet and the space
// after it even when there is no size.
TEST(CatalogEntryTest, MissingAndNullKeysTakeTheStoreDefaults) {
    struct Case {
        const char* json;
        const char* title;
        const char* byline;
        bool hasCover;
        // The default lets rows without a version leave this out; nullptr is compared as an empty
        // optional below.
        const char* version = nullptr; // none
    };
    const Case cases[] = {
        {"{}", "Untitled Campaign", "By Unknown \u2022 ", false},
        {R"({"title":null,"author":null,"size":null,"cover_url":null})", "Untitled Campaign", "By Unknown \u2022 ", false},
        {R"({"title":"T","author":"Ann","size":"3 MB","file_size":"9 MB","cover_url":"c.jpg"})", "T",
         "By Ann \u2022 3 MB", true},
        {R"({"author":"Ann","file_size":"9 MB"})", "Untitled Campaign", "By Ann \u2022 9 MB", false},
        {R"({"author":7,"size":1048576})", "Untitled Campaign", "By 7 \u2022 1048576", false},
        {R"({"author":true,"size":2.5})", "Untitled Campaign", "By true \u2022 2.5", false},
        {R"({"version":"1.2.0"})", "Untitled Campaign", "By Unknown \u2022 ", false, "1.2.0"},
        {R"({"version":2,"title":"T"})", "T", "By Unknown \u2022 ", false, "2"},
        {R"({"version":null})", "Untitled Campaign", "By Unknown \u2022 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const CatalogEntry entry = CatalogEntry::fromJson(Json::parse(c.json));
        EXPECT_EQ(entry.title, QString::fromUtf8(c.title));
        EXPECT_EQ(entry.byline(), QString::fromUtf8(c.byline));
        EXPECT_EQ(entry.coverUrl.has_value(), c.hasCover);
        EXPECT_EQ(entry.version, c.version ? std::optional<QString>(QString::fromUtf8(c.version)) : std::nullopt);
    }
}

} // namespace
} // namespace talevar::test
