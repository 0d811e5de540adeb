#pragma once

#include "core/json/json_reader.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace talevar::test {

// What one run of a built program produced: its exit status (-1 when it crashed or did not end
// within the time allowed) and its standard output.
struct ProgramRun {
    int exitCode = -1;
    QString out;
};
ProgramRun runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& environment,
                      int timeoutMs = 120000);

// Absolute path of a file or folder below tests/fixtures.
QString fixturePath(const QString& relative);

// A fresh documents folder for one test: sets TALEVAR_DOCUMENTS_DIR while alive and
// restores the previous value afterwards.
class TempDocuments {
public:
    TempDocuments();
    ~TempDocuments();
    TempDocuments(const TempDocuments&) = delete;
    TempDocuments& operator=(const TempDocuments&) = delete;

    QString path() const { return m_dir.path(); }
    QString charactersDir() const { return path() + QStringLiteral("/Talevar/characters"); }
    QString campaignsDir() const { return path() + QStringLiteral("/Talevar/campaigns"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Writes a whole file, creating missing folders. Returns false on failure.
bool writeFile(const QString& path, const QByteArray& content);
QByteArray readFile(const QString& path);
// Copies every file below folder `from` to the same place below `to`, creating folders.
void copyFolder(const QString& from, const QString& to);
// The last whole line of `output` that is a number, else `fallback`: what a helper process killed
// in the middle of its work last reported as done (a line the kill cut off is no report).
int lastReportedNumber(QByteArray output, int fallback);
// Parses JSON text written in a test (throws on bad JSON, like the readers do).
Json parse(const char* text);

// The least processor time of this thread, in seconds, that `work` took over `runs` runs.
// Processor time, not wall time: other processes on a busy machine do not inflate it. For
// tests that tell linear from quadratic growth by the ratio of two sizes, never absolute times.
double leastCpuSeconds(const std::function<void()>& work, int runs = 3);

} // namespace talevar::test
