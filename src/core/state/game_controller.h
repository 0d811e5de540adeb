#pragma once

#include "core/engine/random_source.h"
#include "core/engine/ultimate_game_engine.h"
#include "core/models/game_models.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>

namespace talevar {

class CampaignStorageService;
class CharacterStorageService;

// The single session controller: owns the engine of the running chapter, the loaded story,
// the live player state and the copy restarts begin from, and publishes an immutable
// GameState after every change (stateChanged). Content errors that end a start or a step
// are thrown to the caller with a message an author can act on. A step's progress is written
// on a background writer (one thread, in order), so the step never waits for the disk; a
// failed write is reported through saveFailed and play goes on.
class GameController : public QObject {
    Q_OBJECT
public:
    GameController(std::shared_ptr<const CampaignStorageService> campaigns,
                   std::shared_ptr<const CharacterStorageService> characters,
                   RandomSourceFactory random = platformRandomSourceFactory(), QObject* parent = nullptr);
    ~GameController() override;

    const GameState& state() const { return m_state; }

    // Waits for the progress writes still under way, then reports their failures.
    void waitForSaves();

    // Starts (or resumes from the protagonist's saved progress) a chapter run and saves it.
    // Returns false, after logging, when the chapter has no story content. Throws
    // FormatError/ContentError for an unreadable story (nothing but the character is saved
    // then) and StateError when the run's node does not exist (the snapshot already says
    // isInGame then).
    bool startCampaignWithCharacter(const CampaignManifest& campaign, const ChapterManifest& chapter,
                                    const Protagonist& protagonist);
    // Takes one choice; returns the check's outcome for a "roll" choice with roll details.
    // Progress is saved after every completed step; a step that throws saves nothing.
    std::optional<RollOutcome> makeChoice(const Choice& choice);
    // Restarts the running chapter from the state it began with. That state is saved with the
    // progress, so a run resumed after the application was closed restarts from it too.
    void resetGame();
    // Leaves the in-game screens; the run stays in memory and its progress is saved.
    void exitToMenu();
    // Resumes the last recorded session, if any. Returns true when a run started.
    bool autoResumeLastSession();

    // The campaign is complete when one of these flags is true.
    static bool isCompletionFlagSet(const OrderedMap<QString, bool>& flags);

signals:
    void stateChanged();
    // "Progress could not be saved: <reason>", on the controller's thread.
    void saveFailed(const QString& message);

private:
    void publish(GameState next);
    void _syncState(const std::optional<RollOutcome>& outcome = std::nullopt);
    void _autoSaveProgress();
    void reportSaveFailure(const QString& reason);
    void deliverSaveFailures();
    void advanceToNextChapter(const Choice& choice);
    std::shared_ptr<const StoryCampaign> readStory(const CampaignManifest& campaign, const ChapterManifest& chapter);

    std::shared_ptr<const CampaignStorageService> m_campaigns;
    std::shared_ptr<const CharacterStorageService> m_characters;
    RandomSourceFactory m_random;

    GameState m_state;
    std::unique_ptr<UltimateGameEngine> m_engine;
    std::shared_ptr<const StoryCampaign> m_story;
    std::optional<PlayerState> m_startPlayerState;
    int m_moveCount = 0;
    bool m_campaignFinished = false; // set when next_chapter leaves the last chapter
    bool m_runSaveable = false;      // false while a start has not rebuilt its first snapshot

    QThreadPool m_writer; // one thread: progress writes land in the order they were made
    std::atomic<quint64> m_latestSave{0};
    QMutex m_failureLock;
    QStringList m_failures; // written by the writer, delivered on the controller's thread
};

} // namespace talevar
