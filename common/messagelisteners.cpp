/*
 * Passes each message to the registered listeners and builds the debug records that listeners
 * write. The list and the log file have separate locks, and listeners are called with neither held
 * by notify(), so a listener can log or change the list. The log file is itself served by a
 * listener, registered when the file opens. Records in memory and on a descriptor share one
 * opening tag, which names the program once its identity has been set up. The path function at the
 * end stands apart: it works out a name and opens nothing.
 */
#include "common/messagelisteners.h"

#include "common/envswitches.h"
#include "common/productpaths.h"
#include "common/syscalls.h"
#include "libs/util/timestamp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <unistd.h>

MessageListeners *MessageListeners::instance()
{
    // Left on the heap for good, so messages logged while static objects are being destroyed still
    // find it. The language makes the first call safe from several threads at once.
    static MessageListeners *const listeners = new MessageListeners;
    return listeners;
}

void MessageListeners::addListener(Listener listener)
{
    QMutexLocker lock(&m_listenersLock);
    // Repeats are not checked: a listener added twice is called twice for each message.
    m_listeners.append(listener);
}

void MessageListeners::removeListener(Listener listener)
{
    QMutexLocker lock(&m_listenersLock);
    // A notify() already running on its copy may still call the listener after this returns.
    m_listeners.removeAll(listener);
}

int MessageListeners::listenerCount() const
{
    QMutexLocker lock(&m_listenersLock);
    return m_listeners.size();
}

void MessageListeners::notify(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Work on a copy so that a listener may log (re-entering here) and the
    // list may change while other threads are notifying.
    QVector<Listener> listeners;
    {
        QMutexLocker lock(&m_listenersLock);
        listeners = m_listeners;
    }
    for (Listener listener : qAsConst(listeners))
        listener(type, context, text);
}

// Formats twice, first to measure and then into a buffer of that size, so the text has no length
// limit. Each way out has to end the argument list and free what was allocated.
int MessageListeners::notifyFormatted(QtMsgType type, const QMessageLogContext &context, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    // The measuring call uses up its list, so it gets a copy and the original is left for the real
    // formatting.
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        va_end(arguments);
        return length;
    }
    // The measured length leaves out the closing zero: "4711" measures 4 and needs 5 bytes.
    char *buffer = static_cast<char *>(std::malloc(size_t(length) + 1));
    if (!buffer) {
        va_end(arguments);
        return -1;
    }
    const int written = std::vsnprintf(buffer, size_t(length) + 1, format, arguments);
    va_end(arguments);
    if (written < 0) {
        std::free(buffer);
        return written;
    }
    const QString text = QString::fromLocal8Bit(buffer, written);
    std::free(buffer);
    notify(type, context, text);
    return written;
}

void MessageListeners::openLogFile(const QString &fileName)
{
    if (fileName.isEmpty()) {
        qWarning("Log file name is empty");
        return;
    }
    bool opened;
    // Taken under the lock but reported after it. A qCritical inside the block could come back
    // through notify() to fileListener, which would wait for the same lock on this thread.
    QString error;
    {
        QMutexLocker lock(&m_logFileLock);
        // A QFile has to be closed before it can be given another name.
        if (m_logFile.isOpen())
            m_logFile.close();
        m_logFile.setFileName(fileName);
        opened = m_logFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!opened)
            error = m_logFile.errorString();
    }
    if (opened) {
        // Opening another file replaces the first: one registration only.
        removeListener(&MessageListeners::fileListener);
        addListener(&MessageListeners::fileListener);
    }
    else
        qCritical("%s: %s", fileName.toLocal8Bit().constData(), error.toLocal8Bit().constData());
}

void MessageListeners::fileListener(QtMsgType, const QMessageLogContext &, const QString &text)
{
    MessageListeners *self = instance();
    QByteArray line = text.toLatin1();
    line.append('\n');
    QMutexLocker lock(&self->m_logFileLock);
    // Reached with a closed file when a later openLogFile failed: the listener registered for the
    // earlier file stays in the list.
    if (!self->m_logFile.isOpen())
        return;
    self->m_logFile.write(line);
    // Hands the line to the system at once, so an abort right after a message does not lose it in
    // Qt's buffer.
    self->m_logFile.flush();
}

const char *MessageListeners::messageTypeName(int type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    case QtInfoMsg:
        return "info";
    default:
        return "unknown";
    }
}

QByteArray MessageListeners::openingTag(QtMsgType type) const
{
    struct timespec now;
    sc_clock_gettime(0, &now);
    struct tm local;
    const time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &local);
    char clock[32];
    const size_t used = std::strftime(clock, sizeof clock, "%H:%M:%S.", &local);
    std::snprintf(clock + used, sizeof clock - used, "%ld", long(now.tv_nsec / 1000000));

    char tag[256];
    int length;
    if (const char *name = programName()) {
        length = std::snprintf(tag, sizeof tag, "<debug time=\"%s\" source=\"%s\" pid=\"%d\" type=\"%s\">", clock,
                               name, m_processId, messageTypeName(type));
    } else {
        length = std::snprintf(tag, sizeof tag, "<debug time=\"%s\" type=\"%s\">", clock, messageTypeName(type));
    }
    // snprintf returns the length it wanted, which can exceed the array. The bound keeps it within
    // 0 to 255, so a cut tag is never read past its end.
    return QByteArray(tag, qBound(0, length, int(sizeof tag) - 1));
}

void MessageListeners::writeRecord(int fd, QtMsgType type, const QMessageLogContext &, const QString &text) const
{
    if (fd == -1)
        return;
    const QByteArray open = openingTag(type);
    const QByteArray body = text.toLocal8Bit();
    static const char close[] = "</debug>";
    writeFully(fd, open.constData(), size_t(open.size()));
    writeFully(fd, body.constData(), size_t(body.size()));
    // sizeof counts the closing zero: 9 for this text, of which 8 bytes are written.
    writeFully(fd, close, sizeof close - 1);
}

QByteArray MessageListeners::formatRecord(QtMsgType type, const QMessageLogContext &, const QString &text) const
{
    const QByteArray open = openingTag(type);
    const QByteArray body = text.toUtf8();
    static const char close[] = "</debug>";
    QByteArray record;
    // Reserves the exact final size, so the appends need no further allocation.
    record.reserve(open.size() + body.size() + int(sizeof close) - 1);
    record.append(open);
    record.append(body);
    record.append(close, int(sizeof close) - 1);
    return record;
}

// Sets both members without a lock, while openingTag reads them on whichever thread logs, so this
// has to finish before other threads start logging. The process id is stored: a forked child shows
// its parent's until it calls this again.
void MessageListeners::setUpProgramIdentity()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    m_programName = name.toLocal8Bit().left(64);
    m_processId = int(::getpid());
}

bool MessageListeners::isFatalQtWarning(const QString &text)
{
    // Only Qt's own reports: outside text (a backend message, a file name)
    // may quote these words without being one of them.
    if (!text.startsWith(QLatin1String("QObject::")) && !text.startsWith(QLatin1String("QMutex")))
        return false;
    // "QObject::connect: No such slot A::b()" passes both tests; the same words after any other
    // beginning do not.
    return text.contains(QLatin1String("No such signal")) || text.contains(QLatin1String("No such slot"))
        || text.contains(QLatin1String("Deadlock detected"));
}

// A path from the switch is taken without checking its directory, while the logs directory has to
// exist already, as nothing here creates it. A null switchName goes straight to the logs
// directory.
QString debugLogFilePath(const char *switchName, const QString &baseName, const QString &suffix)
{
    QString path;
    const QByteArray chosen = switchName ? envSwitchName(switchName) : QByteArray();
    if (switchName && envIsSet(chosen)) {
        path = envPath(chosen);
    } else {
        QString logs = envPath(envSwitchName("LOGS"));
        if (logs.isNull()) {
            const QString installation = ProductPaths::instance()->installationDirectory();
            if (installation.isEmpty())
                return QString();
            logs = QDir(installation).filePath(QStringLiteral("logs-l33t"));
        }
        if (!QFileInfo(logs).isDir())
            return QString();
        path = QDir(logs).filePath(baseName);
    }
    // With suffix "-2", both "/tmp/run.log" and "/tmp/run" become "/tmp/run-2.log".
    if (path.endsWith(QLatin1String(".log")))
        path.chop(4);
    return path + suffix + QLatin1String(".log");
}
