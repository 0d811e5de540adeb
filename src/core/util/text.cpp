#include "core/util/text.h"

#include <QStringList>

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
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

} // namespace talevar
