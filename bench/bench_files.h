#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace talevar::bench {

// Writes a whole file for a benchmark's fixture, creating its folder.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace talevar::bench
