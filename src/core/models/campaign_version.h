#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace talevar {

// Orders two campaign versions as authors write them: as dotted numbers when both are one or
// more groups of digits joined by dots ("1.10.0" after "1.9.2"; missing groups count as 0, so
// "1.2" equals "1.2.0"), otherwise as plain text. Surrounding blanks are ignored. Numbers of any
// length compare exactly.
std::strong_ordering compareVersions(const QString& a, const QString& b);

// True when both versions are given (and not blank) and `offered` comes after `installed`. A
// campaign or catalogue entry without a version is never an update, nor updated.
bool isNewerVersion(const std::optional<QString>& offered, const std::optional<QString>& installed);

// The version as a card shows it: "v1.2.0" for a version that starts with a digit, the text as
// written otherwise ("beta 3"); empty for no version.
QString versionLabel(const std::optional<QString>& version);

} // namespace talevar
