/*
 * Finds the documents folder from the environment or the platform on each call, and builds
 * subfolders of it on request. An empty location is reported as nullopt, which documentsSubfolder
 * passes on before touching the disk.
 */
#include "core/services/documents_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace talevar {

std::optional<QString> documentsFolder() {
    const QString overridden = qEnvironmentVariable("TALEVAR_DOCUMENTS_DIR");
    if (!overridden.isEmpty())
        return overridden;
    const QString platform = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (platform.isEmpty())
        return std::nullopt;
    return platform;
}

std::optional<QString> documentsSubfolder(const QString& relative) {
    const std::optional<QString> documents = documentsFolder();
    if (!documents)
        return std::nullopt;
    // Plain concatenation: "/docs" and "/Talevar" give "/docs/Talevar".
    const QString folder = *documents + relative;
    // mkpath fails when a regular file stands where a folder is needed.
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return folder;
    return std::nullopt;
}

} // namespace talevar
