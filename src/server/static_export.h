#pragma once

#include "server/campaign_store.h"

#include <QString>

namespace talevar::server {

// Writes what the server would serve as plain files below `folder`: the catalogue as the file
// api/v1/campaigns, each package as packages/<slug>-<sha256>.zip (the address the catalogue
// names) and packages/<slug>.zip (the older address), and covers/<slug>/<cover>. Each file is
// replaced atomically, the catalogue last, so a site being served stays whole throughout.
// With `clean`, files below packages/ and covers/ that this export did not write (those of
// removed or changed campaigns) are deleted after the catalogue is in place. Refuses a
// folder inside the store root. Returns the number of campaigns written; throws
// std::runtime_error naming what could not be done.
int exportStaticStore(CampaignStore& store, const QString& folder, bool clean);

} // namespace talevar::server
