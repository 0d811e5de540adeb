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

} // namespace talevar
