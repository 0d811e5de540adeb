#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli pack: checks a campaign folder and writes it as a store package, a zip file that
// is the same, byte for byte, whenever the same folder is packed.
int runPack(const CliContext& context, const QStringList& args);

} // namespace talevar::cli
