#pragma once

#include "core/engine/random_source.h"
#include "core/engine/ultimate_game_engine.h"
#include "core/journal/run_journal.h"
#include "core/models/game_models.h"
#include "core/state/step_record.h"

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace talevar {

class CampaignStorageService;
class CharacterStorageService;

// The single session controller: owns the engine, which holds the running chapter run as one
// value (RunState), and publishes an immutable GameState once per operation (stateChanged),
// fully built. Content errors that end a start or a step are thrown to the caller with a
// message an author can act on; a step that throws publishes nothing. A step's progress is
// written on a background writer (one thread, in order), so the step never waits for the disk;
// a failed write is reported through saveFailed and play goes on.
//
// Dice: each run has one generator, seeded from the platform when the run begins and saved
// with the progress as seed and position, so a resumed or restored run rolls exactly what it
// would have rolled next.
class GameController : public QObject {
    Q_OBJECT
public:
    // `fixedDraws`, when given, makes every roll instead of the run's generator (tests); the
    // run's position still counts the rolls.
    GameController(std::shared_ptr<const CampaignStorageService> campaigns,
                   std::shared_ptr<const CharacterStorageService> characters, RandomSourceFactory fixedDraws = {},
                   QObject* parent = nullptr);
    ~GameController() override;

    const GameState& state() const { return m_state; }
    // The running chapter run; nothing before the first start.
    std::optional<RunState> run() const;

    // Every run started from now on rolls from this seed's first roll, a resumed run too,
    // instead of a platform seed or the saved position: a reproducible session.
    void setRunSeed(std::uint64_t seed);

    // Waits for the progress writes still under way, then reports their failures.
    void waitForSaves();
    // Whether progress writes are still under way. Unlike waitForSaves it neither blocks nor
    // ends the writer's thread, which otherwise stays for the next step however long it takes.
    bool savesPending() const { return m_writer.activeThreadCount() > 0; }

    // Starts (or resumes from the protagonist's saved progress) a chapter run and saves it.
    // Returns false, after logging, when the chapter has no story content. Throws
    // FormatError/ContentError for an unreadable story (nothing but the character is saved
    // then) and StateError when the run's node does not exist (the one snapshot published
    // then already says isInGame).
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
    // Resumes the last recorded session, if any, unless its run was completed. Returns true
    // when a run started.
    bool autoResumeLastSession();
    // Puts a run of the active campaign back (its chapter, node, player, moves and dice),
    // publishes it once and saves it. Returns false, changing nothing, when no campaign is
    // active or the run's chapter is not one of its chapters with a story; throws StateError,
    // changing nothing, when the run's node is not in its chapter.
    bool restore(const RunState& run);

    // Puts back `run` as restore does, marked as changed through the debug panel (RunState::debug,
    // kept in the saved progress and in every later journal entry), and records the changed run
    // in the journal. False, changing nothing, when no game is on screen or restore refuses.
    bool applyDebugEdit(RunState run);

    // How reloadChapter went.
    enum class Reload {
        NotRunning,  // no game is on screen, or `campaign` lacks the running chapter: nothing changed
        SameNode,    // the run goes on at its node with its state
        BackToStart, // the node is gone: the run begins the chapter again, as a restart does
    };
    // Puts the running run onto a new version of its chapter, read after an author edited its
    // files; `campaign` (read anew too) replaces the active one. Publishes once and saves like a
    // step, with no journal entry. Throws StateError, changing nothing, when the story cannot
    // show even its starting node.
    Reload reloadChapter(const CampaignManifest& campaign, std::shared_ptr<const StoryCampaign> story);

    // The journal every run from now on is recorded in (one entry per step, written by the
    // progress writer just before the step's progress); none: no history and no rewind.
    void setJournal(std::shared_ptr<RunJournal> journal);
    const std::shared_ptr<RunJournal>& journal() const { return m_journal; }
    // Whose journal the running run writes; invalid before a run.
    const JournalKey& journalKey() const { return m_journalKey; }
    // Entries the running run's journal holds once the queued writes land.
    qint64 journalLength() const { return m_journalLength; }

    // Rewinding. Returning to entry N puts back the run exactly as it was after that entry
    // (state, moves, dice, visited nodes, and the saved progress); the later entries leave the
    // journal. An empty reason means the return is allowed; else it says why not.
    QString returnBlockedReason(qint64 sequence) const;
    bool canUndo() const { return m_journalLength >= 2 && returnBlockedReason(m_journalLength - 2).isEmpty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // Takes back the last step; it can be taken again (redo) until another step is taken.
    bool undo();
    bool redo();
    // Returns to an earlier entry; what comes after it cannot be taken again by redo.
    bool returnTo(qint64 sequence);

signals:
    void stateChanged();
    // After a choice, a roll, a restart or a chapter change, just before that step's
    // stateChanged; state() and run() already hold the step's result.
    void stepTaken(const talevar::StepRecord& step);
    // "Progress could not be saved: <reason>", on the controller's thread.
    void saveFailed(const QString& message);

private:
    void publish(GameState next);
    // Makes the engine current, saves its run (the record goes into the published character)
    // and publishes `next` with that character, telling `step` first when there is one.
    void commitStep(std::unique_ptr<UltimateGameEngine> engine, GameState next, const std::optional<StepRecord>& step);
    // `base` showing the engine's run (campaign, chapter and isInGame as in `base`). Throws
    // StateError when the run's node is missing; nothing has changed then.
    static GameState snapshotOf(const GameState& base, const UltimateGameEngine& engine,
                                const std::optional<RollOutcome>& outcome);
    // A copy of the run's player whose character holds the run's progress record under `key`.
    static PlayerStatePtr playerWithProgress(const RunState& run, const QString& key);
    DicePosition diceForRun(const CampaignProgressRecord* saved) const;
    // `journalWork`, when given, runs on the writer first and is never skipped.
    void writeProgress(PlayerStatePtr shown, const QString& key, std::function<void()> journalWork = {});
    // The journal append recording `shown` after `step`, for the writer; `after` is the player
    // about to be published with it, and the player before the step the one published last.
    std::function<void()> journalAppend(const GameState& shown, const StepRecord& step, const PlayerStatePtr& after);
    // At a start: the journal made to agree with the run (later entries whose progress was
    // never saved go; a run it has no entry for gets a Start entry), or begun for a new run.
    void reconcileJournal(const GameState& shown, bool freshRun);
    bool restoreRun(const RunState& run, std::function<void()> journalWork);
    bool returnKeepingRedo(qint64 sequence);
    void reportSaveFailure(const QString& reason);
    void deliverSaveFailures();
    void advanceToNextChapter(const Choice& choice);
    void restartRun(const std::optional<Choice>& choice);
    std::shared_ptr<const StoryCampaign> readStory(const CampaignManifest& campaign, const ChapterManifest& chapter);

    std::shared_ptr<const CampaignStorageService> m_campaigns;
    std::shared_ptr<const CharacterStorageService> m_characters;
    RandomSourceFactory m_fixedDraws;
    std::optional<std::uint64_t> m_runSeed;

    GameState m_state;
    std::unique_ptr<UltimateGameEngine> m_engine;
    bool m_runSaveable = false; // false while a start has not built its first snapshot

    std::shared_ptr<RunJournal> m_journal;
    JournalKey m_journalKey;
    qint64 m_journalLength = 0;
    qint64 m_earliestReturn = 0;
    bool m_journalUsable = false; // the journal could be read at this run's start
    // Steps taken back by undo, the latest last, with the runs that follow them.
    struct TakenBack {
        JournalEntry entry;
        RunState run;
    };
    std::vector<TakenBack> m_redo;
    std::function<void()> m_pendingJournalWork; // handed to the next progress write
    PlayerStatePtr m_playerBeforeLast;          // the last journalled step's player before it
    bool m_recordNextRestore = false;            // restoreRun journals the run it puts back

    QThreadPool m_writer; // one thread: progress writes land in the order they were made
    std::atomic<quint64> m_latestSave{0};
    QMutex m_failureLock;
    QStringList m_failures; // written by the writer, delivered on the controller's thread
};

} // namespace talevar
