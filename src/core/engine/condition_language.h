#pragma once

#include "core/util/ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The condition language of description segments and choices, in one place: the engine
// evaluates with it and the content checker reads conditions with it, so what the checker
// calls "always true" is exactly what the engine does.
namespace talevar {

enum class ConditionJoin {
    None, // a single term
    And,  // split at every "&&" (done first, so "&&" binds more loosely than "||")
    Or,   // split at every "||"
};

// One level of splitting: at every "&&" when the text holds one, else at every "||"; the parts
// are trimmed. Text with neither is one untrimmed part. "always" and the empty text are never
// split. The views point into `condition`.
struct ConditionParts {
    ConditionJoin join = ConditionJoin::None;
    QList<QStringView> parts;
};
ConditionParts splitCondition(QStringView condition);

enum class ConditionTermKind {
    Always,       // "always" or the empty text: true
    Flag,         // flags.<name>: the flag's value, false when unset
    Item,         // inventory.items.includes(...) holding a single-quoted id: whether the item is held
    Unrecognised, // anything else, including an item test without a quoted id: true, "!" ignored
};

// How the engine reads one term (a part that splits no further).
struct ConditionTerm {
    ConditionTermKind kind = ConditionTermKind::Always;
    bool negated = false; // one leading "!" was removed; only Flag and Item terms honour it
    QStringView body;     // the term after that "!"
    QString name;         // the flag name (verbatim) or the item id; empty for the other kinds
};
ConditionTerm readConditionTerm(QStringView term);

// The whole language: never fails, unrecognised terms are true.
bool evaluateConditionText(QStringView condition, const OrderedMap<QString, bool>& flags,
                           const QStringList& itemIds);

inline constexpr QStringView kFlagTermPrefix = u"flags.";
inline constexpr QStringView kItemTermPrefix = u"inventory.items.includes(";

} // namespace talevar
