/*
 * Checks how the documents and data folders are chosen and how paths are built below them. The
 * first test sets two environment variables and reads them through DataPaths::fromEnvironment(),
 * the second hands folders straight to DataPaths::at(), and the third creates real folders in a
 * temporary directory. The tests walk tables of cases in which std::nullopt stands for a path that
 * is not available.
 */
#include "core/services/data_paths.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <optional>

using namespace talevar;

namespace {

// Sets (or, for nullptr, clears) an environment variable while alive.
class EnvironmentValue {
public:
    // m_had is read before the body changes the variable. It is needed beside m_previous because
    // qgetenv() returns an empty array both for an unset variable and for one set to nothing.
    EnvironmentValue(const char* name, const char* value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_previous = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~EnvironmentValue() {
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    // Borrowed, not copied: the name must outlive this object, which the string literals used
    // below do.
    const char* m_name;
    bool m_had;
    QByteArray m_previous;
};

TEST(DataPaths, TheEnvironmentWinsOverThePlatformFoldersWhenSetAndNotEmpty) {
    // Read before any case changes the environment, as the expected fallback when a variable is
    // unset or empty.
    const QString platformDocuments = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString platformData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const struct {
        const char* documentsVariable;
        const char* dataVariable;
        QString documents;
        QString data;
    } cases[] = {
        {"/srv/docs", "/srv/data", QStringLiteral("/srv/docs"), QStringLiteral("/srv/data")},
        {"/srv/docs", nullptr, QStringLiteral("/srv/docs"), platformData},
        {"", "/srv/data", platformDocuments, QStringLiteral("/srv/data")},
        {nullptr, "", platformDocuments, platformData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.documentsVariable ? c.documentsVariable : "(unset)") << " "
                                        << (c.dataVariable ? c.dataVariable : "(unset)"));
        // Both objects die at the end of each pass, so every case starts from the environment the
        // test was started with.
        const EnvironmentValue documents("TALEVAR_DOCUMENTS_DIR", c.documentsVariable);
        const EnvironmentValue data("TALEVAR_DATA_DIR", c.dataVariable);
        const DataPaths paths = DataPaths::fromEnvironment();
        // A missing folder becomes an empty string here, so it also matches a platform that
        // reports no location.
        EXPECT_EQ(paths.documents().value_or(QString()), c.documents);
        EXPECT_EQ(paths.data().value_or(QString()), c.data);
    }
}

TEST(DataPaths, EveryFileAndFolderLiesBelowItsOwnFolderAndIsMissingWithoutIt) {
    using Path = std::optional<QString>;
    // Campaigns and characters go into a Talevar subfolder of the documents folder, while
    // last_session.json lies directly in it. The data folder is used as given: "/d" yields
    // "/d/talevar.ini". An empty folder takes away only its own paths.
    const struct {
        const char* name;
        DataPaths paths;
        Path campaigns, characters, lastSession, settings, journal;
    } cases[] = {
        {"both", DataPaths::at(QStringLiteral("/home/r/Documents"), QStringLiteral("/home/r/.local/share/Talevar")),
         QStringLiteral("/home/r/Documents/Talevar/campaigns"), QStringLiteral("/home/r/Documents/Talevar/characters"),
         QStringLiteral("/home/r/Documents/last_session.json"), QStringLiteral("/home/r/.local/share/Talevar/talevar.ini"),
         QStringLiteral("/home/r/.local/share/Talevar/journal.sqlite")},
        {"no documents", DataPaths::at(QString(), QStringLiteral("/d")), std::nullopt, std::nullopt, std::nullopt,
         QStringLiteral("/d/talevar.ini"), QStringLiteral("/d/journal.sqlite")},
        {"no data", DataPaths::at(QStringLiteral("/docs"), QString()), QStringLiteral("/docs/Talevar/campaigns"),
         QStringLiteral("/docs/Talevar/characters"), QStringLiteral("/docs/last_session.json"), std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.paths.campaigns(), c.campaigns);
        EXPECT_EQ(c.paths.characters(), c.characters);
        EXPECT_EQ(c.paths.lastSessionFile(), c.lastSession);
        EXPECT_EQ(c.paths.settingsFile(), c.settings);
        EXPECT_EQ(c.paths.journal(), c.journal);
    }
}

TEST(DataPaths, MadeFolderCreatesMissingParentsAndRefusesWhatCannotBeAFolder) {
    test::TempDocuments scratch;
    ASSERT_TRUE(test::writeFile(scratch.path() + QStringLiteral("/file"), "x"));
    const struct {
        const char* name;
        std::optional<QString> folder;
        bool made;
    } cases[] = {
        {"missing parents", scratch.path() + QStringLiteral("/a/b/c"), true},
        {"already there", scratch.path(), true},
        {"below a file", scratch.path() + QStringLiteral("/file/sub"), false},
        {"not given", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Success returns the same path that was passed in, and failure returns std::nullopt.
        // "/file/sub" must fail because its parent is a regular file.
        EXPECT_EQ(madeFolder(c.folder), c.made ? c.folder : std::nullopt);
        if (c.made) {
            EXPECT_TRUE(QFileInfo(*c.folder).isDir());
        }
    }
}

} // namespace
