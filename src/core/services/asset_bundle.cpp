/*
 * Reads assets by key, either from a folder on disk or from Qt resources, with the same key check
 * in front of both. A key that passes is joined to the bundle's root and its file is read whole.
 * Refused keys and missing files both come back as nothing, so callers cannot tell the two apart.
 * Manifests are built by walking the tree anew at each call.
 */
#include "core/services/asset_bundle.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace talevar {

std::optional<QString> AssetBundle::loadText(const QString& key) const {
    const auto bytes = loadBytes(key);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

bool isSafeAssetKey(const QString& key) {
    if (key.isEmpty() || key.startsWith(QLatin1Char('/')) || key.contains(QLatin1Char('\\')) ||
        key.contains(QLatin1Char(':')))
        return false;
    // split keeps empty pieces, so "a//b" and "a/" are refused as well as "a/../b".
    const QStringList pieces = key.split(QLatin1Char('/'));
    return std::none_of(pieces.begin(), pieces.end(), [](const QString& p) {
        return p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..");
    });
}

namespace {
std::optional<QByteArray> readWhole(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file gives an empty array, which still counts as found.
    return f.readAll();
}

// Every file below root/assets as a bundle key ("assets/...").
QStringList listFiles(const QString& root) {
    QStringList keys;
    QDirIterator it(root + QStringLiteral("/assets"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // With root "/data", "/data/assets/x.json" loses six characters and becomes
        // "assets/x.json"; this needs a root without a trailing slash.
        keys.append(path.mid(root.size() + 1));
    }
    // Directory iteration promises no order.
    keys.sort();
    return keys;
}
} // namespace

FolderAssetBundle::FolderAssetBundle(QString rootFolder) : m_root(std::move(rootFolder)) {
    // The size test keeps a root of "/" from shrinking to nothing.
    while (m_root.size() > 1 && m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
}

QString FolderAssetBundle::filePath(const QString& key) const {
    if (!isSafeAssetKey(key))
        return {};
    return m_root + QLatin1Char('/') + key;
}

std::optional<QByteArray> FolderAssetBundle::loadBytes(const QString& key) const {
    const QString path = filePath(key);
    // An empty path means that the key was refused.
    if (path.isEmpty())
        return std::nullopt;
    return readWhole(path);
}

bool FolderAssetBundle::contains(const QString& key) const {
    const QString path = filePath(key);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QStringList FolderAssetBundle::manifestKeys() const {
    return listFiles(m_root);
}

std::optional<QByteArray> ResourceAssetBundle::loadBytes(const QString& key) const {
    if (!isSafeAssetKey(key))
        return std::nullopt;
    return readWhole(QStringLiteral(":/") + key);
}

bool ResourceAssetBundle::contains(const QString& key) const {
    return isSafeAssetKey(key) && QFileInfo(QStringLiteral(":/") + key).isFile();
}

QStringList ResourceAssetBundle::manifestKeys() const {
    // ":/assets/x" -> "assets/x"
    QStringList keys;
    QDirIterator it(QStringLiteral(":/assets"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        keys.append(it.next().mid(2));
    keys.sort();
    return keys;
}

} // namespace talevar
