#pragma once

// Header-only helpers for tests of unattended (offline) runs, message boxes
// and error reporting. Users link corveth-gui (and what it needs).

#include "common/syscalls.h"
#include "config/interactivetoolargparser.h"
#include "gui/logbookevent.h"
#include "gui/offlinelog.h"

#include <QList>
#include <QTemporaryFile>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace TestSupport {

// A process-wide parser whose only answer that matters is whether the run
// is interactive. Install it with ArgParser::setInstance (which owns it).
class RunModeParser : public InteractiveToolArgParser
{
public:
    explicit RunModeParser(bool interactive)
        : InteractiveToolArgParser(QStringList{QStringLiteral("kyr")}, 0), m_interactive(interactive)
    {
    }
    bool isInteractive() const override { return m_interactive; }

private:
    bool m_interactive;
};

// An offline log that keeps every message event it receives.
class RecordingLog : public OfflineLog
{
public:
    void logMessage(const LogMessage &message) override { messages.append(message); }
    QString contentsText() const override { return QString(); }

    QList<LogMessage> messages;
};

// Sets or (with a null value) unsets an environment variable for the life
// of the object, then restores it. Through Qt's own calls, which hold the
// lock that Qt Test's watchdog thread takes to read its time-out from the
// environment: a bare setenv beside that read can crash the process.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        m_had = qEnvironmentVariableIsSet(name);
        if (m_had)
            m_old = qgetenv(name);
        if (value)
            qputenv(name, QByteArray(value));
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name.constData(), m_old);
        else
            qunsetenv(m_name.constData());
    }

private:
    QByteArray m_name;
    QByteArray m_old;
    bool m_had = false;
};

// Everything the process writes to the descriptor (1 or 2) while run()
// runs.
inline QByteArray captureDescriptor(int fd, const std::function<void()> &run)
{
    QTemporaryFile file;
    if (!file.open())
        return QByteArray("<no temporary file>");
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved = ::dup(fd);
    ::dup2(file.handle(), fd);
    run();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved, fd);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

// Everything the process writes to standard error while run() runs.
inline QByteArray captureStderr(const std::function<void()> &run)
{
    return captureDescriptor(2, run);
}

// Everything the process writes to standard output while run() runs.
inline QByteArray captureStdout(const std::function<void()> &run)
{
    return captureDescriptor(1, run);
}

} // namespace TestSupport
