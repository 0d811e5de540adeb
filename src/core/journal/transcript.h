#pragma once

#include "core/journal/journal_entry.h"

#include <QList>
#include <QString>

#include <optional>

namespace talevar {

enum class TranscriptFormat { Markdown, PlainText, Html };

// "md", "txt" or "html" (also "markdown", "text"); nothing for another name.
std::optional<TranscriptFormat> transcriptFormatNamed(const QString& name);
// The format a file name's extension asks for; Markdown when it names none of them.
TranscriptFormat transcriptFormatForFile(const QString& fileName);

// "d20 14 + 2 + 1 = 17 against DC 15: success"
QString rollLineText(const JournalRoll& roll);
// "Gained Lamp, Rope · Lost Coin · Wealth +3 · Hit points −2 · Energy +1"; empty without changes.
QString changesLineText(const JournalChanges& changes);

// The run as a reader's transcript: the campaign's title and the character's name, then every
// entry in order: a heading for each chapter, the choice taken (with its roll and what it
// changed) and the passage it led to. HTML is one self-contained page.
QString transcriptText(const QString& campaignTitle, const QString& characterName,
                       const QList<JournalEntry>& entries, TranscriptFormat format);

} // namespace talevar
