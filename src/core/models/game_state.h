#pragma once

#include "core/models/campaign_models.h"
#include "core/models/character_models.h"
#include "core/models/story_models.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace talevar {

// The player's side of one chapter run. The engine changes its own copy (inside its RunState);
// every snapshot holds a copy of its own that nothing changes after publishing.
struct PlayerState {
    Protagonist protagonist;
    qint64 wealth = 0;
    QList<InventoryItem> inventory;
    OrderedMap<QString, bool> flags;

    PlayerState() = default;
    PlayerState(Protagonist p, qint64 w, QList<InventoryItem> inv, OrderedMap<QString, bool> f)
        : protagonist(std::move(p)), wealth(w), inventory(std::move(inv)), flags(std::move(f)) {}

    // Same wealth, inventory and flags (fresh collections) with another protagonist.
    PlayerState copyWith(const Protagonist& newProtagonist) const {
        return PlayerState(newProtagonist, wealth, inventory, flags);
    }
    Json toJson() const;
    // "protagonist" is required; flags are true only for JSON true.
    static PlayerState fromJson(const Json& json, const QString& path = {});

    // Ids of the inventory items, in inventory order.
    QStringList itemIds() const;
    // 50 points for every true flag.
    int score() const;

    bool operator==(const PlayerState&) const = default;
};

// A published player state: shared by snapshots, changed by no one.
using PlayerStatePtr = std::shared_ptr<const PlayerState>;

// The result of one skill check.
struct RollOutcome {
    int naturalRoll = 0;
    int attributeModifier = 0;
    int skillBonus = 0;
    int total = 0;
    bool success = false;
    bool operator==(const RollOutcome&) const = default;
};

struct GameState;

// Arguments of GameState::copyWith: an unset field keeps the current value.
// Fields follow GameState's order, so designated initializers read naturally.
struct GameStateChanges {
    std::optional<CampaignManifest> activeCampaign = {};
    std::optional<ChapterManifest> activeChapter = {};
    std::shared_ptr<const StoryCampaign> story = {};
    PlayerStatePtr playerState = {};
    std::optional<QString> currentNodeId = {};
    std::optional<QString> currentRoomName = {};
    std::optional<QString> resolvedDescription = {};
    std::optional<int> moves = {};
    std::optional<int> score = {};
    std::optional<QString> illustrationAsset = {};
    std::optional<QList<Choice>> availableChoices = {};
    std::optional<QList<Choice>> allCurrentChoices = {};
    std::optional<RollOutcome> lastRollOutcome = {};
    std::optional<bool> isRolling = {};
    std::optional<bool> isInGame = {};
    std::optional<QStringList> visitedNodeIds = {};
};

// Immutable snapshot of the session that every screen shows; its player state is a copy made
// for publishing, which no one changes.
struct GameState {
    std::optional<CampaignManifest> activeCampaign;
    std::optional<ChapterManifest> activeChapter;
    std::shared_ptr<const StoryCampaign> story;
    PlayerStatePtr playerState;
    QString currentNodeId;
    QString currentRoomName;
    QString resolvedDescription;
    int moves = 0;
    int score = 0;
    QString illustrationAsset;
    QList<Choice> availableChoices;
    QList<Choice> allCurrentChoices;
    std::optional<RollOutcome> lastRollOutcome;
    bool isRolling = false;
    bool isInGame = false;
    QStringList visitedNodeIds; // first-visit order, no repeats

    GameState copyWith(const GameStateChanges& changes) const;
    // Turns an asset reference of a node or item into a loadable path; empty means none.
    QString resolveAsset(const QString& asset) const;
};

} // namespace talevar
