/*
 * Plays a chapter as a state machine over one run record: a choice's actions change the player,
 * then a direct move or a skill check picks the next node, and entering it records the visit.
 * Descriptions and available choices are worked out from the same player state without changing
 * it. Checks and dice formulas get their generators through one function that advances the run's
 * dice position, so the order in which things roll affects the results. The visited list and its
 * lookup set have to change together.
 */
#include "core/engine/ultimate_game_engine.h"

#include "core/engine/condition_language.h"
#include "core/engine/dice_formula.h"
#include "core/engine/engine_errors.h"
#include "core/engine/whole_numbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace talevar {

UltimateGameEngine::UltimateGameEngine(RunState run, std::shared_ptr<const StoryCampaign> story,
                                       RandomSourceFactory random)
    : m_run(std::move(run)), m_story(std::move(story)), m_random(std::move(random)) {
    if (!m_story)
        throw std::invalid_argument("UltimateGameEngine needs a story");
    // An empty node id marks a new run, so any visited ids it carries are dropped before the
    // starting node is entered. The lookup is still empty here.
    if (m_run.currentNodeId.isEmpty()) {
        m_run.visitedNodeIds.clear();
        enterNode(m_story->startingNode);
    } else {
        // Passing the run its own list fills the lookup and drops repeats: a, b, a becomes a, b.
        setVisitedNodeIds(m_run.visitedNodeIds);
    }
}

UltimateGameEngine::UltimateGameEngine(PlayerState player, std::shared_ptr<const StoryCampaign> story,
                                       RandomSourceFactory random)
    : UltimateGameEngine(RunState{.player = std::move(player)}, std::move(story), std::move(random)) {}

void UltimateGameEngine::setVisitedNodeIds(const QStringList& ids) {
    // A shared copy first: `ids` may be our own list, which clear() would empty.
    const QStringList source = ids;
    m_run.visitedNodeIds.clear();
    // A stale lookup would make rememberVisit take old ids for listed ones and leave them out of
    // the new list.
    m_visitedLookup.clear();
    m_visitedLookup.reserve(source.size());
    for (const QString& id : source)
        rememberVisit(id);
}

// Separate from executeChoice, which leaves the count alone. Stopping at the limit avoids signed
// overflow, which is undefined behaviour.
void UltimateGameEngine::countMove() {
    if (m_run.moves < std::numeric_limits<int>::max())
        ++m_run.moves;
}

// The reference points into the shared story, so it is usable only while something keeps that
// story alive.
const StoryNode& UltimateGameEngine::getCurrentNode() const {
    if (const StoryNode* node = m_story->nodes.find(m_run.currentNodeId))
        return *node;
    throw StateError(QStringLiteral("StoryNode ") + m_run.currentNodeId +
                     QStringLiteral(" not found inside story campaign."));
}

bool UltimateGameEngine::evaluateCondition(const QString& condition, const OrderedMap<QString, bool>& flags,
                                           const QStringList& itemIds) {
    return evaluateConditionText(condition, flags, itemIds);
}

// Segments replace the plain text entirely: when a node has segments and none of them holds, the
// result is empty, not node.text.
QString UltimateGameEngine::getResolvedDescription() const {
    const StoryNode& node = getCurrentNode();
    if (node.descriptionSegments.isEmpty())
        return node.text;
    const QStringList itemIds = m_run.player.itemIds();
    QString text;
    for (const DescriptionSegment& segment : node.descriptionSegments)
        if (evaluateCondition(segment.condition, m_run.player.flags, itemIds))
            text += segment.text;
    return text;
}

// An empty list holds, and testing stops at the first condition that fails. The caller passes the
// item ids so that a loop over many choices collects them once.
bool UltimateGameEngine::conditionsHold(const QStringList& conditions, const QStringList& itemIds) const {
    return std::all_of(conditions.begin(), conditions.end(), [&](const QString& condition) {
        return evaluateCondition(condition, m_run.player.flags, itemIds);
    });
}

bool UltimateGameEngine::isChoiceAvailable(const Choice& choice) const {
    // Only saves collecting the item ids; conditionsHold would give the same answer for an empty
    // list.
    if (choice.conditions.isEmpty())
        return true;
    return conditionsHold(choice.conditions, m_run.player.itemIds());
}

QList<Choice> UltimateGameEngine::getAvailableChoices() const {
    const StoryNode& node = getCurrentNode();
    const QStringList itemIds = m_run.player.itemIds();
    QList<Choice> available;
    for (const Choice& choice : node.choices)
        if (conditionsHold(choice.conditions, itemIds))
            available.append(choice);
    return available;
}

// Conditions are not tested here: a choice passed in is carried out even when isChoiceAvailable
// would return false.
QString UltimateGameEngine::executeChoice(const Choice& choice,
                                          const std::function<void(const RollOutcome&)>& onOutcome) {
    // Runs before the check, so the check sees the player as these actions leave it, and their
    // formulas roll first: at dice position 4, one damage formula that rolls takes 4 and the check
    // takes 5.
    processActions(choice.actions);

    if (choice.type == QLatin1String("navigate")) {
        if (!choice.targetNode)
            throw ContentError(QStringLiteral("Choice \"%1\" in node \"%2\" is a navigate choice without a target "
                                              "node: add \"target_node\" with the id of the node it leads to.")
                                   .arg(choice.id, m_run.currentNodeId));
        enterNode(*choice.targetNode);
        return m_run.currentNodeId;
    }

    // Every type other than "navigate" is treated as a skill check, whatever its name.
    if (!choice.rollDetails)
        throw ContentError(QStringLiteral("Choice \"%1\" in node \"%2\" has type \"%3\" but no skill check: add "
                                          "\"roll_details\", or make it a navigate choice with a \"target_node\".")
                               .arg(choice.id, m_run.currentNodeId, choice.type));
    const RollDetails& details = *choice.rollDetails;
    const RollOutcome outcome = rollCheck(details);
    // Applied before the move, so a RangeError from a branch formula leaves the engine at the old
    // node with the earlier actions and the used dice position kept.
    processActions(outcome.success ? details.successActions : details.failureActions);
    enterNode(outcome.success ? details.successNode : details.failureNode);
    // Called last, so the callback finds the engine already at the branch node. Navigate choices
    // never reach it.
    if (onOutcome)
        onOutcome(outcome);
    return m_run.currentNodeId;
}

void UltimateGameEngine::processAction(const GameAction& action) {
    using namespace detail;
    PlayerState& state = m_run.player;
    Protagonist& protagonist = state.protagonist;
    const QString type = action.type.toUpper();

    if (type == QLatin1String("SET_FLAG")) {
        if (!action.key)
            return;
        // A JSON boolean is taken as it is. Otherwise only the text "true", in any letter case,
        // gives true; other text such as "yes" stores false rather than leaving the flag as it
        // was.
        const bool value = action.value.is_boolean()
                               ? action.value.get<bool>()
                               : json::textForm(action.value).toLower() == QLatin1String("true");
        state.flags.insert(*action.key, value);
    } else if (type == QLatin1String("ADD_INVENTORY")) {
        if (!action.key)
            return;
        const QString& id = *action.key;
        auto held = std::find_if(state.inventory.begin(), state.inventory.end(),
                                 [&](const InventoryItem& item) { return item.id == id; });
        // An item already held gains one unit and keeps its name; description and asset change
        // only when the action brings them. Items with an empty id never stack, so each such
        // action appends another entry.
        if (held != state.inventory.end() && !held->id.isEmpty()) {
            held->qty = clampToInt(saturatingAdd(held->qty, 1));
            if (action.description)
                held->description = *action.description;
            if (action.asset)
                held->asset = *action.asset;
            return;
        }
        InventoryItem item;
        item.id = id;
        item.name = action.value.is_null() ? QStringLiteral("Quest Item") : json::textForm(action.value);
        item.description = action.description.value_or(QString());
        item.asset = action.asset.value_or(QString());
        state.inventory.append(item);
    } else if (type == QLatin1String("REMOVE_INVENTORY")) {
        if (!action.key)
            return;
        // Removes every entry with this id whatever its quantity, so a stack of 3 disappears at
        // once.
        state.inventory.removeIf([&](const InventoryItem& item) { return item.id == *action.key; });
    } else if (type == QLatin1String("ADD_WEALTH")) {
        state.wealth = saturatingAdd(state.wealth, lenientAmount(action.value));
    } else if (type == QLatin1String("REMOVE_WEALTH")) {
        // The subtraction may go below zero before the floor applies: 30 less 50 gives -20, stored
        // as 0.
        state.wealth = std::max<qint64>(0, saturatingSub(state.wealth, lenientAmount(action.value)));
    } else if (type == QLatin1String("SET_WEALTH")) {
        state.wealth = std::max<qint64>(0, lenientAmount(action.value));
    } else if (type == QLatin1String("SPEND_ENERGY")) {
        EnergyMeter& energy = protagonist.energy;
        energy.current = clampToInt(std::max<qint64>(0, saturatingSub(energy.current, lenientAmount(action.value))));
    } else if (type == QLatin1String("RESTORE_ENERGY")) {
        EnergyMeter& energy = protagonist.energy;
        // The sum is capped in 64 bits before it is narrowed to int: 3 of 10 restored by 20 gives
        // 23, stored as 10.
        energy.current =
            clampToInt(std::min<qint64>(energy.max, saturatingAdd(energy.current, lenientAmount(action.value))));
    } else if (type == QLatin1String("DEAL_DAMAGE")) {
        // Armour soaks a fifth of its class (truncated), but every hit costs at least 1.
        const qint64 reduced = saturatingSub(damageOrHealingAmount(action), protagonist.baseArmorClass / 5);
        // With a base armour class of 14 the soak is 2: 7 damage costs 5 points, while 2 damage or
        // a negative amount still costs 1.
        const qint64 loss = std::max<qint64>(1, reduced);
        Health& health = protagonist.health;
        health.current = clampToInt(std::max<qint64>(0, saturatingSub(health.current, loss)));
    } else if (type == QLatin1String("HEAL")) {
        Health& health = protagonist.health;
        // The amount is worked out before the cap, so a healing formula that rolls advances the
        // dice position even at full health.
        health.current =
            clampToInt(std::min<qint64>(health.max, saturatingAdd(health.current, damageOrHealingAmount(action))));
    }
    // LOG_EVENT, NONE and unknown types change nothing.
}

// Handing over a way to get a generator, not a generator, lets a formula without dice leave the
// dice position untouched.
qint64 UltimateGameEngine::parseFormula(const QString& formula) {
    return detail::evaluateDiceFormula(formula, [this] { return nextSource(); });
}

std::unique_ptr<RandomSource> UltimateGameEngine::nextSource() {
    // The old position picks the generator and the run keeps the next one: at draws 7 the
    // generator after 7 earlier ones is used and 8 is stored. It advances with m_random too.
    const std::uint64_t made = m_run.dice.draws++;
    return m_random ? m_random() : seededRandomSource(m_run.dice.seed, made);
}

// Unlike setCurrentNodeId this records a visit. The id is not checked, so one the chapter lacks
// only shows up as a StateError from getCurrentNode.
void UltimateGameEngine::enterNode(const QString& id) {
    m_run.currentNodeId = id;
    rememberVisit(id);
}

// QSet::insert does not report whether the id was new, so the growth of the set tells it without a
// second lookup.
void UltimateGameEngine::rememberVisit(const QString& id) {
    const qsizetype before = m_visitedLookup.size();
    m_visitedLookup.insert(id);
    if (m_visitedLookup.size() != before)
        m_run.visitedNodeIds.append(id);
}

// Actions run in list order on the same state. If one throws, those before it stay applied.
void UltimateGameEngine::processActions(const QList<GameAction>& actions) {
    for (const GameAction& action : actions)
        processAction(action);
}

RollOutcome UltimateGameEngine::rollCheck(const RollDetails& details) {
    const std::unique_ptr<RandomSource> source = nextSource();
    const Protagonist& protagonist = m_run.player.protagonist;
    RollOutcome outcome;
    outcome.naturalRoll = static_cast<int>(source->uniform(1, 20));
    outcome.attributeModifier = protagonist.attributes.getModifier(details.attribute);
    outcome.skillBonus = details.skill ? protagonist.skills.getBonus(*details.skill) : 0;
    // Summed in 64 bits: an absurd skill rank must not overflow the comparison.
    const qint64 total = qint64(outcome.naturalRoll) + outcome.attributeModifier + outcome.skillBonus;
    outcome.total = detail::clampToInt(total);
    // Compares the unclamped sum, and meeting the difficulty is enough: 12 + 2 + 3 = 17 succeeds
    // against 17. A natural 1 or 20 has no special effect.
    outcome.success = total >= details.dc;
    return outcome;
}

// A formula wins over a value when both are present. A fractional value such as 2.5 counts as 0
// here, where lenientAmount would give 2.
qint64 UltimateGameEngine::damageOrHealingAmount(const GameAction& action) {
    if (action.formula)
        return parseFormula(*action.formula);
    return detail::jsonWholeNumber(action.value).value_or(0);
}

} // namespace talevar
