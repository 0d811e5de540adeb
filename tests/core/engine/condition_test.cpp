#include "engine_test_support.h"

namespace talevar::test {
namespace {

struct ConditionCase {
    const char* condition;
    bool expected;
};

// Flags and items shared by every row: lit, b and open are true, a and c false, dark unset;
// the inventory holds rusty_key and gem.
OrderedMap<QString, bool> sampleFlags() {
    return {{QStringLiteral("lit"), true}, {QStringLiteral("a"), false}, {QStringLiteral("b"), true},
            {QStringLiteral("c"), false},  {QStringLiteral("open"), true}};
}

const QStringList kItems{QStringLiteral("rusty_key"), QStringLiteral("gem")};

TEST(EvaluateCondition, Table) {
    const ConditionCase cases[] = {
        // Always-true forms and unrecognised terms.
        {"always", true},
        {"", true},
        {"banana", true},
        {"!banana", true},
        {"!always", true},
        {"7", true},
        {"null", true},
        // Flag tests.
        {"flags.lit", true},
        {"!flags.lit", false},
        {"flags.dark", false},
        {"!flags.dark", true},
        {"flags.a", false},
        {"flags.LIT", false},
        {"Flags.dark", true},
        // Only one "!" is removed; the rest is an unrecognised term, true and not negated.
        {"!!flags.lit", true},
        {"!!flags.dark", true},
        {"! flags.lit", true},
        // "&&" is split first, so it binds more loosely than "||".
        {"flags.a || flags.b && flags.c", false},
        {"flags.c && flags.a || flags.b", false},
        {"flags.a || flags.b", true},
        {"flags.b || flags.a && flags.lit", true},
        {"flags.lit&&flags.b", true},
        {"flags.lit && flags.b && flags.c", false},
        {"flags.c || flags.a || flags.dark", false},
        // Empty parts of a split are true: a trailing "&&" changes nothing.
        {"flags.a &&", false},
        {"flags.lit &&", true},
        {"&& flags.a", false},
        // Parentheses mean nothing: "(flags.a" is an unrecognised term.
        {"(flags.a || flags.a)", true},
        {"(flags.a)", true},
        // Leading blanks on a whole condition make it an unrecognised term; a trailing blank
        // becomes part of the flag name. Parts of a split are trimmed.
        {" flags.dark", true},
        {"  !flags.lit", true},
        {"flags.open ", false},
        {"flags.open  && flags.lit", true},
        {"  flags.a ||  flags.b  ", true},
        // Item tests.
        {"inventory.items.includes('rusty_key')", true},
        {"!inventory.items.includes('rusty_key')", false},
        {"inventory.items.includes('Rusty_Key')", false},
        {"inventory.items.includes('torch')", false},
        {"!inventory.items.includes('torch')", true},
        {"inventory.items.includes('gem') && flags.lit", true},
        {"inventory.items.includes('gem') && flags.a", false},
        // Without a single-quoted id the test is true and is not negated.
        {"inventory.items.includes(rusty_key)", true},
        {"!inventory.items.includes(rusty_key)", true},
        {"inventory.items.includes(\"torch\")", true},
        {"!inventory.items.includes(\"rusty_key\")", true},
        {"inventory.items.includes('')", true},
        {" inventory.items.includes('torch')", true},
        // The splits look at raw text, quoted ids included.
        {"inventory.items.includes('torch&&lamp')", true},
        {"!inventory.items.includes('torch||lamp')", true},
    };
    const auto flags = sampleFlags();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "condition [" << c.condition << "]");
        EXPECT_EQ(UltimateGameEngine::evaluateCondition(QString::fromUtf8(c.condition), flags, kItems), c.expected);
    }
}

TEST(EvaluateCondition, ItemIdIsTheFirstSingleQuotedRun) {
    const struct {
        const char* condition;
        QStringList items;
        bool expected;
    } cases[] = {
        {"inventory.items.includes('torch', 'gem')", {QStringLiteral("gem")}, false},
        {"inventory.items.includes('torch', 'gem')", {QStringLiteral("torch")}, true},
        {"inventory.items.includes(x) 'gem'", {QStringLiteral("gem")}, true},
        {"inventory.items.includes('a b')", {QStringLiteral("a b")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(UltimateGameEngine::evaluateCondition(QString::fromUtf8(c.condition), {}, c.items), c.expected);
    }
}

TEST(EvaluateCondition, FlagNamesAreTakenVerbatim) {
    const OrderedMap<QString, bool> flags{{QStringLiteral("open "), true}, {QStringLiteral("a.b"), true}};
    EXPECT_TRUE(UltimateGameEngine::evaluateCondition(QStringLiteral("flags.open "), flags, {}));
    EXPECT_FALSE(UltimateGameEngine::evaluateCondition(QStringLiteral("flags.open"), flags, {}));
    EXPECT_TRUE(UltimateGameEngine::evaluateCondition(QStringLiteral("flags.a.b"), flags, {}));
}

} // namespace
} // namespace talevar::test
