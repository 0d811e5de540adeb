/*
 * Checks the two reading steps beneath condition evaluation: one sorts a single term into a kind,
 * a name and a negation mark, the other cuts a whole condition at one joiner. Both tests are
 * tables whose rows share no state. Unrecognised terms also go through the evaluator, so that the
 * classification and the evaluated result are held together.
 */
#include "core/engine/condition_language.h"

#include <gtest/gtest.h>

namespace talevar {
namespace {

// For Always and Unrecognised terms the expected name is empty. negated can still be true for an
// unrecognised term: "!!flags.open" loses one "!", and the "!flags.open" left over fits no known
// form.
struct TermCase {
    const char* term;
    ConditionTermKind kind;
    bool negated;
    const char* name;
};

// How one term is classified decides what check calls "always true": the same reading the
// evaluator uses.
TEST(ConditionLanguage, TermsAreReadAsTheEvaluatorReadsThem) {
    // A flag name is all the text after "flags.", so "x == true" is a name and not a comparison.
    // An item needs its id in single quotes, but not the closing bracket.
    const TermCase cases[] = {
        {"always", ConditionTermKind::Always, false, ""},
        {"", ConditionTermKind::Always, false, ""},
        {"flags.open", ConditionTermKind::Flag, false, "open"},
        {"!flags.open", ConditionTermKind::Flag, true, "open"},
        {"flags.x == true", ConditionTermKind::Flag, false, "x == true"},
        {"inventory.items.includes('key')", ConditionTermKind::Item, false, "key"},
        {"!inventory.items.includes('key'", ConditionTermKind::Item, true, "key"},
        {"inventory.items.includes(key)", ConditionTermKind::Unrecognised, false, ""},
        {"inventory.items.includes(\"key\")", ConditionTermKind::Unrecognised, false, ""},
        {"inventory.items.has('key')", ConditionTermKind::Unrecognised, false, ""},
        {"!!flags.open", ConditionTermKind::Unrecognised, true, ""},
        {"(flags.open", ConditionTermKind::Unrecognised, false, ""},
        {" flags.open", ConditionTermKind::Unrecognised, false, ""},
        {"Flags.open", ConditionTermKind::Unrecognised, false, ""},
    };
    for (const TermCase& c : cases) {
        SCOPED_TRACE(c.term);
        const QString text = QString::fromUtf8(c.term);
        const ConditionTerm term = readConditionTerm(text);
        EXPECT_EQ(term.kind, c.kind);
        EXPECT_EQ(term.negated, c.negated);
        EXPECT_EQ(term.name.toStdString(), c.name);
        // An unrecognised term is true whatever the flags, negated or not.
        if (c.kind == ConditionTermKind::Unrecognised)
            EXPECT_TRUE(evaluateConditionText(text, {{QStringLiteral("open"), false}}, {}));
    }
}

struct SplitCase {
    const char* condition;
    ConditionJoin join;
    QStringList parts;
};

TEST(ConditionLanguage, AndIsSplitBeforeOrAndOnlySplitPartsAreTrimmed) {
    // In the fourth row the cut falls at "&&", so the first part still holds its own "||".
    const SplitCase cases[] = {
        {"flags.a", ConditionJoin::None, {QStringLiteral("flags.a")}},
        {" flags.a ", ConditionJoin::None, {QStringLiteral(" flags.a ")}},
        {"always", ConditionJoin::None, {QStringLiteral("always")}},
        {"flags.a || flags.b && flags.c", ConditionJoin::And,
         {QStringLiteral("flags.a || flags.b"), QStringLiteral("flags.c")}},
        {"flags.a ||", ConditionJoin::Or, {QStringLiteral("flags.a"), QString()}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.condition);
        // The parts are handled as QStringView, which owns no characters, so the text stays in a
        // named variable until the loop below has copied them.
        const QString text = QString::fromUtf8(c.condition);
        const ConditionParts split = splitCondition(text);
        EXPECT_EQ(split.join, c.join);
        QStringList parts;
        for (QStringView part : split.parts)
            parts.append(part.toString());
        EXPECT_EQ(parts, c.parts);
    }
}

} // namespace
} // namespace talevar
