#include "core/state/game_controller.h"

#include "core/engine/engine_errors.h"
#include "core/engine/reserved_choice.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/story_loader.h"
#include "core/util/clock.h"
#include "core/util/log.h"

#include <limits>

namespace talevar {

namespace {

ChapterStart chapterStartOf(const PlayerState& state) {
    const Protagonist& p = state.protagonist;
    return ChapterStart{state.wealth, p.health.current, p.energy.current, state.inventory, state.flags};
}

// The player state a restart puts back: the chapter's start values on the given character.
PlayerState playerStateAt(const ChapterStart& start, const Protagonist& protagonist) {
    const Protagonist atStart = protagonist.copyWith(protagonist.health.copyWith(start.currentHp),
                                                     EnergyMeter{start.currentEnergy, protagonist.energy.max});
    return PlayerState(atStart, start.wealth, start.inventory, start.flags);
}

} // namespace

GameController::GameController(std::shared_ptr<const CampaignStorageService> campaigns,
                               std::shared_ptr<const CharacterStorageService> characters, RandomSourceFactory random,
                               QObject* parent)
    : QObject(parent), m_campaigns(std::move(campaigns)), m_characters(std::move(characters)),
      m_random(std::move(random)) {
    m_writer.setMaxThreadCount(1);
}

GameController::~GameController() {
    m_writer.waitForDone();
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

bool GameController::isCompletionFlagSet(const OrderedMap<QString, bool>& flags) {
    return flags.value(QStringLiteral("escaped_vault"), false) || flags.value(QStringLiteral("completed"), false);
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

bool GameController::startCampaignWithCharacter(const CampaignManifest& campaign, const ChapterManifest& chapter,
                                                const Protagonist& protagonist) {
    // The previous run's writes land before this run reads or writes the character.
    waitForSaves();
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

    // A restart returns to the chapter's start as saved with the progress. A record written
    // before that was kept has only its latest state, which then becomes the start.
    const ChapterStart chapterStart =
        (saved && saved->chapterStart)
            ? *saved->chapterStart
            : ChapterStart{wealth, hitPoints, protagonist.energy.current, inventory, flags};

    CampaignProgressRecord record;
    if (saved) {
        record = *saved;
    } else {
        record.currentChapter = chapter.path;
        record.currentNodeId = story->startingNode;
        record.visitedNodeIds = {story->startingNode};
        record.wealth = wealth;
        record.currentHp = hitPoints;
        record.inventory = inventory;
        record.flags = flags;
        record.lastPlayed = formatLocalTimestamp(currentLocalDateTime());
    }
    record.chapterStart = chapterStart;

    const QString key = campaign.campaignKey();
    OrderedMap<QString, CampaignProgressRecord> progress = protagonist.campaignProgress;
    progress.insert(key, record);
    const Protagonist updated =
        protagonist.copyWith(protagonist.health.copyWith(hitPoints), protagonist.energy.copyWith(), std::nullopt, progress);
    SaveResult written = m_characters->saveCharacter(updated);
    if (written.ok())
        written = m_characters->saveLastSession(updated.name, key);
    if (!written.ok())
        reportSaveFailure(written.error);

    auto live = std::make_shared<PlayerState>(updated, wealth, inventory, flags);

    m_story = story;
    m_startPlayerState = playerStateAt(chapterStart, updated);
    m_moveCount = saved ? saved->moves : 0;
    m_campaignFinished = false;
    m_runSaveable = false;

    m_engine = std::make_unique<UltimateGameEngine>(live, story, m_random);
    if (saved && !saved->currentNodeId.isEmpty()) {
        m_engine->setCurrentNodeId(saved->currentNodeId);
        m_engine->setVisitedNodeIds(saved->visitedNodeIds);
    }

    publish(m_state.copyWith(
        {.activeCampaign = campaign, .activeChapter = activeChapter, .playerState = live, .isInGame = true}));
    _syncState();
    m_runSaveable = true;
    _autoSaveProgress();
    return true;
}

std::optional<RollOutcome> GameController::makeChoice(const Choice& choice) {
    if (!m_engine)
        return std::nullopt;
    const ReservedChoice reserved = reservedChoiceOf(choice);
    if (reserved == ReservedChoice::RestartChapter) {
        resetGame();
        return std::nullopt;
    }
    if (m_moveCount < std::numeric_limits<int>::max()) // a counter at its limit stays there
        ++m_moveCount;
    if (reserved == ReservedChoice::NextChapter) {
        advanceToNextChapter(choice);
        return std::nullopt;
    }
    if (choice.type == QLatin1String("roll") && choice.rollDetails) {
        publish(m_state.copyWith({.isRolling = true}));
        std::optional<RollOutcome> outcome;
        m_engine->executeChoice(choice, [&outcome](const RollOutcome& o) { outcome = o; });
        publish(m_state.copyWith({.isRolling = false}));
        _syncState(outcome);
        _autoSaveProgress();
        return outcome;
    }
    m_engine->executeChoice(choice);
    _syncState();
    _autoSaveProgress();
    return std::nullopt;
}

void GameController::advanceToNextChapter(const Choice& choice) {
    for (const GameAction& action : choice.actions)
        m_engine->processAction(action);

    const std::optional<CampaignManifest>& campaign = m_state.activeCampaign;
    const ChapterManifest* current =
        (campaign && m_state.activeChapter) ? chapterNamed(*campaign, m_state.activeChapter->path) : nullptr;
    const qsizetype index = current ? current - campaign->chapters.constData() : -1;

    if (!campaign || index < 0 || index + 1 >= campaign->chapters.size()) {
        // Leaving the last chapter completes the campaign.
        _syncState();
        m_campaignFinished = true;
        exitToMenu();
        return;
    }

    const ChapterManifest next = campaign->chapters.at(index + 1);
    const std::shared_ptr<const StoryCampaign> story = readStory(*campaign, next);
    if (!story)
        throw ContentError(QStringLiteral("Chapter \"%1\" has no story content").arg(next.title));

    const PlayerStatePtr live = m_engine->playerState();
    auto engine = std::make_unique<UltimateGameEngine>(live, story, m_random);
    m_engine = std::move(engine);
    m_story = story;
    m_startPlayerState = live->copyWith(live->protagonist);
    publish(m_state.copyWith({.activeChapter = next, .story = story}));
    _syncState();
    _autoSaveProgress();
}

void GameController::resetGame() {
    if (!m_story || !m_startPlayerState)
        return;
    m_moveCount = 0;
    auto fresh = std::make_shared<PlayerState>(PlayerState::fromJson(m_startPlayerState->toJson()));
    m_engine = std::make_unique<UltimateGameEngine>(fresh, m_story, m_random);
    _syncState();
    _autoSaveProgress();
}

void GameController::exitToMenu() {
    // A start that failed before its first snapshot has nothing trustworthy to save.
    if (m_engine && m_runSaveable)
        _autoSaveProgress();
    // The library reads the characters next; it must find this run's progress on disk.
    waitForSaves();
    publish(m_state.copyWith({.isInGame = false}));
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
    return startCampaignWithCharacter(*campaign, campaign->chapters.first(), *hero);
}

void GameController::_syncState(const std::optional<RollOutcome>& outcome) {
    if (!m_engine)
        return;
    const StoryNode& node = m_engine->getCurrentNode();
    const PlayerStatePtr& player = m_engine->playerState();

    QString illustration = node.asset(QStringLiteral("illustration"));
    if (illustration.isEmpty())
        illustration = node.asset(QStringLiteral("background"));

    GameStateChanges changes;
    changes.story = m_engine->story();
    changes.playerState = player;
    changes.currentNodeId = m_engine->currentNodeId();
    changes.currentRoomName = node.roomName();
    changes.resolvedDescription = m_engine->getResolvedDescription();
    changes.moves = m_moveCount;
    changes.score = player->score();
    changes.illustrationAsset = m_state.resolveAsset(illustration).trimmed();
    changes.availableChoices = m_engine->getAvailableChoices();
    changes.allCurrentChoices = node.choices;
    changes.isRolling = false;
    changes.lastRollOutcome = outcome;
    changes.visitedNodeIds = m_engine->visitedNodeIds();
    publish(m_state.copyWith(changes));
}

void GameController::_autoSaveProgress() {
    if (!m_state.activeCampaign || !m_state.playerState)
        return;
    const PlayerStatePtr current = m_state.playerState; // keeps it alive past the publish below
    const PlayerState& player = *current;
    const Protagonist& protagonist = player.protagonist;
    const QString key = m_state.activeCampaign->campaignKey();

    CampaignProgressRecord record;
    record.currentChapter = m_state.activeChapter ? m_state.activeChapter->path : QString();
    record.currentNodeId = m_state.currentNodeId;
    record.visitedNodeIds = m_engine ? m_engine->visitedNodeIds() : m_state.visitedNodeIds;
    record.wealth = player.wealth;
    record.currentHp = protagonist.health.current;
    record.moves = m_moveCount;
    record.score = m_state.score;
    record.inventory = player.inventory;
    record.flags = player.flags;
    record.isCompleted = isCompletionFlagSet(player.flags) || m_campaignFinished;
    record.lastPlayed = formatLocalTimestamp(currentLocalDateTime());
    if (m_startPlayerState)
        record.chapterStart = chapterStartOf(*m_startPlayerState);

    OrderedMap<QString, CampaignProgressRecord> progress = protagonist.campaignProgress;
    progress.insert(key, std::move(record));
    // The published player state carries the character as saved (what
    // updateCharacterCampaignProgress would write). Nothing changes it after publishing (the
    // engine works on its own player state), so the writer reads that same object instead of
    // a copy of every campaign's progress.
    auto shown = std::make_shared<PlayerState>(player.copyWith(protagonist.copyWith({}, {}, {}, std::move(progress))));
    publish(m_state.copyWith({.playerState = shown}));

    // Each write holds the whole character, so one still waiting when a newer one is queued
    // is dropped.
    const quint64 generation = ++m_latestSave;
    std::shared_ptr<const PlayerState> forWriter = std::move(shown);
    m_writer.start([this, storage = m_characters, key, snapshot = std::move(forWriter), generation] {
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

} // namespace talevar
