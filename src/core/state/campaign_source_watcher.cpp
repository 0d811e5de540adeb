#include "core/state/campaign_source_watcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace talevar {

namespace {

// A campaign folder is small; this bounds what a folder picked by mistake (a home folder)
// costs, since every watched path holds a handle of the system.
constexpr int kMaxWatchedPaths = 2000;

QStringList watchablePaths(const QString& folder) {
    QStringList paths;
    if (!QFileInfo(folder).isDir())
        return paths;
    paths << folder;
    QDirIterator it(folder, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext() && paths.size() < kMaxWatchedPaths)
        paths << it.next();
    return paths;
}

} // namespace

CampaignSourceWatcher::CampaignSourceWatcher(QString folder, int settleMs, QObject* parent)
    : QObject(parent), m_folder(QDir::cleanPath(std::move(folder))) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &CampaignSourceWatcher::settled);
    // Every event starts the wait again: a save of many files is one change, told once it ends.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    arm();
}

void CampaignSourceWatcher::arm() {
    const QStringList wanted = watchablePaths(m_folder);
    // A file replaced by a rename is a new file: it is dropped and added again, so the watch
    // follows the file now at that path.
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    if (!wanted.isEmpty())
        m_watcher.addPaths(wanted);
}

void CampaignSourceWatcher::settled() {
    // Watched anew before the listeners read the files, so nothing written afterwards is missed.
    arm();
    emit changed();
}

} // namespace talevar
