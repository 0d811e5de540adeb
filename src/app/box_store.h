#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

namespace talevar {

// The application's key-value boxes: one SQLite file ("talevar_boxes.sqlite") with one
// table per box. Opened at start-up and kept open while the application runs; nothing else
// reads or writes them. Failures are logged ("[BoxStore] ") and never stop the start-up.
class BoxStore {
public:
    // The boxes opened at start-up, in opening order.
    static const QStringList& startupBoxes();

    // Opens (creating when missing) the store file in folder, which is created too.
    // When that fails the store stays closed and every box fails to open.
    explicit BoxStore(const QString& folder);
    ~BoxStore();
    BoxStore(const BoxStore&) = delete;
    BoxStore& operator=(const BoxStore&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    QString filePath() const { return m_filePath; }
    // Opens a box, creating its table. Only the start-up boxes can be opened; false after
    // logging when the name is not one of them or the table cannot be made.
    bool openBox(const QString& name);
    QStringList openBoxes() const { return m_openBoxes; }

    // The data folder the environment names now (DataPaths::fromEnvironment): TALEVAR_DATA_DIR
    // when set and not empty (tests, portable runs), else the platform's application-data folder.
    static QString defaultFolder();
    // Opens the store in `folder` and the start-up boxes one after the other.
    static std::unique_ptr<BoxStore> openAtStartup(const QString& folder);
    // The same in defaultFolder().
    static std::unique_ptr<BoxStore> openAtStartup();

private:
    QString m_filePath;
    QStringList m_openBoxes;
    sqlite3* m_db = nullptr;
};

} // namespace talevar
