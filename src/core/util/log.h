#pragma once

#include <QString>
#include <QStringList>

namespace talevar {

// Writes one console line to standard error. Every log line of the application
// goes through here so that tests can capture them.
void logLine(const QString& line);

// While alive, collects every logged line (and still prints them). Not nestable
// across threads in a meaningful way; meant for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // Lines that start with the given prefix.
    QStringList linesStartingWith(const QString& prefix) const;

private:
    LogCapture* m_previous = nullptr;
    QStringList m_lines;
    friend void logLine(const QString& line);
};

} // namespace talevar
