#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli store list|install: the campaign store from a script, through the application's
// own store client. --server URL replaces the development server's address for the run.
int runStore(const CliContext& context, const QStringList& args);

} // namespace talevar::cli
