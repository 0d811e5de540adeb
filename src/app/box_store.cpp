/*
 * Keeps one SQLite file open and makes a table in it for each box name on a fixed list. The
 * constructor creates the folder and opens the file, and openBox() then needs that handle, so a
 * failure in the constructor shows up later as every box being refused. openAtStartup() runs both
 * steps in order and returns a store object even when some of them failed.
 */
#include "app/box_store.h"

#include "core/services/data_paths.h"
#include "core/util/log.h"

#include <QDir>

#include <sqlite3.h>

namespace talevar {

namespace {

const QString kFileName = QStringLiteral("talevar_boxes.sqlite");

// Without a handle there is no connection to ask, so the general text for the result code is used.
QString sqliteMessage(sqlite3* db, int code) {
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

} // namespace

const QStringList& BoxStore::startupBoxes() {
    static const QStringList boxes = {QStringLiteral("talevar_characters"), QStringLiteral("talevar_campaigns"),
                                      QStringLiteral("talevar_assets"), QStringLiteral("talevar_session")};
    return boxes;
}

BoxStore::BoxStore(const QString& folder) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        logLine(QStringLiteral("[BoxStore] Cannot create the data folder \"%1\"").arg(folder));
        return;
    }
    // Set before the open, so filePath() names the file even when opening it fails.
    m_filePath = QDir(folder).filePath(kFileName);
    sqlite3* db = nullptr;
    const int code = sqlite3_open_v2(m_filePath.toUtf8().constData(), &db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (code != SQLITE_OK) {
        logLine(QStringLiteral("[BoxStore] Cannot open %1: %2").arg(m_filePath, sqliteMessage(db, code)));
        // SQLite usually hands back a handle even when opening fails, and it must still be closed.
        // The message above is read from it first.
        sqlite3_close(db);
        return;
    }
    m_db = db;
}

BoxStore::~BoxStore() {
    sqlite3_close(m_db);
}

bool BoxStore::openBox(const QString& name) {
    // Table names cannot be bound as parameters, so only the fixed box names ever reach SQL.
    if (!startupBoxes().contains(name)) {
        logLine(QStringLiteral("[BoxStore] Unknown box \"%1\"").arg(name));
        return false;
    }
    if (!m_db) {
        logLine(QStringLiteral("[BoxStore] Cannot open box %1: the store is not open").arg(name));
        return false;
    }
    const QByteArray sql = QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (key TEXT PRIMARY KEY NOT NULL, value BLOB)")
                               .arg(name)
                               .toUtf8();
    char* error = nullptr;
    const int code = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        logLine(QStringLiteral("[BoxStore] Cannot open box %1: %2")
                    .arg(name, error ? QString::fromUtf8(error) : sqliteMessage(m_db, code)));
        // SQLite allocated this text, so it is freed here, after the log line has copied it.
        sqlite3_free(error);
        return false;
    }
    // Opening a box again runs the harmless statement again but lists the name once.
    if (!m_openBoxes.contains(name))
        m_openBoxes.append(name);
    return true;
}

QString BoxStore::defaultFolder() {
    // An empty result makes the constructor leave the store closed.
    return DataPaths::fromEnvironment().data().value_or(QString());
}

std::unique_ptr<BoxStore> BoxStore::openAtStartup(const QString& folder) {
    auto store = std::make_unique<BoxStore>(folder);
    // Results are ignored, so one failing box does not keep the rest from being tried.
    for (const QString& box : startupBoxes())
        store->openBox(box);
    return store;
}

std::unique_ptr<BoxStore> BoxStore::openAtStartup() {
    return openAtStartup(defaultFolder());
}

} // namespace talevar
