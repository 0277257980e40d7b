#include "remote/remoteconnector.h"

#include "common/messagelisteners.h"
#include "portal/messagepipe.h"
#include "remote/remoteportallink.h"

namespace {
const QString ReceiverIdKey = QStringLiteral("MessagePipe receiver id");
}

RemoteConnector::RemoteConnector(QObject *parent)
    : QObject(parent)
{
}

RemoteConnector::~RemoteConnector() = default;

int RemoteConnector::receiverId() const
{
    return 1;
}

Terminal *RemoteConnector::terminal() const
{
    return nullptr;
}

void RemoteConnector::setUpPipe(MessagePipe *existing)
{
    if (existing) {
        m_pipe = existing;
    } else {
        m_pipe = new MessagePipe(this);
        const QString log = debugLogFilePath("REMOTE_DEBUG_LOG", QStringLiteral("remote"), QString());
        if (!log.isEmpty())
            m_pipe->setTraceFile(log);
    }
    connect(m_pipe, &MessagePipe::ready, this, &RemoteConnector::messageReady);
    connect(m_pipe, &MessagePipe::disconnected, this, &RemoteConnector::disconnected);
}

QString RemoteConnector::closeReason() const
{
    if (!m_closeReason.isEmpty())
        return m_closeReason;
    if (m_pipe && m_pipe->stream())
        return m_pipe->stream()->closeReason();
    return QString();
}

RemotePortalLink *RemoteConnector::parentPortal() const
{
    return RemotePortalLink::of(parent());
}

void RemoteConnector::sendSync(ClientMessage &reply, const ClientMessage &message, int timeoutMs)
{
    RemotePortalLink *portal = parentPortal();
    if (!portal || !portal->isConnected() || !m_pipe) {
        reply = ClientMessage();
        return;
    }
    ClientMessage stamped(message);
    stamped.insert(ReceiverIdKey, receiverId());
    reply = m_pipe->sendSync(stamped, timeoutMs);
}

void RemoteConnector::messageReady(ClientMessage msg)
{
    const QString name = msg.commandName();
    if (name == QLatin1String("hand shake")) {
        emit handshake(msg);
        return;
    }
    const int id = msg.value(ReceiverIdKey).toInt();
    if (name == QLatin1String("disconnected") && id <= receiverId()) {
        m_closeReason = msg.value(QStringLiteral("close reason")).toString();
        emit disconnected();
    }
    if (id == receiverId())
        emit message(msg);
}

#include "moc_remoteconnector.cpp"
