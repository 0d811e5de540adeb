#include "core/services/campaign_installer.h"
#include "support/store_support.h"
#include "support/test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace {

using talevar::test::ProgramRun;

ProgramRun runApp(const QStringList& args, const QProcessEnvironment& env) {
    return talevar::test::runProgram(QStringLiteral(TALEVAR_APP_PATH), args, env, 60000);
}

// Help and version answer where no display is reachable at all (a terminal, a build machine).
TEST(ApplicationOptions, HelpAndVersionNeedNoDisplay) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    const ProgramRun version = runApp({QStringLiteral("--version")}, env);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.trimmed(), QStringLiteral("Talevar " TALEVAR_VERSION));
    const ProgramRun help = runApp({QStringLiteral("--help")}, env);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--version", "--screenshot <file>", "--startup-time"})
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
}

// The start-up thread is made before anything else in main and reads files through the
// toolkit; however soon it gets there, the thread of main stays the application's main thread.
TEST(ApplicationOptions, TheStartUpThreadNeverBecomesTheMainThread) {
    const ProgramRun run = talevar::test::runProgram(QStringLiteral(TALEVAR_EARLY_START_PROBE_PATH), {},
                                                     QProcessEnvironment::systemEnvironment(), 60000);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.out);
}

// A bad option ends the program with status 1 while the start-up threads may still be at
// work; it must end cleanly, not crash on the way out.
TEST(ApplicationOptions, AnUnknownOptionEndsTheProgramCleanly) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TALEVAR_DATA_DIR"), folder.filePath(QStringLiteral("data")));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(runApp({QStringLiteral("--no-such-option")}, env).exitCode, 1);
}

// --startup-time quits by itself once the library is painted and says how long that took. The
// box store is open by then, in TALEVAR_DATA_DIR or else in the data folder named after the
// application (it is opened before the application object exists).
TEST(ApplicationOptions, StartupTimeReportsAndQuits) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        const char* dataDir;
        QString expectedStore;
    };
    std::vector<Case> cases = {{"data folder set", "data", folder.filePath(QStringLiteral("data/talevar_boxes.sqlite"))}};
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Where the platform's data folder follows XDG_DATA_HOME.
    cases.push_back({"platform data folder", nullptr, folder.filePath(QStringLiteral("xdg/Talevar/talevar_boxes.sqlite"))});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TALEVAR_DOCUMENTS_DIR"), folder.filePath(QStringLiteral("documents")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("xdg")));
        env.remove(QStringLiteral("TALEVAR_DATA_DIR"));
        if (c.dataDir)
            env.insert(QStringLiteral("TALEVAR_DATA_DIR"), folder.filePath(QString::fromLatin1(c.dataDir)));
        const ProgramRun run = runApp({QStringLiteral("--startup-time")}, env);
        EXPECT_EQ(run.exitCode, 0);
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^startup: (\\d+\\.\\d) ms\\n$")).match(run.out);
        ASSERT_TRUE(match.hasMatch()) << run.out.toStdString();
        EXPECT_GT(match.captured(1).toDouble(), 0.0);
        EXPECT_TRUE(QFileInfo(c.expectedStore).isFile()) << c.expectedStore.toStdString();
    }
}

// A crash stands in for the cut: the hook throws what no install code catches.
struct SimulatedCrash {};

// An install cut between its two renames left the library without the campaign; the next start
// puts the new version in place before the library is read.
TEST(ApplicationOptions, StartFinishesAnInstallThatACrashCutShort) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString dir = folder.filePath(QStringLiteral("documents/Talevar/campaigns"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString v1 = folder.filePath(QStringLiteral("v1.zip"));
    const QString v2 = folder.filePath(QStringLiteral("v2.zip"));
    ASSERT_TRUE(talevar::test::writeFile(v1, talevar::test::campaignPackage(QStringLiteral("road"), QStringLiteral("One"))));
    ASSERT_TRUE(talevar::test::writeFile(v2, talevar::test::campaignPackage(QStringLiteral("road"), QStringLiteral("Two"))));
    talevar::CampaignInstaller(dir).install(v1, QStringLiteral("road"));
    talevar::CampaignInstaller crashing(dir);
    crashing.setStepHook([](talevar::InstallStep step) {
        if (step == talevar::InstallStep::OldSetAside)
            throw SimulatedCrash{};
    });
    EXPECT_THROW(crashing.install(v2, QStringLiteral("road")), SimulatedCrash);
    ASSERT_FALSE(QFileInfo::exists(dir + QStringLiteral("/road")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TALEVAR_DOCUMENTS_DIR"), folder.filePath(QStringLiteral("documents")));
    env.insert(QStringLiteral("TALEVAR_DATA_DIR"), folder.filePath(QStringLiteral("data")));
    EXPECT_EQ(runApp({QStringLiteral("--startup-time")}, env).exitCode, 0);
    EXPECT_TRUE(talevar::test::readFile(dir + QStringLiteral("/road/campaign.json")).contains("Two"));
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"road"});
}

// The built program, twice on one data folder: the later start hands its file to the running
// one and ends with status 0, and the running one goes on.
TEST(ApplicationOptions, ASecondStartOnTheSameDataFolderHandsOverAndEndsWithZero) {
    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TALEVAR_DOCUMENTS_DIR"), folder.filePath(QStringLiteral("documents")));
    env.insert(QStringLiteral("TALEVAR_DATA_DIR"), folder.filePath(QStringLiteral("data")));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(TALEVAR_APP_PATH), {});
    ASSERT_TRUE(first.waitForStarted());
    // Started together, either could own the folder; the test wants the first to. The owner
    // opens its box store only once it holds the folder.
    const QString claimedSign = folder.filePath(QStringLiteral("data/talevar_boxes.sqlite"));
    QDeadlineTimer claimed(30000);
    while (!QFileInfo::exists(claimedSign) && !claimed.hasExpired() && first.state() == QProcess::Running)
        QThread::msleep(10);
    ASSERT_TRUE(QFileInfo::exists(claimedSign));
    ASSERT_TRUE(talevar::test::writeFile(folder.filePath(QStringLiteral("road.talevar")),
                                         talevar::test::campaignPackage(QStringLiteral("road"), QStringLiteral("The Road"))));

    const ProgramRun second = runApp({folder.filePath(QStringLiteral("road.talevar"))}, env);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

} // namespace
