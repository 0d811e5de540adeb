#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace talevar {

struct Choice;
struct PlayerState;
struct RollDetails;
struct StoryCampaign;

// What a reader is told about a choice, shared by the story screen and the terminal player.

// Enabled when some available choice has the same id (so equal ids are enabled together).
// Linear in the available choices: for a whole node use availableChoiceIds once instead.
bool isChoiceEnabled(const Choice& choice, const QList<Choice>& availableChoices);
// The ids of the available choices, built once per rebuild; a choice is enabled when its id
// is in the set.
QSet<QString> availableChoiceIds(const QList<Choice>& availableChoices);
// A skill check: the type is exactly "roll" (with or without roll details).
bool isCheckChoice(const Choice& choice);

// Why a locked choice cannot be taken: the author's lock reason; else "Currently unavailable"
// without conditions; else one reason per condition ("Requires: <item or milestone>",
// "Prerequisite already resolved", "Prerequisites not yet met"), without repeats, joined
// with " • ". player and story may be null.
QString lockReasonText(const Choice& choice, const PlayerState* player, const StoryCampaign* story);

// "Check: DEXTERITY (stealth) (DC 12)"; the skill part only when the check names one.
QString checkLineText(const RollDetails& details);

} // namespace talevar
