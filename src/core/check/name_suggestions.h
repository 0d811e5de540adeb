#pragma once

#include "core/util/ordered_map.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace talevar {

// The candidate that `word` most likely misspells: equal but for case, else at most two edits
// away (one for words of four characters or fewer), where swapping two neighbours is one edit.
// Ties go to the earlier candidate; nothing when no candidate is close or `word` is one of them.
// `maxEdits` lowers the bound where different real names lie two edits apart.
std::optional<QString> closestName(const QString& word, const QStringList& candidates, int maxEdits = 2);

// "; did you mean "x"?" for the closest candidate, or an empty text.
QString didYouMean(const QString& word, const QStringList& candidates);

// The keys of a map, in its order, as candidates.
template <class V>
QStringList namesOf(const OrderedMap<QString, V>& map) {
    const std::vector<QString> keys = map.keys();
    return QStringList(keys.begin(), keys.end());
}

} // namespace talevar
