// An install killed at any moment: at every step in turn through the installer's step hook, and
// at random moments with SIGKILL. After the sweep the campaign is the old one or the new one,
// complete, and nothing of the install is left in the campaigns folder.
#include "core/services/campaign_installer.h"
#include "core/services/campaign_storage_service.h"
#include "helpers/install_step_names.h"

#include "support/store_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace talevar::test {
namespace {

const QString kSlug = QStringLiteral("tale");

QByteArray manifest(const QString& title) {
    return QStringLiteral(R"({"id":"tale","slug":"tale","title":"%1","chapters":[{"id":"c1","number":1,"title":"One"}]})")
        .arg(title)
        .toUtf8();
}

// The installed version: scenes, a second chapter and nested folders, all of which the next
// version drops.
QByteArray oldPackage() {
    QList<ZipItem> items{{QStringLiteral("campaign.json"), manifest(QStringLiteral("Old"))},
                         {QStringLiteral("chapter_01/story.json"), "old story"},
                         {QStringLiteral("chapter_02/story.json"), "old second chapter"},
                         {QStringLiteral("shared/one.txt"), "old one"},
                         {QStringLiteral("shared/two.txt"), "old two"},
                         {QStringLiteral("extras/deep/nested/file.txt"), "old nested"}};
    for (int i = 0; i < 8; ++i)
        items.append({QStringLiteral("chapter_01/scene_%1.jpg").arg(i), QStringLiteral("old scene %1").arg(i).toUtf8()});
    return makeZip(items);
}

// The next version: replaces some files, adds others, leaves most of the old ones out.
QByteArray newPackage() {
    return makeZip({{QStringLiteral("campaign.json"), manifest(QStringLiteral("New"))},
                    {QStringLiteral("chapter_01/story.json"), "new story"},
                    {QStringLiteral("shared/one.txt"), "new one"},
                    {QStringLiteral("chapter_03/"), QByteArray()},
                    {QStringLiteral("chapter_03/story.json"), "new third chapter"},
                    {QStringLiteral("chapter_01/scene_new.jpg"), "new scene"}});
}

// What the install of a package leaves in the campaigns folder besides the campaign folders.
QStringList installLeftovers(const QString& campaignsDir) {
    return QDir(campaignsDir).entryList({QStringLiteral(".talevar-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

QString writePackage(const QTemporaryDir& dir, const QString& name, const QByteArray& zip) {
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeFile(path, zip));
    return path;
}

// One run of the install helper; the step names it printed, and whether it ended by itself.
struct HelperRun {
    QStringList steps;
    bool done = false;
    bool killed = false;
    QString error;
};

HelperRun runHelper(const QStringList& args) {
    QProcess helper;
    helper.start(QStringLiteral(TALEVAR_INSTALL_LOOP_PATH), args);
    HelperRun run;
    if (!helper.waitForFinished(30000)) {
        helper.kill();
        helper.waitForFinished();
        run.error = QStringLiteral("the helper did not end");
        return run;
    }
    run.killed = helper.exitStatus() == QProcess::CrashExit;
    run.error = QString::fromUtf8(helper.readAllStandardError());
    for (const QString& line : QString::fromUtf8(helper.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                                        Qt::SkipEmptyParts)) {
        if (line == QLatin1String("done"))
            run.done = true;
        else
            run.steps.append(line);
    }
    return run;
}

// Steps after which the new campaign is complete on the disk: a kill there goes forward.
bool isPastTheCommitPoint(const QString& step) {
    static const QSet<QString> forward{installStepName(InstallStep::JournalReady), installStepName(InstallStep::OldSetAside),
                                       installStepName(InstallStep::NewPlaced), installStepName(InstallStep::OldRemoved),
                                       installStepName(InstallStep::JournalRemoved)};
    return forward.contains(step);
}

class InstallCrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        oldZip = writePackage(packages, QStringLiteral("old.zip"), oldPackage());
        newZip = writePackage(packages, QStringLiteral("new.zip"), newPackage());
        // The two complete trees, made by installs that nothing interrupts. The old one, with
        // the reader's own files, is copied in for every round.
        const QString dir = packages.filePath(QStringLiteral("campaigns"));
        ASSERT_TRUE(QDir().mkpath(dir));
        CampaignInstaller installer(dir);
        installer.install(oldZip, kSlug);
        ASSERT_TRUE(writeFile(dir + QStringLiteral("/tale/notes.txt"), "the reader's own"));
        ASSERT_TRUE(writeFile(dir + QStringLiteral("/tale/saves/mine.txt"), "kept"));
        std::filesystem::copy(dir.toStdString(), packages.filePath(QStringLiteral("installed")).toStdString(),
                              std::filesystem::copy_options::recursive);
        oldTree = folderSnapshot(dir + QLatin1Char('/') + kSlug);
        installer.install(newZip, kSlug);
        newTree = folderSnapshot(dir + QLatin1Char('/') + kSlug);
        ASSERT_TRUE(newTree.contains(QStringLiteral("chapter_01/scene_7.jpg"))) << "the new campaign keeps old files";
        ASSERT_EQ(newTree.value(QStringLiteral("notes.txt")), QByteArray("the reader's own"));
    }

    // The old campaign with the reader's files, as the install under test finds it.
    void installOld(const QString& campaignsDir) const {
        ASSERT_TRUE(QDir().mkpath(campaignsDir));
        std::filesystem::copy(packages.filePath(QStringLiteral("installed")).toStdString(), campaignsDir.toStdString(),
                              std::filesystem::copy_options::recursive);
    }

    // After the sweep: exactly one of the two trees, the library's manifest to match, and no
    // staging folder or journal.
    void expectCompleteCampaign(const TempDocuments& docs, bool expectNew) {
        const QString dir = docs.campaignsDir();
        EXPECT_EQ(installLeftovers(dir), QStringList());
        const QMap<QString, QByteArray> tree = folderSnapshot(dir + QLatin1Char('/') + kSlug);
        EXPECT_TRUE(tree == (expectNew ? newTree : oldTree))
            << "the campaign is neither complete version (" << tree.size() << " entries)";
        const QList<CampaignManifest> listed = CampaignStorageService(nullptr).loadAllInstalledCampaigns();
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed.first().title, expectNew ? QStringLiteral("New") : QStringLiteral("Old"));
    }

    QTemporaryDir packages;
    QString oldZip;
    QString newZip;
    QMap<QString, QByteArray> oldTree;
    QMap<QString, QByteArray> newTree;
};

TEST_F(InstallCrashSafety, KilledAtEveryStepTheSweepLeavesTheOldOrTheNewCampaignComplete) {
    QSet<QString> stepsKilledAt;
    int rounds = 0;
    for (int k = 1;; ++k) {
        SCOPED_TRACE(testing::Message() << "killed at step " << k);
        ASSERT_LT(k, 200) << "the install never ends";
        TempDocuments docs;
        const QString dir = docs.campaignsDir();
        installOld(dir);

        const HelperRun run = runHelper({QStringLiteral("step"), dir, kSlug, newZip, QString::number(k)});
        ASSERT_TRUE(run.done || run.killed) << run.error.toStdString();
        if (run.done) {
            EXPECT_EQ(run.steps.size(), k - 1);
            expectCompleteCampaign(docs, true);
            break;
        }
        ASSERT_EQ(run.steps.size(), k) << run.error.toStdString();
        const QString step = run.steps.last();
        SCOPED_TRACE(step.toStdString());
        stepsKilledAt.insert(step);
        CampaignInstaller(dir).sweep();
        expectCompleteCampaign(docs, isPastTheCommitPoint(step));
        ++rounds;
    }
    // Every kind of step was cut at least once.
    for (InstallStep step : {InstallStep::StagingCreated, InstallStep::JournalStarted, InstallStep::EntryWritten,
                             InstallStep::EntryKept, InstallStep::JournalReady, InstallStep::OldSetAside,
                             InstallStep::NewPlaced, InstallStep::OldRemoved, InstallStep::JournalRemoved})
        EXPECT_TRUE(stepsKilledAt.contains(installStepName(step))) << installStepName(step);
    RecordProperty("rounds", rounds);
}

TEST_F(InstallCrashSafety, AFirstInstallKilledAtEveryStepLeavesNothingOrTheWholeCampaign) {
    const QMap<QString, QByteArray> fresh = [&] {
        TempDocuments docs;
        QDir().mkpath(docs.campaignsDir());
        CampaignInstaller(docs.campaignsDir()).install(newZip, kSlug);
        return folderSnapshot(docs.campaignsDir() + QLatin1Char('/') + kSlug);
    }();
    for (int k = 1;; ++k) {
        SCOPED_TRACE(testing::Message() << "killed at step " << k);
        ASSERT_LT(k, 100) << "the install never ends";
        TempDocuments docs;
        const QString dir = docs.campaignsDir();
        ASSERT_TRUE(QDir().mkpath(dir));
        const HelperRun run = runHelper({QStringLiteral("step"), dir, kSlug, newZip, QString::number(k)});
        ASSERT_TRUE(run.done || run.killed) << run.error.toStdString();
        if (!run.done)
            CampaignInstaller(dir).sweep();
        EXPECT_EQ(installLeftovers(dir), QStringList());
        const bool installed = run.done || isPastTheCommitPoint(run.steps.value(run.steps.size() - 1));
        const QMap<QString, QByteArray> nothing;
        EXPECT_EQ(folderSnapshot(dir + QLatin1Char('/') + kSlug), installed ? fresh : nothing);
        EXPECT_EQ(CampaignStorageService(nullptr).loadAllInstalledCampaigns().size(), installed ? 1 : 0);
        if (run.done)
            break;
    }
}

// The moment the campaign folder is missing (between the two renames) is the one that lost
// campaigns before; the sweep that finishes it may itself be killed at any of its steps.
TEST_F(InstallCrashSafety, ASweepKilledAtEveryStepIsFinishedByTheNextOne) {
    const HelperRun whole = [&] {
        TempDocuments docs;
        installOld(docs.campaignsDir());
        return runHelper({QStringLiteral("step"), docs.campaignsDir(), kSlug, newZip, QStringLiteral("100000")});
    }();
    ASSERT_TRUE(whole.done) << whole.error.toStdString();
    const int setAside = int(whole.steps.indexOf(installStepName(InstallStep::OldSetAside))) + 1;
    ASSERT_GT(setAside, 0);

    for (int j = 1;; ++j) {
        SCOPED_TRACE(testing::Message() << "sweep killed at step " << j);
        ASSERT_LT(j, 50) << "the sweep never ends";
        TempDocuments docs;
        const QString dir = docs.campaignsDir();
        installOld(dir);
        ASSERT_TRUE(runHelper({QStringLiteral("step"), dir, kSlug, newZip, QString::number(setAside)}).killed);
        ASSERT_FALSE(QFileInfo::exists(dir + QLatin1Char('/') + kSlug)) << "the install did not stop between the renames";

        const HelperRun sweep = runHelper({QStringLiteral("sweep"), dir, QString::number(j)});
        ASSERT_TRUE(sweep.done || sweep.killed) << sweep.error.toStdString();
        CampaignInstaller(dir).sweep();
        expectCompleteCampaign(docs, true);
        if (sweep.done)
            break;
    }
}

// Reads lines from the looping installer until "ready".
bool waitUntilReady(QProcess& helper) {
    QByteArray seen;
    while (!seen.contains("ready\n")) {
        if (!helper.waitForReadyRead(30000))
            return false;
        seen += helper.readAllStandardOutput();
    }
    return true;
}

// Real SIGKILLs at random moments of a process that installs two versions in turn, over and
// over. Version B drops most of A's files, which the merge keeps, so after the first two
// installs the campaign holds A's and B's files with one version's content.
TEST(InstallKillLoop, EveryKillLeavesOneCompleteVersionAndNoStagingFolder) {
    QTemporaryDir packages;
    QList<ZipItem> a{{QStringLiteral("campaign.json"), manifest(QStringLiteral("A"))}};
    QList<ZipItem> b{{QStringLiteral("campaign.json"), manifest(QStringLiteral("B"))}};
    for (int i = 0; i < 150; ++i)
        a.append({QStringLiteral("chapter_%1/scene_%2.txt").arg(i % 5).arg(i), QByteArray(2000, char('a' + i % 26))});
    for (int i = 0; i < 10; ++i) {
        a.append({QStringLiteral("shared/%1.txt").arg(i), "version A"});
        b.append({QStringLiteral("shared/%1.txt").arg(i), "version B"});
    }
    const QString zipA = writePackage(packages, QStringLiteral("a.zip"), makeZip(a));
    const QString zipB = writePackage(packages, QStringLiteral("b.zip"), makeZip(b));

    // Every state a kill may leave: nothing yet, A alone, then A and B's files in either version.
    QList<QMap<QString, QByteArray>> allowed{{}};
    {
        TempDocuments reference;
        const QString dir = reference.campaignsDir();
        QDir().mkpath(dir);
        const CampaignInstaller installer(dir);
        for (const QString& zip : {zipA, zipB, zipA}) {
            installer.install(zip, kSlug);
            allowed.append(folderSnapshot(dir + QLatin1Char('/') + kSlug));
        }
    }

    TempDocuments docs;
    const QString dir = docs.campaignsDir();
    ASSERT_TRUE(QDir().mkpath(dir));
    std::mt19937 random(20260412); // fixed: the same kill moments on every run
    std::uniform_int_distribution<int> delayMicroseconds(0, 80000);
    int cutMidInstall = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(testing::Message() << "kill " << round);
        QProcess helper;
        helper.start(QStringLiteral(TALEVAR_INSTALL_LOOP_PATH), {QStringLiteral("loop"), dir, kSlug, zipA, zipB});
        ASSERT_TRUE(helper.waitForStarted());
        ASSERT_TRUE(waitUntilReady(helper)) << helper.readAllStandardError().toStdString();
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        helper.kill();
        ASSERT_TRUE(helper.waitForFinished(30000));
        ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit)
            << "the installer stopped by itself: " << helper.readAllStandardError().toStdString();

        if (!installLeftovers(dir).filter(QStringLiteral(".journal")).isEmpty())
            ++cutMidInstall;
        CampaignInstaller(dir).sweep();
        EXPECT_EQ(installLeftovers(dir), QStringList());
        const QMap<QString, QByteArray> tree = folderSnapshot(dir + QLatin1Char('/') + kSlug);
        ASSERT_TRUE(allowed.contains(tree)) << "a mixed campaign of " << tree.size() << " entries";
    }
    // The installs run back to back, so most kills land inside one.
    EXPECT_GT(cutMidInstall, 0);
    RecordProperty("kills_inside_an_install", cutMidInstall);
}

} // namespace
} // namespace talevar::test
