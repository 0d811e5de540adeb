/*
 * Prints lines under one mutex, which also guards the captures. Captures form a stack through
 * m_previous: only the newest collects, and they must be destroyed in reverse order of creation.
 */
#include "core/util/log.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace talevar {

namespace {
QMutex g_logMutex;
LogCapture* g_capture = nullptr;
} // namespace

void logLine(const QString& line) {
    QMutexLocker lock(&g_logMutex);
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
    if (g_capture)
        g_capture->m_lines.append(line);
}

LogCapture::LogCapture() {
    QMutexLocker lock(&g_logMutex);
    m_previous = g_capture;
    g_capture = this;
}

LogCapture::~LogCapture() {
    QMutexLocker lock(&g_logMutex);
    g_capture = m_previous;
}

QStringList LogCapture::lines() const {
    QMutexLocker lock(&g_logMutex);
    return m_lines;
}

QStringList LogCapture::linesStartingWith(const QString& prefix) const {
    QStringList out;
    // lines() takes the lock and returns a copy; locking here too would deadlock, as QMutex is not
    // recursive.
    for (const QString& l : lines())
        if (l.startsWith(prefix))
            out.append(l);
    return out;
}

} // namespace talevar
