#pragma once

#include <QString>

namespace talevar {

// Title-cases an identifier: split at "_", upper-case the first character of each
// piece (empty pieces stay empty), join with single spaces. north_hall -> North Hall.
QString humanizeIdentifier(const QString& identifier);

// Replaces every backslash by "/" (folder paths that may come from Windows listings).
QString withForwardSlashes(QString path);

// Replaces every "//" by "/" until none is left.
QString collapseDoubleSlashes(QString path);

// True when `reference`, read as a path relative to some folder, stays inside that folder:
// not empty, not absolute, no drive or other colon, no ".." piece (backslashes count as
// separators). References from content and saved files that fail this count as missing.
bool staysInsideFolder(const QString& reference);

} // namespace talevar
