/*
 * Turns a choice's data into what a reader sees: whether it can be taken, why not, and which check
 * it asks for. Lock reasons come from matching the start of each condition's text, not from
 * evaluating it, so a condition that is already met still gets its line. Item names are looked up
 * in the player's inventory and milestone titles in the story. Nothing is kept between calls.
 */
#include "core/state/choice_text.h"

#include "core/models/game_state.h"
#include "core/util/text.h"

#include <QStringList>

namespace talevar {

namespace {

const QString kItemPrefix = QStringLiteral("inventory.items.includes(");
const QString kFlagPrefix = QStringLiteral("flags.");
const QString kNegatedFlagPrefix = QStringLiteral("!flags.");

QString itemName(const QString& condition, const PlayerState* player) {
    // The id runs from the prefix to the condition's last character (the closing parenthesis).
    QString id = condition.mid(kItemPrefix.size(), condition.size() - kItemPrefix.size() - 1);
    // For inventory.items.includes('brass_key') the 37 characters, less 25 for the prefix and 1
    // for the parenthesis, leave 11; without its quotes the id is brass_key.
    id.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    if (!player)
        return humanizeIdentifier(id);
    // An id the player does not hold is shown unchanged; only an empty name is humanized below.
    QString name = id;
    for (const InventoryItem& item : player->inventory) {
        if (item.id == id) {
            name = item.name;
            break;
        }
    }
    return name.isEmpty() ? humanizeIdentifier(id) : name;
}

QString milestoneName(const QString& flag, const StoryCampaign* story) {
    // A null story is treated like a flag without a milestone.
    if (const MilestoneMetadata* milestone = story ? story->milestones.find(flag) : nullptr)
        return milestone->title;
    return humanizeIdentifier(flag);
}

QString conditionReason(const QString& condition, const PlayerState* player, const StoryCampaign* story) {
    if (condition.startsWith(kItemPrefix))
        return QStringLiteral("Requires: ") + itemName(condition, player);
    if (condition.startsWith(kFlagPrefix))
        return QStringLiteral("Requires: ") + milestoneName(condition.mid(kFlagPrefix.size()), story);
    if (condition.startsWith(kNegatedFlagPrefix))
        return QStringLiteral("Prerequisite already resolved");
    return QStringLiteral("Prerequisites not yet met");
}

} // namespace

bool isChoiceEnabled(const Choice& choice, const QList<Choice>& availableChoices) {
    for (const Choice& available : availableChoices) {
        if (available.id == choice.id)
            return true;
    }
    return false;
}

QSet<QString> availableChoiceIds(const QList<Choice>& availableChoices) {
    QSet<QString> ids;
    ids.reserve(availableChoices.size());
    for (const Choice& available : availableChoices)
        ids.insert(available.id);
    return ids;
}

bool isCheckChoice(const Choice& choice) {
    return choice.type == QLatin1String("roll");
}

QString lockReasonText(const Choice& choice, const PlayerState* player, const StoryCampaign* story) {
    if (choice.lockReason && !choice.lockReason->isEmpty())
        return *choice.lockReason;
    if (choice.conditions.isEmpty())
        return QStringLiteral("Currently unavailable");
    QStringList reasons;
    // The set spots repeats while the list keeps the order of the conditions: two negated flags
    // give "Prerequisite already resolved" once.
    QSet<QString> seen;
    for (const QString& condition : choice.conditions) {
        QString reason = conditionReason(condition, player, story);
        if (!seen.contains(reason)) {
            seen.insert(reason);
            reasons.append(std::move(reason));
        }
    }
    return reasons.join(QStringLiteral(" \u2022 "));
}

QString checkLineText(const RollDetails& details) {
    QString text = QStringLiteral("Check: ") + details.attribute.toUpper();
    if (details.skill && !details.skill->isEmpty())
        text += QStringLiteral(" (") + *details.skill + QLatin1Char(')');
    // The number is filled into this last piece alone, so a "%1" inside a skill name stays as
    // written.
    return text + QStringLiteral(" (DC %1)").arg(details.dc);
}

} // namespace talevar
