#include "remote/remoteproxyprocess.h"

#include "portal/portalmessages.h"
#include "protocol/exceptionbase.h"
#include "portal/portal.h"
#include "remote/remoteportallink.h"

#include <QHash>
#include <cstring>

namespace {

int s_nextProcessId = 0;
// Never destroyed: a process object that outlives the static destructors
// (one held by another static, or destroyed at exit) still finds it.
QHash<int, RemoteProxyProcess *> &registry()
{
    static auto *map = new QHash<int, RemoteProxyProcess *>;
    return *map;
}

const QString ReturnKey = QStringLiteral("return");

} // namespace

RemoteProxyProcess::RemoteProxyProcess(const QString &host, const char *name, bool compatible, RemotePortalLink *portal)
    : KyrProcess(nullptr)
    , m_processId(s_nextProcessId++)
    , m_portal(portal ? portal : RemotePortalLink::current())
    , m_connectionLost(!m_portal || m_portal->isConnectionLost())
{
    if (m_portal) {
        m_portalObject = m_portal->linkedPortal();
        connect(m_portalObject.data(), &Portal::connectionLost, this, &RemoteProxyProcess::onConnectionLost);
    }
    registry().insert(m_processId, this);
    if (name)
        setObjectName(QString::fromLatin1(name));
    ClientMessage create = instanceMessage(QStringLiteral("create(int,const QString&,bool)"));
    create.insert(QStringLiteral("mHost"), host);
    create.insert(QStringLiteral("compatible"), compatible);
    far(create);
}

RemoteProxyProcess::~RemoteProxyProcess()
{
    try {
        far(instanceMessage(QStringLiteral("destroy()")));
    } catch (ExceptionBase *e) {
        delete e;
    }
    registry().remove(m_processId);
}

ClientMessage RemoteProxyProcess::instanceMessage(const QString &commandName) const
{
    ClientMessage msg(commandName);
    msg.insert(QStringLiteral("class name"), PortalMessages::localProxyProcess());
    msg.insert(QStringLiteral("mId"), m_processId);
    return msg;
}

ClientMessage RemoteProxyProcess::staticMessage(const QString &commandName)
{
    ClientMessage msg(commandName);
    msg.insert(QStringLiteral("class name"), PortalMessages::localProxyProcess());
    msg.insert(QStringLiteral("static"), true);
    return msg;
}

ClientMessage RemoteProxyProcess::far(const ClientMessage &msg) const
{
    RemotePortalLink *portal = link();
    if (m_connectionLost || !portal || portal->isConnectionLost())
        return ClientMessage();
    return portal->sendSync(msg);
}

QVariant RemoteProxyProcess::farReturn(const QString &commandName) const
{
    return far(instanceMessage(commandName)).value(ReturnKey);
}

// ------------------------------------------------------------- QIODevice

bool RemoteProxyProcess::open(OpenMode mode)
{
    ClientMessage msg = instanceMessage(QStringLiteral("open(QIODevice::OpenMode)"));
    msg.insert(QStringLiteral("mode"), int(mode));
    const bool ok = far(msg).value(ReturnKey).toBool();
    if (ok)
        QIODevice::open(mode);
    return ok;
}

void RemoteProxyProcess::close()
{
    QIODevice::close();
    far(instanceMessage(QStringLiteral("close()")));
}

bool RemoteProxyProcess::atEnd() const
{
    const ClientMessage reply = far(instanceMessage(QStringLiteral("atEnd()const")));
    return reply.isEmpty() ? true : reply.value(ReturnKey).toBool();
}

qint64 RemoteProxyProcess::bytesAvailable() const
{
    return farReturn(QStringLiteral("bytesAvailable()const")).toLongLong();
}

qint64 RemoteProxyProcess::bytesToWrite() const
{
    return farReturn(QStringLiteral("bytesToWrite()const")).toLongLong();
}

bool RemoteProxyProcess::canReadLine() const
{
    return farReturn(QStringLiteral("canReadLine()const")).toBool();
}

qint64 RemoteProxyProcess::readFar(const QString &commandName, char *data, qint64 maxlen)
{
    ClientMessage msg = instanceMessage(commandName);
    msg.insert(QStringLiteral("maxSize"), maxlen);
    const ClientMessage reply = far(msg);
    if (reply.isEmpty())
        return -1;
    const QByteArray bytes = reply.value(QStringLiteral("data")).toByteArray();
    const qint64 n = qMin<qint64>(bytes.size(), qMax<qint64>(maxlen, 0));
    if (n > 0 && data)
        std::memcpy(data, bytes.constData(), size_t(n));
    const qint64 result = reply.value(ReturnKey).toLongLong();
    // Never claim more than was copied.
    return result > n ? n : result;
}

qint64 RemoteProxyProcess::readData(char *data, qint64 maxlen)
{
    return readFar(QStringLiteral("readData(char*,qint64)"), data, maxlen);
}

qint64 RemoteProxyProcess::readLineData(char *data, qint64 maxlen)
{
    return readFar(QStringLiteral("readLineData(char*,qint64)"), data, maxlen);
}

qint64 RemoteProxyProcess::writeData(const char *data, qint64 len)
{
    ClientMessage msg = instanceMessage(QStringLiteral("writeData(const char*,qint64)"));
    msg.insert(QStringLiteral("data"), QByteArray(data, int(len)));
    msg.insert(QStringLiteral("maxSize"), len);
    const ClientMessage reply = far(msg);
    if (reply.isEmpty())
        return -1;
    return reply.value(ReturnKey).toLongLong();
}

// ------------------------------------------------------------ KyrProcess

void RemoteProxyProcess::start(const QString &program, OpenMode mode)
{
    if (m_connectionLost)
        return;
    QIODevice::open(mode);
    ClientMessage msg = instanceMessage(QStringLiteral("start(const QString&,QIODevice::OpenMode)"));
    msg.insert(QStringLiteral("program"), program);
    msg.insert(QStringLiteral("mode"), int(mode));
    far(msg);
}

void RemoteProxyProcess::start(const QString &program, const QStringList &arguments, OpenMode mode)
{
    if (m_connectionLost)
        return;
    QIODevice::open(mode);
    ClientMessage msg = instanceMessage(QStringLiteral("start(const QString&,const QStringList&,QIODevice::OpenMode)"));
    msg.insert(QStringLiteral("program"), program);
    msg.insert(QStringLiteral("arguments"), arguments);
    msg.insert(QStringLiteral("mode"), int(mode));
    far(msg);
}

QStringList RemoteProxyProcess::arguments() const
{
    return farReturn(QStringLiteral("arguments()const")).toStringList();
}

QString RemoteProxyProcess::hostName() const
{
    return farReturn(QStringLiteral("hostName()const")).toString();
}

void RemoteProxyProcess::setShortcutLocal(bool shortcutLocal)
{
    ClientMessage msg = instanceMessage(QStringLiteral("setShortcutLocal(bool)"));
    msg.insert(QStringLiteral("shortcutLocal"), shortcutLocal);
    far(msg);
}

void RemoteProxyProcess::setProcessGroup(int pgid)
{
    ClientMessage msg = instanceMessage(QStringLiteral("setProcessGroup(int)"));
    msg.insert(QStringLiteral("pgid"), pgid);
    far(msg);
}

void RemoteProxyProcess::setWorkingDirectory(const QString &directory)
{
    ClientMessage msg = instanceMessage(QStringLiteral("setWorkingDirectory(const QString&)"));
    msg.insert(QStringLiteral("dir"), directory);
    far(msg);
}

QString RemoteProxyProcess::workingDirectory() const
{
    return farReturn(QStringLiteral("workingDirectory()const")).toString();
}

void RemoteProxyProcess::setReadChannel(QProcess::ProcessChannel channel)
{
    ClientMessage msg = instanceMessage(QStringLiteral("setReadChannel(QProcess::ProcessChannel)"));
    msg.insert(QStringLiteral("channel"), int(channel));
    far(msg);
}

QProcess::ProcessChannel RemoteProxyProcess::readChannel() const
{
    return QProcess::ProcessChannel(farReturn(QStringLiteral("readChannel()const")).toInt());
}

qint64 RemoteProxyProcess::pid() const
{
    return farReturn(QStringLiteral("pid()const")).toLongLong();
}

QByteArray RemoteProxyProcess::readAllStandardOutput()
{
    return farReturn(QStringLiteral("readAllStandardOutput()")).toByteArray();
}

QByteArray RemoteProxyProcess::readAllStandardError()
{
    return farReturn(QStringLiteral("readAllStandardError()")).toByteArray();
}

QProcess::ProcessState RemoteProxyProcess::state() const
{
    return QProcess::ProcessState(farReturn(QStringLiteral("state()")).toInt());
}

void RemoteProxyProcess::setEnvironment(const QStringList &environment)
{
    ClientMessage msg = instanceMessage(QStringLiteral("setEnvironment(const QStringList&)"));
    msg.insert(QStringLiteral("environment"), environment);
    far(msg);
}

QStringList RemoteProxyProcess::environment() const
{
    return farReturn(QStringLiteral("environment()const")).toStringList();
}

void RemoteProxyProcess::setProcessChannelMode(QProcess::ProcessChannelMode mode)
{
    ClientMessage msg = instanceMessage(QStringLiteral("setProcessChannelMode(QProcess::ProcessChannelMode)"));
    msg.insert(QStringLiteral("mode"), int(mode));
    far(msg);
}

QProcess::ProcessChannelMode RemoteProxyProcess::processChannelMode() const
{
    return QProcess::ProcessChannelMode(farReturn(QStringLiteral("processChannelMode()const")).toInt());
}

void RemoteProxyProcess::closeWriteChannel()
{
    far(instanceMessage(QStringLiteral("closeWriteChannel()")));
}

QProcess::ExitStatus RemoteProxyProcess::exitStatus() const
{
    const ClientMessage reply = far(instanceMessage(QStringLiteral("exitStatus()const")));
    return reply.isEmpty() ? QProcess::CrashExit : QProcess::ExitStatus(reply.value(ReturnKey).toInt());
}

int RemoteProxyProcess::exitCode() const
{
    const ClientMessage reply = far(instanceMessage(QStringLiteral("exitCode()const")));
    return reply.isEmpty() ? 1 : reply.value(ReturnKey).toInt();
}

void RemoteProxyProcess::stop()
{
    far(instanceMessage(QStringLiteral("stop()")));
}

void RemoteProxyProcess::kill()
{
    far(instanceMessage(QStringLiteral("kill()")));
}

void RemoteProxyProcess::terminate()
{
    far(instanceMessage(QStringLiteral("terminate()")));
}

void RemoteProxyProcess::onConnectionLost()
{
    m_connectionLost = true;
    close();
}

// ---------------------------------------------------------------- static

int RemoteProxyProcess::execute(const QString &program, const QStringList &arguments, RemotePortalLink *portal)
{
    if (!portal)
        portal = RemotePortalLink::current();
    if (!portal || portal->isConnectionLost())
        return 1;
    ClientMessage msg = staticMessage(QStringLiteral("execute(const QString&,const QStringList&)"));
    msg.insert(QStringLiteral("program"), program);
    msg.insert(QStringLiteral("arguments"), arguments);
    const ClientMessage reply = portal->sendSync(msg);
    return reply.isEmpty() ? 1 : reply.value(ReturnKey).toInt();
}

bool RemoteProxyProcess::startDetached(const QString &program, const QStringList &arguments,
                                       const QString &workingDirectory, qint64 *pid, RemotePortalLink *portal)
{
    if (!portal)
        portal = RemotePortalLink::current();
    if (!portal || portal->isConnectionLost())
        return false;
    ClientMessage msg =
        staticMessage(QStringLiteral("startDetached(const QString&,const QStringList&,const QString&,qint64*)"));
    msg.insert(QStringLiteral("program"), program);
    msg.insert(QStringLiteral("arguments"), arguments);
    msg.insert(QStringLiteral("workingDirectory"), workingDirectory);
    const ClientMessage reply = portal->sendSync(msg);
    qDebug("RemoteProxyProcess::startDetached: %s", qPrintable(reply.traceText()));
    const bool ok = reply.value(ReturnKey).toBool();
    if (ok && pid)
        *pid = reply.value(QStringLiteral("pid")).toLongLong();
    return ok;
}

namespace {

// The far end's exit status and error codes, read as QProcess's enums; a
// code outside them is a crash and an unknown error.
QProcess::ExitStatus exitStatusFromWire(const QVariant &code)
{
    return code.toInt() == QProcess::NormalExit ? QProcess::NormalExit : QProcess::CrashExit;
}

QProcess::ProcessError processErrorFromWire(const QVariant &code)
{
    const int value = code.toInt();
    return value >= QProcess::FailedToStart && value <= QProcess::UnknownError ? QProcess::ProcessError(value)
                                                                               : QProcess::UnknownError;
}

} // namespace

ClientMessage RemoteProxyProcess::receiveSignal(const ClientMessage &msg)
{
    RemoteProxyProcess *process = registry().value(msg.value(QStringLiteral("mId")).toInt(), nullptr);
    if (!process)
        return ClientMessage();
    const QString name = msg.commandName();
    if (name == QLatin1String("started()"))
        emit process->started();
    else if (name == QLatin1String("finished(int,QProcess::ExitStatus)"))
        emit process->finished(msg.value(QStringLiteral("exitCode")).toInt(),
                               exitStatusFromWire(msg.value(QStringLiteral("exitStatus"))));
    else if (name == QLatin1String("error(QProcess::ProcessError)"))
        emit process->error(processErrorFromWire(msg.value(QStringLiteral("err"))));
    else if (name == QLatin1String("readyReadStandardError()"))
        emit process->readyReadStandardError();
    else if (name == QLatin1String("readyReadStandardOutput()"))
        emit process->readyReadStandardOutput();
    else if (name == QLatin1String("readyRead()"))
        emit process->readyRead();
    else if (name == QLatin1String("bytesWritten(qint64)"))
        emit process->bytesWritten(msg.value(QStringLiteral("bytes")).toLongLong());
    return ClientMessage(name);
}

#include "moc_remoteproxyprocess.cpp"
