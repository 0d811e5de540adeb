/*
 * Helpers the tests use to start built programs, handle files and time work. File and program
 * failures come back as plain values (-1, false, empty bytes) for the caller to check, while parse
 * passes on the JSON reader's exception. TempDocuments changes an environment variable of the
 * whole process, so nested instances must end in reverse order for each to restore the value it
 * found.
 */
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <ctime>

namespace talevar::test {

ProgramRun runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& environment,
                      int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    ProgramRun run;
    // A program that cannot start also ends here, with exitCode still -1 and no output. One still
    // running is killed when `process` is destroyed.
    if (!process.waitForFinished(timeoutMs))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

QString fixturePath(const QString& relative) {
    return QStringLiteral(TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

TempDocuments::TempDocuments() {
    // qgetenv returns empty bytes for both an unset and an empty variable, so this flag is what
    // lets the destructor tell them apart.
    m_hadPrevious = qEnvironmentVariableIsSet("TALEVAR_DOCUMENTS_DIR");
    m_previous = qgetenv("TALEVAR_DOCUMENTS_DIR");
    qputenv("TALEVAR_DOCUMENTS_DIR", m_dir.path().toUtf8());
}

TempDocuments::~TempDocuments() {
    if (m_hadPrevious)
        qputenv("TALEVAR_DOCUMENTS_DIR", m_previous);
    else
        qunsetenv("TALEVAR_DOCUMENTS_DIR");
}

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(content) == content.size();
}

void copyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The rest of the path keeps its leading slash, so `from` must not end in one: from "/a",
        // "/a/b/c.txt" becomes `to` + "/b/c.txt".
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

int lastReportedNumber(QByteArray output, int fallback) {
    // "12\n34\n5" is cut to "12\n34\n" and gives 34. Without a newline lastIndexOf is -1,
    // everything is cut and `fallback` remains.
    output.truncate(output.lastIndexOf('\n') + 1);
    int last = fallback;
    for (const QByteArray& line : output.split('\n')) {
        bool ok = false;
        const int n = line.toInt(&ok);
        if (ok)
            last = n;
    }
    return last;
}

Json parse(const char* text) {
    return Json::parse(text);
}

double leastCpuSeconds(const std::function<void()>& work, int runs) {
    double least = 1e9;
    for (int run = 0; run < runs; ++run) {
        timespec start{};
        timespec end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        work();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        // The nanosecond part may be negative: 1.9 s to 2.1 s gives 1 - 0.8 = 0.2.
        least = std::min(least, static_cast<double>(end.tv_sec - start.tv_sec) +
                                    static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9);
    }
    return least;
}

} // namespace talevar::test
