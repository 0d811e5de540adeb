#pragma once

#include "support/test_support.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace talevar::test {

// What one run of the built talevar-cli produced.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;

    QStringList outLines() const;
};

// Runs the built talevar-cli with `args` and the documents folder of `documents`, in
// `workingFolder` (the fixtures folder of the CLI when empty), feeding `input` on standard input.
// The fixture bundle (tests/fixtures/cli/bundle) stands in for the compiled-in assets, so the
// output never depends on the shipped content.
CliRun runCli(const QStringList& args, const TempDocuments& documents, const QString& workingFolder = {},
              const QByteArray& input = {});

// tests/fixtures/cli/<relative>
QString cliFixture(const QString& relative);

} // namespace talevar::test
