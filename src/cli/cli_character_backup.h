#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli character export NAME [-o FILE]: writes a character backup (.talevar-character)
// with the character's portrait and its journal in every campaign.
int runCharacterExport(const CliContext& context, const QStringList& args);
// talevar-cli character import FILE [--replace | --keep-both]: reads one back; a name that is
// taken is left alone unless one of the two options says what to do.
int runCharacterImport(const CliContext& context, const QStringList& args);

// The usage lines of both, for the character command's help.
QString characterBackupUsage();

} // namespace talevar::cli
