#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli play: a chapter run through the application's own controller, so progress and
// the last session are saved as the application saves them. Interactive in a terminal, or
// scripted with --choose; --json prints one state per line.
int runPlay(const CliContext& context, const QStringList& args);

} // namespace talevar::cli
