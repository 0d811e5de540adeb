#pragma once

#include "core/engine/random_source.h"
#include "core/models/game_state.h"
#include "core/models/story_models.h"
#include "core/util/ordered_map.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace talevar {

// Runs one chapter for one player: resolves the current node, evaluates conditions,
// executes choices and actions, rolls dice. Shares the live PlayerState with the
// controller and changes it in place; the chapter itself is read-only.
class UltimateGameEngine {
public:
    // Starts at story->startingNode, which becomes the only visited node. Throws
    // std::invalid_argument when either pointer is null. Every skill check and every
    // formula that rolls draws from a new source made by `random`.
    UltimateGameEngine(PlayerStatePtr playerState, std::shared_ptr<const StoryCampaign> story,
                       RandomSourceFactory random = platformRandomSourceFactory());

    const PlayerStatePtr& playerState() const { return m_playerState; }
    const std::shared_ptr<const StoryCampaign>& story() const { return m_story; }

    const QString& currentNodeId() const { return m_currentNodeId; }
    // For resuming a saved run; the id is not checked here (getCurrentNode reports it).
    void setCurrentNodeId(const QString& id) { m_currentNodeId = id; }
    // First-visit order, no repeats.
    const QStringList& visitedNodeIds() const { return m_visitedNodeIds; }
    // Replaces the visited nodes; a repeated id keeps its first position.
    void setVisitedNodeIds(const QStringList& ids);

    // Throws StateError "StoryNode <id> not found inside story campaign." when the chapter
    // has no node under currentNodeId.
    const StoryNode& getCurrentNode() const;

    // The condition language: "always" or empty, flags.x, !flags.x,
    // inventory.items.includes('id'), joined by "&&" (loosest) and "||". Never fails:
    // unrecognised terms are true.
    static bool evaluateCondition(const QString& condition, const OrderedMap<QString, bool>& flags,
                                  const QStringList& itemIds);

    // The texts of the current node's segments whose conditions hold, joined with nothing
    // between them; the node's plain text when it has no segments. Throws StateError.
    QString getResolvedDescription() const;
    // True when every condition of the choice holds for the current player state.
    bool isChoiceAvailable(const Choice& choice) const;
    // The current node's available choices in node order. Throws StateError.
    QList<Choice> getAvailableChoices() const;

    // Applies the choice's actions, then moves (navigate) or rolls a skill check, applies
    // its branch actions, moves to the branch node and hands the outcome to `onOutcome`.
    // Returns the new currentNodeId. Throws ContentError, naming the choice, when a
    // navigate choice has no target or a check has no roll details; the choice's actions
    // stay applied and the engine does not move. A RangeError from a formula stops the
    // step where it happens.
    QString executeChoice(const Choice& choice, const std::function<void(const RollOutcome&)>& onOutcome = {});
    // Applies one action to the player state; unknown types and missing keys do nothing.
    // Throws RangeError from the action's formula.
    void processAction(const GameAction& action);
    // Rolls a dice formula such as 2d6+1, d8 or 3d1-1; other text is read as a whole
    // number, or 0. Throws RangeError for 0 or more than 2^32 sides, more than 10000 dice,
    // or a modifier outside 64 bits.
    qint64 parseFormula(const QString& formula);

private:
    void enterNode(const QString& id);
    // Appends the id to the visited nodes unless it is already among them.
    void rememberVisit(const QString& id);
    void processActions(const QList<GameAction>& actions);
    RollOutcome rollCheck(const RollDetails& details);
    bool conditionsHold(const QStringList& conditions, const QStringList& itemIds) const;
    // Rolled amount of a damage or healing action: formula, else a whole JSON value, else 0.
    qint64 damageOrHealingAmount(const GameAction& action);

    PlayerStatePtr m_playerState;
    std::shared_ptr<const StoryCampaign> m_story;
    RandomSourceFactory m_random;
    QString m_currentNodeId;
    QStringList m_visitedNodeIds;
    QSet<QString> m_visitedLookup; // same ids as m_visitedNodeIds, for O(1) membership
};

} // namespace talevar
