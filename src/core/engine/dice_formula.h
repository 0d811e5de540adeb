#pragma once

#include "core/engine/random_source.h"

#include <QString>
#include <QtGlobal>

namespace talevar::detail {

// Most dice one formula may roll; beyond this a typo (1000000000d6) would freeze the window.
inline constexpr qint64 kMaxDiceCount = 10000;
// Most sides a die may have (2^32).
inline constexpr qint64 kMaxDieSides = qint64(1) << 32;

// The formula as the rules read it: spaces removed, lower-cased, a leading "d" written "1d".
QString normalizedDiceFormula(const QString& formula);
// True when the formula is read as written: a dice formula or a whole decimal number.
// Anything else counts as 0 (no error), which an author usually wants to hear about.
bool isReadableDiceFormula(const QString& formula);

// Evaluates "NdS+K" / "NdS-K" / "NdS" / "dS" (spaces ignored, any case), rolling the dice
// from one generator of `random` created for this formula (none when nothing is rolled).
// Text that is no dice formula counts as a whole decimal number, or 0.
// Throws RangeError for more than kMaxDiceCount dice, for dice with 0 or more than
// kMaxDieSides sides, and for a modifier outside 64 bits. The sum is pinned to 64 bits.
qint64 evaluateDiceFormula(const QString& formula, const RandomSourceFactory& random);

} // namespace talevar::detail
