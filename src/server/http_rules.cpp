/*
 * Interprets the request headers for ranges, cache validation and compression, and formats HTTP
 * dates. The functions keep no state and work on views of the caller's text, which must stay alive
 * during the call. Small helpers trim, compare and split lists, and the public functions build on
 * them. Malformed input raises no error: a range that cannot be understood means the whole file,
 * and a condition that does not match counts as not met.
 */
#include "server/http_rules.h"

#include <QDateTime>
#include <QLocale>

#include <cctype>
#include <charconv>
#include <limits>

namespace talevar::server::http {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The casts matter: std::tolower is undefined for negative values, which a plain char above 127
// can have.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A whole non-negative decimal number and nothing else.
bool readNumber(std::string_view text, std::int64_t& value) {
    // 18 digits always fit into 64 signed bits, so the conversion cannot overflow. The digit check
    // is needed too, because from_chars would accept a minus sign.
    if (text.empty() || text.size() > 18)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

// Empty items are skipped, so "a, ,b" calls `each` with "a" and "b".
template <typename Each>
void forEachListItem(std::string_view list, Each&& each) {
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = trim(list.substr(0, comma));
        if (!item.empty())
            each(item);
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
}

std::string_view withoutWeakPrefix(std::string_view tag) {
    if (tag.size() > 2 && tag[0] == 'W' && tag[1] == '/')
        tag.remove_prefix(2);
    return tag;
}

} // namespace

// Writes `range` only when it returns Part; both ends are inclusive. For a size of 1000,
// "bytes=200-299" gives 200 to 299, "bytes=900-" gives 900 to 999, and "bytes=1000-" is
// unsatisfiable.
RangeAnswer parseRange(std::string_view header, std::int64_t size, ByteRange& range) {
    header = trim(header);
    constexpr std::string_view unit = "bytes=";
    if (header.size() <= unit.size() || !equalsIgnoringCase(header.substr(0, unit.size()), unit))
        return RangeAnswer::Whole;
    const std::string_view spec = trim(header.substr(unit.size()));
    // Several ranges in one header are answered with the whole file.
    if (spec.find(',') != std::string_view::npos)
        return RangeAnswer::Whole;
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos)
        return RangeAnswer::Whole;
    const std::string_view firstText = trim(spec.substr(0, dash));
    const std::string_view lastText = trim(spec.substr(dash + 1));
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (firstText.empty()) { // the last N bytes
        if (!readNumber(lastText, last))
            return RangeAnswer::Whole;
        if (last == 0 || size == 0)
            return RangeAnswer::Unsatisfiable;
        // "bytes=-300" of 1000 bytes gives 700 to 999. Asking for more than there is starts at 0
        // instead of below it.
        range = ByteRange{std::max<std::int64_t>(0, size - last), size - 1};
        return RangeAnswer::Part;
    }
    if (!readNumber(firstText, first))
        return RangeAnswer::Whole;
    if (lastText.empty()) {
        // An open end becomes the largest number and is cut to the last byte below.
        last = std::numeric_limits<std::int64_t>::max();
    } else if (!readNumber(lastText, last) || last < first) {
        return RangeAnswer::Whole;
    }
    // Also catches an empty file, where no first position exists; size - 1 below is therefore
    // never negative.
    if (first >= size)
        return RangeAnswer::Unsatisfiable;
    range = ByteRange{first, std::min(last, size - 1)};
    return RangeAnswer::Part;
}

// Weak comparison: W/"a" and "a" match, whichever side has the prefix. An empty header hits
// nothing.
bool noneMatchHits(std::string_view ifNoneMatch, std::string_view etag) {
    bool hit = false;
    forEachListItem(ifNoneMatch, [&](std::string_view item) {
        if (item == "*" || withoutWeakPrefix(item) == withoutWeakPrefix(etag))
            hit = true;
    });
    return hit;
}

// Without the header there is no condition, so the range holds. A date must equal the sent
// Last-Modified text exactly; a weak tag starts with W, lands in that comparison and fails.
bool ifRangeHolds(std::string_view ifRange, std::string_view etag, std::string_view lastModified) {
    ifRange = trim(ifRange);
    if (ifRange.empty())
        return true;
    if (ifRange.front() == '"')
        return ifRange == etag; // strong comparison only
    return !lastModified.empty() && ifRange == lastModified;
}

// Two flags make the order of items irrelevant: "gzip;q=0, *" is refused either way round, and
// "*;q=0, gzip" is accepted. An empty header accepts nothing.
bool acceptsGzip(std::string_view acceptEncoding) {
    bool accepted = false;
    bool refused = false;
    forEachListItem(acceptEncoding, [&](std::string_view item) {
        const std::size_t semicolon = item.find(';');
        const std::string_view coding = trim(item.substr(0, semicolon));
        if (!equalsIgnoringCase(coding, "gzip") && !equalsIgnoringCase(coding, "x-gzip") && coding != "*")
            return;
        double quality = 1.0;
        if (semicolon != std::string_view::npos) {
            std::string_view parameter = trim(item.substr(semicolon + 1));
            if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=') {
                parameter.remove_prefix(2);
                // Text that is not a number converts to 0 and so counts as a refusal.
                quality = QByteArray(parameter.data(), static_cast<qsizetype>(parameter.size())).toDouble();
            }
        }
        // An explicit gzip;q=0 wins over a "*".
        if (quality > 0)
            accepted = true;
        else if (coding != "*")
            refused = true;
    });
    return accepted && !refused;
}

// Takes seconds, not the nanoseconds the store keeps. The C locale gives English day and month
// names on any system: 0 becomes "Thu, 01 Jan 1970 00:00:00 GMT".
QByteArray httpDate(std::int64_t seconds) {
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return QLocale::c().toString(time, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + " GMT";
}

} // namespace talevar::server::http
