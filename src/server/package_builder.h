#pragma once

#include "server/safe_files.h"

#include <QList>
#include <QString>

namespace talevar::server {

// One file of a campaign folder as it goes into the package.
struct PackageFile {
    QString entryName;  // "/"-separated path relative to the campaign folder
    QString sourcePath; // where it is read from: "/"-separated, relative to the store root, no links
    FileIdentity identity; // as the scan saw it; the file is sent only while it still matches

    bool operator==(const PackageFile&) const = default;
};

// Writes a zip file at `targetPath` holding `files` under their entry names, in the given
// order, each read from below the store root open as `rootFd`. Pictures are stored as they are
// (they are compressed already), everything else is deflated. Files are read one at a time,
// so memory stays small whatever the package's size. Throws std::runtime_error when a file
// cannot be read, is no longer the file the scan saw, or the archive cannot be written; no
// file is then left at `targetPath`.
void buildPackage(int rootFd, const QList<PackageFile>& files, const QString& targetPath);

} // namespace talevar::server
