#include "portal/hostdaemon.h"

#include "common/envswitches.h"
#include "common/hostnames.h"
#include "common/processset.h"
#include "common/productinfo.h"
#include "protocol/stream/authsettings.h"
#include "protocol/stream/tcpxmlstream.h"
#include "protocol/stream/xmlstreamserver.h"

#include <QFile>
#include <QTimer>

namespace {
const int DefaultFirstPort = 4201;
const int DefaultEndPort = 4241; // half-open
const int DefaultPollInterval = 1000;
} // namespace

HostDaemon::HostDaemon(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(DefaultPollInterval);
    connect(m_timer, &QTimer::timeout, this, &HostDaemon::checkForRequestReadyFile);
}

HostDaemon::~HostDaemon()
{
    delete m_timer;
    delete m_server;
}

void HostDaemon::setPollInterval(int msecs)
{
    m_timer->setInterval(msecs);
}

QList<int> HostDaemon::portsToTry(const QString &ports)
{
    ProcessSet set;
    if (!ports.trimmed().isEmpty())
        set.parse(ports.trimmed());
    if (set.isEmpty())
        set.addRange(DefaultFirstPort, DefaultEndPort);
    QList<int> out;
    for (auto it = set.begin(); it != set.end(); ++it)
        out << *it;
    return out;
}

QString HostDaemon::portSwitchName()
{
    if (qEnvironmentVariableIsSet("KYR_REMOTED_PORTS"))
        return QStringLiteral("KYR_REMOTED_PORTS");
    if (qEnvironmentVariableIsSet("ORQ_REMOTED_PORTS"))
        return QStringLiteral("ORQ_REMOTED_PORTS");
    return QStringLiteral("MORVANE_REMOTED_PORTS");
}

void HostDaemon::start(const QString &location, const QString &ports)
{
    delete m_server;
    m_server = new TcpXmlStreamServer(QString::fromLatin1(ProductInfo::productName), this);
    m_server->setAcceptingClients(true);

    const QString cookie = QString::fromLatin1(makeSessionCookie());
    AuthSettings settings = AuthSettings::fromEnvironment(true);
    settings.setCookie(cookie);
    m_server->setAuthSettings(settings);
    connect(m_server, &XmlStreamServer::firstClientConnected, this, &HostDaemon::batchNodeConnected);

    const QList<int> candidates = portsToTry(ports);
    quint16 bound = 0;
    for (int port : candidates) {
        if (port < 0 || port > 65535)
            continue;
        if (m_server->listen(quint16(port))) {
            bound = quint16(port);
            break;
        }
    }
    if (bound == 0) {
        ProcessSet set;
        for (int port : candidates)
            set.add(port);
        fail(QStringLiteral("Unable to listen on port(s) %1.\nYou can change the ports with %2=range (e.g. 4100-4200)")
                 .arg(set.toDisplayString(false), portSwitchName()));
        return;
    }

    Request request;
    for (const QHostAddress &address : localHostAddresses())
        request.hostAddresses << address.toString();
    request.port = bound;
    request.cookie = cookie;
    m_request = request;

    if (!m_writer) {
        fail(QStringLiteral("Unable to write request file securely. This feature is not supported on Windows."));
        return;
    }
    QString readyFile;
    QString error;
    if (!m_writer(location, m_request, &readyFile, &error)) {
        fail(error.isEmpty() ? QStringLiteral("Unable to write request file securely.") : error);
        return;
    }
    m_readyFile = readyFile;
    if (!m_readyFile.isEmpty())
        m_timer->start();
}

void HostDaemon::fail(const QString &message)
{
    qWarning("%s", qPrintable(message));
    stop();
    emit failed(message);
}

void HostDaemon::stop()
{
    delete m_server;
    m_server = nullptr;
    clearUp();
}

void HostDaemon::clearUp()
{
    m_timer->stop();
    if (!m_readyFile.isEmpty())
        QFile::remove(m_readyFile);
    m_readyFile.clear();
}

void HostDaemon::batchNodeConnected()
{
    if (!m_server)
        return;
    m_server->setAcceptingClients(false);
    ServerClientXmlStream *client = m_server->stream(0);
    QIODeviceXmlStream *stream = client ? client->stream() : nullptr;
    if (stream) {
        emit streamReady(stream);
        stream->sendMessage(QStringLiteral("Hello BatchNode"), true);
    }
    clearUp();
}

void HostDaemon::checkForRequestReadyFile()
{
    if (m_readyFile.isEmpty() || QFile::exists(m_readyFile))
        return;
    qWarning("The reverse connect request ready has been deleted.");
    stop();
}

#include "moc_hostdaemon.cpp"
