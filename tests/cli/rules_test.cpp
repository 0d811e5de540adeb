/*
 * Checks the eval and roll commands, which print one value for a condition or a dice formula given
 * as an argument. Most cases sit in tables whose rows are each run as a separate command and
 * compared with the exact output, newline included. Dice results are made predictable by one-sided
 * dice, or else tested by range and by repeating a seed.
 */
#include "cli/cli_runner.h"

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// The options supply the flags and items that the condition looks at; with an empty list there are
// none.
struct EvalCase {
    const char* condition;
    QStringList options;
    const char* expected;
};

TEST(EvalCommand, EvaluatesTheEngineConditionLanguage) {
    const QString lit = QStringLiteral("--flag");
    // Text that is not a known form, such as "banana" or an includes() without quotes, counts as
    // true, whereas a flag that was not set counts as false. A second "!" does not cancel the
    // first: "!!flags.lit" is true even with lit=false. Item ids are compared with case. In
    // "door=open=true" the flag is named "door=open", so the name may itself hold an equals sign.
    const EvalCase cases[] = {
        {"always", {}, "true"},
        {"", {}, "true"},
        {"banana", {}, "true"},
        {"!always", {}, "true"},
        {"flags.lit", {lit, QStringLiteral("lit=true")}, "true"},
        {"!flags.lit", {lit, QStringLiteral("lit=true")}, "false"},
        {"flags.dark", {lit, QStringLiteral("lit=true")}, "false"},
        {"!!flags.lit", {lit, QStringLiteral("lit=false")}, "true"},
        // "&&" binds more loosely than "||".
        {"flags.a || flags.b && flags.c",
         {lit, QStringLiteral("a=false"), lit, QStringLiteral("b=true"), lit, QStringLiteral("c=false")},
         "false"},
        {"flags.a || flags.b", {lit, QStringLiteral("a=false"), lit, QStringLiteral("b=true")}, "true"},
        // A later --flag replaces an earlier one.
        {"flags.a", {lit, QStringLiteral("a=true"), lit, QStringLiteral("a=false")}, "false"},
        {"inventory.items.includes('rusty_key')", {QStringLiteral("--item"), QStringLiteral("rusty_key")}, "true"},
        {"inventory.items.includes('Rusty_Key')", {QStringLiteral("--item"), QStringLiteral("rusty_key")}, "false"},
        {"!inventory.items.includes('rusty_key')", {}, "true"},
        {"inventory.items.includes(rusty_key)", {}, "true"},
        {"flags.door=open", {lit, QStringLiteral("door=open=true")}, "true"},
    };
    TempDocuments documents;
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.condition);
        const CliRun run =
            runCli(QStringList{QStringLiteral("eval"), QString::fromUtf8(c.condition)} + c.options, documents);
        // A condition that comes out false is still an answer, so the status is 0 for both
        // results.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), std::string(c.expected) + "\n");
    }
}

struct RollCase {
    const char* formula;
    const char* expected;
};

TEST(RollCommand, EvaluatesFormulasWhoseValueIsFixed) {
    // A one-sided die always gives 1, so "3d1-1" is 3 - 1 = 2 without a seed, and "0d6+2" rolls
    // nothing and leaves 2. Malformed text gives 0 instead of an error. "-2" must be read as a
    // formula although it starts like an option.
    const RollCase cases[] = {
        {"3d1-1", "2"}, {"D1", "1"},  {"1 d 1 + 4", "5"}, {"0d6+2", "2"},
        {"5", "5"},     {"-2", "-2"}, {"2d6+", "0"},      {"hello", "0"},
    };
    TempDocuments documents;
    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.formula);
        const CliRun run = runCli({QStringLiteral("roll"), QString::fromUtf8(c.formula)}, documents);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.toStdString(), std::string(c.expected) + "\n");
    }
}

TEST(RollCommand, ASeedRepeatsTheDiceAndEveryValueStaysInRange) {
    TempDocuments documents;
    QStringList values;
    // Seed 7 comes twice, and first, so that positions 0 and 1 can be compared after the loop.
    for (const char* seed : {"7", "7", "8", "9", "10", "11"}) {
        const CliRun run =
            runCli({QStringLiteral("roll"), QStringLiteral("10d20"), QStringLiteral("--seed"), QString::fromUtf8(seed)},
                   documents);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // toInt() gives 0 for text that is not a number, which the lower bound then catches. Ten
        // d20 give at least 10 * 1 = 10 and at most 10 * 20 = 200.
        const int value = run.out.trimmed().toInt();
        EXPECT_GE(value, 10);
        EXPECT_LE(value, 200);
        values.append(run.out);
    }
    EXPECT_EQ(values.at(0), values.at(1));
    // Five seeds giving one and the same sum of ten d20 would mean the seed is ignored.
    EXPECT_GT(QSet<QString>(values.begin(), values.end()).size(), 1);
}

TEST(RollCommand, AFormulaThatCanNeverBeRolledExitsTwoWithItsRangeError) {
    TempDocuments documents;
    // Unlike malformed text, which rolls as 0 with status 0, this formula is well formed but has
    // no possible roll, so it must fail and print nothing on the normal output.
    const CliRun zeroSides = runCli({QStringLiteral("roll"), QStringLiteral("1d0")}, documents);
    EXPECT_EQ(zeroSides.exitCode, 2);
    EXPECT_EQ(zeroSides.err.toStdString(), "error: Invalid argument (max): Must be positive and <= 2^32: 0\n");
    EXPECT_TRUE(zeroSides.out.isEmpty());

    const CliRun tooMany = runCli({QStringLiteral("roll"), QStringLiteral("10001d6")}, documents);
    EXPECT_EQ(tooMany.exitCode, 2);
    EXPECT_TRUE(tooMany.err.startsWith(QStringLiteral("error: Invalid argument (count)"))) << tooMany.err.toStdString();
}

} // namespace
} // namespace talevar::test
