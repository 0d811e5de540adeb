#include "core/state/game_controller.h"

#include "core/engine/engine_errors.h"
#include "core/engine/reserved_choice.h"
#include "core/journal/journal_recording.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/story_loader.h"
#include "core/util/clock.h"
#include "core/util/log.h"

namespace talevar {

GameController::GameController(std::shared_ptr<const CampaignStorageService> campaigns,
                               std::shared_ptr<const CharacterStorageService> characters,
                               RandomSourceFactory fixedDraws, QObject* parent)
    : QObject(parent), m_campaigns(std::move(campaigns)), m_characters(std::move(characters)),
      m_fixedDraws(std::move(fixedDraws)) {
    m_writer.setMaxThreadCount(1);
    // The thread waits for the next step however long the reader takes, rather than ending
    // after half a minute and being started again by the first step after every longer pause.
    m_writer.setExpiryTimeout(-1);
}

GameController::~GameController() {
    m_writer.waitForDone();
}

std::optional<RunState> GameController::run() const {
    if (!m_engine)
        return std::nullopt;
    return m_engine->run();
}

void GameController::setRunSeed(std::uint64_t seed) {
    m_runSeed = seed;
}

void GameController::waitForSaves() {
    m_writer.waitForDone();
    deliverSaveFailures();
}

void GameController::reportSaveFailure(const QString& reason) {
    emit saveFailed(QStringLiteral("Progress could not be saved: ") + reason);
}

void GameController::deliverSaveFailures() {
    QStringList failures;
    {
        QMutexLocker lock(&m_failureLock);
        failures.swap(m_failures);
    }
    for (const QString& reason : failures)
        reportSaveFailure(reason);
}

void GameController::publish(GameState next) {
    m_state = std::move(next);
    emit stateChanged();
}

std::shared_ptr<const StoryCampaign> GameController::readStory(const CampaignManifest& campaign,
                                                               const ChapterManifest& chapter) {
    const QByteArray text = loadChapterStoryText(campaign, chapter);
    if (text.isEmpty()) {
        logLine(QStringLiteral("[GameController] Could not find story content for chapter ") + chapter.title);
        return nullptr;
    }
    return std::make_shared<const StoryCampaign>(StoryCampaign::fromText(text));
}

DicePosition GameController::diceForRun(const CampaignProgressRecord* saved) const {
    if (m_runSeed)
        return DicePosition{*m_runSeed, 0};
    if (saved && saved->dice)
        return *saved->dice;
    return DicePosition{platformSeed(), 0};
}

PlayerStatePtr GameController::playerWithProgress(const RunState& run, const QString& key) {
    PlayerState shown = run.player;
    shown.protagonist.campaignProgress.insert(key, run.toProgressRecord(formatLocalTimestamp(currentLocalDateTime())));
    return std::make_shared<const PlayerState>(std::move(shown));
}

bool GameController::startCampaignWithCharacter(const CampaignManifest& campaign, const ChapterManifest& chapter,
                                                const Protagonist& chosen) {
    // The previous run's writes land before this run reads or writes the character.
    waitForSaves();
    // The run keeps the id the first save writes, so every later save writes the same one.
    const Protagonist protagonist = m_characters->withCharacterId(chosen);
    if (const SaveResult saved = m_characters->saveCharacter(protagonist); !saved.ok())
        reportSaveFailure(saved.error);

    const CampaignProgressRecord* saved = protagonist.progressFor(campaign.slug, campaign.id);
    // A saved run continues in the chapter it was in, whichever chapter the caller handed over.
    const ChapterManifest* savedChapter =
        (saved && !saved->currentChapter.isEmpty()) ? chapterNamed(campaign, saved->currentChapter) : nullptr;
    const ChapterManifest activeChapter = savedChapter ? *savedChapter : chapter;

    const std::shared_ptr<const StoryCampaign> story = readStory(campaign, activeChapter);
    if (!story)
        return false;

    int hitPoints = protagonist.health.current;
    QList<InventoryItem> inventory;
    qint64 wealth = 0;
    OrderedMap<QString, bool> flags;
    if (saved) {
        inventory = saved->inventory;
        wealth = saved->wealth;
        flags = saved->flags;
        if (saved->currentHp >= 1)
            hitPoints = saved->currentHp;
    } else if (const auto defaultHero = m_characters->loadCampaignDefaultCharacter(campaign)) {
        if (const CampaignProgressRecord* start = defaultHero->progressFor(campaign.slug, campaign.id)) {
            inventory = start->inventory;
            wealth = start->wealth;
            flags = start->flags;
        }
    }

    RunState run;
    // A restart returns to the chapter's start as saved with the progress. A record written
    // before that was kept has only its latest state, which then becomes the start.
    run.chapterStart = (saved && saved->chapterStart)
                           ? *saved->chapterStart
                           : ChapterStart{wealth, hitPoints, protagonist.energy.current, inventory, flags};
    run.player = PlayerState(protagonist.copyWith(protagonist.health.copyWith(hitPoints), protagonist.energy.copyWith()),
                             wealth, inventory, flags);
    run.chapter = activeChapter.path;
    if (saved && !saved->currentNodeId.isEmpty()) {
        run.currentNodeId = saved->currentNodeId;
        run.visitedNodeIds = saved->visitedNodeIds;
    }
    run.moves = saved ? saved->moves : 0;
    run.dice = diceForRun(saved);
    run.debug = saved && saved->debug;
    auto engine = std::make_unique<UltimateGameEngine>(std::move(run), story, m_fixedDraws);

    const QString key = campaign.campaignKey();
    const PlayerStatePtr shown = playerWithProgress(engine->run(), key);
    SaveResult written = m_characters->saveCharacter(shown->protagonist);
    if (written.ok())
        written = m_characters->saveLastSession(shown->protagonist.name, key);
    if (!written.ok())
        reportSaveFailure(written.error);

    m_engine = std::move(engine);
    m_runSaveable = false;
    const GameState entered = m_state.copyWith({.activeCampaign = campaign,
                                                .activeChapter = activeChapter,
                                                .story = story,
                                                .playerState = shown,
                                                .currentNodeId = m_engine->currentNodeId(),
                                                .isInGame = true});
    GameState next;
    try {
        next = snapshotOf(entered, *m_engine, std::nullopt);
    } catch (const StateError&) {
        // The run is entered but cannot be shown: the snapshot names its story and the node it
        // lacks (the other fields are the previous snapshot's), and nothing more is saved.
        publish(entered);
        throw;
    }
    m_runSaveable = true;
    m_journalKey = JournalKey{protagonist.id.isEmpty() ? protagonist.name : protagonist.id, key};
    reconcileJournal(next, saved == nullptr);
    // What was just written is what the snapshot carries; no second write is needed.
    publish(std::move(next));
    return true;
}

std::optional<RollOutcome> GameController::makeChoice(const Choice& choice) {
    if (!m_engine)
        return std::nullopt;
    const ReservedChoice reserved = reservedChoiceOf(choice);
    if (reserved == ReservedChoice::RestartChapter) {
        restartRun(choice);
        return std::nullopt;
    }
    m_engine->countMove();
    if (reserved == ReservedChoice::NextChapter) {
        advanceToNextChapter(choice);
        return std::nullopt;
    }
    const QString nodeBefore = m_engine->currentNodeId();
    std::optional<RollOutcome> rolled;
    m_engine->executeChoice(choice, [&rolled](const RollOutcome& o) { rolled = o; });
    // Only a "roll" choice reports its check; another type with roll details rolls unseen.
    const std::optional<RollOutcome> outcome =
        (choice.type == QLatin1String("roll") && choice.rollDetails) ? rolled : std::nullopt;
    GameState next = snapshotOf(m_state, *m_engine, outcome);

    StepRecord step;
    step.kind = rolled ? StepRecord::Kind::Roll : StepRecord::Kind::Choice;
    step.choice = choice;
    step.roll = rolled;
    step.nodeBefore = nodeBefore;
    step.nodeAfter = m_engine->currentNodeId();
    step.chapterBefore = step.chapterAfter = m_engine->run().chapter;
    commitStep(nullptr, std::move(next), step);
    return outcome;
}

void GameController::advanceToNextChapter(const Choice& choice) {
    const QString nodeBefore = m_engine->currentNodeId();
    const QString chapterBefore = m_engine->run().chapter;
    for (const GameAction& action : choice.actions)
        m_engine->processAction(action);

    const std::optional<CampaignManifest>& campaign = m_state.activeCampaign;
    const ChapterManifest* current =
        (campaign && m_state.activeChapter) ? chapterNamed(*campaign, m_state.activeChapter->path) : nullptr;
    const qsizetype index = current ? current - campaign->chapters.constData() : -1;

    StepRecord step;
    step.kind = StepRecord::Kind::NextChapter;
    step.choice = choice;
    step.nodeBefore = nodeBefore;
    step.chapterBefore = chapterBefore;

    if (!campaign || index < 0 || index + 1 >= campaign->chapters.size()) {
        // Leaving the last chapter completes the campaign and leaves the game.
        RunState finished = m_engine->run();
        finished.campaignFinished = true;
        auto engine = std::make_unique<UltimateGameEngine>(std::move(finished), m_engine->story(), m_fixedDraws);
        GameState next = snapshotOf(m_state.copyWith({.isInGame = false}), *engine, std::nullopt);
        step.nodeAfter = engine->currentNodeId();
        step.chapterAfter = engine->run().chapter;
        commitStep(std::move(engine), std::move(next), step);
        return;
    }

    const ChapterManifest nextChapter = campaign->chapters.at(index + 1);
    const std::shared_ptr<const StoryCampaign> story = readStory(*campaign, nextChapter);
    if (!story)
        throw ContentError(QStringLiteral("Chapter \"%1\" has no story content").arg(nextChapter.title));
    auto engine =
        std::make_unique<UltimateGameEngine>(m_engine->run().enteringChapter(nextChapter.path), story, m_fixedDraws);
    GameState next =
        snapshotOf(m_state.copyWith({.activeChapter = nextChapter, .story = story}), *engine, std::nullopt);
    step.nodeAfter = engine->currentNodeId();
    step.chapterAfter = engine->run().chapter;
    commitStep(std::move(engine), std::move(next), step);
}

void GameController::resetGame() {
    restartRun(std::nullopt);
}

void GameController::restartRun(const std::optional<Choice>& choice) {
    if (!m_engine)
        return;
    auto engine = std::make_unique<UltimateGameEngine>(m_engine->run().restarted(), m_engine->story(), m_fixedDraws);
    GameState next = snapshotOf(m_state, *engine, std::nullopt);
    StepRecord step;
    step.kind = StepRecord::Kind::Restart;
    step.choice = choice;
    step.nodeBefore = m_engine->currentNodeId();
    step.nodeAfter = engine->currentNodeId();
    step.chapterBefore = step.chapterAfter = engine->run().chapter;
    commitStep(std::move(engine), std::move(next), step);
}

bool GameController::restore(const RunState& run) {
    return restoreRun(run, {});
}

bool GameController::applyDebugEdit(RunState run) {
    if (!m_engine || !m_state.isInGame)
        return false;
    run.debug = true;
    // The edit is a new point of the run, which no step leads to: the journal records it as
    // one (marked debug), so the history shows where the run was changed.
    m_recordNextRestore = true;
    const bool done = restoreRun(run, {});
    m_recordNextRestore = false;
    return done;
}

bool GameController::restoreRun(const RunState& run, std::function<void()> journalWork) {
    if (!m_state.activeCampaign)
        return false;
    const CampaignManifest& campaign = *m_state.activeCampaign;
    const ChapterManifest* chapter = chapterNamed(campaign, run.chapter);
    if (!chapter)
        return false;
    std::shared_ptr<const StoryCampaign> story;
    if (m_engine && m_state.activeChapter && m_state.activeChapter->path == chapter->path)
        story = m_engine->story();
    else
        story = readStory(campaign, *chapter);
    if (!story)
        return false;
    auto engine = std::make_unique<UltimateGameEngine>(run, story, m_fixedDraws);
    GameState next = snapshotOf(m_state.copyWith({.activeChapter = *chapter, .story = story}), *engine, std::nullopt);
    if (m_recordNextRestore && !journalWork && m_journal && m_journalUsable && m_journalKey.isValid()) {
        const qint64 sequence = m_journalLength++;
        journalWork = [journal = m_journal, key = m_journalKey, next, run = engine->run(), sequence] {
            JournalEntry entry = journalEntryFor(next, run, nullptr, nullptr);
            entry.sequence = sequence;
            journal->append(key, entry, run);
        };
    }
    m_pendingJournalWork = std::move(journalWork);
    commitStep(std::move(engine), std::move(next), std::nullopt);
    return true;
}

GameController::Reload GameController::reloadChapter(const CampaignManifest& campaign,
                                                     std::shared_ptr<const StoryCampaign> story) {
    if (!m_engine || !m_state.isInGame || !story)
        return Reload::NotRunning;
    RunState run = m_engine->run();
    const ChapterManifest* chapter = chapterNamed(campaign, run.chapter);
    if (!chapter)
        return Reload::NotRunning;
    const bool keepsNode = story->nodes.contains(run.currentNodeId);
    if (!keepsNode)
        run = run.restarted();
    auto engine = std::make_unique<UltimateGameEngine>(std::move(run), story, m_fixedDraws);
    GameState next = snapshotOf(m_state.copyWith({.activeCampaign = campaign, .activeChapter = *chapter, .story = story}),
                                *engine, std::nullopt);
    commitStep(std::move(engine), std::move(next), std::nullopt);
    return keepsNode ? Reload::SameNode : Reload::BackToStart;
}

void GameController::exitToMenu() {
    GameState next = m_state.copyWith({.isInGame = false});
    // A start that failed before its first snapshot has nothing trustworthy to save.
    if (m_engine && m_runSaveable && m_state.activeCampaign) {
        const QString key = m_state.activeCampaign->campaignKey();
        PlayerStatePtr shown = playerWithProgress(m_engine->run(), key);
        next = next.copyWith({.playerState = shown});
        writeProgress(std::move(shown), key);
    }
    // The library reads the characters next; it must find this run's progress on disk.
    waitForSaves();
    publish(std::move(next));
}

bool GameController::autoResumeLastSession() {
    const std::optional<LastSession> last = m_characters->getLastSession();
    if (!last)
        return false;
    const QList<CampaignManifest> campaigns = m_campaigns->loadAllInstalledCampaigns();
    if (campaigns.isEmpty())
        return false;
    const CampaignManifest* campaign = nullptr;
    for (const CampaignManifest& c : campaigns)
        if (!campaign && c.campaignKey() == last->lastCampaignId)
            campaign = &c;
    for (const CampaignManifest& c : campaigns)
        if (!campaign && c.id == last->lastCampaignId)
            campaign = &c;
    if (!campaign)
        campaign = &campaigns.first();
    if (campaign->chapters.isEmpty())
        return false;

    const QList<Protagonist> characters = m_characters->loadAllCharacters();
    if (characters.isEmpty())
        return false;
    const Protagonist* hero = &characters.first();
    for (const Protagonist& p : characters) {
        if (p.name == last->lastCharacter) {
            hero = &p;
            break;
        }
    }
    // A completed run has been seen to its end: the library opens instead of its last passage.
    if (const CampaignProgressRecord* record = hero->progressFor(campaign->slug, campaign->id);
        record && record->isCompleted)
        return false;
    return startCampaignWithCharacter(*campaign, campaign->chapters.first(), *hero);
}

GameState GameController::snapshotOf(const GameState& base, const UltimateGameEngine& engine,
                                     const std::optional<RollOutcome>& outcome) {
    const StoryNode& node = engine.getCurrentNode();
    QString illustration = node.asset(QStringLiteral("illustration"));
    if (illustration.isEmpty())
        illustration = node.asset(QStringLiteral("background"));

    const RunState& run = engine.run();
    GameStateChanges changes;
    changes.story = engine.story();
    changes.currentNodeId = run.currentNodeId;
    changes.currentRoomName = node.roomName();
    changes.resolvedDescription = engine.getResolvedDescription();
    changes.moves = run.moves;
    changes.score = run.score();
    changes.illustrationAsset = base.resolveAsset(illustration).trimmed();
    changes.availableChoices = engine.getAvailableChoices();
    changes.allCurrentChoices = node.choices;
    changes.isRolling = false;
    changes.lastRollOutcome = outcome;
    changes.visitedNodeIds = run.visitedNodeIds;
    return base.copyWith(changes);
}

void GameController::commitStep(std::unique_ptr<UltimateGameEngine> engine, GameState next,
                                const std::optional<StepRecord>& step) {
    if (engine)
        m_engine = std::move(engine);
    m_runSaveable = true;
    const bool leaving = m_state.isInGame && !next.isInGame;
    std::function<void()> journalWork = std::move(m_pendingJournalWork);
    m_pendingJournalWork = nullptr;
    const QString key = next.activeCampaign ? next.activeCampaign->campaignKey() : QString();
    PlayerStatePtr shown = next.activeCampaign ? playerWithProgress(m_engine->run(), key) : nullptr;
    if (step) {
        // A new step: what undo took back can no longer be taken again.
        m_redo.clear();
        journalWork = journalAppend(next, *step, shown);
    }
    if (next.activeCampaign) {
        next = next.copyWith({.playerState = shown});
        writeProgress(std::move(shown), key, std::move(journalWork));
    }
    // Leaving the game: the library reads the characters next and must find this run on disk.
    if (leaving)
        waitForSaves();
    m_state = std::move(next);
    if (step)
        emit stepTaken(*step);
    emit stateChanged();
}

void GameController::writeProgress(PlayerStatePtr shown, const QString& key, std::function<void()> journalWork) {
    // Each write holds the whole character, so one still waiting when a newer one is queued
    // is dropped. Nothing changes a published player state, so the writer reads that same
    // object instead of a copy of every campaign's progress. A journal entry is never dropped,
    // and lands before its step's progress: a journal ahead of the progress is cut back at the
    // next start.
    const quint64 generation = ++m_latestSave;
    m_writer.start([this, storage = m_characters, key, snapshot = std::move(shown), generation,
                    journalWork = std::move(journalWork)] {
        if (journalWork)
            journalWork();
        if (generation != m_latestSave.load())
            return;
        const Protagonist& saved = snapshot->protagonist;
        SaveResult written = storage->saveCharacter(saved);
        if (written.ok())
            written = storage->saveLastSession(saved.name, key);
        if (written.ok())
            return;
        {
            QMutexLocker lock(&m_failureLock);
            m_failures.append(written.error);
        }
        // The destructor waits for this thread, so the controller outlives the call.
        QMetaObject::invokeMethod(this, &GameController::deliverSaveFailures, Qt::QueuedConnection);
    });
}

void GameController::setJournal(std::shared_ptr<RunJournal> journal) {
    waitForSaves();
    m_journal = std::move(journal);
    m_journalUsable = false;
    m_journalLength = 0;
    m_redo.clear();
}

std::function<void()> GameController::journalAppend(const GameState& shown, const StepRecord& step,
                                                    const PlayerStatePtr& after) {
    if (!m_journal || !m_journalUsable || !m_journalKey.isValid())
        return {};
    const qint64 sequence = m_journalLength++;
    const RunState& run = m_engine->run();
    JournalEntry entry = journalEntryShown(shown, run, &step);
    if (entry.noReturn)
        m_earliestReturn = sequence;
    if (!after)
        return {};
    // The players before and after the step are published ones (every commit publishes the
    // engine's player, with the run's progress added, which the journal does not keep), and
    // nothing changes them: the writer reads them where they are, as the progress write reads
    // the one after. Only the rest of the run is copied here, and the writer, which touches none
    // of the objects this thread goes on using, completes the entry.
    RunState rest = run.withoutPlayer();
    // Held until the next step, so that this thread rather than the writer lets the player
    // before go once nothing shows it (the writer has long finished with it by then).
    m_playerBeforeLast = m_state.playerState;
    return [journal = m_journal, key = m_journalKey, entry = std::move(entry), rest = std::move(rest), after,
            before = m_state.playerState]() mutable {
        completeJournalEntry(entry, *after, before.get());
        journal->append(key, std::move(entry), rest, *after);
    };
}

void GameController::reconcileJournal(const GameState& shown, bool freshRun) {
    m_redo.clear();
    m_journalLength = 0;
    m_earliestReturn = 0;
    m_journalUsable = m_journal && m_journal->isAvailable();
    if (!m_journalUsable)
        return;
    const RunState& run = m_engine->run();
    if (freshRun) {
        m_journal->truncateAfter(m_journalKey, -1);
    } else {
        // The entry whose run the saved progress holds is the journal's last one. Entries after
        // it were written, but the application stopped before their progress was saved.
        const CampaignProgressRecord saved = run.toProgressRecord(QString());
        const qint64 count = m_journal->count(m_journalKey);
        constexpr qint64 kLookBack = 8; // the writer is at most a few steps behind
        for (qint64 i = count - 1; i >= 0 && i >= count - kLookBack; --i) {
            const std::optional<RunState> kept = m_journal->runAt(m_journalKey, i);
            if (kept && kept->toProgressRecord(QString()) == saved) {
                m_journal->truncateAfter(m_journalKey, i);
                m_journalLength = i + 1;
                m_earliestReturn = m_journal->earliestReturn(m_journalKey);
                return;
            }
        }
        // Nothing to continue from: the history so far stays readable, and this run is a new
        // point to return to.
        m_journalLength = count;
        m_earliestReturn = m_journal->earliestReturn(m_journalKey);
    }
    JournalEntry entry = journalEntryFor(shown, run, nullptr, nullptr);
    entry.sequence = m_journalLength++;
    m_journal->append(m_journalKey, entry, run);
    // Nothing earlier is a state this run can be put back into exactly.
    m_earliestReturn = entry.sequence;
}

QString GameController::returnBlockedReason(qint64 sequence) const {
    if (!m_engine || !m_state.isInGame)
        return QStringLiteral("No run is under way.");
    if (!m_journal || !m_journalUsable)
        return QStringLiteral("This run has no journal to return through.");
    if (m_state.activeCampaign && !m_state.activeCampaign->rewindAllowed)
        return QStringLiteral("This campaign does not allow taking choices back.");
    if (sequence < 0 || sequence >= m_journalLength - 1)
        return QStringLiteral("That is the latest point of the run.");
    if (sequence < m_earliestReturn)
        return QStringLiteral("The story does not allow returning to before a point of no return.");
    return QString();
}

bool GameController::returnTo(qint64 sequence) {
    if (!returnBlockedReason(sequence).isEmpty())
        return false;
    const std::vector<TakenBack> redo = std::move(m_redo);
    m_redo.clear();
    if (returnKeepingRedo(sequence))
        return true;
    m_redo = redo;
    return false;
}

bool GameController::returnKeepingRedo(qint64 sequence) {
    waitForSaves();
    std::optional<RunState> run = m_journal->runAt(m_journalKey, sequence);
    if (!run)
        return false;
    // The character's progress in every campaign lives in its file, not in the journal.
    run->player.protagonist.campaignProgress = m_engine->run().player.protagonist.campaignProgress;
    // Set before the publication, so that what watches it sees the journal as it will be.
    const qint64 length = std::exchange(m_journalLength, sequence + 1);
    if (restoreRun(*run, [journal = m_journal, key = m_journalKey, sequence] { journal->truncateAfter(key, sequence); }))
        return true;
    m_journalLength = length;
    return false;
}

bool GameController::undo() {
    if (!canUndo())
        return false;
    waitForSaves();
    const qint64 last = m_journalLength - 1;
    const std::optional<JournalEntry> entry = m_journal->entry(m_journalKey, last);
    const std::optional<RunState> after = m_journal->runAt(m_journalKey, last);
    if (!entry || !after)
        return false;
    m_redo.push_back(TakenBack{*entry, *after});
    if (returnKeepingRedo(last - 1))
        return true;
    m_redo.pop_back();
    return false;
}

bool GameController::redo() {
    if (m_redo.empty() || !m_engine || !m_journal)
        return false;
    TakenBack again = m_redo.back();
    again.run.player.protagonist.campaignProgress = m_engine->run().player.protagonist.campaignProgress;
    JournalEntry entry = again.entry;
    entry.sequence = m_journalLength;
    const qint64 earliest = m_earliestReturn;
    m_redo.pop_back();
    ++m_journalLength;
    if (entry.noReturn)
        m_earliestReturn = entry.sequence;
    if (restoreRun(again.run,
                   [journal = m_journal, key = m_journalKey, entry, run = again.run] { journal->append(key, entry, run); }))
        return true;
    --m_journalLength;
    m_earliestReturn = earliest;
    m_redo.push_back(std::move(again));
    return false;
}

} // namespace talevar
