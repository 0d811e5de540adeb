/*
 * Evaluates the conditions attached to story content against the flags that are set and the items
 * held. A text is split at one kind of join, each part is evaluated as a condition again, and a
 * part without a join is read as a single term and tested. Both splitCondition and the evaluator
 * choose the split through joinOf, which keeps a reader of conditions in step with the evaluation.
 */
#include "core/engine/condition_language.h"

#include <QRegularExpression>

#include <algorithm>

namespace talevar {

namespace {

// Which split the engine makes of this text; "always" and the empty text are terms.
ConditionJoin joinOf(QStringView condition) {
    if (condition.isEmpty() || condition == u"always")
        return ConditionJoin::None;
    // Testing "&&" first makes "a && b || c" split into "a" and "b || c", so the "||" is worked
    // out inside its part.
    if (condition.contains(u"&&"))
        return ConditionJoin::And;
    if (condition.contains(u"||"))
        return ConditionJoin::Or;
    return ConditionJoin::None;
}

QStringView separatorOf(ConditionJoin join) {
    return join == ConditionJoin::And ? QStringView(u"&&") : QStringView(u"||");
}

bool evaluateTerm(const ConditionTerm& term, const OrderedMap<QString, bool>& flags, const QStringList& itemIds) {
    switch (term.kind) {
    case ConditionTermKind::Flag:
        // The comparison flips the value when negated: an unset flag reads false, so "!flags.x" is
        // true.
        return flags.value(term.name, false) != term.negated;
    case ConditionTermKind::Item:
        return itemIds.contains(term.name) != term.negated;
    case ConditionTermKind::Always:
    case ConditionTermKind::Unrecognised:
        break;
    }
    return true;
}

} // namespace

ConditionParts splitCondition(QStringView condition) {
    ConditionParts result;
    result.join = joinOf(condition);
    if (result.join == ConditionJoin::None) {
        result.parts.append(condition);
        return result;
    }
    for (QStringView part : condition.split(separatorOf(result.join)))
        result.parts.append(part.trimmed());
    return result;
}

ConditionTerm readConditionTerm(QStringView term) {
    ConditionTerm read;
    if (term.isEmpty() || term == u"always")
        return read;
    if (term.startsWith(u'!')) {
        read.negated = true;
        // Only one "!" is removed: "!!flags.x" leaves "!flags.x", which matches no prefix and so
        // counts as true.
        term = term.mid(1);
    }
    read.body = term;
    if (term.startsWith(kFlagTermPrefix)) {
        read.kind = ConditionTermKind::Flag;
        read.name = term.mid(kFlagTermPrefix.size()).toString();
        return read;
    }
    if (term.startsWith(kItemTermPrefix)) {
        // The first single-quoted run anywhere in the term is the id.
        static const QRegularExpression quoted(QStringLiteral("'([^']+)'"));
        // The closing bracket is not checked; inventory.items.includes('key') yields the id key.
        const QRegularExpressionMatch match = quoted.match(term.toString());
        if (match.hasMatch()) {
            read.kind = ConditionTermKind::Item;
            read.name = match.captured(1);
            return read;
        }
    }
    read.kind = ConditionTermKind::Unrecognised;
    return read;
}

bool evaluateConditionText(QStringView condition, const OrderedMap<QString, bool>& flags,
                           const QStringList& itemIds) {
    // The same split as splitCondition, without building a list for the common single term.
    const ConditionJoin join = joinOf(condition);
    // A lone term is not trimmed here, so a trailing space becomes part of the flag name looked
    // up.
    if (join == ConditionJoin::None)
        return evaluateTerm(readConditionTerm(condition), flags, itemIds);
    const auto parts = condition.split(separatorOf(join));
    // Each part goes through the whole evaluation again, so the "||" inside an "&&" part gets
    // split in turn. An empty part counts as true, which makes "flags.a ||" true whatever the
    // flag.
    const auto holds = [&](QStringView part) { return evaluateConditionText(part.trimmed(), flags, itemIds); };
    return join == ConditionJoin::And ? std::all_of(parts.begin(), parts.end(), holds)
                                      : std::any_of(parts.begin(), parts.end(), holds);
}

} // namespace talevar
