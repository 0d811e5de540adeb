/*
 * Reads whole files, asset bytes and folder listings for the storage services, turning Qt's error
 * flags and absent assets into exceptions with readable messages, while the two path queries
 * answer false or an empty list instead.
 */
#include "core/services/storage_files.h"

#include "core/util/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace talevar::detail {

namespace {
[[noreturn]] void raise(const QString& message) {
    throw std::runtime_error(message.toStdString());
}
} // namespace

bool isExistingFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raise(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // A read that breaks off still returns the bytes it got, so only the error flag checked next
    // tells a truncated file from a complete or empty one.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        raise(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

QByteArray loadAssetBytes(const AssetBundle* bundle, const QString& key) {
    if (!bundle)
        raise(QStringLiteral("no asset bundle to load %1 from").arg(key));
    std::optional<QByteArray> bytes = bundle->loadBytes(key);
    if (!bytes)
        raise(QStringLiteral("asset not found: %1").arg(key));
    return *std::move(bytes);
}

QFileInfoList jsonFilesIn(const QString& folder) {
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    // The match is case-sensitive: "a.json" stays, "a.JSON" is dropped.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QFileInfo& f) { return !f.filePath().endsWith(QLatin1String(".json")); }),
                files.end());
    return files;
}

} // namespace talevar::detail
