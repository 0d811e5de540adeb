#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli check: reads a campaign folder or one story file the way the application does
// and reports, in one pass, everything that would break or confuse a reader.
int runCheck(const CliContext& context, const QStringList& args);

} // namespace talevar::cli
