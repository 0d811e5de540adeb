#pragma once

#include "packer/safe_files.h"

#include <QList>
#include <QString>

#include <functional>

// The one packer of campaign packages: the campaign server builds the packages it serves and
// exports with it, and talevar-cli pack builds an author's package with it.
namespace talevar {

// One file of a campaign folder as it goes into the package.
struct PackageFile {
    QString entryName;  // "/"-separated path relative to the campaign folder
    QString sourcePath; // where it is read from: "/"-separated, relative to the root folder, no links
    FileIdentity identity; // as the scan saw it; the file is packed only while it still matches

    bool operator==(const PackageFile&) const = default;
};

// The entry every package starts with.
inline constexpr const char* kPackageManifestName = "campaign.json";

// The regular files of `campaignFolder` and its subfolders, in package order (see
// sortPackageFiles), each with its path relative to `root`. Both paths are canonical and the
// campaign folder is `root` or lies below it. Hidden entries (names starting with '.') are left
// out at every level. A symbolic link counts only when it leads to a file inside the campaign
// folder, and is then read from the file it leads to; linked folders are not followed (no
// loops, no way out). `onFolder`, when given, is called with every folder listed.
QList<PackageFile> campaignFolderFiles(const QString& root, const QString& campaignFolder,
                                       const std::function<void(const QString&)>& onFolder = {});

// Package order: campaign.json first, then by entry name.
void sortPackageFiles(QList<PackageFile>& files);

// Writes a zip file at `targetPath` holding `files` under their entry names, in the given
// order, each read from below the root folder open as `rootFd`. Pictures are stored as they are
// (they are compressed already), everything else is deflated. Every entry gets the same
// time (1980-01-01 00:00, the earliest a zip file holds) and the permissions 0644, so the same
// files in the same order always give the same bytes, whenever and by whom they were written.
// Files are read one at a time, so memory stays small whatever the package's size. The
// target is replaced only once the package is whole. Throws std::runtime_error when a file
// cannot be read, is no longer the file the scan saw, or the archive cannot be written; no
// file is then left at `targetPath`.
void buildPackage(int rootFd, const QList<PackageFile>& files, const QString& targetPath);

} // namespace talevar
