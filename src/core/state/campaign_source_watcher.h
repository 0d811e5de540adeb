#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace talevar {

// Watches every file and folder below one campaign folder that an author edits, and says so
// once things have been quiet for `settleMs`, so that saving several files is one change.
// Editors that save by writing a new file and renaming it over the old one are seen through
// the folder's own change; the new file is watched from then on. Hidden files and folders
// (an editor's swap files, version control) are left alone.
class CampaignSourceWatcher : public QObject {
    Q_OBJECT
public:
    explicit CampaignSourceWatcher(QString folder, int settleMs = 200, QObject* parent = nullptr);

    const QString& folder() const { return m_folder; }

signals:
    void changed();

private:
    void arm();
    void settled();

    QString m_folder;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

} // namespace talevar
