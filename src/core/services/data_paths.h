#pragma once

#include <QString>

#include <optional>

namespace talevar {

// Where one instance of the application keeps its files, resolved once at the program's entry
// and handed to the services, so nothing below reads the environment per call and two
// instances in one process (tests) never share a folder.
//
// The documents folder holds what the reader owns (campaigns, characters, the last session);
// the data folder holds what the application keeps for itself (boxes, settings, the journal).
// Either may be missing: without a documents folder no user data is read or written.
class DataPaths {
public:
    // TALEVAR_DOCUMENTS_DIR when set and not empty (tests, portable runs), else the platform's
    // documents location; TALEVAR_DATA_DIR likewise, else the platform's application-data
    // folder (named after the application, so set its name first).
    static DataPaths fromEnvironment();
    // The given folders as they are; an empty text means none.
    static DataPaths at(const QString& documents, const QString& data);
    DataPaths() = default;

    std::optional<QString> documents() const { return nonEmpty(m_documents); }
    std::optional<QString> data() const { return nonEmpty(m_data); }
    // <documents>/Talevar/campaigns and <documents>/Talevar/characters, not made here.
    std::optional<QString> campaigns() const { return belowDocuments(QStringLiteral("/Talevar/campaigns")); }
    std::optional<QString> characters() const { return belowDocuments(QStringLiteral("/Talevar/characters")); }
    // <documents>/last_session.json (it need not exist).
    std::optional<QString> lastSessionFile() const { return belowDocuments(QStringLiteral("/last_session.json")); }
    // <data>/talevar.ini: window placement and the reader's settings.
    std::optional<QString> settingsFile() const { return belowData(QStringLiteral("/talevar.ini")); }
    // <data>/journal.sqlite, the run journal's database.
    std::optional<QString> journal() const { return belowData(QStringLiteral("/journal.sqlite")); }

    bool operator==(const DataPaths&) const = default;

private:
    static std::optional<QString> nonEmpty(const QString& path);
    std::optional<QString> belowDocuments(const QString& relative) const;
    std::optional<QString> belowData(const QString& relative) const;

    QString m_documents;
    QString m_data;
};

// `folder`, created with its missing parents when absent; nothing when it is not given or
// cannot be made (a regular file standing in its way, no permission).
std::optional<QString> madeFolder(const std::optional<QString>& folder);

} // namespace talevar
