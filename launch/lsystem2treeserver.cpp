// The start of the session's root tree server and its start handshake.

#include "launch/lsystem2impl.h"

#include "common/envswitches.h"
#include "common/hostnames.h"
#include "common/messagelisteners.h"
#include "common/textexpansion.h"
#include "launch/launchcontextimpl.h"
#include "launch/launchhandler.h"
#include "launch/mpiversion.h"
#include "launch/sessioncookie.h"
#include "launch/sessiondetails.h"
#include "launch/values/launchconfig.h"
#include "libs/util/qprocessgroupprocess.h"
#include "protocol/exceptionbase.h"
#include "protocol/stream/authsettings.h"
#include "protocol/stream/processxmlstream.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QTime>

namespace launch {
namespace internal {

namespace {

// Milliseconds, so 30 seconds. It limits the wait for the process to start and one single wait for
// handshake output, not the handshake as a whole.
const int treeServerWaitMs = 30000;
const char treeServerDebugFrame[] = "<KYR_MESSAGE><debug ";
const char treeServerFrameOpen[] = "<KYR_MESSAGE>";
const char treeServerFrameClose[] = "</KYR_MESSAGE>";
const char treeServerSessionLine[] = "Session: ";

bool treeServerSwitchOn(const char *suffix)
{
    return envIsEnabled(envSwitchName(suffix));
}

bool treeServerDebugOn(const char *suffix)
{
    return debugEnabled(envSwitchName(suffix));
}

// "%0.strace-root-%1-%2" and the like: the lowest two markers filled, any
// further marker left as it is.
QString treeServerToolFileName(const QString &pattern)
{
    // A %p in the pattern is meant to survive this call, because valgrind itself replaces it with
    // the process id. On a host named node7, "%0.memcheck-root-%1-%p" becomes
    // "corveth-treeserver.memcheck-root-node7-%p".
    return QString(pattern).replace(QLatin1String("%0"), QStringLiteral("corveth-treeserver"))
        .replace(QLatin1String("%1"), localHostName());
}

} // namespace

// toInt() gives 0 for unset or unparsable text, so 0 means "not given" and falls through to the
// next source. If the first switch holds "abc" and the second 65536, the result is 65536; if
// neither holds a number, it is 262144.
int LSystem2Impl::spontaneousQuantum()
{
    int quantum = envString(envSwitchName("SPONTANEOUS_QUANTUM")).toInt();
    if (quantum == 0)
        quantum = envString(envSwitchName("SPONTANEOUS_INITIAL_QUOTA")).toInt();
    return quantum == 0 ? 262144 : quantum;
}

// Returns the program as the first entry, which startTreeServer() takes off again. The server's
// own options are collected first; then each wrapper that is switched on pushes the current
// program into the arguments and takes its place. With strace and memcheck both on, valgrind runs
// strace, which runs the tree server.
QStringList LSystem2Impl::treeServerCommandLine(const QList<int> &ports) const
{
    QString program = LaunchContextImpl::programPath(QStringLiteral("corveth-treeserver"), true);
    QStringList arguments;
    if (treeServerSwitchOn("ROOT_TREESERVER_ATTACH"))
        arguments << QStringLiteral("--attach");
    if (treeServerDebugOn("ROOT_TREESERVER_VERBOSE"))
        arguments << QStringLiteral("--verbose");
    if (treeServerDebugOn("ROOT_TREESERVER_DEBUG"))
        arguments << QStringLiteral("--debug");
    const QString rootLog = debugLogFilePath("ROOT_TREESERVER_LOG", QStringLiteral("corveth-treeserver-root"), QString());
    const QString clientLog =
        debugLogFilePath("ROOT_TREESERVER_LOG", QStringLiteral("corveth-treeserver-root-client"), QString());
    // A null path means that no log was asked for, and the option is then left out altogether.
    if (!rootLog.isNull())
        arguments << QStringLiteral("--log") << rootLog;
    if (!clientLog.isNull())
        arguments << QStringLiteral("--clientlog") << clientLog;
    arguments << QStringLiteral("--root");
    QStringList portTexts;
    for (int port : ports)
        portTexts << QString::number(port);
    // Ports 4000 and 4001 become the single argument "4000,4001". The list must not be empty if
    // the start is to succeed, since acceptSession() takes a session only when its port is in the
    // same list.
    arguments << QStringLiteral("--listenport") << portTexts.join(QLatin1Char(','));
    const QString host = mpiVersion() ? mpiVersion()->hostName() : QString();
    if (!host.isNull())
        arguments << QStringLiteral("--kyryourname") << host;
    if (!sessionCookiesInUse(config()))
        arguments << QStringLiteral("--kyrnosessioncookie");
    if (hasSharedDirectory())
        arguments << QStringLiteral("--shareddirectory") << expandLocalPath(pureConfig()->sharedDirectory());
    if (launchHandler() && launchHandler()->isQuickRestartRequested())
        arguments << QStringLiteral("--kyrsessionfile") << QString();
    if (waitForTopologyFile())
        arguments << QStringLiteral("--kyrwaitfortopologyfile");

    // Tool wrappers, innermost first.
    if (treeServerSwitchOn("ROOT_TREESERVER_STRACE")) {
        // With -ff and -o, strace writes one file per process and adds the process id to the name
        // given here.
        arguments = QStringList({ QStringLiteral("-ff"), QStringLiteral("-T"), QStringLiteral("-o"),
                                  treeServerToolFileName(QStringLiteral("%0.strace-root-%1-%2")), program })
            + arguments;
        program = QStringLiteral("strace");
    }
    if (treeServerSwitchOn("ROOT_TREESERVER_PROFILE")) {
        const QString option = treeServerSwitchOn("OLD_VALGRIND")
            ? QStringLiteral("--base=") + treeServerToolFileName(QStringLiteral("%0.callgrind-root-%1"))
            : QStringLiteral("--callgrind-out-file=") + treeServerToolFileName(QStringLiteral("%0.callgrind-root-%1-%p"));
        arguments = QStringList({ QStringLiteral("--tool=callgrind"), option, program }) + arguments;
        program = QStringLiteral("valgrind");
    }
    if (treeServerSwitchOn("ROOT_TREESERVER_MEMCHECK")) {
        QStringList options(QStringLiteral("--tool=memcheck"));
        if (treeServerSwitchOn("ROOT_TREESERVER_TRACE_CHILDREN"))
            options << QStringLiteral("--trace-children=yes");
        options << QStringLiteral("--log-file=") + treeServerToolFileName(QStringLiteral("%0.memcheck-root-%1-%p"));
        arguments = options + QStringList(program) + arguments;
        program = QStringLiteral("valgrind");
    }
    return QStringList(program) + arguments;
}

// A log name passed in wins over the one from the debug switch. With neither, m_logName stays
// empty, which startTreeServer() tests again before it logs the authentication mode. The stream
// must already exist, because the log file is set on it.
void LSystem2Impl::openCommunicationsLog(const QString &log, const QString &extendedLogInfo,
                                         const QString &remoteLogDir)
{
    m_logName = log.isEmpty() ? debugLogFilePath("LOG", QStringLiteral("kyr"), QString()) : log;
    if (m_logName.isEmpty())
        return;
    if (!remoteLogDir.isEmpty()) {
        // Only the file name is kept: "/tmp/a.log" with the remote directory "/scratch/logs"
        // becomes "/scratch/logs/a.log". The signal tells listeners about the changed name.
        m_logName = QDir(remoteLogDir).filePath(QFileInfo(m_logName).fileName());
        emit treeServerLogName(m_logName);
    }
    m_treeServerStream->setLogFile(m_logName);
    m_treeServerStream->logMessage(extendedLogInfo);
    m_treeServerStream->logElement(QStringLiteral("ssl_info"), QStringLiteral("TLS-PSK unavailable."));
}

// Blocks until a complete line is buffered or the process is no longer running; a wait that times
// out is followed by another. After an exit the result is whatever is left, perhaps an empty
// string, so callers look at the process state to tell an exit from unexpected output.
QString LSystem2Impl::readHandshakeLine()
{
    QProcessGroupProcess *process = m_treeServerProcess;
    while (process->state() == QProcess::Running && !process->canReadLine())
        process->waitForReadyRead(treeServerWaitMs);
    return QString::fromLocal8Bit(process->readLine()).trimmed();
}

// Logs the framed debug messages at the front of the line and removes them.
bool LSystem2Impl::skipDebugFrames(QString &line)
{
    // The debug test is made once, on the start of the line. After that the loop removes
    // everything up to each closing tag, so a session line that follows several frames ends up at
    // the front, where startTreeServer() looks for it.
    if (!line.startsWith(QLatin1String(treeServerDebugFrame)))
        return false;
    const int openLength = int(qstrlen(treeServerFrameOpen));
    const int closeLength = int(qstrlen(treeServerFrameClose));
    while (!line.isEmpty()) {
        const int close = line.indexOf(QLatin1String(treeServerFrameClose));
        // Text after the last closing tag is kept as the new line, and so is a frame that has no
        // closing tag.
        if (close < 0)
            break;
        if (context())
            context()->emitLogMsg(QString(), line.mid(openLength, close - openLength));
        line = line.mid(close + closeLength);
    }
    return true;
}

// Puts the line that was already read back in front of what both channels have buffered, so that
// the report is complete. It does not wait for more output, and what it reads is gone for later
// readers such as internalTreeServerFinished().
QString LSystem2Impl::collectedOutput(const QString &first)
{
    return first + QLatin1Char('\n') + QString::fromLocal8Bit(m_treeServerProcess->readAllStandardOutput())
        + QString::fromLocal8Bit(m_treeServerProcess->readAllStandardError());
}

// Turns the two handshake lines into the session's details. The record is set on the context
// before it is loaded, so it is in place there even when this returns false.
bool LSystem2Impl::acceptSession(const QString &sessionFilePath, const QString &secondLine, const QList<int> &ports)
{
    auto *record = new SessionDetails;
    const QString shared = config() ? config()->sharedDirectory() : QString();
    // A shared directory of "~" is treated like none at all, and the record then keeps its own
    // base directory.
    if (!shared.isEmpty() && shared != QLatin1String("~"))
        record->setBaseDirectory(shared);
    record->setUseCookie(sessionCookiesInUse(config()));
    if (!record->useCookie())
        context()->emitLogMsg(QStringLiteral("LSystem2Impl.acceptSession time=\"%1\"")
                                  .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))),
                              QStringLiteral("Warning: session cookies are turned off; connections to this session "
                                             "are not authenticated."));
    context()->setSessionDirectories(record);
    // The port is looked at only after a successful load. If 4000 and 4001 were asked for and the
    // session names 4002, it is rejected even though it loaded.
    const bool accepted = record->load(sessionFilePath, secondLine.isEmpty() ? QString() : secondLine)
        && ports.contains(int(record->port()));
    if (accepted && config()->metaSession())
        record->linkMeta();
    return accepted;
}

// Needs an accepted session, since the cookie and its path come from the session record. Nothing
// is written when a shared directory is set or cookies are off. A failed write gives a warning and
// the start goes on.
void LSystem2Impl::writeSessionCookieFile()
{
    SessionDetails *session = sessionDirectories();
    if (!session || session->cookie().isEmpty() || hasSharedDirectory() || !sessionCookiesInUse(config()))
        return;
    // The qualified name is needed: the plain one would find this method, which takes no
    // arguments, instead of the free function.
    if (!launch::internal::writeSessionCookieFile(session->cookieFile(), session->cookie()))
        qWarning("Could not write the session cookie file %s.", qPrintable(session->cookieFile()));
}

// Sets up the stream, starts the process and reads its two handshake lines, blocking meanwhile.
// Failure shows in two ways: a missing program or a failed start throws a pointer to
// ExceptionBase, while a missing context or a failed handshake returns false. Callers have to
// handle both.
bool LSystem2Impl::startTreeServer(QList<int> ports, QString log, QString extendedLogInfo, QString remoteLogDir)
{
    if (!context())
        return false;
    m_treeServerStream = new QProcessXmlStream(QStringLiteral("Tavik Corveth"), this);
    m_treeServerStream->setQuantum(spontaneousQuantum());
    connect(m_treeServerStream, &XmlStream::disconnected, this, &LSystem2Impl::rootConnectionClosed);
    connect(m_treeServerStream, &XmlStream::receiveMessage, this, &LSystem2Impl::receiveMessage);
    connect(m_treeServerStream, &XmlStream::junkReceived, this, &LSystem2Impl::receiveJunk);
    // Queued, so the slot runs from the event loop and not in the middle of the stream's own work.
    connect(m_treeServerStream, &XmlStream::quotaNeedsReplenishing, this, &LSystem2Impl::quotaNeedsReplenishing,
            Qt::QueuedConnection);
    openCommunicationsLog(log, extendedLogInfo, remoteLogDir);

    m_treeServerProcess = new QProcessGroupProcess(this);
    // The queued connection below has to store its arguments, which Qt can do only for types known
    // to its meta-type system.
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    connect(m_treeServerProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &LSystem2Impl::internalTreeServerFinished, Qt::QueuedConnection);

    QStringList arguments = treeServerCommandLine(ports);
    const QString program = arguments.takeFirst();
    // Turned off by the setting: the user is told (the switch's own warning
    // is given by the front end).
    if (config() && !config()->useSessionCookies())
        context()->emitStartupMessage(
            tr("Warning: session cookies are turned off in the settings: the backend's connections to this session "
               "are not authenticated."));
    // Tests the finished command line instead of the switch, so stderr is forwarded exactly when
    // the option was passed.
    if (arguments.contains(QStringLiteral("--debug")))
        connect(m_treeServerProcess, &QProcess::readyReadStandardError, this,
                &LSystem2Impl::internalTreeServerForwardStderr);
    // The first requested port is announced early; the port in use is known once acceptSession()
    // has loaded the session.
    if (!ports.isEmpty())
        context()->setTreeServerPort(quint16(ports.first()));
    const QString commandText = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    context()->emitLogMsg(QStringLiteral("treeserver.startExecution time=\"%1\"")
                              .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))),
                          commandText);

    // Without the suite's remote programs there is nothing to start: the
    // user is told which one is missing, not that a start failed.
    const QString installed = LaunchContextImpl::programPath(QStringLiteral("corveth-treeserver"), true);
    // Checks the tree server's own path, because program may by now be strace or valgrind.
    if (!QFileInfo(installed).isFile())
        throw new ExceptionBase(16001, LaunchContextImpl::notInstalledText(installed));

    m_treeServerProcess->setProcessGroup(0);
    m_treeServerProcess->start(program, arguments, QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (!m_treeServerProcess->waitForStarted(treeServerWaitMs))
        throw new ExceptionBase(16001, tr("Failed to start treeserver: %1 %2").arg(program, arguments.join(QLatin1Char(' '))));
    if (treeServerSwitchOn("ROOT_TREESERVER_ATTACH"))
        qDebug("treeserver pid: %lld", static_cast<long long>(m_treeServerProcess->processId()));
    // canReadLine() and readLine() work on the current read channel, so this must come before the
    // first readHandshakeLine().
    m_treeServerProcess->setReadChannel(QProcess::StandardOutput);

    QString line = readHandshakeLine();
    skipDebugFrames(line);
    if (!line.startsWith(QLatin1String(treeServerSessionLine))) {
        // No report is made for a server that has exited: its finished signal leads to
        // internalTreeServerFinished(), which builds the message.
        if (m_treeServerProcess->state() != QProcess::Running)
            return false;
        QString text = collectedOutput(line);
        const int open = text.indexOf(QLatin1String(treeServerFrameOpen));
        const int close = text.indexOf(QLatin1String(treeServerFrameClose));
        if (open >= 0 && close > open) {
            const QString frame = text.mid(open + int(qstrlen(treeServerFrameOpen)),
                                           close - open - int(qstrlen(treeServerFrameOpen)));
            // The frame is passed on raw only if it names an exception and parses as XML. Anything
            // else falls through to the general report with the full text.
            if (frame.contains(QLatin1String("name=\"exception\"")) && QDomDocument().setContent(frame)) {
                emit treeServerRawXmlException(frame);
                return false;
            }
        }
        // An unexpected first line means the handshake cannot be trusted:
        // the start fails with a report instead of reading on.
        reportException(new ExceptionBase(16006, text));
        return false;
    }

    // The prefix is nine characters long, so "Session: /tmp/s1" leaves "/tmp/s1". A line without a
    // path has lost its trailing blank to trimmed() and already failed the prefix test above.
    const QString sessionFilePath = line.mid(int(qstrlen(treeServerSessionLine)));
    const QString secondLine = readHandshakeLine();
    if (!acceptSession(sessionFilePath, secondLine, ports)) {
        if (m_treeServerProcess->state() != QProcess::Running)
            return false;
        // A tree server whose session was not accepted (an unreadable second
        // line, or a port it was not asked to listen on) is not the one this
        // session started: the start fails.
        reportException(new ExceptionBase(16007, collectedOutput(secondLine)));
        return false;
    }
    writeSessionCookieFile();
    if (sessionDirectories() && !m_logName.isEmpty())
        writeToLog(QStringLiteral("auth_mode"), authModeName(sessionDirectories()->authSettings().mode()));
    removeTopologyFile();
    // Attached last, after the handshake lines have been read off the process, so that they do not
    // reach the XML stream as messages.
    m_treeServerStream->setProcess(m_treeServerProcess);
    return true;
}

// The message stays empty after a normal exit with code 0 and nothing on stderr. Code 3 with "no
// route" on stderr gives the error code line followed by the error text. The crash test comes
// first because QProcess gives no valid exit code for a crash.
void LSystem2Impl::internalTreeServerFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    QString message;
    if (exitStatus == QProcess::CrashExit)
        message = tr("The process was killed or crashed.");
    else if (exitCode != 0)
        message = tr("The error code was: %1").arg(exitCode);
    if (m_treeServerProcess) {
        // Holds only what has not been read yet; with --debug, internalTreeServerForwardStderr()
        // may already have taken earlier text.
        const QString errors = QString::fromLocal8Bit(m_treeServerProcess->readAllStandardError()).trimmed();
        if (!errors.isEmpty())
            message += tr("\nError messages:\n%1").arg(errors);
    }
    emit treeServerFinished(message);
}

void LSystem2Impl::internalTreeServerForwardStderr()
{
    if (m_treeServerProcess)
        emit treeServerForwardStderr(QString::fromLocal8Bit(m_treeServerProcess->readAllStandardError()));
}

// The stream may be gone by the time this runs, and the report then carries no reason.
void LSystem2Impl::rootConnectionClosed()
{
    reportException(new ExceptionBase(16002, m_treeServerStream ? m_treeServerStream->closeReason() : QString()));
}

} // namespace internal
} // namespace launch
