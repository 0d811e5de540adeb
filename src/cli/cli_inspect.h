#pragma once

#include "cli/cli_common.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli inspect story|character|campaign|catalogue: prints a file as the application reads it,
// every default applied, as one compact JSON document.
int runInspect(const CliContext& context, const QStringList& args);

// The parsed chapter with every default applied (nodes, choices, checks and actions in full).
Json storyToJson(const StoryCampaign& story);

} // namespace talevar::cli
