#include "ui/views/choice_presentation.h"

#include "core/models/game_state.h"
#include "core/util/text.h"

#include <QStringList>

namespace talevar {

namespace {

const QString kItemPrefix = QStringLiteral("inventory.items.includes(");
const QString kFlagPrefix = QStringLiteral("flags.");
const QString kNegatedFlagPrefix = QStringLiteral("!flags.");

QColor whiteAt(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

QString itemName(const QString& condition, const PlayerState* player) {
    // The id runs from the prefix to the condition's last character (the closing parenthesis).
    QString id = condition.mid(kItemPrefix.size(), condition.size() - kItemPrefix.size() - 1);
    id.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
    if (!player)
        return humanizeIdentifier(id);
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

bool isCheckChoice(const Choice& choice) {
    return choice.type == QLatin1String("roll");
}

QString lockReasonText(const Choice& choice, const PlayerState* player, const StoryCampaign* story) {
    if (choice.lockReason && !choice.lockReason->isEmpty())
        return *choice.lockReason;
    if (choice.conditions.isEmpty())
        return QStringLiteral("Currently unavailable");
    QStringList reasons;
    for (const QString& condition : choice.conditions) {
        const QString reason = conditionReason(condition, player, story);
        if (!reasons.contains(reason))
            reasons.append(reason);
    }
    return reasons.join(QStringLiteral(" \u2022 "));
}

QString checkLineText(const RollDetails& details) {
    QString text = QStringLiteral("Check: ") + details.attribute.toUpper();
    if (details.skill && !details.skill->isEmpty())
        text += QStringLiteral(" (") + *details.skill + QLatin1Char(')');
    return text + QStringLiteral(" (DC %1)").arg(details.dc);
}

ChoiceColors choiceColors(bool enabled, bool check) {
    if (!enabled) {
        return {.border = QColor(0x2B, 0x2E, 0x38),
                .background = QColor(0x16, 0x18, 0x1D),
                .icon = whiteAt(0.24),
                .label = whiteAt(0.30),
                .checkLine = whiteAt(0.24)};
    }
    return {.border = check ? QColor(0x9E, 0x7B, 0x35) : QColor(0x4C, 0x56, 0x6A),
            .background = QColor(0x22, 0x26, 0x2F),
            .icon = check ? QColor(0xF1, 0xC4, 0x0F) : QColor(0x88, 0xC0, 0xD0),
            .label = QColor(0xE5, 0xE9, 0xF0),
            .checkLine = QColor(0xEB, 0xCB, 0x8B)};
}

QString choiceIconName(bool check) {
    return check ? QStringLiteral("casino") : QStringLiteral("arrow_forward");
}

} // namespace talevar
