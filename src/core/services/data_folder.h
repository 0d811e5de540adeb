#pragma once

#include <QString>

namespace talevar {

// The application's data folder: TALEVAR_DATA_DIR when set and not empty (tests, portable
// runs), else the platform's application data location.
QString dataFolder();

// Where the run journals are kept: one database in the data folder. Resolved here only.
QString journalDatabasePath();

} // namespace talevar
