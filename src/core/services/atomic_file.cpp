#include "core/services/atomic_file.h"

#include <QFile>
#include <QSaveFile>

namespace talevar {

namespace {
bool failWith(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}
} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile loses a short write (disk full) at flush time and still
    // commits the truncated file; written straight through, the short count shows here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failWith(error, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failWith(error, reason);
    }
    if (!file.commit())
        return failWith(error, file.errorString());
    return true;
}

bool copyFileAtomically(const QString& source, const QString& target, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failWith(error, in.errorString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return failWith(error, in.errorString());
    return writeFileAtomically(target, bytes, error);
}

} // namespace talevar
