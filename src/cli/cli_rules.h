#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli eval: the engine's condition language on given flags and items.
int runEval(const CliContext& context, const QStringList& args);
// talevar-cli roll: the engine's dice formulas.
int runRoll(const CliContext& context, const QStringList& args);

} // namespace talevar::cli
