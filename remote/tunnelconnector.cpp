#include "remote/tunnelconnector.h"

#include <QPointer>

TunnelConnector::TunnelConnector(const RemoteParams::PreTcp &params, RemoteConnector *parentConnector)
    : RemoteConnector(nullptr)
    , m_params(params)
    , m_parent(parentConnector)
{
    setUpPipe(m_parent->pipe());
}

int TunnelConnector::receiverId() const
{
    return m_parent->receiverId() + 1;
}

QStringList TunnelConnector::connectionArguments() const
{
    return m_target.toArguments() + m_parent->connectionArguments();
}

QString TunnelConnector::hostName(bool full) const
{
    const QString first = m_params.arguments.value(0);
    if (full)
        return m_parent->hostName(true) + QStringLiteral(" -> ") + first;
    QString text = tr("(via tunnel) ");
    if (m_target.isValid())
        text += m_target.toString() + QStringLiteral(" -> ") + first;
    else
        text += first;
    return text;
}

bool TunnelConnector::start(bool synchronous)
{
    Q_UNUSED(synchronous);
    ClientMessage request(QStringLiteral("forward"));
    request.insert(QStringLiteral("requestFilename"), m_params.requestFile);
    request.insert(QStringLiteral("portRange"), m_params.portRange);
    ClientMessage reply;
    // The portals may be deleted while the request waits.
    const QPointer<TunnelConnector> alive(this);
    m_parent->sendSync(reply, request, -1);
    if (!alive)
        return false;
    m_target.hostNames.append(reply.value(QStringLiteral("hostname")).toString());
    m_target.port = quint16(reply.value(QStringLiteral("port")).toUInt());
    return false;
}

void TunnelConnector::close()
{
    ClientMessage reply;
    m_parent->sendSync(reply, ClientMessage(QStringLiteral("force-forward-reset")), -1);
}

#include "moc_tunnelconnector.cpp"
