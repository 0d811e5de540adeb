#pragma once

#include "core/json/json_reader.h"

#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace talevar::detail {

// Arithmetic on the amounts of actions and formulas. Content can hold any number, so
// nothing here overflows: results that do not fit are pinned to the nearest limit.

struct ParsedWhole {
    qint64 value = 0; // pinned to the 64-bit limits when the text does not fit
    bool fits = true; // false when the written number lies outside 64 bits
};

// An optional "+" or "-" followed by one or more ASCII digits, nothing else;
// std::nullopt for any other text.
std::optional<ParsedWhole> parseWholeDecimal(QStringView text);

qint64 saturatingAdd(qint64 a, qint64 b);
qint64 saturatingSub(qint64 a, qint64 b);
int clampToInt(qint64 value);

// Lenient amount of the wealth and energy actions: a JSON number truncated toward zero,
// anything else read from its text form as a whole decimal number, otherwise 0.
qint64 lenientAmount(const Json& value);
// Strict amount of damage and healing: only a JSON integer counts; std::nullopt otherwise.
std::optional<qint64> jsonWholeNumber(const Json& value);

} // namespace talevar::detail
