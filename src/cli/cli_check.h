#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli check: reads a campaign folder or one story file the way the application does
// and reports, in one pass, everything that would break or confuse a reader.
int runCheck(const CliContext& context, const QStringList& args);

// Checks a campaign folder exactly as check does and prints its report; returns the number of
// errors found (warnings do not count).
int checkCampaignFolder(const CliContext& context, const QString& folder);

} // namespace talevar::cli
