#include "support/test_support.h"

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

} // namespace
} // namespace talevar::test
