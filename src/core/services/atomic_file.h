#pragma once

#include <QByteArray>
#include <QString>

namespace talevar {

// Replaces the whole file through QSaveFile (temporary file, flush, rename). Returns false when
// the write cannot complete; the previous file, if any, is then left exactly as it was. The
// folder must exist. On failure `error`, when given, receives the reason.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Copies a regular file onto `target` through writeFileAtomically, replacing what is there.
// False when the source cannot be read or the target cannot be written; `error` as above.
bool copyFileAtomically(const QString& source, const QString& target, QString* error = nullptr);

} // namespace talevar
