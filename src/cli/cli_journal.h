#pragma once

#include "cli/cli_common.h"
#include "core/journal/transcript.h"

#include <QStringList>

namespace talevar::cli {

// talevar-cli journal: prints a saved run journal as a transcript (Markdown, plain text or HTML).
int runJournal(const CliContext& context, const QStringList& args);

// Writes a transcript to FILE (atomically) or, for "-", to standard output; kExitBadInput
// naming the file when it cannot be written.
void writeTranscript(const QString& file, const QString& text);

} // namespace talevar::cli
