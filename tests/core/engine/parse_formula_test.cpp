/*
 * Checks how dice formulas such as "2d6+3" become a number, which texts are refused with a
 * RangeError and which count as 0. Most tests give the engine a scripted generator factory that
 * supplies the draws and records the requested ranges and the generators made. One test uses real
 * generators instead and can check only the bounds of the result. Range errors come before the
 * first draw, so a refused formula uses up no dice.
 */
#include "core/engine/dice_formula.h"
#include "core/engine/engine_errors.h"
#include "engine_test_support.h"

#include <limits>

namespace talevar::test {
namespace {

using Range = std::pair<std::uint64_t, std::uint64_t>;

// The count defaults to 1, the "d" may have either case, and spaces and leading zeros do not
// matter. " 2D6 + 3 " with draws 2 and 6 gives 2 + 6 + 3 = 11.
TEST(ParseFormula, RollsWithInjectedDraws) {
    const struct {
        const char* formula;
        std::vector<std::uint64_t> draws;
        std::vector<Range> expectedRanges; // one entry per die, in order
        qint64 expected;
    } cases[] = {
        {"D8", {5}, {{1, 8}}, 5},
        {"1d8", {5}, {{1, 8}}, 5},
        {"1 d 8", {5}, {{1, 8}}, 5},
        {"d8", {8}, {{1, 8}}, 8},
        {" 2D6 + 3 ", {2, 6}, {{1, 6}, {1, 6}}, 11},
        {"3d4-1", {1, 2, 3}, {{1, 4}, {1, 4}, {1, 4}}, 5},
        {"1d6-10", {3}, {{1, 6}}, -7},
        {"1d20+0", {20}, {{1, 20}}, 20},
        {"01d06+02", {4}, {{1, 6}}, 6},
        // The largest die allowed has 2^32 sides.
        {"1d4294967296", {4294967296}, {{1, 4294967296}}, 4294967296},
        // A modifier at the edge of 64 bits pins the sum instead of overflowing.
        {"1d6+9223372036854775807", {6}, {{1, 6}}, std::numeric_limits<qint64>::max()},
        {"1d6-9223372036854775808", {1}, {{1, 6}}, std::numeric_limits<qint64>::min() + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        QueuedDraws draws(c.draws);
        UltimateGameEngine engine(PlayerState(), singleNodeStory(), draws.factory());
        EXPECT_EQ(engine.parseFormula(QString::fromUtf8(c.formula)), c.expected);
        // Comparing the ranges shows that each die was asked for separately and with the right
        // bounds, which the sum alone would not.
        EXPECT_EQ(draws.ranges(), c.expectedRanges);
        // All dice of one formula come from one generator.
        EXPECT_EQ(draws.generatorsCreated(), 1);
    }
}

// With a count of 0 the sides are not checked, so "0d0-4" is -4. A plain number too large for 64
// bits is pinned, unlike a modifier of a dice formula, which raises an error. The full-width digit
// is split from "d6" because "d" is a hex digit and would be read as part of the escape.
TEST(ParseFormula, WithoutDiceNothingIsDrawn) {
    const struct {
        const char* formula;
        qint64 expected;
    } cases[] = {
        {"0d6+2", 2},
        {"0d6", 0},
        {"0d0-4", -4},
        {"0d6-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"5", 5},
        {"-2", -2},
        {" 4 2 ", 42},
        {"+3", 3},
        {"99999999999999999999", std::numeric_limits<qint64>::max()},
        // Not a dice formula and not a whole number.
        {"2d6+", 0},
        {"junk", 0},
        {"", 0},
        {"d", 0},
        {"2d", 0},
        {"2x6", 0},
        {"2d6+1+1", 0},
        {"2d6*2", 0},
        {"1.5", 0},
        {"1d6\n", 0},
        {"\xef\xbc\x91" "d6", 0}, // a full-width digit one
        {"-1d6", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        QueuedDraws draws;
        UltimateGameEngine engine(PlayerState(), singleNodeStory(), draws.factory());
        EXPECT_EQ(engine.parseFormula(QString::fromUtf8(c.formula)), c.expected);
        // Not even an unused generator may be made: a saved run finds its place in the dice by the
        // number of generators made, so an extra one would shift later rolls.
        EXPECT_EQ(draws.generatorsCreated(), 0);
    }
}

// The count is checked before the sides: "20000d0" breaks both limits and reports the count. A
// modifier out of range is refused even when no dice are rolled. Messages repeat the digits as
// written, including those too long for 64 bits.
TEST(ParseFormula, RangeErrors) {
    const struct {
        const char* formula;
        const char* message;
    } cases[] = {
        {"1d0", "Invalid argument (max): Must be positive and <= 2^32: 0"},
        {"d0", "Invalid argument (max): Must be positive and <= 2^32: 0"},
        {"3D0+1", "Invalid argument (max): Must be positive and <= 2^32: 0"},
        {"1d4294967297", "Invalid argument (max): Must be positive and <= 2^32: 4294967297"},
        {"1d99999999999999999999", "Invalid argument (max): Must be positive and <= 2^32: 99999999999999999999"},
        {"10001d6", "Invalid argument (count): Must be <= 10000: 10001"},
        {"1000000000d6", "Invalid argument (count): Must be <= 10000: 1000000000"},
        {"99999999999999999999d6", "Invalid argument (count): Must be <= 10000: 99999999999999999999"},
        {"20000d0", "Invalid argument (count): Must be <= 10000: 20000"},
        {"1d6+99999999999999999999", "Invalid argument (modifier): Must fit in 64 bits: +99999999999999999999"},
        {"0d6-9223372036854775809", "Invalid argument (modifier): Must fit in 64 bits: -9223372036854775809"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        QueuedDraws draws;
        UltimateGameEngine engine(PlayerState(), singleNodeStory(), draws.factory());
        try {
            engine.parseFormula(QString::fromUtf8(c.formula));
            ADD_FAILURE() << "no RangeError";
        } catch (const RangeError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_TRUE(draws.ranges().empty());
    }
}

TEST(ParseFormula, RealGeneratorsStayInsideTheDieRange) {
    const struct {
        const char* formula;
        qint64 low;
        qint64 high;
    } cases[] = {
        {"3d1-1", 2, 2},
        {"10000d1", 10000, 10000},
        {"2d6+1", 3, 13},
        {"d4294967296", 1, 4294967296},
    };
    // The platform generator gives other values on each run, so only the limits can be tested:
    // "2d6+1" lies between 2 + 1 = 3 and 12 + 1 = 13.
    for (const RandomSourceFactory& factory : {platformRandomSourceFactory(), seededRandomSourceFactory(7)}) {
        UltimateGameEngine engine(PlayerState(), singleNodeStory(), factory);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.formula);
            for (int i = 0; i < 50; ++i) {
                const qint64 value = engine.parseFormula(QString::fromUtf8(c.formula));
                // ASSERT ends the test at the first value out of range, which spares repeated
                // reports from the 50 rounds.
                ASSERT_GE(value, c.low);
                ASSERT_LE(value, c.high);
            }
        }
    }
}

// Readable means well formed, not rollable: "1d0" passes here although rolling it raises a
// RangeError. "0" passes too, so a result of 0 alone does not tell a valid formula from an
// unreadable one.
TEST(ParseFormula, ReadableFormulasAreTheOnesNotCountedAsZero) {
    const struct {
        const char* formula;
        bool readable;
    } cases[] = {
        {"2d6+1", true}, {" D 8 ", true}, {"1d0", true}, {"-3", true}, {"0", true},
        {"2d6+", false}, {"junk", false}, {"", false}, {"1.5", false}, {"2d6*2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(detail::isReadableDiceFormula(QString::fromUtf8(c.formula)), c.readable);
    }
}

} // namespace
} // namespace talevar::test
