/*
 * Opens box stores in temporary folders and compares what each store reports with what is really
 * in its SQLite file. The good path goes through openAtStartup, which finds its folder from
 * TALEVAR_DATA_DIR, so the override must be alive before the call. The failure cases pass a folder
 * to the constructor instead and look for the log lines that report the trouble.
 */
#include "app/box_store.h"
#include "core/util/log.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace talevar;

namespace {

// Sets TALEVAR_DATA_DIR while alive.
class DataDirOverride {
public:
    explicit DataDirOverride(const QString& path) { qputenv("TALEVAR_DATA_DIR", path.toUtf8()); }
    ~DataDirOverride() { qunsetenv("TALEVAR_DATA_DIR"); }
};

// Table names of an SQLite file, read through a connection of its own.
QStringList tablesIn(const QString& file) {
    sqlite3* db = nullptr;
    QStringList tables;
    // Read-only without the create flag: a missing file is an error and gives an empty list, so
    // looking never makes the file.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // Row order follows creation in a new file, so the result can be compared with the order
        // in which the boxes were opened.
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid", -1, &statement,
                           nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        // The statement goes first, because sqlite3_close refuses a connection that still has one.
        // Both calls accept null, which covers a failed prepare or open.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return tables;
}

TEST(BoxStoreTest, StartUpOpensTheFourBoxesInOrderInTheDataFolder) {
    QTemporaryDir dir;
    // Neither "nested" nor "data" exists yet, so opening has to create the whole path.
    const DataDirOverride data(dir.path() + QStringLiteral("/nested/data"));
    const QStringList expected = {QStringLiteral("talevar_characters"), QStringLiteral("talevar_campaigns"),
                                  QStringLiteral("talevar_assets"), QStringLiteral("talevar_session")};
    {
        const std::unique_ptr<BoxStore> store = BoxStore::openAtStartup();
        ASSERT_TRUE(store->isOpen());
        EXPECT_TRUE(store->filePath().startsWith(dir.path() + QStringLiteral("/nested/data/")));
        EXPECT_EQ(store->openBoxes(), expected);
        EXPECT_EQ(tablesIn(store->filePath()), expected);
    }
    // A second start finds its boxes again.
    const std::unique_ptr<BoxStore> again = BoxStore::openAtStartup();
    EXPECT_EQ(again->openBoxes(), expected);
    EXPECT_EQ(tablesIn(again->filePath()), expected);
}

TEST(BoxStoreTest, FailuresAreLoggedAndNothingElseHappens) {
    QTemporaryDir dir;
    // A plain file stands where a parent folder would be needed, so no folder can be made below
    // it.
    const QString blocker = dir.path() + QStringLiteral("/not_a_folder");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const struct {
        const char* name;
        QString folder;
        QString box;
        bool open;
    } cases[] = {
        {"data folder cannot be made", blocker + QStringLiteral("/data"), QStringLiteral("talevar_session"), false},
        {"name that is not a box", dir.path(), QStringLiteral("x\"; DROP TABLE talevar_session; --"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing starts before the store is constructed, so that messages from a failed opening
        // are caught too.
        LogCapture log;
        BoxStore store(c.folder);
        EXPECT_EQ(store.isOpen(), c.open);
        EXPECT_FALSE(store.openBox(c.box));
        // This also holds for the store that did open: the refused name leaves no box behind.
        EXPECT_TRUE(store.openBoxes().isEmpty());
        EXPECT_FALSE(log.linesStartingWith(QStringLiteral("[BoxStore] ")).isEmpty());
    }
}

} // namespace
