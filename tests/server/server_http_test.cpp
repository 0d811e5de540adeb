// What the campaign server answers as a CDN expects: validators, conditional and range
// requests, cache lifetimes and compression; and the plain functions behind them.
#include "server/http_rules.h"
#include "server/server_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

namespace talevar::test {
namespace {

using namespace talevar::server::http;

// Tests the HTTP rules at two levels: as plain functions fed literal headers, and through requests
// to a server process running on a private copy of the fixture store. The private copy matters
// because one test adds a file to its store. The server tests begin with an unconditional request
// and reuse its tag, date, size or body in the conditional and range requests that follow, so that
// first answer has to be sound before the rest means anything.
TEST(HttpRulesTest, RangeHeadersAreReadAsRfc9110Says) {
    struct Case {
        const char* header;
        std::int64_t size;
        RangeAnswer answer;
        // Both ends are inclusive offsets, so {0, 99} stands for 100 bytes.
        ByteRange range;
    };
    // With 1000 bytes the valid offsets are 0 to 999. A suffix of 300 starts at 1000 - 300 = 700,
    // a suffix of 3000 is clamped to start at 0, and an end of 2000 is clamped to 999. A start of
    // 1000 is well formed but holds no byte, hence Unsatisfiable; malformed headers are ignored
    // and give Whole, as does a number too large for 64 bits.
    const Case cases[] = {
        {"bytes=0-99", 1000, RangeAnswer::Part, {0, 99}},
        {"bytes=100-", 1000, RangeAnswer::Part, {100, 999}},
        {"bytes=-300", 1000, RangeAnswer::Part, {700, 999}},
        {"bytes=-3000", 1000, RangeAnswer::Part, {0, 999}},
        {"bytes=990-2000", 1000, RangeAnswer::Part, {990, 999}},
        {"Bytes=5-5", 1000, RangeAnswer::Part, {5, 5}},
        {"bytes=1000-", 1000, RangeAnswer::Unsatisfiable, {}},
        {"bytes=-0", 1000, RangeAnswer::Unsatisfiable, {}},
        {"bytes=0-", 0, RangeAnswer::Unsatisfiable, {}},
        {"bytes=0-1,5-6", 1000, RangeAnswer::Whole, {}}, // several ranges: the whole body
        {"bytes=9-3", 1000, RangeAnswer::Whole, {}},
        {"bytes=a-3", 1000, RangeAnswer::Whole, {}},
        {"bytes=0x10-", 1000, RangeAnswer::Whole, {}},
        {"bytes=99999999999999999999-", 1000, RangeAnswer::Whole, {}},
        {"items=0-5", 1000, RangeAnswer::Whole, {}},
        {"", 1000, RangeAnswer::Whole, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        ByteRange range;
        EXPECT_EQ(parseRange(c.header, c.size, range), c.answer);
        // The other two answers carry no range, so the test makes no demand on what the output
        // argument holds then.
        if (c.answer == RangeAnswer::Part) {
            EXPECT_EQ(range, c.range);
        }
    }
}

// The raw strings keep the double quotes because they are part of an entity tag, as is the W/
// prefix of a weak one.
TEST(HttpRulesTest, ValidatorsAndCodingsCompareAsRfc9110Says) {
    EXPECT_TRUE(noneMatchHits(R"("abc")", R"("abc")"));
    EXPECT_TRUE(noneMatchHits(R"("x", W/"abc")", R"("abc")")); // weak comparison
    EXPECT_TRUE(noneMatchHits("*", R"("abc")"));
    // Tags must match as a whole: one of these is longer than the current tag and the other
    // shorter, so a prefix comparison would give a false hit.
    EXPECT_FALSE(noneMatchHits(R"("abcd", "ab")", R"("abc")"));
    EXPECT_FALSE(noneMatchHits("", R"("abc")"));

    const char* date = "Wed, 16 Dec 2026 04:20:40 GMT";
    EXPECT_TRUE(ifRangeHolds(R"("abc")", R"("abc")", date));
    EXPECT_FALSE(ifRangeHolds(R"(W/"abc")", R"("abc")", date)); // strong comparison only
    EXPECT_FALSE(ifRangeHolds(R"("old")", R"("abc")", date));
    EXPECT_TRUE(ifRangeHolds(date, R"("abc")", date));
    // A date one day off the current one means the client's part belongs to another version, so
    // the range must not be honoured.
    EXPECT_FALSE(ifRangeHolds("Tue, 15 Dec 2026 04:20:40 GMT", R"("abc")", date));

    EXPECT_TRUE(acceptsGzip("gzip, deflate, br"));
    // Coding names ignore case, and any weight above zero still accepts the coding.
    EXPECT_TRUE(acceptsGzip("deflate, GZIP;q=0.5"));
    EXPECT_TRUE(acceptsGzip("*"));
    EXPECT_FALSE(acceptsGzip("gzip;q=0"));
    // An explicit refusal of gzip outweighs the wildcard, even when the wildcard comes first.
    EXPECT_FALSE(acceptsGzip("*, gzip;q=0"));
    EXPECT_FALSE(acceptsGzip("identity, deflate"));
    EXPECT_FALSE(acceptsGzip(""));

    EXPECT_EQ(httpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    // This is 20803 whole days plus 16031 seconds after the epoch, and 16031 s is 4 h 27 min 11 s.
    EXPECT_EQ(httpDate(1797395231), "Wed, 16 Dec 2026 04:27:11 GMT");
}

// Unpacks in a single call into a fixed 1 MiB buffer, so a body that unpacks to more than that
// comes back empty, just like a damaged or truncated one.
QByteArray gunzip(const std::string& bytes) {
    z_stream stream{};
    // 15 is the largest window size; adding 16 tells zlib to expect a gzip header and trailer
    // instead of its own format.
    inflateInit2(&stream, 15 + 16);
    QByteArray out(1 << 20, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // The buffer was allocated uninitialized, so it is cut to the bytes inflate really wrote.
    out.truncate(static_cast<qsizetype>(stream.total_out));
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

class ServerHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no server is started on
        // a missing folder.
        ASSERT_TRUE(m_dir.isValid());
        copyTree(fixturePath(QStringLiteral("server/store")), root());
    }
    QString root() const { return m_dir.path() + QStringLiteral("/store"); }

    QTemporaryDir m_dir;
};

TEST_F(ServerHttpTest, CatalogueIsRevalidatedWithItsETagAndSentCompressedOnRequest) {
    ServerRun server(root());
    const httplib::Result plain = server.get("/api/v1/campaigns");
    ASSERT_TRUE(plain);
    const std::string etag = plain->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    EXPECT_EQ(plain->get_header_value("Cache-Control"), "public, max-age=60");
    // Required on the uncompressed answer too: without it a shared cache could hand one coding to
    // a client that asked for the other.
    EXPECT_EQ(plain->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    EXPECT_FALSE(plain->get_header_value("Last-Modified").empty());

    const httplib::Result same = server.get("/api/v1/campaigns", {{"If-None-Match", etag}});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->status, 304);
    EXPECT_TRUE(same->body.empty());
    EXPECT_EQ(same->get_header_value("ETag"), etag);
    // A foreign tag must get the full answer, which shows that the 304 above came from the match
    // and not from the mere presence of the header.
    EXPECT_EQ(server.get("/api/v1/campaigns", {{"If-None-Match", R"("other")"}})->status, 200);

    const httplib::Result compressed = server.get("/api/v1/campaigns", {{"Accept-Encoding", "gzip, deflate"}});
    ASSERT_TRUE(compressed);
    EXPECT_EQ(compressed->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(gunzip(compressed->body), QByteArray::fromStdString(plain->body));
    // Compressed and plain bodies are different bytes, so they need different strong tags; each is
    // revalidated with its own.
    EXPECT_NE(compressed->get_header_value("ETag"), etag);
    EXPECT_EQ(server.get("/api/v1/campaigns", {{"Accept-Encoding", "gzip"}, {"If-None-Match", compressed->get_header_value("ETag")}})->status,
              304);

    // A change in the store is a new catalogue, with a new tag.
    ASSERT_TRUE(writeFile(root() + QStringLiteral("/quiet/chapter_01/more.json"), "{}"));
    const httplib::Result changed = server.get("/api/v1/campaigns", {{"If-None-Match", etag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(changed->get_header_value("ETag"), etag);
}

TEST_F(ServerHttpTest, PackagesAndCoversAnswerRangesConditionsAndCacheLifetimes) {
    ServerRun server(root());
    const httplib::Result whole = server.get("/packages/lantern.zip");
    ASSERT_TRUE(whole);
    const std::string body = whole->body;
    const std::string sha = sha256Hex(body).toStdString();
    // The tag is the quoted SHA-256 of the package, so the test can derive it from the body alone.
    const std::string etag = '"' + sha + '"';
    const std::string lastModified = whole->get_header_value("Last-Modified");
    const std::string hashedPath = "/packages/lantern-" + sha + ".zip";
    EXPECT_EQ(whole->get_header_value("ETag"), etag);
    EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
    // The plain name can point to new bytes after a change, so caches must revalidate it. The
    // hashed name is bound to one content and may be kept for 31536000 s, which is 365 days.
    EXPECT_EQ(whole->get_header_value("Cache-Control"), "no-cache");
    EXPECT_EQ(server.get(hashedPath)->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    const std::string size = std::to_string(body.size());

    struct Case {
        const char* name;
        std::string path;
        httplib::Headers headers;
        int status;
        std::string body;
        std::string contentRange;
    };
    // For a package of N bytes the tail request covers N-20 to N-1, and a range starting at N is
    // one past the last byte, so it gets 416 with the total size. A weak tag is enough for
    // If-None-Match. The hash must belong to the named slug: a real hash under another slug is
    // still 404.
    const std::vector<Case> cases = {
        {"first bytes", hashedPath, {{"Range", "bytes=0-9"}}, 206, body.substr(0, 10), "bytes 0-9/" + size},
        {"a resumed download", hashedPath, {{"Range", "bytes=100-"}, {"If-Range", etag}}, 206, body.substr(100),
         "bytes 100-" + std::to_string(body.size() - 1) + "/" + size},
        {"the tail", "/packages/lantern.zip", {{"Range", "bytes=-20"}}, 206, body.substr(body.size() - 20),
         "bytes " + std::to_string(body.size() - 20) + "-" + std::to_string(body.size() - 1) + "/" + size},
        {"If-Range by date", "/packages/lantern.zip", {{"Range", "bytes=0-0"}, {"If-Range", lastModified}}, 206,
         body.substr(0, 1), "bytes 0-0/" + size},
        {"a stale If-Range sends all", hashedPath, {{"Range", "bytes=100-"}, {"If-Range", R"("older")"}}, 200, body, ""},
        {"several ranges send all", hashedPath, {{"Range", "bytes=0-1,4-5"}}, 200, body, ""},
        {"past the end", hashedPath, {{"Range", "bytes=" + size + "-"}}, 416, "", "bytes */" + size},
        {"already held", hashedPath, {{"If-None-Match", etag}}, 304, "", ""},
        {"held under a weak tag", "/packages/lantern.zip", {{"If-None-Match", "W/" + etag}}, 304, "", ""},
        {"an older hash", "/packages/lantern-" + std::string(64, 'a') + ".zip", {}, 404, "Not found\n", ""},
        {"an unknown slug with a hash", "/packages/nothing-" + sha + ".zip", {}, 404, "Not found\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const httplib::Result result = server.get(c.path, c.headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(result->body, c.body);
        EXPECT_EQ(result->get_header_value("Content-Range"), c.contentRange);
    }

    // The expected bytes come from the file in the store, so the partial answer is checked against
    // its source; "bytes=4-" leaves out offsets 0 to 3.
    const std::string cover = readFile(root() + QStringLiteral("/lantern/cover.jpg")).toStdString();
    const httplib::Result coverWhole = server.get("/covers/lantern/cover.jpg");
    ASSERT_TRUE(coverWhole);
    EXPECT_EQ(coverWhole->get_header_value("Cache-Control"), "public, max-age=300");
    const httplib::Result coverPart = server.get("/covers/lantern/cover.jpg", {{"Range", "bytes=4-"}});
    ASSERT_TRUE(coverPart);
    EXPECT_EQ(coverPart->status, 206);
    EXPECT_EQ(coverPart->body, cover.substr(4));
    EXPECT_EQ(server.get("/covers/lantern/cover.jpg", {{"If-None-Match", coverWhole->get_header_value("ETag")}})->status, 304);

    // HEAD says what GET would send, without the body.
    httplib::Client client("127.0.0.1", server.port());
    const httplib::Result head = client.Head("/packages/lantern.zip");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // The length must equal that of the package fetched by GET at the start of this test, although
    // no body follows.
    EXPECT_EQ(head->get_header_value("Content-Length"), size);
    EXPECT_TRUE(head->body.empty());
}

} // namespace
} // namespace talevar::test
