#pragma once

#include "server/campaign_store.h"

#include <QString>

namespace talevar::server {

// Writes what the server would serve as plain files below `folder`: the catalogue as the file
// api/v1/campaigns, packages/<slug>.zip and covers/<slug>/<cover>. Files already there are
// replaced one by one (each write is atomic); files of campaigns no longer offered stay.
// Returns the number of campaigns written; throws std::runtime_error naming the file that
// could not be written.
int exportStaticStore(CampaignStore& store, const QString& folder);

} // namespace talevar::server
