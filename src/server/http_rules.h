#pragma once

#include <QByteArray>

#include <cstdint>
#include <string_view>

// The pieces of HTTP/1.1 the campaign server decides by itself: conditional requests, byte
// ranges and content coding. Plain functions over header values.
namespace talevar::server::http {

// One inclusive byte range of a body.
struct ByteRange {
    std::int64_t first = 0;
    std::int64_t last = 0;

    std::int64_t length() const { return last - first + 1; }
    bool operator==(const ByteRange&) const = default;
};

enum class RangeAnswer {
    Whole,         // no usable Range header (absent, another unit, several ranges): send it all
    Part,          // send `range` as a 206
    Unsatisfiable, // 416: the range starts past the end
};

// Reads a Range header value ("bytes=0-99", "bytes=100-", "bytes=-500") for a body of `size`
// bytes. Several ranges are answered with the whole body, as RFC 9110 allows.
RangeAnswer parseRange(std::string_view header, std::int64_t size, ByteRange& range);

// True when an If-None-Match value names `etag` (weak comparison) or is "*".
bool noneMatchHits(std::string_view ifNoneMatch, std::string_view etag);

// True when an If-Range value still describes the body: the same strong ETag, or exactly the
// Last-Modified date sent with it.
bool ifRangeHolds(std::string_view ifRange, std::string_view etag, std::string_view lastModified);

// True when an Accept-Encoding value accepts gzip (a "gzip" or "*" coding with q above 0).
bool acceptsGzip(std::string_view acceptEncoding);

// An IMF-fixdate ("Tue, 15 Dec 2026 08:12:31 GMT") for seconds since the epoch.
QByteArray httpDate(std::int64_t seconds);

} // namespace talevar::server::http
