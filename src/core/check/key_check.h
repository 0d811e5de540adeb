#pragma once

#include "core/check/check_finding.h"
#include "core/json/json_reader.h"

#include <QString>

namespace talevar {

// Warnings for the keys that the readers ignore, anywhere in a file that has been read
// successfully, each with its JSON path and, when a known key is close, "did you mean".
// Node asset names without a meaning and character skills that look like a misspelt named
// skill (or whose rank is dropped) are reported the same way.
void findUnknownStoryKeys(const Json& story, const QString& file, Findings& out);
void findUnknownCampaignKeys(const Json& campaign, const QString& file, Findings& out);
void findUnknownCharacterKeys(const Json& character, const QString& file, Findings& out);

} // namespace talevar
