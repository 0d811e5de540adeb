/*
 * Looks up the environment variable or Qt's standard location anew on each call and appends the
 * journal's file name; neither function creates anything on disk.
 */
#include "core/services/data_folder.h"

#include <QStandardPaths>

namespace talevar {

QString dataFolder() {
    const QString overridden = qEnvironmentVariable("TALEVAR_DATA_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString journalDatabasePath() {
    return dataFolder() + QStringLiteral("/journal.sqlite");
}

} // namespace talevar
