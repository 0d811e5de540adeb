/*
 * Reads amounts from JSON values or text into 64-bit integers, then adds, subtracts and narrows
 * them with results pinned at the limits instead of wrapping. Limits are tested before the
 * operation that could exceed them, because signed overflow is undefined behaviour.
 */
#include "core/engine/whole_numbers.h"

#include <cmath>
#include <limits>

namespace talevar::detail {
namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

qint64 truncateToWhole(double value) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::isnan(value))
        return 0;
    if (value >= kLimit)
        return kMax;
    // -2^63 itself passes and converts exactly. Casting NaN or a value out of range would be
    // undefined, hence the tests before the cast.
    if (value < -kLimit)
        return kMin;
    return static_cast<qint64>(std::trunc(value));
}

} // namespace

std::optional<ParsedWhole> parseWholeDecimal(QStringView text) {
    qsizetype pos = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        pos = 1;
    }
    if (pos == text.size())
        return std::nullopt;
    // Accumulate the magnitude as unsigned so that -2^63 still fits.
    const quint64 limit = negative ? quint64(kMax) + 1 : quint64(kMax);
    quint64 magnitude = 0;
    bool fits = true;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        // Rearranged from magnitude * 10 + digit > limit so that the test cannot wrap. The loop
        // goes on after an overflow because a later non-digit must still reject the text.
        if (fits && magnitude > (limit - digit) / 10)
            fits = false;
        if (fits)
            magnitude = magnitude * 10 + digit;
    }
    if (!fits)
        return ParsedWhole{negative ? kMin : kMax, false};
    // The magnitude 2^63 has no positive qint64 to negate, so it maps straight to kMin.
    if (negative)
        return ParsedWhole{magnitude == limit ? kMin : -static_cast<qint64>(magnitude), true};
    return ParsedWhole{static_cast<qint64>(magnitude), true};
}

qint64 saturatingAdd(qint64 a, qint64 b) {
    if (b > 0 && a > kMax - b)
        return kMax;
    if (b < 0 && a < kMin - b)
        return kMin;
    return a + b;
}

// Not written as saturatingAdd(a, -b), because negating kMin overflows.
qint64 saturatingSub(qint64 a, qint64 b) {
    if (b < 0 && a > kMax + b)
        return kMax;
    if (b > 0 && a < kMin + b)
        return kMin;
    return a - b;
}

int clampToInt(qint64 value) {
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

std::optional<qint64> jsonWholeNumber(const Json& value) {
    // Tested first because is_number_integer() is also true for unsigned values, and those above
    // kMax must be pinned, not converted.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        return u > quint64(kMax) ? kMax : static_cast<qint64>(u);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

// The number 2.9 gives 2 and -2.9 gives -2, but the text "2.9" gives 0, as it is not a whole
// decimal.
qint64 lenientAmount(const Json& value) {
    if (const auto whole = jsonWholeNumber(value))
        return *whole;
    if (value.is_number_float())
        return truncateToWhole(value.get<double>());
    const auto parsed = parseWholeDecimal(json::textForm(value));
    return parsed ? parsed->value : 0;
}

} // namespace talevar::detail
