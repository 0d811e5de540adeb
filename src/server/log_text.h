#pragma once

#include <QString>

namespace talevar::server {

// Text from outside (request paths, slugs and names from manifests) in a log line: control
// characters become \xNN, so every entry stays one line and nobody can forge another.
QString printable(const QString& text);

} // namespace talevar::server
