/*
 * Finds the known name nearest to a mistyped word by comparing it with each candidate of similar
 * length, and phrases the result as the tail of a message.
 */
#include "core/check/name_suggestions.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace talevar {

namespace {

// Edits between two words: insertions, deletions, substitutions and swaps of neighbours
// (optimal string alignment).
qsizetype editDistance(const QString& a, const QString& b) {
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    // d[i][j] is the distance between the first i characters of a and the first j of b. The extra
    // row and column stand for the empty beginning.
    std::vector<std::vector<qsizetype>> d(n + 1, std::vector<qsizetype>(m + 1));
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = i;
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = j;
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const qsizetype cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // For "wisdmo" and "wisdom" the last two letters match crosswise, so d[6][6] is
            // d[4][4] + 1 = 1 instead of two substitutions.
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

} // namespace

std::optional<QString> closestName(const QString& word, const QStringList& candidates, int maxEdits) {
    if (word.isEmpty() || candidates.contains(word))
        return std::nullopt;
    for (const QString& candidate : candidates)
        if (candidate.compare(word, Qt::CaseInsensitive) == 0)
            return candidate;
    // maxEdits can only tighten the bound set by length: a word of four characters allows one edit
    // even when maxEdits is 2.
    const qsizetype allowed = std::min<qsizetype>(maxEdits, word.size() <= 4 ? 1 : 2);
    std::optional<QString> best;
    // Starting one past the bound lets the strict comparison below both refuse distant candidates
    // and keep the earlier one on a tie.
    qsizetype bestDistance = allowed + 1;
    for (const QString& candidate : candidates) {
        // Words far apart in length cannot be close; skip the table for them.
        if (std::abs(candidate.size() - word.size()) > allowed)
            continue;
        const qsizetype distance = editDistance(word.toLower(), candidate.toLower());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

QString didYouMean(const QString& word, const QStringList& candidates) {
    const std::optional<QString> close = closestName(word, candidates);
    return close ? QStringLiteral("; did you mean \"%1\"?").arg(*close) : QString();
}

} // namespace talevar
