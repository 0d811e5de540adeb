// The install from a file on disk, cancelling, and the sweep's care with what it cannot trust:
// another process's install and journals it cannot read.
#include "core/services/campaign_installer.h"
#include "core/services/campaign_storage_service.h"
#include "core/util/log.h"
#include "core/util/platform.h"

#include "support/store_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Names with a leading dot are hidden on Unix, and entryList leaves hidden entries out unless
// asked, hence the extra filters. An empty result means that no staging folder or journal is left.
QStringList installLeftovers(const QString& campaignsDir) {
    return QDir(campaignsDir).entryList({QStringLiteral(".talevar-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Gives each test an empty campaigns folder and two packages with the same slug. Their titles
// differ, so "One" or "Two" in the installed campaign.json tells which version is in place. The
// packages lie in a separate temporary folder and so never show up in a listing or snapshot of the
// campaigns folder.
class CampaignInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = docs.campaignsDir();
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(writeFile(packageDir.filePath(QStringLiteral("v1.zip")),
                              campaignPackage(QStringLiteral("tale"), QStringLiteral("One"))));
        // Three entries, so that a cancel after the first file written still leaves work undone.
        ASSERT_TRUE(writeFile(packageDir.filePath(QStringLiteral("v2.zip")),
                              makeZip({{QStringLiteral("campaign.json"),
                                        R"({"id":"tale","slug":"tale","title":"Two"})"},
                                       {QStringLiteral("chapter_01/story.json"), "two"},
                                       {QStringLiteral("chapter_02/story.json"), "two"}})));
    }

    QString package(const char* name) const { return packageDir.filePath(QString::fromLatin1(name)); }

    TempDocuments docs;
    QTemporaryDir packageDir;
    QString dir;
};

// Reads the result back through the storage service as well as from the folder. The listing
// includes hidden entries, so a staging folder or journal left behind would fail it.
TEST_F(CampaignInstallerTest, APackageFileOnDiskInstallsLikeADownloadAndLeavesNothingElse) {
    CampaignInstaller(dir).install(package("v1.zip"), QStringLiteral("tale"));
    const QList<CampaignManifest> listed = CampaignStorageService(nullptr).loadAllInstalledCampaigns();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().title, QStringLiteral("One"));
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"tale"});
}

// A crash stands in for the cut: the hook throws what no install code catches.
struct SimulatedCrash {};

// Raises the cancel flag from inside the install at a chosen step. JournalReady is the turning
// point: before it the install throws and the folder must be as it was, while from it on the flag
// is ignored and the install runs to its end.
TEST_F(CampaignInstallerTest, CancellingBeforeTheNewCampaignIsCompleteUndoesTheInstallAfterwardsNot) {
    struct Case {
        const char* name;
        InstallStep cancelAt;
        int occurrence;
        bool installed;
    };
    const Case cases[] = {
        {"while the staging folder is made", InstallStep::StagingCreated, 1, false},
        {"after the first file", InstallStep::EntryWritten, 1, false},
        {"while the installed files are kept", InstallStep::EntryKept, 1, false},
        {"once the new campaign is complete", InstallStep::JournalReady, 1, true},
        {"while the old folder is set aside", InstallStep::OldSetAside, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh with v1 installed and a notes.txt that belongs to no package.
        // That file has to survive both a completed update and a cancelled one.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        CampaignInstaller(dir).install(package("v1.zip"), QStringLiteral("tale"));
        ASSERT_TRUE(writeFile(dir + QStringLiteral("/tale/notes.txt"), "mine"));
        const QMap<QString, QByteArray> before = folderSnapshot(dir);

        auto flag = std::make_shared<std::atomic<bool>>(false);
        CampaignInstaller installer(dir);
        installer.setCancelFlag(flag);
        // `seen` lives in the closure, hence `mutable`, and goes up only when the step matches.
        // With occurrence 1, the first EntryWritten raises the flag and later ones change nothing.
        installer.setStepHook([&, seen = 0](InstallStep step) mutable {
            if (step == c.cancelAt && ++seen == c.occurrence)
                flag->store(true);
        });
        if (c.installed) {
            installer.install(package("v2.zip"), QStringLiteral("tale"));
            EXPECT_TRUE(readFile(dir + QStringLiteral("/tale/campaign.json")).contains("Two"));
            EXPECT_EQ(readFile(dir + QStringLiteral("/tale/notes.txt")), QByteArray("mine"));
        } else {
            // The snapshots compare file contents as well as names, so a half-replaced v1 would be
            // noticed too.
            EXPECT_THROW(installer.install(package("v2.zip"), QStringLiteral("tale")), InstallCancelled);
            EXPECT_EQ(folderSnapshot(dir), before);
        }
        EXPECT_EQ(installLeftovers(dir), QStringList());
    }
}

// Goes through three stages on one cut install: a sweep while the lock is held changes nothing, an
// install waiting for that lock can be cancelled, and a sweep after the lock is released completes
// the update.
TEST_F(CampaignInstallerTest, TheSweepLeavesAnInstallThatIsStillRunningAlone) {
    // An install cut between its two renames, whose process still holds the lock.
    CampaignInstaller(dir).install(package("v1.zip"), QStringLiteral("tale"));
    CampaignInstaller crashing(dir);
    crashing.setStepHook([](InstallStep step) {
        if (step == InstallStep::OldSetAside)
            throw SimulatedCrash{};
    });
    EXPECT_THROW(crashing.install(package("v2.zip"), QStringLiteral("tale")), SimulatedCrash);
    const QMap<QString, QByteArray> cut = folderSnapshot(dir);
    // With the old folder set aside and the new one not yet renamed, no folder is called "tale" at
    // this point.
    ASSERT_FALSE(cut.contains(QStringLiteral("tale")));

    {
        // This lock stands in for the other process. It lasts until the end of the block, and only
        // then can the later sweep do its work. tryLock(0) doesn't wait, so a lock still held
        // after the simulated crash would fail the test at once.
        platform::FolderLock running(dir);
        ASSERT_TRUE(running.tryLock(0));
        CampaignInstaller(dir).sweep();
        EXPECT_EQ(folderSnapshot(dir), cut);

        // An install meanwhile waits for the lock; cancelled, it gives up without touching anything.
        CampaignInstaller waiting(dir);
        // The flag is up before the install begins, since this same thread holds the lock and
        // couldn't release it while waiting.
        waiting.setCancelFlag(std::make_shared<std::atomic<bool>>(true));
        EXPECT_THROW(waiting.install(package("v1.zip"), QStringLiteral("other")), InstallCancelled);
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/other")));
    }
    LogCapture log;
    // The journal was ready before the cut, so the sweep goes forward to "Two" instead of bringing
    // "One" back.
    CampaignInstaller(dir).sweep();
    EXPECT_TRUE(readFile(dir + QStringLiteral("/tale/campaign.json")).contains("Two"));
    EXPECT_EQ(installLeftovers(dir), QStringList());
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("[CampaignStorage] ")),
              QStringList{QStringLiteral("[CampaignStorage] Finished the interrupted install of tale")});
}

// The staging folder and journal names of the one install the folder holds.
QString stagingName(const QString& campaignsDir) {
    // Cuts the 8 characters of ".journal", so ".talevar-staging-Ab12Cd.journal" gives
    // ".talevar-staging-Ab12Cd". With no journal, or more than one, the result is empty and the
    // caller must check for that.
    const QStringList journals =
        QDir(campaignsDir).entryList({QStringLiteral(".talevar-staging-*.journal")}, QDir::Files | QDir::Hidden);
    return journals.size() == 1 ? journals.first().chopped(8) : QString();
}

// Cuts an install short, overwrites its journal with a bad one and sweeps. What the sweep may do
// depends on whether the installed campaign still stands under its own name.
TEST_F(CampaignInstallerTest, AJournalThatCannotBeTrustedNeverMovesAFolder) {
    struct Case {
        const char* name;
        QByteArray journal;
        bool folderLeft; // with the set-aside folder there too, the sweep leaves both and says so
    };
    const Case cases[] = {
        {"a slug that leads out of the campaigns folder", R"({"slug":"../outside","step":"ready"})", false},
        {"a damaged journal", "{\"slug\":\"ta", false},
        {"an unknown step", R"({"slug":"tale","step":"later"})", false},
        {"a damaged journal beside a set-aside folder", "{\"slug\":\"ta", true},
    };
    // This is where the slug "../outside" would lead from the campaigns folder. The file put there
    // shows whether the sweep followed it.
    const QString outside = docs.path() + QStringLiteral("/Talevar/outside");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir).removeRecursively();
        QDir(outside).removeRecursively();
        QDir().mkpath(dir);
        ASSERT_TRUE(writeFile(outside + QStringLiteral("/keep.txt"), "outside"));
        CampaignInstaller(dir).install(package("v1.zip"), QStringLiteral("tale"));
        CampaignInstaller crashing(dir);
        crashing.setStepHook([&](InstallStep step) {
            // Stopping at JournalReady leaves the old "tale" in place, so dropping the staging
            // folder is enough. Stopping at OldSetAside leaves no "tale", and the damaged journal
            // can't say which name the folders belong to, so both must stay.
            if (step == (c.folderLeft ? InstallStep::OldSetAside : InstallStep::JournalReady))
                throw SimulatedCrash{};
        });
        EXPECT_THROW(crashing.install(package("v2.zip"), QStringLiteral("tale")), SimulatedCrash);
        const QString staging = stagingName(dir);
        // With an empty name the write below would create a stray ".journal" and leave the real
        // journal untouched.
        ASSERT_FALSE(staging.isEmpty());
        ASSERT_TRUE(writeFile(dir + QLatin1Char('/') + staging + QStringLiteral(".journal"), c.journal));
        // Taken after the journal was replaced, so the comparison below also shows that the sweep
        // kept the damaged journal.
        const QMap<QString, QByteArray> cut = folderSnapshot(dir);

        LogCapture log;
        CampaignInstaller(dir).sweep();
        EXPECT_EQ(readFile(outside + QStringLiteral("/keep.txt")), QByteArray("outside"));
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"keep.txt"});
        if (c.folderLeft) {
            EXPECT_EQ(folderSnapshot(dir), cut);
            // The prefix ends before the folder's name, so the check needn't know it; exactly one
            // such line is expected.
            EXPECT_EQ(log.linesStartingWith(QStringLiteral("[CampaignStorage] Cannot finish the interrupted install in ")).size(), 1);
        } else {
            // Nothing but the staging folder was written: the installed campaign is as before.
            EXPECT_EQ(installLeftovers(dir), QStringList());
            EXPECT_TRUE(readFile(dir + QStringLiteral("/tale/campaign.json")).contains("One"));
        }
    }
}

} // namespace
} // namespace talevar::test
