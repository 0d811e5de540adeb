#pragma once

#include "core/services/asset_bundle.h"

#include <QByteArray>
#include <QFileInfoList>
#include <QString>

// Small file helpers shared by the storage services. The throwing ones are meant to be
// caught per file by the service that reads it, which then skips or logs that file.
namespace talevar::detail {

// True for an existing regular file (a folder at the path does not count).
bool isExistingFile(const QString& path);

// The whole file; throws std::runtime_error naming the path when it cannot be read.
QByteArray readWholeFile(const QString& path);

// The asset's bytes; throws std::runtime_error when there is no bundle or no such asset.
QByteArray loadAssetBytes(const AssetBundle* bundle, const QString& key);

// The regular files directly inside `folder` whose path ends with ".json", sorted by name so
// that every listing comes in the same order. Hidden files count: a character with an empty
// name is stored as ".json".
QFileInfoList jsonFilesIn(const QString& folder);


} // namespace talevar::detail
