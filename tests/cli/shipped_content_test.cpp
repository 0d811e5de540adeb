#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// The shipped campaign must stay sound: no finding from check, and random play meets no
// error and never gets stuck.
ProgramRun runOnShippedContent(const QStringList& args, const TempDocuments& documents) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALEVAR_DOCUMENTS_DIR"), documents.path());
    return runProgram(QStringLiteral(TALEVAR_CLI_PATH), args, environment);
}

const QString kVault = QStringLiteral(TALEVAR_SOURCE_DIR "/assets/campaigns/sunken_vault");

TEST(ShippedContent, CheckFindsNothing) {
    TempDocuments documents;
    const ProgramRun run = runOnShippedContent({QStringLiteral("check"), kVault}, documents);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("0 errors, 0 warnings\n"))) << run.out.toStdString();
}

TEST(ShippedContent, TenThousandRandomRunsPerChapterMeetNoErrorAndNoStuckRun) {
    TempDocuments documents;
    const ProgramRun run = runOnShippedContent(
        {QStringLiteral("randomtest"), kVault, QStringLiteral("--runs"), QStringLiteral("10000"), QStringLiteral("--seed"),
         QStringLiteral("11")},
        documents);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("0 errors, 0 stuck nodes\n"))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("never reached"))) << run.out.toStdString();
}

// Every campaign folder the store serves is laid out as an installed campaign and must be as
// sound as the shipped one.
QStringList storeCampaigns() {
    QStringList folders;
    const QDir store(QStringLiteral(TALEVAR_SOURCE_DIR "/store"));
    for (const QString& name : store.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (QFileInfo::exists(store.filePath(name) + QStringLiteral("/campaign.json")))
            folders.append(store.filePath(name));
    return folders;
}

TEST(StoreContent, EveryStoreCampaignPassesCheckAndRandomPlay) {
    const QStringList folders = storeCampaigns();
    ASSERT_FALSE(folders.isEmpty()) << "no campaign folder under store/";
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        TempDocuments documents;
        const ProgramRun check = runOnShippedContent({QStringLiteral("check"), folder}, documents);
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        EXPECT_TRUE(check.out.endsWith(QStringLiteral("0 errors, 0 warnings\n"))) << check.out.toStdString();

        const ProgramRun play = runOnShippedContent({QStringLiteral("randomtest"), folder, QStringLiteral("--runs"),
                                                  QStringLiteral("2000"), QStringLiteral("--seed"), QStringLiteral("5")},
                                                 documents);
        EXPECT_EQ(play.exitCode, 0) << play.out.toStdString();
        EXPECT_TRUE(play.out.endsWith(QStringLiteral("0 errors, 0 stuck nodes\n"))) << play.out.toStdString();
        EXPECT_FALSE(play.out.contains(QStringLiteral("never reached"))) << play.out.toStdString();
    }
}

} // namespace
} // namespace talevar::test
