#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace talevar::server {

// One file of a campaign folder as it goes into the package.
struct PackageFile {
    QString entryName; // "/"-separated path relative to the campaign folder
    QString filePath;  // where it is read from
    qint64 size = 0;
    QDateTime modified;

    bool operator==(const PackageFile&) const = default;
};

// A zip file holding `files` under their entry names, in the given order. Pictures are stored
// as they are (they are compressed already), everything else is deflated. Throws
// std::runtime_error when a file cannot be read or the archive cannot be written.
QByteArray buildPackage(const QList<PackageFile>& files);

} // namespace talevar::server
