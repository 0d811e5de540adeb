#pragma once

#include "core/engine/random_source.h"
#include "core/models/game_state.h"
#include "core/models/run_state.h"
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
// executes choices and actions, rolls dice. Holds the run (player state, node, visited nodes,
// moves, dice) by value and changes only its own copy; the chapter itself is read-only.
class UltimateGameEngine {
public:
    // Continues `run`: at its node with its visited nodes (repeats dropped), or, when it names
    // no node, at story->startingNode as the only visited node. Throws std::invalid_argument
    // for a null story. Every skill check and every formula that rolls takes one generator:
    // the run's own (its seed at its position, see seededRandomSource), or one made by
    // `random` when given (fixed draws in tests); either way the run's position counts it.
    UltimateGameEngine(RunState run, std::shared_ptr<const StoryCampaign> story, RandomSourceFactory random = {});
    // A new run of `player` at the starting node, with dice of seed 0.
    UltimateGameEngine(PlayerState player, std::shared_ptr<const StoryCampaign> story, RandomSourceFactory random = {});

    const RunState& run() const { return m_run; }
    const PlayerState& playerState() const { return m_run.player; }
    const std::shared_ptr<const StoryCampaign>& story() const { return m_story; }

    const QString& currentNodeId() const { return m_run.currentNodeId; }
    // For resuming a saved run; the id is not checked here (getCurrentNode reports it).
    void setCurrentNodeId(const QString& id) { m_run.currentNodeId = id; }
    // First-visit order, no repeats.
    const QStringList& visitedNodeIds() const { return m_run.visitedNodeIds; }
    // Replaces the visited nodes; a repeated id keeps its first position.
    void setVisitedNodeIds(const QStringList& ids);
    // One more choice taken; a count at its limit stays there.
    void countMove();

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
    // The generator for the next roll; advances the run's dice position.
    std::unique_ptr<RandomSource> nextSource();
    void enterNode(const QString& id);
    // Appends the id to the visited nodes unless it is already among them.
    void rememberVisit(const QString& id);
    void processActions(const QList<GameAction>& actions);
    RollOutcome rollCheck(const RollDetails& details);
    bool conditionsHold(const QStringList& conditions, const QStringList& itemIds) const;
    // Rolled amount of a damage or healing action: formula, else a whole JSON value, else 0.
    qint64 damageOrHealingAmount(const GameAction& action);

    RunState m_run;
    std::shared_ptr<const StoryCampaign> m_story;
    RandomSourceFactory m_random; // empty: the run's own generator
    QSet<QString> m_visitedLookup; // same ids as m_run.visitedNodeIds, for O(1) membership
};

} // namespace talevar
