/*
 * Reads dice formulas and rolls them. Text is normalised first and then matched against one
 * pattern, both when a formula is only checked and when it is rolled, so the two agree on what is
 * readable. Limits are tested before a generator is made, so a refused formula draws nothing from
 * the factory.
 */
#include "core/engine/dice_formula.h"

#include "core/engine/engine_errors.h"
#include "core/engine/whole_numbers.h"

#include <QRegularExpression>

namespace talevar::detail {

namespace {

// Groups are count, sides, sign and modifier. The last two are captured together or not at all, so
// testing the sign is enough.
const QRegularExpression& dicePattern() {
    // [0-9] rather than \d: only ASCII digits are numbers here. Anchored on the whole text
    // (a "$" would also accept a trailing line break).
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)d([0-9]+)(?:([+-])([0-9]+))?")));
    return pattern;
}

} // namespace

QString normalizedDiceFormula(const QString& formula) {
    QString text = formula;
    text.remove(QLatin1Char(' '));
    // Lower-casing comes before the test for a leading "d", so "D20 + 3" becomes "1d20+3".
    text = text.toLower();
    if (text.startsWith(QLatin1Char('d')))
        text.prepend(QLatin1Char('1'));
    return text;
}

bool isReadableDiceFormula(const QString& formula) {
    const QString text = normalizedDiceFormula(formula);
    return dicePattern().match(text).hasMatch() || parseWholeDecimal(text).has_value();
}

qint64 evaluateDiceFormula(const QString& formula, const RandomSourceFactory& random) {
    const QString text = normalizedDiceFormula(formula);
    const QRegularExpressionMatch match = dicePattern().match(text);
    if (!match.hasMatch()) {
        const auto plain = parseWholeDecimal(text);
        return plain ? plain->value : 0;
    }

    const QString countText = match.captured(1);
    const ParsedWhole count = *parseWholeDecimal(countText);
    if (!count.fits || count.value > kMaxDiceCount)
        throw RangeError(QStringLiteral("count"), QStringLiteral("Must be <= %1").arg(kMaxDiceCount), countText);

    qint64 modifier = 0;
    if (match.hasCaptured(3)) {
        // The sign is joined to the digits before parsing, so the range check applies to the
        // signed number.
        const QString modifierText = match.captured(3) + match.captured(4);
        const ParsedWhole parsed = *parseWholeDecimal(modifierText);
        if (!parsed.fits)
            throw RangeError(QStringLiteral("modifier"), QStringLiteral("Must fit in 64 bits"), modifierText);
        modifier = parsed.value;
    }

    // Returns before the sides are looked at, so "0d0+5" gives 5 without an error or a generator.
    if (count.value == 0)
        return modifier;

    const QString sidesText = match.captured(2);
    const ParsedWhole sides = *parseWholeDecimal(sidesText);
    if (!sides.fits || sides.value < 1 || sides.value > kMaxDieSides)
        throw RangeError(QStringLiteral("max"), QStringLiteral("Must be positive and <= 2^32"),
                         sides.fits ? QString::number(sides.value) : sidesText);

    // All dice of the formula share this one generator.
    const std::unique_ptr<RandomSource> source = random();
    // At most 10000 dice of at most 2^32 sides: the sum stays far below 2^63.
    qint64 sum = 0;
    for (qint64 i = 0; i < count.value; ++i)
        sum += static_cast<qint64>(source->uniform(1, static_cast<std::uint64_t>(sides.value)));
    // 2d6+3 with rolls of 4 and 5 gives 12. Only the modifier can push the result towards the
    // 64-bit limits.
    return saturatingAdd(sum, modifier);
}

} // namespace talevar::detail
