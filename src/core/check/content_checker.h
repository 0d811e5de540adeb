#pragma once

#include "core/check/check_finding.h"
#include "core/json/json_reader.h"
#include "core/services/asset_bundle.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace talevar {

// A file the checker must read is missing, not a file, or cannot be opened. The message is
// "<file>: <reason>".
class UnreadableCheckInput : public std::runtime_error {
public:
    UnreadableCheckInput(const QString& file, const QString& reason);
    const QString& file() const { return m_file; }
    const QString& reason() const { return m_reason; }

private:
    QString m_file;
    QString m_reason;
};

// Reads a campaign folder (campaign.json, its default character and every chapter) the way the
// application does and gathers, in one pass, everything that would break or confuse a reader:
// errors break a run, warnings confuse. Findings come in file order. Pictures named "assets/..."
// are looked for in `bundle`. Throws UnreadableCheckInput when campaign.json or a file it names
// cannot be read at all.
Findings checkCampaignContent(const AssetBundlePtr& bundle, const QString& folder);
// The same for one story file, taken to sit in its chapter folder inside a campaign folder.
Findings checkStoryContent(const AssetBundlePtr& bundle, const QString& file);

// As checkCampaignContent, but a file that cannot be read is one error finding, so the result
// always says what is wrong (a folder being edited may lose a file for a moment).
Findings checkCampaignFolderNow(const AssetBundlePtr& bundle, const QString& folder);

qsizetype errorCount(const Findings& findings);

// Where and why a content file cannot be read: "line 2, column 5: <plain words>" for text
// that is not JSON, else the reader's "<path>: <what>".
QString readingErrorText(const QByteArray& text, const FormatError& e);

} // namespace talevar
