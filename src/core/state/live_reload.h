#pragma once

#include "core/check/check_finding.h"
#include "core/models/campaign_models.h"
#include "core/state/providers.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

namespace talevar {

class CampaignSourceWatcher;
class CampaignStorageService;
class GameController;

// Plays development folders live. Watches each open development folder; when its files change
// it refreshes the campaign list, runs check over the folder (the same checker as
// talevar-cli check) and, when the folder is the running campaign's, reloads the running
// chapter. A folder whose check finds errors is not reloaded: the last good chapter plays on
// and the findings say what is wrong. Lives on the UI thread, beside the controller.
class LiveReload : public QObject {
    Q_OBJECT
public:
    // `list` may be null (no library to keep current). `settleMs` is how long the files must be
    // quiet before a change counts.
    LiveReload(GameController& controller, std::shared_ptr<const CampaignStorageService> campaigns,
               CampaignListProvider* list, int settleMs = 200, QObject* parent = nullptr);
    ~LiveReload() override;

    // Watches exactly these folders from now on.
    void watchFolders(const QStringList& folders);
    QStringList watchedFolders() const;

    // The running campaign's folder while a development campaign is played, else nothing.
    std::optional<QString> runningFolder() const;
    // Check's findings for the folder as last checked; empty before its first check.
    Findings findings(const QString& folder) const { return m_findings.value(folder); }
    // The running development campaign's findings.
    Findings runningFindings() const;

    // What a change of `folder` does, at once: check it, refresh the list, reload when it runs.
    void folderChanged(const QString& folder);

signals:
    // The findings of `folder` were checked anew (they may be the same as before).
    void findingsChanged(const QString& folder);
    // The running chapter was read anew and is on screen. `notice` says why the run went back
    // to the chapter's start, and is empty when it stayed where it was.
    void reloaded(const QString& notice);

private:
    void checkFolder(const QString& folder);
    void reloadRunning(const QString& folder);
    void onStateChanged();

    GameController& m_controller;
    std::shared_ptr<const CampaignStorageService> m_campaigns;
    CampaignListProvider* m_list = nullptr;
    int m_settleMs = 200;
    std::map<QString, std::unique_ptr<CampaignSourceWatcher>> m_watchers;
    QHash<QString, Findings> m_findings;
    QString m_checkedRun; // the folder whose run start was last checked
};

} // namespace talevar
