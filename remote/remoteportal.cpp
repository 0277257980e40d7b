#include "remote/remoteportal.h"

#include "common/envswitches.h"
#include "common/productinfo.h"
#include "common/productpaths.h"
#include "common/productversion.h"
#include "config/morvanetool.h"
#include "launch/values/reverseconnectrequest.h"
#include "portal/messagepipe.h"
#include "portal/portalmessages.h"
#include "portal/portalobject.h"
#include "protocol/replies/exception.h"
#include "remote/remoteconnector.h"
#include "remote/remoteproxyprocess.h"
#include "remote/sshconnector.h"
#include "remote/tunnelconnector.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QFileInfo>
#include <QMetaType>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QThread>


namespace {

const char *const DaemonName = "kyr-remoted";
const char *const AskPassProgram = "qt-ssh-askpass";
const int HandshakeWaitMs = 60000;

// Switches forwarded to the daemon in "init"; the first two are file names.
struct ForwardedSwitch {
    const char *name;
    bool fileName;
};
const ForwardedSwitch ForwardedSwitches[] = {
    {"REMOTE_DAEMON_DEBUG_LOG", true},
    {"REMOTE_DEBUG_KYRCLIENT", true},
    {"REMOTE_DEBUG_WAIT", false},
    {"REMOTE_DAEMON_CONNECTION_LOST_TIMEOUT", false},
    {"REMOTE_DAEMON_PING_TIMEOUT", false},
    {"REMOTE_DAEMON_DISABLE_RENDEZVOUS_TEST_ONLY", false},
};

// A path on one of this machine's drives in the drive-letter sense ("C:/").
// Only drive-letter roots count, so that on a machine whose only root is "/"
// remote paths are never taken for local ones.
bool isOnLocalDrive(const QString &path)
{
    static const QRegularExpression driveRoot(QStringLiteral("^[A-Za-z]:/$"));
    const QFileInfoList drives = QDir::drives();
    for (const QFileInfo &drive : drives) {
        const QString root = drive.filePath();
        if (driveRoot.match(root).hasMatch() && path.startsWith(root, Qt::CaseSensitive))
            return true;
    }
    return false;
}

// The bound of the innermost ScopedWaitLimit of this thread.
thread_local int scopedWaitLimitMs = -1;

} // namespace

RemotePortal::RemotePortal(QObject *parent)
    : Portal(parent)
{
    attachConnector(nullptr);
}

RemotePortal::RemotePortal(const QString &host, const QString &installPath, const QString &privateKeyPath,
                           const QString &script, const QStringList &extraSshArguments, QObject *parent)
    : Portal(parent)
{
    m_installDirectory = installPath;
    attachConnector(new SshConnector(host, installPath, privateKeyPath, script, extraSshArguments, this));
}

RemotePortal::RemotePortal(RemoteConnector *connector, QObject *parent)
    : Portal(parent)
{
    if (connector)
        connector->setParent(this);
    attachConnector(connector);
}

RemotePortal::~RemotePortal()
{
    m_closing = true;
    m_keepAliveTimer.stop();
    // Deleted from inside one of its own calls' waits: the box goes, and
    // the "quit" below waits without running the event loop.
    if (m_waitNotice) {
        m_waitNotice.reset();
        if (m_connector && m_connector->pipe())
            m_connector->pipe()->setWaitsInEventLoop(false);
    }
    if (m_connector) {
        try {
            sendSync(ClientMessage(PortalMessages::quit()));
        } catch (ExceptionBase *e) {
            delete e;
        }
        m_connector->close();
    }
    // The far side is gone: the standing proxies go without far calls.
    m_lost = true;
    deleteObjects();
}

void RemotePortal::attachConnector(RemoteConnector *connector)
{
    m_connector = connector;
    m_pendingPriority = 0;
    m_started = m_connected = m_closing = m_lost = false;
    m_keepAliveInterval = 0;
    if (m_connector) {
        connect(m_connector, &RemoteConnector::message, this, &RemotePortal::emitMessage);
        connect(m_connector, &RemoteConnector::disconnected, this, &RemotePortal::onDisconnected);
    }
    // Before any other receiver: the standing far objects come first.
    connect(this, &RemotePortal::connectionSucceeded, this, &RemotePortal::initObjects, Qt::DirectConnection);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &RemotePortal::sendKeepAlivePacket);
}

// ------------------------------------------------------------------ start

bool RemotePortal::startConnection()
{
    if (m_started) {
        if (m_connected)
            emit connectionSucceeded();
        else
            emit connectionFailed(tr("The remote connection to %1 was lost. This could be caused by a network "
                                     "issue, or termination by a batch system.")
                                      .arg(finalHostName()));
        return false;
    }
    if (!m_connector) {
        emit connectionFailed(QString());
        return false;
    }
    connect(m_connector, &RemoteConnector::handshake, this, &RemotePortal::receiveHandshake, Qt::UniqueConnection);
    if (auto *ssh = qobject_cast<SshConnector *>(m_connector))
        ssh->setProxyThroughLogin(m_proxyThroughLogin);
    return m_connector->start(false);
}

QPair<RemotePortal::StartStatus, QString> RemotePortal::startSynchronously()
{
    if (!m_connector)
        return qMakePair(StartFailed, QString());
    if (!m_started && !m_connector->start(true))
        return qMakePair(StartFailed, QString());
    ClientMessage handshake;
    if (MessagePipe *pipe = m_connector->pipe()) {
        const ClientMessagePredicate isHandshake{ClientMessage(PortalMessages::handShake())};
        handshake = pipe->waitFor(isHandshake, HandshakeWaitMs, isHandshake);
    }
    return initDaemon(handshake, true);
}

QPair<RemotePortal::StartStatus, QString> RemotePortal::initDaemon(const ClientMessage &handshake,
                                                                   bool synchronousStartup)
{
    if (!synchronousStartup && m_connector)
        disconnect(m_connector, &RemoteConnector::handshake, this, &RemotePortal::receiveHandshake);

    const QString versionKey = QStringLiteral("kyr-remoted version");
    if (!handshake.contains(versionKey)) {
        const QString output = m_connector ? m_connector->closeReason() : QString();
        const QString text = output.isNull()
            ? tr("The %1 daemon did not produce the expected output.").arg(QLatin1String(DaemonName))
            : tr("The %1 daemon did not produce the expected output:\n%2").arg(QLatin1String(DaemonName), output);
        queueConnectionFailedError(text, NoVersionPriority);
        return qMakePair(UnexpectedOutput, text);
    }

    if (envString(envSwitchName("IGNORE_VERSION_MISMATCH")).isEmpty()) {
        if (handshake.value(versionKey) != QVariant(versionWithProtocol(RemoteDaemonProtocol))) {
            const QString fullKey = QStringLiteral("kyr-remoted full version");
            const QString remote = handshake.contains(fullKey) ? handshake.value(fullKey).toString()
                                                               : handshake.value(versionKey).toString();
            const QString text =
                QStringLiteral("The local version of %1 (%2) is not compatible with the remote "
                               "version (%3).\n\nPlease ensure you have the same version "
                               "installed on the local and remote hosts.")
                    .arg(MorvaneTool::currentProductName(QString::fromLatin1(ProductInfo::productName)),
                         productVersion(), remote);
            queueConnectionFailedError(text, VersionMismatchPriority);
            return qMakePair(VersionMismatch, text);
        }
    }

    m_installDirectory = handshake.value(QStringLiteral("kyr path")).toString();
    const QString reverseKey = QStringLiteral("reverse connect args");
    if (handshake.contains(reverseKey))
        m_reverseConnectArgs = handshake.value(reverseKey).toStringList();

    QVariantMap environment;
    for (const ForwardedSwitch &sw : ForwardedSwitches) {
        const QByteArray variable = envSwitchName(sw.name);
        if (!qEnvironmentVariableIsSet(variable.constData()))
            continue;
        const QByteArray raw = qgetenv(variable.constData());
        const QString value = sw.fileName ? QFile::decodeName(raw) : QString::fromLatin1(raw);
        environment.insert(QLatin1String(ProductInfo::environmentPrefix) + QLatin1String(sw.name), value);
    }
    ClientMessage init(PortalMessages::init());
    init.insert(QStringLiteral("environment"), environment);

    m_connected = true;
    m_initialising = true;
    const QPointer<RemotePortal> alive(this);
    try {
        sendSync(init);
    } catch (ExceptionBase *e) {
        delete e;
    }
    if (!alive)
        return qMakePair(StartFailed, QString());
    m_initialising = false;
    // The daemon went away before it answered "init": that was reported as
    // a failed connection, not as a success.
    if (m_lost)
        return qMakePair(StartFailed, QString());

    m_started = true;
    emit connectionSucceeded();
    startKeepAliveTimer();
    return qMakePair(Started, QString());
}

// ------------------------------------------------------- daemon's messages

void RemotePortal::emitMessage(const ClientMessage &msg)
{
    if (msg.hasClassName()) {
        if (msg.className() == PortalMessages::remoteProxyProcess())
            RemoteProxyProcess::receiveSignal(msg);
        return;
    }
    const QString name = msg.commandName();
    if (name == PortalMessages::objectEmit()) {
        // The arguments go to the proxy as they were read, not written and
        // read again: a value can read well and still not write (a
        // date-time whose zone is unknown here brings Qt's writer down).
        deliverObjectSignal(msg.value(QStringLiteral("id")).toInt(), msg.value(QStringLiteral("signal")).toString(),
                            msg.value(QStringLiteral("arguments")).toList());
    } else if (name == PortalMessages::askpassRequest()) {
        startAskPass(msg);
    } else if (name == PortalMessages::ping()) {
        try {
            sendSync(ClientMessage(PortalMessages::pong()));
        } catch (ExceptionBase *e) {
            delete e;
        }
    } else if (msg.isException()) {
        emit reportException(new Exception(msg.value(QStringLiteral("trace")).toString(),
                                           msg.value(QStringLiteral("msgs")).toStringList()));
    }
}

void RemotePortal::startAskPass(const ClientMessage &request)
{
    const int id = request.value(QStringLiteral("id")).toInt();
    auto *process = new AskPassProcess(id, this);
    connect(process, &QProcess::errorOccurred, this, &RemotePortal::askPassFinished);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &RemotePortal::askPassFinished);
    QStringList arguments;
    // The prompt names the host that asks, as plain text.
    if (!request.value(QStringLiteral("prompt")).toString().isEmpty())
        arguments << PortalMessages::askpassPromptText(request, finalHostName());
    const QString program = QDir(ProductPaths::instance()->libexecDirectory()).filePath(QLatin1String(AskPassProgram));
    process->start(program, arguments, QIODevice::ReadWrite);
}

void RemotePortal::askPassFinished()
{
    auto *process = qobject_cast<AskPassProcess *>(sender());
    if (!process || process->answered())
        return;
    // A run that crashes raises both signals: it is answered once.
    process->setAnswered();
    const QByteArray output = process->readAllStandardOutput();
    const bool failed = process->state() != QProcess::NotRunning || process->exitStatus() != QProcess::NormalExit
        || process->exitCode() != 0 || process->error() != QProcess::UnknownError;
    const ClientMessage response =
        PortalMessages::askpassResponseMessage(process->id(), QString::fromLocal8Bit(output), failed ? 1 : 0);
    if (process->state() != QProcess::NotRunning) {
        // Failed while still running (a read error): nothing more is taken from it.
        disconnect(process, nullptr, this, nullptr);
        process->kill();
        connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                &QObject::deleteLater);
    } else {
        process->deleteLater();
    }
    try {
        sendSync(response);
    } catch (ExceptionBase *e) {
        delete e;
    }
}

// -------------------------------------------------------------- requests

QString RemotePortal::timeoutText() const
{
    const QString host = m_connector ? m_connector->hostName(true) : QString();
    const QString reason = m_connector ? m_connector->closeReason() : QString();
    if (reason.isNull())
        return tr("The connection to %1:%2/libexec/%3 timed out.")
            .arg(host, m_installDirectory, QLatin1String(DaemonName));
    return tr("The connection to %1:%2/libexec/%3 timed out:\n%4")
        .arg(host, m_installDirectory, QLatin1String(DaemonName), reason);
}

ClientMessage RemotePortal::sendSync(const ClientMessage &msg, bool *timeout, int timeoutMs)
{
    if (m_lost || !m_connector) {
        if (timeout)
            *timeout = false;
        return ClientMessage();
    }
    ClientMessage reply;
    const int waitMs = timeoutMs != -1 ? timeoutMs : ScopedWaitLimit::current();
    // Going back or turning remote launch off from inside the wait (the
    // box runs the event loop) deletes this portal: the call then fails as
    // lost, without a look at what was this portal.
    const QPointer<RemotePortal> alive(this);
    MessagePipe *pipe = m_connector->pipe();
    const bool outermost = ++m_waitDepth == 1;
    // The link's checks run during the wait, on the portal's thread; not
    // while closing, where the destructor's "quit" runs nothing else.
    const bool checking = pipe && !m_closing && QThread::currentThread() == thread();
    MessagePipe::WaitCheck outerCheck;
    if (checking) {
        if (outermost) {
            m_waitingCall = callName(msg);
            m_waitClock.start();
        }
        outerCheck = pipe->swapWaitCheck([this] { checkDuringWait(); });
    }
    {
        // What runs during the wait makes its requests as it would elsewhere.
        const ScopedWaitLimit unbounded(-1);
        m_connector->sendSync(reply, msg, waitMs);
    }
    if (!alive) {
        if (timeout)
            *timeout = true;
        return ClientMessage();
    }
    if (checking)
        pipe->swapWaitCheck(outerCheck);
    if (outermost) {
        m_waitClock.invalidate();
        if (m_waitNotice) {
            m_waitNotice.reset();
            pipe->setWaitsInEventLoop(false);
        }
    }
    --m_waitDepth;
    if (timeout)
        *timeout = reply.isEmpty();
    if (reply.isEmpty()) {
        // Reported once: a loss heard during the wait (the stream went away)
        // has been reported already.
        if (!m_lost && !m_closing) {
            const QString reason = timeoutText();
            if (m_initialising) {
                failDuringInit(reason);
            } else if (m_connected) {
                markConnectionLost();
                Exception error(18001, reason);
                emit reportException(&error);
            } else if (hasQueuedConnectionFailedError()) {
                reportQueuedConnectionFailedError();
            } else {
                emit connectionFailed(reason);
            }
        }
        return reply;
    }
    if (reply.isException())
        throw new Exception(reply.value(QStringLiteral("trace")).toString(),
                            reply.value(QStringLiteral("msgs")).toStringList());
    return reply;
}

RemotePortal::ScopedWaitLimit::ScopedWaitLimit(int timeoutMs) : m_outer(scopedWaitLimitMs)
{
    scopedWaitLimitMs = timeoutMs < 0 ? -1 : timeoutMs;
}

RemotePortal::ScopedWaitLimit::~ScopedWaitLimit()
{
    scopedWaitLimitMs = m_outer;
}

int RemotePortal::ScopedWaitLimit::current()
{
    return scopedWaitLimitMs;
}

QString RemotePortal::callName(const ClientMessage &msg)
{
    if (msg.commandName() == PortalMessages::invoke() && msg.contains(QStringLiteral("slot")))
        return msg.value(QStringLiteral("slot")).toString();
    if (msg.hasClassName())
        return msg.className() + QLatin1String("::") + msg.commandName();
    return msg.commandName();
}

void RemotePortal::checkDuringWait()
{
    if (m_lost || m_closing)
        return;
    // The keep-alive's timer cannot fire while the wait holds the thread:
    // its tick, once due, runs here (not during its own echo's wait).
    if (!m_keepAliveWaiting && m_keepAliveTimer.isActive() && m_keepAliveTimer.remainingTime() == 0) {
        m_keepAliveTimer.start();
        const QPointer<RemotePortal> alive(this);
        sendKeepAlivePacket();
        if (!alive)
            return;
    }
    if (!m_lost && !m_waitNotice && m_waitClock.isValid() && m_waitClock.elapsed() >= m_waitNoticeDelayMs)
        showWaitNotice();
}

void RemotePortal::showWaitNotice()
{
    MessagePipe *pipe = m_connector ? m_connector->pipe() : nullptr;
    // The box needs the event loop, which a wait inside a far command's
    // handling cannot run.
    if (!pipe || pipe->emitDepth() > 0 || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_waitNotice = std::make_unique<QProgressDialog>(
        tr("Waiting for %1 to answer \"%2\".").arg(finalHostName(), m_waitingCall), tr("Cancel"), 0, 0);
    m_waitNotice->setWindowTitle(tr("Waiting for %1").arg(finalHostName()));
    m_waitNotice->setWindowModality(Qt::ApplicationModal);
    m_waitNotice->setMinimumDuration(0);
    m_waitNotice->setAutoClose(false);
    m_waitNotice->setAutoReset(false);
    connect(m_waitNotice.get(), &QProgressDialog::canceled, this, &RemotePortal::giveUpWaiting);
    m_waitNotice->show();
    // From now on the wait runs the event loop, for the box; the box is
    // modal, so the user's input reaches no other window.
    pipe->setWaitsInEventLoop(true);
    emit waitNoticeShown();
}

void RemotePortal::giveUpWaiting()
{
    if (m_waitDepth == 0 || m_lost || !m_connector)
        return;
    const QString text = tr("Gave up waiting for %1 to answer \"%2\". The remote connection to %1 is lost.")
                             .arg(finalHostName(), m_waitingCall);
    // While starting, the start fails; the waits end as the stream closes.
    if (m_initialising) {
        failDuringInit(text);
    } else {
        markConnectionLost();
        Exception error(18001, text);
        emit reportException(&error);
    }
    if (MessagePipe *pipe = m_connector->pipe())
        pipe->close();
}

void RemotePortal::cancelPendingRequests()
{
    if (m_waitDepth == 0 || !m_connector || !m_connector->pipe())
        return;
    // The waits end when the stream can no longer deliver.
    m_connector->pipe()->close();
}

void RemotePortal::queueConnectionFailedError(const QString &text, int priority)
{
    if (priority <= m_pendingPriority)
        return;
    if (m_pendingFailure.isNull())
        QMetaObject::invokeMethod(this, &RemotePortal::reportQueuedConnectionFailedError, Qt::QueuedConnection);
    m_pendingPriority = priority;
    m_pendingFailure = text.isNull() ? QString(QLatin1String("")) : text;
}

void RemotePortal::reportQueuedConnectionFailedError()
{
    if (m_pendingFailure.isNull())
        return;
    const QString text = m_pendingFailure;
    m_pendingFailure = QString();
    m_lost = true;
    m_connected = false;
    m_keepAliveTimer.stop();
    emit connectionFailed(text);
}

void RemotePortal::failDuringInit(const QString &reason)
{
    m_lost = true;
    m_connected = false;
    m_keepAliveTimer.stop();
    emit connectionFailed(reason);
}

void RemotePortal::markConnectionLost()
{
    m_lost = true;
    m_connected = false;
    m_keepAliveTimer.stop();
    // Requests waiting below (the keep-alive found the link dead during
    // their wait) wait no more.
    if (m_waitDepth > 0 && m_connector && m_connector->pipe())
        m_connector->pipe()->endWaits(m_connector->receiverId());
    emit connectionLost();
}

void RemotePortal::onDisconnected()
{
    // Nothing to say while closing, nor once the end has been reported.
    if (m_closing || m_lost)
        return;
    QString reason;
    const QString closeReason = m_connector ? m_connector->closeReason() : QString();
    if (!closeReason.isEmpty())
        reason = tr("Reason: %1").arg(closeReason);
    if (m_initialising) {
        failDuringInit(reason);
    } else if (m_connected) {
        if (!reason.isEmpty())
            reason.prepend(QStringLiteral("\n\n"));
        const QString text = tr("The remote connection to %1 was lost. This could be caused by a network issue, "
                                "or termination by a batch system.%2")
                                 .arg(finalHostName(), reason);
        Exception error(18002, text);
        emit reportException(&error);
        markConnectionLost();
    } else if (hasQueuedConnectionFailedError()) {
        // The transport's own account of the failure (say, the SSH client's
        // exit) says more than the stream's end does.
        reportQueuedConnectionFailedError();
    } else {
        emit connectionFailed(reason);
    }
}

// ------------------------------------------------------------ keep-alive

void RemotePortal::setKeepAliveInterval(int seconds)
{
    m_keepAliveInterval = seconds;
    if (m_connected)
        startKeepAliveTimer();
}

int RemotePortal::keepAliveTimeoutMs() const
{
    return m_keepAliveInterval > 0 ? 2 * m_keepAliveInterval * 1000 : -1;
}

void RemotePortal::startKeepAliveTimer()
{
    if (m_keepAliveInterval > 0 && m_connected) {
        m_keepAliveTimer.setInterval(m_keepAliveInterval * 1000);
        m_keepAliveTimer.start();
    } else {
        m_keepAliveTimer.stop();
    }
}

void RemotePortal::sendKeepAlivePacket()
{
    // A daemon that does not echo within twice the interval has gone, and
    // the connection is lost.
    if (m_keepAliveWaiting)
        return;
    m_keepAliveWaiting = true;
    const QPointer<RemotePortal> alive(this);
    try {
        sendSync(ClientMessage(PortalMessages::echo(), QStringLiteral("Keep me alive.")), nullptr,
                 keepAliveTimeoutMs());
    } catch (ExceptionBase *e) {
        if (alive)
            m_keepAliveWaiting = false;
        delete e;
        return;
    }
    if (alive)
        m_keepAliveWaiting = false;
}

// ----------------------------------------------------------- small parts

QString RemotePortal::finalHostName() const
{
    if (!m_connector)
        return QString();
    return m_connector->hostName(true).split(QStringLiteral(" -> "), Qt::KeepEmptyParts).last();
}

QStringList RemotePortal::takeReverseConnectArgs()
{
    QStringList args;
    args.swap(m_reverseConnectArgs);
    return args;
}

Terminal *RemotePortal::terminal() const
{
    return m_connector ? m_connector->terminal() : nullptr;
}

bool RemotePortal::isSameConnection(const QStringList &arguments) const
{
    return m_connector && arguments == m_connector->connectionArguments();
}

// ------------------------------------------------------ Portal operations

QString RemotePortal::hostName()
{
    return m_connector ? m_connector->hostName(false) : QString();
}

QString RemotePortal::installDirectory()
{
    return m_installDirectory;
}

Portal *RemotePortal::createTunnelPortal(const ReverseConnectRequest &request)
{
    if (!m_connector)
        return nullptr;
    return new RemotePortal(new TunnelConnector(request.connection(), m_connector));
}

Portal *RemotePortal::tunnelParentPortal()
{
    if (auto *tunnel = qobject_cast<TunnelConnector *>(m_connector)) {
        if (tunnel->parentConnector())
            return qobject_cast<RemotePortal *>(tunnel->parentConnector()->parent());
    }
    return nullptr;
}

bool RemotePortal::isConnectionLost()
{
    return m_lost;
}

bool RemotePortal::isConnected()
{
    return m_connected;
}

int RemotePortal::createObject(const QString &className, PortalObject *obj)
{
    if (m_lost)
        return -1;
    const ClientMessage reply = sendSync(PortalMessages::createObjectMessage(className));
    if (reply.isEmpty())
        return -1;
    const int id = reply.value(QStringLiteral("return")).toInt();
    registerProxy(obj, id);
    return id;
}

void RemotePortal::destroyObject(int id)
{
    if (m_lost)
        return;
    unregisterProxy(id);
    sendSync(ClientMessage(PortalMessages::destroyObject(), id));
}

bool RemotePortal::invoke(int id, const QString &slot, bool async, QGenericArgument a0, QGenericArgument a1,
                          QGenericArgument a2, QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                          QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9)
{
    if (m_lost)
        return false;
    const QByteArray args = ClientMessage::encodeArguments(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    const ClientMessage reply = sendSync(PortalMessages::invokeMessage(id, slot, QString(), args, async));
    return reply.value(QStringLiteral("return")).toBool();
}

bool RemotePortal::invoke(int id, const QString &slot, QGenericReturnArgument r, QGenericArgument a0,
                          QGenericArgument a1, QGenericArgument a2, QGenericArgument a3, QGenericArgument a4,
                          QGenericArgument a5, QGenericArgument a6, QGenericArgument a7, QGenericArgument a8,
                          QGenericArgument a9)
{
    if (m_lost)
        return false;
    const QByteArray args = ClientMessage::encodeArguments(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    const QString retType = r.name() ? QString::fromLatin1(r.name()) : QString();
    ClientMessage request = PortalMessages::invokeMessage(id, slot, retType, args, false);
    if (retType.isEmpty()) {
        // A call without a typed result still waits for the far "return".
        request.remove(QStringLiteral("async"));
        request.insert(QStringLiteral("ret"), QString());
    }
    const ClientMessage reply = sendSync(request);
    if (reply.isEmpty())
        return false;
    return ClientMessage::decodeReturn(reply.value(QStringLiteral("r")).toByteArray(),
                                       reply.value(QStringLiteral("return")).toBool(), r);
}

void RemotePortal::objectEmit(const QByteArray &data)
{
    deliverObjectSignal(data);
}

bool RemotePortal::rebuildIndex(const QString &target, const QString &tagsFilename, const QStringList &tagFiles,
                                const QStringList &localPaths)
{
    if (m_lost)
        return false;
    ClientMessage request(PortalMessages::rebuildIndex());
    request.insert(QStringLiteral("target"), target);
    request.insert(QStringLiteral("filename"), tagsFilename);
    request.insert(QStringLiteral("tagFiles"), tagFiles);
    request.insert(QStringLiteral("localPaths"), localPaths);
    return sendSync(request).value(QStringLiteral("return")).toBool();
}

QString RemotePortal::echo(const QString &msg)
{
    if (m_lost)
        return QString();
    return sendSync(ClientMessage(PortalMessages::echo(), msg)).value(QStringLiteral("param")).toString();
}

ApplicationProperties RemotePortal::probeApplicationProperties(const QString &app,
                                                               ApplicationProperties::Types types)
{
    if (m_lost)
        return ApplicationProperties();
    ClientMessage request(PortalMessages::probeApplicationProperties());
    request.insert(QStringLiteral("app"), app);
    request.insert(QStringLiteral("types"), int(types));
    const ClientMessage reply = sendSync(request);
    if (reply.isEmpty())
        return ApplicationProperties();
    return ApplicationProperties(reply.map());
}

RemoteDirectoryInfo RemotePortal::getDirectoryInfo(const QString &directory)
{
    if (m_lost)
        return RemoteDirectoryInfo();
    const ClientMessage reply = sendSync(ClientMessage(PortalMessages::getDirectoryInfo(), directory));
    if (reply.isEmpty())
        return RemoteDirectoryInfo();
    return RemoteDirectoryInfo(reply.map());
}

RemoteFileInfo RemotePortal::getFileInfo(const QString &filename)
{
    if (isOnLocalDrive(filename))
        return RemoteFileInfo();
    if (m_lost)
        return RemoteFileInfo();
    const ClientMessage reply = sendSync(ClientMessage(PortalMessages::getFileInfo(), filename));
    if (reply.isEmpty())
        return RemoteFileInfo();
    return RemoteFileInfo(reply.map());
}

QStringList RemotePortal::helper_exec(const QString &cmdline, bool showErr, bool ignoreErrors,
                                      const QString &inputFile)
{
    if (m_lost)
        return QStringList();
    ClientMessage request(PortalMessages::helperExec());
    request.insert(QStringLiteral("cmdline"), cmdline);
    request.insert(QStringLiteral("showErr"), showErr);
    request.insert(QStringLiteral("ignoreErrors"), ignoreErrors);
    request.insert(QStringLiteral("inputFile"), inputFile);
    return sendSync(request).value(QStringLiteral("return")).toStringList();
}

KyrProcess *RemotePortal::createProcess(const QString &host, const char *name, bool compatible)
{
    return new RemoteProxyProcess(host, name, compatible, this);
}

bool RemotePortal::startDetachedProcess(const QString &program, const QStringList &arguments,
                                        const QString &workingDirectory, qint64 *pid)
{
    if (m_lost)
        return false;
    return RemoteProxyProcess::startDetached(program, arguments, workingDirectory, pid, this);
}

int RemotePortal::executeProcess(const QString &program, const QStringList &arguments)
{
    if (m_lost)
        return 1;
    return RemoteProxyProcess::execute(program, arguments, this);
}

QString RemotePortal::testRemoteLaunch()
{
    return sendSync(ClientMessage(PortalMessages::testRemoteLaunch())).value(QStringLiteral("return")).toString();
}

QString RemotePortal::expandVariables(const QString &s)
{
    if (m_lost)
        return QString();
    if (!s.contains(QLatin1Char('%')) && !s.contains(QLatin1Char('$')) && !s.startsWith(QLatin1Char('~')))
        return s;
    return sendSync(ClientMessage(PortalMessages::expandVariables(), s)).value(QStringLiteral("return")).toString();
}

QString RemotePortal::getEnvironmentVariable(const QString &s)
{
    if (m_lost)
        return QString();
    return sendSync(ClientMessage(PortalMessages::getEnvironmentVariable(), s))
        .value(QStringLiteral("return"))
        .toString();
}

RemotePathChecker RemotePortal::getPathChecker(const QString &filename)
{
    if (m_lost)
        return RemotePathChecker();
    const ClientMessage reply = sendSync(ClientMessage(PortalMessages::getPathChecker(), filename));
    if (reply.isEmpty())
        return RemotePathChecker();
    return RemotePathChecker(reply.map());
}

QString RemotePortal::unixName()
{
    if (m_lost)
        return QString();
    return sendSync(ClientMessage(PortalMessages::unixName())).value(QStringLiteral("return")).toString();
}

#include "moc_remoteportal.cpp"
