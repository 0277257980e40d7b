#pragma once

// The process-wide list of message listeners. The program's Qt message
// handler passes every message (type, context, text) to notify(), which
// calls each listener in registration order on the thread that logged the
// message. Listeners write messages into logs as debug records:
//
//   <debug time="14:02:09.45" source="corveth.bin" pid="4711" type="debug">text</debug>
//
// (without source and pid while the program name is not known).

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QVector>
#include <QtGlobal>

class MessageListeners
{
public:
    // Each listener must be safe to call from any thread that logs.
    using Listener = void (*)(QtMsgType type, const QMessageLogContext &context, const QString &text);

    // Created on first use, never destroyed.
    static MessageListeners *instance();

    void addListener(Listener listener);
    // Removes every registration of the listener.
    void removeListener(Listener listener);
    int listenerCount() const;

    void notify(QtMsgType type, const QMessageLogContext &context, const QString &text);
    // Formats printf-style and notifies; the formatted length, or the
    // formatter's negative result (then nothing is sent).
    int notifyFormatted(QtMsgType type, const QMessageLogContext &context, const char *format, ...)
        Q_ATTRIBUTE_FORMAT_PRINTF(4, 5);

    // Opens (truncating) the log file and registers the listener that
    // writes each message text and a line feed to it.
    void openLogFile(const QString &fileName);

    // Writes one record to the descriptor (nothing for -1); the text is
    // encoded as local 8-bit.
    void writeRecord(int fd, QtMsgType type, const QMessageLogContext &context, const QString &text) const;
    // One record in memory; the text is encoded as UTF-8.
    QByteArray formatRecord(QtMsgType type, const QMessageLogContext &context, const QString &text) const;

    static const char *messageTypeName(int type);

    // Program name (file name of the running program, at most 64 bytes,
    // null when empty) and process id for the records. Program entry calls
    // this first thing, when it installs its own message handler.
    void setUpProgramIdentity();
    const char *programName() const { return m_programName.isEmpty() ? nullptr : m_programName.constData(); }
    int processId() const { return m_processId; }

    // True for Qt's own missing signal/slot and deadlock warnings, after
    // which the program's message handler aborts. Outside text that merely
    // quotes these words does not count.
    static bool isFatalQtWarning(const QString &text);

private:
    MessageListeners() = default;
    QByteArray openingTag(QtMsgType type) const;
    static void fileListener(QtMsgType type, const QMessageLogContext &context, const QString &text);

    mutable QMutex m_listenersLock;
    QVector<Listener> m_listeners; // copied under the lock by notify()
    QByteArray m_programName;
    int m_processId = 0;
    QMutex m_logFileLock;
    QFile m_logFile;
};

// Where a debug log goes: the path named by the three-prefix switch
// `switchName` when that is set, else <logs directory>/<baseName> when the
// logs directory (switch KYR_LOGS, else <installation>/logs-l33t) exists;
// in both cases with a final ".log" replaced by suffix + ".log". Null text
// when there is no such directory (no log is written).
QString debugLogFilePath(const char *switchName, const QString &baseName, const QString &suffix);
