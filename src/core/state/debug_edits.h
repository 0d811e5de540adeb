#pragma once

#include "core/models/game_models.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace talevar {

// What the debug panel offers for a running chapter, and the runs its edits make. Plain
// functions over values: the panel hands the result to GameController::applyDebugEdit.

// An item the chapter can give: the first ADD_INVENTORY action of the story with that key (so a
// debug gift gets the name and picture a reader's would), or a bare one for an item the campaign
// lists but the chapter never gives.
struct DebugItem {
    QString id;
    GameAction give;
};

// Items given by the chapter's actions, in story order, then the campaign's other items.
QList<DebugItem> chapterItems(const StoryCampaign& story, const CampaignManifest& campaign);
// Flags the chapter's actions set, in story order, then the run's other flags.
QStringList chapterFlags(const StoryCampaign& story, const PlayerState& player);

RunState withFlag(RunState run, const QString& flag, bool value);
// One more of the item, given as the story gives it.
RunState withItemAdded(RunState run, const DebugItem& item, std::shared_ptr<const StoryCampaign> story);
// Every unit of the item goes, as REMOVE_INVENTORY does.
RunState withItemRemoved(RunState run, const QString& id);
// Wealth at least 0; hit points and energy between 0 and their maximum.
RunState withWealth(RunState run, qint64 wealth);
RunState withHitPoints(RunState run, int hitPoints);
RunState withEnergy(RunState run, int energy);
// The run at `nodeId`, counted as visited; moves and state stay.
RunState atNode(RunState run, const QString& nodeId);

} // namespace talevar
