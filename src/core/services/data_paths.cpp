/*
 * Resolves the documents and data folders into a value object and derives the application's paths
 * from them by appending fixed suffixes. An empty string stands for a missing folder internally
 * and becomes nullopt on the way out. Deriving a path touches no disk; madeFolder is the separate
 * step that creates a folder.
 */
#include "core/services/data_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace talevar {

namespace {

QString overriddenOr(const char* variable, QStandardPaths::StandardLocation location) {
    const QString overridden = qEnvironmentVariable(variable);
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(location);
}

} // namespace

DataPaths DataPaths::fromEnvironment() {
    return at(overriddenOr("TALEVAR_DOCUMENTS_DIR", QStandardPaths::DocumentsLocation),
              overriddenOr("TALEVAR_DATA_DIR", QStandardPaths::AppDataLocation));
}

DataPaths DataPaths::at(const QString& documents, const QString& data) {
    DataPaths paths;
    paths.m_documents = documents;
    paths.m_data = data;
    return paths;
}

std::optional<QString> DataPaths::nonEmpty(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// The suffix is appended as it stands, so it must begin with "/": "/docs" gives
// "/docs/Talevar/characters". Without the empty check a missing folder would yield a path at the
// file-system root.
std::optional<QString> DataPaths::belowDocuments(const QString& relative) const {
    if (m_documents.isEmpty())
        return std::nullopt;
    return m_documents + relative;
}

std::optional<QString> DataPaths::belowData(const QString& relative) const {
    if (m_data.isEmpty())
        return std::nullopt;
    return m_data + relative;
}

std::optional<QString> madeFolder(const std::optional<QString>& folder) {
    if (!folder)
        return std::nullopt;
    // mkpath fails when a regular file stands where a folder is needed.
    if (QFileInfo(*folder).isDir() || QDir().mkpath(*folder))
        return folder;
    return std::nullopt;
}

} // namespace talevar
