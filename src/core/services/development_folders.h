#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace talevar {

// The campaign folders an author has opened to play straight from disk, kept in the settings
// file (talevar.ini) under "development/folders", in the order they were opened. Every call
// reads or writes the file anew; without a file nothing is kept.
class DevelopmentFolders {
public:
    explicit DevelopmentFolders(std::optional<QString> settingsFile);

    // Absolute, clean folder paths; duplicates and empty entries are dropped.
    QStringList list() const;
    // Adds `folder` (made absolute) at the end unless it is listed; false when it could not be kept.
    bool open(const QString& folder) const;
    // Removes `folder`; false when it could not be written.
    bool close(const QString& folder) const;

    // The form a folder is listed in.
    static QString normalised(const QString& folder);

private:
    bool write(const QStringList& folders) const;

    std::optional<QString> m_file;
};

// True when `folder` holds a campaign.json file.
bool holdsCampaign(const QString& folder);

} // namespace talevar
