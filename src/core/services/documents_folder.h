#pragma once

#include <QString>

#include <optional>

namespace talevar {

// The user's documents folder: TALEVAR_DOCUMENTS_DIR when set and not empty (tests, portable
// runs), else the platform's documents location. Nothing when neither can be had; callers then
// read and write no user data.
std::optional<QString> documentsFolder();

// The documents folder followed by `relative` (which starts with "/"), created with its missing
// parents when absent. Nothing when there is no documents folder or the folder cannot be made.
std::optional<QString> documentsSubfolder(const QString& relative);

} // namespace talevar
