#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli install FILE: installs a campaign package file (.talevar or .zip) into the
// documents folder with the checks, limits and crash-safe install of the store.
int runInstall(const CliContext& context, const QStringList& args);

} // namespace talevar::cli
