#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli character new: makes a character as the creation sheet does, with the same rules
// and refusals, and saves it in the characters folder.
int runCharacter(const CliContext& context, const QStringList& args);

} // namespace talevar::cli
