#pragma once

#include <QString>

#include <optional>

namespace talevar {

// The one rule for the name of an installed campaign's folder (a catalogue slug names it). A
// valid name is one plain folder name that every supported system can create and that the
// library lists: not empty, not "." or "..", no "/" or "\", no control character, not hidden
// (a leading "." also keeps the install's own working folders out of reach), none of the
// characters < > : " | ? *, no trailing dot or space, and not a device name that Windows
// reserves (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with or without an extension).
bool isValidCampaignFolderName(const QString& name);

// Why `name` is not a valid campaign folder name, as the end of a sentence for the user;
// nothing when it is valid.
std::optional<QString> campaignFolderNameProblem(const QString& name);

// "Invalid campaign slug "<slug>": <problem>" for a slug that fails the rule; control
// characters in the slug are shown escaped.
QString invalidSlugMessage(const QString& slug);

} // namespace talevar
