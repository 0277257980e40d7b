/*
 * Keeps communications logs: messages passed to an XmlLog go into its file, and program messages
 * are copied into the log files that are open. The two kinds take different routes. Message
 * records pass through logMessage and writeRecord into the QFile, while copyProgramMessage writes
 * straight to the file descriptors listed in a process-wide OpenLogs. One lock covers both routes
 * as well as the listing and unlisting of files. Opening the first log registers the listener, and
 * closing the last one removes it.
 */
#include "protocol/stream/xmllog.h"

#include "common/envswitches.h"
#include "common/messagelisteners.h"
#include "common/simplexml.h"
#include "libs/util/timestamp.h"

#include <QRecursiveMutex>
#include <QStringList>
#include <QTextStream>
#include <QVector>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// The log files open in this process, by file descriptor, in the order they
// were opened. Program messages may arrive on any thread, so the list is
// guarded; the same lock is held while a record is written, so that a
// message record and a program message never interleave in one file and a
// file is never closed while a listener writes to it.
struct OpenLogs
{
    // Recursive because openLogFile and closeLogFile call writeRecord, which locks again, while
    // they already hold it.
    QRecursiveMutex mutex;
    QVector<int> handles;
};

OpenLogs &openLogs()
{
    static OpenLogs *logs = new OpenLogs; // never destroyed: listeners may run at exit
    return *logs;
}

// Retries a write interrupted by a signal; any other failure ends the loop and is not reported.
void writeByte(int fd, char c)
{
    while (::write(fd, &c, 1) < 0 && errno == EINTR) {
    }
}

void copyProgramMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    OpenLogs &logs = openLogs();
    QMutexLocker locker(&logs.mutex);
    // The loop runs over a copy, since the recursive lock would let this same thread change the
    // list during the writes.
    const QVector<int> handles = logs.handles;
    for (int fd : handles) {
        MessageListeners::instance()->writeRecord(fd, type, context, text);
        writeByte(fd, '\n');
    }
}

// The trailing space is part of the match, so an element without attributes is logged unchanged.
const QString commandPrefix = QStringLiteral("<command ");
const QString responsePrefix = QStringLiteral("<response ");
const QString newlineResponsePrefix = QStringLiteral("\n<response ");

} // namespace

XmlLog::XmlLog(const QString &name)
    : m_name(name)
{
}

XmlLog::~XmlLog()
{
    // Takes the descriptor off the shared list before m_file goes away; a number left there could
    // later belong to an unrelated file.
    closeLogFile();
}

void XmlLog::setLogFile(const QString &fileName, int announce, const ProcessSet &processFilter)
{
    // Must come first: the closing record belongs in the old file, and closeLogFile resets
    // m_logging.
    closeLogFile();
    m_announce = announce;
    m_processFilter = processFilter;
    // With a filter this means armed rather than open: logMessage opens the file at the first
    // matching message.
    m_logging = true;
    m_file.setFileName(fileName);
    if (m_processFilter.isEmpty())
        openLogFile();
}

void XmlLog::openLogFile()
{
    if (m_file.isOpen())
        return;
    const bool overwrite = envIsEnabled(envSwitchName("OVERWRITE_LOG"));
    // Asked before open, which creates a missing file and would make the answer always true.
    const bool existed = m_file.exists();
    QIODevice::OpenMode mode = QIODevice::WriteOnly;
    mode |= overwrite ? QIODevice::Truncate : QIODevice::Append;
    // After a failed open this is false, so later messages return early and do not try again.
    m_logging = m_file.open(mode);
    if (m_logging) {
        OpenLogs &logs = openLogs();
        QMutexLocker locker(&logs.mutex);
        if (logs.handles.isEmpty())
            MessageListeners::instance()->addListener(copyProgramMessage);
        // Listed and given its opening record under one lock, so no program message from another
        // thread can precede that record.
        logs.handles.append(m_file.handle());
        writeRecord(QStringLiteral("<all_communications>"));
    } else {
        qCritical("%s", qPrintable(QStringLiteral("Warning: Could not open \"%1\" for logging.").arg(m_file.fileName())));
    }
    if (m_announce == 1) {
        QString line;
        if (m_logging && (overwrite || !existed))
            line = QStringLiteral("%1: Writing to log file %2").arg(m_name, m_file.fileName());
        else if (m_logging)
            line = QStringLiteral("%1: Appending to existing log file %2").arg(m_name, m_file.fileName());
        else
            line = QStringLiteral("%1: Cannot write to log file %2 (error %3)")
                       .arg(m_name, m_file.fileName()).arg(int(m_file.error()));
        fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        fflush(stderr);
    }
}

void XmlLog::closeLogFile()
{
    // Both tests are needed, as a filtered log can be logging with no file open yet.
    if (m_logging && m_file.isOpen()) {
        OpenLogs &logs = openLogs();
        QMutexLocker locker(&logs.mutex);
        writeRecord(QStringLiteral("</all_communications>"));
        // Has to precede close, after which handle() no longer returns this descriptor.
        logs.handles.removeOne(m_file.handle());
        m_file.close();
        if (logs.handles.isEmpty())
            MessageListeners::instance()->removeListener(copyProgramMessage);
    }
    m_logging = false;
}

void XmlLog::writeRecord(const QString &record)
{
    OpenLogs &logs = openLogs();
    QMutexLocker locker(&logs.mutex);
    QTextStream stream(&m_file);
    stream << record << '\n';
    // Two buffers are emptied, the text stream's and then the file's. Program messages bypass
    // both, so text left in either would land after them.
    stream.flush();
    m_file.flush();
}

void XmlLog::logMessage(const QString &message, int fd)
{
    if (!m_logging)
        return;
    if (!m_processFilter.isEmpty()) {
        const SimpleXML xml(message, QString());
        const ProcessSet nodes(xml.attribute(QStringLiteral("nodes")));
        if (!nodes.intersects(m_processFilter))
            return;
        // Returns at once when the file is already open, so calling it for each matching message
        // is harmless.
        openLogFile();
        if (!m_logging)
            return;
    }

    // The position just after the element name: 8 for the bracket and "command", 9 for "response",
    // 10 when a newline comes first. The inserted attributes start with a space and the rest of
    // the message keeps its own.
    int insertAt = -1;
    if (message.startsWith(commandPrefix))
        insertAt = 8;
    else if (message.startsWith(responsePrefix))
        insertAt = 9;
    else if (message.startsWith(newlineResponsePrefix))
        insertAt = 10;

    if (insertAt < 0) {
        writeRecord(message);
        return;
    }
    QString record;
    record.reserve(message.size() + 40);
    record += message.leftRef(insertAt);
    // The cast turns a negative fd into a huge number, so one comparison excludes both -1 and
    // values above 999999.
    if (unsigned(fd) <= 999999u)
        record += QStringLiteral(" fd=\"%1\"").arg(fd);
    record += QStringLiteral(" time=\"") + QString::fromLatin1(Timestamp::timestamp()) + QLatin1Char('"');
    record += message.midRef(insertAt);
    writeRecord(record);
}

void XmlLog::logMessage(const QString &message, int fd, const QStringList &secrets)
{
    logMessage(maskSecrets(message, secrets), fd);
}

QString XmlLog::maskSecrets(const QString &message, const QStringList &secrets)
{
    QString masked = message;
    for (const QString &secret : secrets) {
        // Replacing an empty string would insert the mask between all characters.
        if (!secret.isEmpty())
            masked.replace(secret, QStringLiteral("********"));
    }
    return masked;
}

void XmlLog::logElement(const QString &header, const QString &text)
{
    // The closing tag needs the bare element name: a header of "debug type=..." closes with
    // "debug". The header itself is not escaped, unlike the text.
    const QString first = header.section(QLatin1Char(' '), 0, 0);
    logMessage(QLatin1Char('<') + header + QLatin1Char('>') + xmlEscape(text) + QStringLiteral("</")
                   + first + QStringLiteral(">\n"),
               -1);
}

// Works in one pass over the input, so the ampersands it adds are not escaped again; calling it on
// escaped text would escape them twice.
QString xmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '&': out += QLatin1String("&amp;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString tlsPskInfo()
{
    return QStringLiteral("TLS-PSK unavailable.");
}

void logTlsPskInfo()
{
    qDebug("%s", tlsPskInfo().toLocal8Bit().constData());
}
