#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace talevar {

// Watches a campaigns folder for campaigns that appear, go or change their files by other means
// than this process (a copy in a file manager, talevar-cli install), and says so once things
// have been quiet for a while, so that a copy of many files makes one change. Watches the
// folder, each campaign folder in it and their direct subfolders (chapters); while the campaigns
// folder does not exist, its nearest existing parent, until it appears.
class CampaignFolderWatcher : public QObject {
    Q_OBJECT
public:
    explicit CampaignFolderWatcher(QString campaignsDir, int settleMs = 300, QObject* parent = nullptr);

    // The folders watched now (for tests).
    QStringList watchedFolders() const { return m_watcher.directories(); }

signals:
    void changed();

private:
    void arm();
    void settled();

    QString m_dir;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

} // namespace talevar
