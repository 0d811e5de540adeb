#include "core/state/campaign_folder_watcher.h"

#include "core/services/campaign_installer.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace talevar {

namespace {

// The folders below `folder` worth watching: not the installs' staging folders, which change
// many times per install and are never listed.
QStringList subfolders(const QString& folder) {
    QStringList result;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!isStagingFolderName(name))
            result << dir.filePath(name);
    return result;
}

} // namespace

CampaignFolderWatcher::CampaignFolderWatcher(QString campaignsDir, int settleMs, QObject* parent)
    : QObject(parent), m_dir(QDir::cleanPath(std::move(campaignsDir))) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &CampaignFolderWatcher::settled);
    // Every event starts the wait again: a copy in progress is one change, told once it ends.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    arm();
}

void CampaignFolderWatcher::arm() {
    QStringList wanted;
    if (QFileInfo(m_dir).isDir()) {
        wanted << m_dir;
        for (const QString& campaign : subfolders(m_dir)) {
            wanted << campaign;
            wanted << subfolders(campaign);
        }
    } else {
        // Until it exists, the nearest folder above it tells when a part of its path appears.
        QString above = m_dir;
        do
            above = QFileInfo(above).path();
        while (!QFileInfo(above).isDir() && above != QFileInfo(above).path());
        wanted << above;
    }
    const QStringList watched = m_watcher.directories();
    const QSet<QString> keep(wanted.begin(), wanted.end());
    QStringList gone;
    for (const QString& folder : watched)
        if (!keep.contains(folder))
            gone << folder;
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    const QSet<QString> have(watched.begin(), watched.end());
    QStringList added;
    for (const QString& folder : wanted)
        if (!have.contains(folder))
            added << folder;
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

void CampaignFolderWatcher::settled() {
    // Folders that appeared are watched before the listeners read them, so nothing written
    // into them afterwards goes unnoticed.
    arm();
    emit changed();
}

} // namespace talevar
