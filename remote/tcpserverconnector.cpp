#include "remote/tcpserverconnector.h"

#include "portal/messagepipe.h"
#include "protocol/stream/qiodevicexmlstream.h"

TcpServerConnector::TcpServerConnector(const RemoteParams::PreTcp &params, QObject *parent)
    : RemoteConnector(parent)
    , m_daemon(this)
    , m_params(params)
{
    setUpPipe();
    connect(&m_daemon, &HostDaemon::streamReady, this, &TcpServerConnector::onStreamReady);
    connect(&m_daemon, &HostDaemon::failed, this, &TcpServerConnector::onDaemonFailed);
    connect(pipe(), &MessagePipe::disconnected, this, [] {});
}

QStringList TcpServerConnector::connectionArguments() const
{
    return m_target.toArguments();
}

QString TcpServerConnector::hostName(bool full) const
{
    Q_UNUSED(full);
    const QString first = m_params.arguments.value(0);
    if (m_target.isValid())
        return QStringLiteral(":%1 -> %2").arg(m_target.port).arg(first);
    return first;
}

bool TcpServerConnector::start(bool synchronous)
{
    Q_UNUSED(synchronous);
    m_daemon.start(m_params.requestFile, m_params.portRange);
    if (m_daemon.isListening()) {
        const HostDaemon::Request &request = m_daemon.request();
        m_target.hostNames = request.hostAddresses;
        m_target.port = request.port;
        m_target.text = request.cookie;
    }
    return false;
}

void TcpServerConnector::close()
{
    pipe()->detach();
    m_daemon.stop();
}

void TcpServerConnector::onStreamReady(QIODeviceXmlStream *stream)
{
    pipe()->init(stream);
}

void TcpServerConnector::onDaemonFailed(const QString &message)
{
    setCloseReason(message);
    emit disconnected();
}

#include "moc_tcpserverconnector.cpp"
