#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli map: the location map of one chapter, drawn to a PNG with the map sheet's own
// painter or printed as JSON (rooms, links, positions), every node visited unless told.
int runMap(const CliContext& context, const QStringList& args);

} // namespace talevar::cli
