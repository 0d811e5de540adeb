#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli randomtest: thousands of runs of each chapter taking random available choices,
// straight on the engine (nothing is saved), reporting coverage, stuck runs and content errors
// with the choices that replay them through `play`.
int runRandomTest(const CliContext& context, const QStringList& args);

} // namespace talevar::cli
