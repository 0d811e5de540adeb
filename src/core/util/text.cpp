/*
 * String helpers for display names and paths. They work on the text alone and never look at the
 * disk.
 */
#include "core/util/text.h"

#include <QStringList>

#include <algorithm>

namespace talevar {

QString humanizeIdentifier(const QString& identifier) {
    QStringList pieces = identifier.split(QLatin1Char('_'));
    for (QString& piece : pieces) {
        if (!piece.isEmpty())
            piece = piece.left(1).toUpper() + piece.mid(1);
    }
    return pieces.join(QLatin1Char(' '));
}

QString withForwardSlashes(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString collapseDoubleSlashes(QString path) {
    // One pass turns "////" into "//", hence the loop.
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

bool staysInsideFolder(const QString& reference) {
    const QString path = withForwardSlashes(reference);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char(':')))
        return false;
    // Only a whole ".." piece fails, so "a..b" passes, while "a/../b" is refused although it would
    // end inside.
    const QStringList pieces = path.split(QLatin1Char('/'));
    return std::none_of(pieces.begin(), pieces.end(), [](const QString& p) { return p == QLatin1String(".."); });
}

} // namespace talevar
