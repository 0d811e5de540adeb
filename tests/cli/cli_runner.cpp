/*
 * Starts the built talevar-cli as a child process, waits for it to end, and hands back its exit
 * code and both output streams, so tests judge the program from the outside. The child finds the
 * test's own folders through environment variables set before the start. Each early return has
 * already recorded a test failure and leaves exitCode at -1.
 */
#include "cli/cli_runner.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace talevar::test {

// The output "a\nb\n" splits into "a", "b" and an empty tail, which is dropped. Only one tail
// goes, so a blank last line still counts, and empty output gives an empty list.
QStringList CliRun::outLines() const {
    QStringList lines = out.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString cliFixture(const QString& relative) {
    return fixturePath(QStringLiteral("cli/") + relative);
}

CliRun runCli(const QStringList& args, const TempDocuments& documents, const QString& workingFolder,
              const QByteArray& input) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALEVAR_DOCUMENTS_DIR"), documents.path());
    // The journal a run keeps lives in the data folder: one of the test's own, never the user's.
    environment.insert(QStringLiteral("TALEVAR_DATA_DIR"), documents.path() + QStringLiteral("/data"));
    // A NO_COLOR inherited from the developer's shell would make the result depend on the machine.
    environment.remove(QStringLiteral("NO_COLOR"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder.isEmpty() ? cliFixture(QString()) : workingFolder);
    process.start(QStringLiteral(TALEVAR_CLI_PATH),
                  QStringList{QStringLiteral("--assets"), cliFixture(QStringLiteral("bundle"))} + args);
    CliRun run;
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "talevar-cli did not start: " << process.errorString().toStdString();
        return run;
    }
    process.write(input);
    // Closing the channel signals end of input; a child reading to the end would otherwise wait
    // until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        ADD_FAILURE() << "talevar-cli did not finish";
        return run;
    }
    // The exit code of a crashed process means nothing, so a crash becomes -1, which no expected
    // code of 0, 1 or 2 matches.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace talevar::test
