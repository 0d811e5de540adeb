/*
 * Keeps an ordered list of folders under one key of an INI file. Changes read the current list,
 * edit it in memory and write it back whole, with every path brought to one normal form first so
 * that comparing strings is enough to find a folder.
 */
#include "core/services/development_folders.h"

#include "core/util/log.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace talevar {

namespace {

const QString kFoldersKey = QStringLiteral("development/folders");

} // namespace

DevelopmentFolders::DevelopmentFolders(std::optional<QString> settingsFile) : m_file(std::move(settingsFile)) {}

// A relative path is resolved against the process's current directory. Symbolic links are not
// followed, so a link and its target count as two folders.
QString DevelopmentFolders::normalised(const QString& folder) {
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QStringList DevelopmentFolders::list() const {
    if (!m_file || !QFileInfo(*m_file).isFile())
        return {};
    const QSettings settings(*m_file, QSettings::IniFormat);
    QStringList folders;
    for (const QString& entry : settings.value(kFoldersKey).toStringList()) {
        if (entry.trimmed().isEmpty())
            continue;
        // Entries are normalised on reading too, so hand-edited "/a/b/../c" and "/a/c" collapse
        // into one, the first keeping its place.
        const QString folder = normalised(entry);
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

bool DevelopmentFolders::open(const QString& folder) const {
    QStringList folders = list();
    const QString added = normalised(folder);
    if (folders.contains(added))
        return true;
    folders.append(added);
    return write(folders);
}

bool DevelopmentFolders::close(const QString& folder) const {
    QStringList folders = list();
    // Nothing removed means the folder was not listed, which counts as success without a write.
    if (!folders.removeAll(normalised(folder)))
        return true;
    return write(folders);
}

bool DevelopmentFolders::write(const QStringList& folders) const {
    if (!m_file)
        return false;
    // QSettings writes the INI file through a temporary file and a rename, keeping other keys.
    QDir().mkpath(QFileInfo(*m_file).absolutePath());
    QSettings settings(*m_file, QSettings::IniFormat);
    if (folders.isEmpty())
        settings.remove(kFoldersKey);
    else
        settings.setValue(kFoldersKey, folders);
    // The status is meaningful only after sync has tried to write the file.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    logLine(QStringLiteral("[CampaignStorage] Cannot save the development folders to ") + *m_file);
    return false;
}

bool holdsCampaign(const QString& folder) {
    return QFileInfo(QDir(folder).filePath(QStringLiteral("campaign.json"))).isFile();
}

} // namespace talevar
