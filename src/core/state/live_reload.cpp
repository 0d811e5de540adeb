/*
 * Turns file changes into checks and chapter reloads. A watcher's signal enters folderChanged,
 * which stores fresh findings and, if they hold no errors and the folder is the running one,
 * parses the story and hands it to the controller. The controller's stateChanged comes back
 * through onStateChanged, which checks a folder when its run begins. Watchers and findings are
 * keyed by the normalised folder path, so a path must be normalised before it is looked up or
 * compared.
 */
#include "core/state/live_reload.h"

#include "core/check/content_checker.h"
#include "core/engine/engine_errors.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/development_folders.h"
#include "core/state/campaign_source_watcher.h"
#include "core/state/game_controller.h"
#include "core/state/story_loader.h"
#include "core/util/log.h"

#include <QSet>

#include <exception>

namespace talevar {

LiveReload::LiveReload(GameController& controller, std::shared_ptr<const CampaignStorageService> campaigns,
                       CampaignListProvider* list, int settleMs, QObject* parent)
    : QObject(parent), m_controller(controller), m_campaigns(std::move(campaigns)), m_list(list),
      m_settleMs(settleMs) {
    connect(&m_controller, &GameController::stateChanged, this, &LiveReload::onStateChanged);
}

LiveReload::~LiveReload() = default;

void LiveReload::watchFolders(const QStringList& folders) {
    QSet<QString> wanted;
    for (const QString& folder : folders)
        wanted.insert(DevelopmentFolders::normalised(folder));
    // Watchers that are still wanted are kept, not rebuilt: going from folders A and B to B and C
    // drops A with its findings, leaves B untouched and creates only C. Erasing an entry destroys
    // its watcher and yields the next position, so only the other branch advances.
    for (auto it = m_watchers.begin(); it != m_watchers.end();) {
        if (wanted.contains(it->first)) {
            ++it;
        } else {
            m_findings.remove(it->first);
            it = m_watchers.erase(it);
        }
    }
    for (const QString& folder : wanted) {
        if (m_watchers.contains(folder))
            continue;
        auto watcher = std::make_unique<CampaignSourceWatcher>(folder, m_settleMs);
        // The folder is captured by copy because the signal arrives long after the loop variable
        // is gone.
        connect(watcher.get(), &CampaignSourceWatcher::changed, this, [this, folder] { folderChanged(folder); });
        m_watchers.emplace(folder, std::move(watcher));
    }
}

QStringList LiveReload::watchedFolders() const {
    QStringList folders;
    for (const auto& [folder, watcher] : m_watchers)
        folders << folder;
    return folders;
}

std::optional<QString> LiveReload::runningFolder() const {
    const GameState& state = m_controller.state();
    if (!state.isInGame || !state.activeCampaign || !state.activeCampaign->isDevelopment)
        return std::nullopt;
    return DevelopmentFolders::normalised(state.activeCampaign->path);
}

Findings LiveReload::runningFindings() const {
    const std::optional<QString> folder = runningFolder();
    return folder ? findings(*folder) : Findings{};
}

void LiveReload::folderChanged(const QString& changed) {
    const QString folder = DevelopmentFolders::normalised(changed);
    if (m_list)
        m_list->refresh();
    // Must come before the test below, which reads the findings stored here. Only errors hold back
    // a reload; other findings let it through.
    checkFolder(folder);
    if (runningFolder() == folder && errorCount(m_findings.value(folder)) == 0)
        reloadRunning(folder);
}

void LiveReload::checkFolder(const QString& folder) {
    m_findings.insert(folder, checkCampaignFolderNow(m_campaigns->bundle(), folder));
    emit findingsChanged(folder);
}

void LiveReload::reloadRunning(const QString& folder) {
    const GameState& state = m_controller.state();
    const std::optional<CampaignManifest> campaign = m_campaigns->loadDevelopmentCampaign(folder);
    if (!campaign || !state.activeChapter)
        return;
    // Points into the local campaign, so it is usable only while that manifest lives.
    const ChapterManifest* chapter = chapterNamed(*campaign, state.activeChapter->path);
    if (!chapter)
        return;
    // Copied now because the state reference follows the controller's own snapshot, which a
    // successful reload replaces; the notice needs the old node's id.
    const QString nodeBefore = state.currentNodeId;
    try {
        const QByteArray text = loadChapterStoryText(*campaign, *chapter);
        if (text.isEmpty())
            return;
        auto story = std::make_shared<const StoryCampaign>(StoryCampaign::fromText(text));
        switch (m_controller.reloadChapter(*campaign, std::move(story))) {
        case GameController::Reload::NotRunning:
            return;
        case GameController::Reload::SameNode:
            emit reloaded(QString());
            return;
        case GameController::Reload::BackToStart:
            emit reloaded(QStringLiteral("The chapter changed and has no node \"%1\" any more: back to its start.")
                              .arg(nodeBefore));
            return;
        }
    } catch (const std::exception& e) {
        // The files changed again between the check and this read; the next change reloads.
        logLine(QStringLiteral("[GameController] Live reload of %1 failed: %2").arg(folder, QString::fromUtf8(e.what())));
    }
}

void LiveReload::onStateChanged() {
    // A development campaign is checked when its run begins, so its findings are known at once.
    const std::optional<QString> folder = runningFolder();
    if (!folder) {
        m_checkedRun.clear();
        return;
    }
    // Steps within one run also arrive here, and the remembered folder spares them a new check.
    // Leaving the game clears it, so playing the same folder again checks it again.
    if (*folder == m_checkedRun)
        return;
    // Set before the check, so a findingsChanged listener that leads back here does not start a
    // second one.
    m_checkedRun = *folder;
    checkFolder(*folder);
}

} // namespace talevar
