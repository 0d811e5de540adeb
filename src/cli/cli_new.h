#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli new: writes a small campaign to start writing from.
int runNew(const CliContext& context, const QStringList& args);

} // namespace talevar::cli
