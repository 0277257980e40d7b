#include "protocol/stream/xmlstreamserver.h"

#include "protocol/stream/cramlogin.h"
#include "protocol/stream/tcpxmlstream.h"

#include <QTcpSocket>
#include <QtDebug>

#include <unistd.h>

namespace {

const QString TreeServerType = QStringLiteral("treeserver");

} // namespace

// ---------------------------------------------------------------------------
// XmlStreamServer

XmlStreamServer::XmlStreamServer(const QString &name, QObject *parent)
    : QObject(parent), XmlLog(name)
{
}

XmlStreamServer::~XmlStreamServer()
{
    m_acceptingClients = false;
    const QList<XmlStreamServerClient *> clients = m_clients;
    m_clients.clear();
    m_heldClients.clear();
    qDeleteAll(clients);
}

void XmlStreamServer::addClient(ServerClientXmlStream *stream)
{
    if (!stream)
        return;
    if (!m_acceptingClients || m_closing) {
        refuseClient(stream, QStringLiteral("the server rejected the connection"));
        return;
    }
    if (m_quantum != 0)
        stream->stream()->setQuantum(m_quantum);

    const int id = m_clients.size();
    auto *client = new XmlStreamServerClient(this, id, stream, this);
    m_clients.append(client);
    if (stream->clientType() != TreeServerType)
        ++m_nonTreeServerClients;

    if (m_holdConnections) {
        m_heldClients.append(client);
    } else {
        client->setEstablished(true);
        emit connectionEstablished(id);
    }
    if (m_firstClientPending) {
        m_firstClientPending = false;
        emit firstClientConnected();
    }
}

void XmlStreamServer::refuseClient(ServerClientXmlStream *stream, const QString &reason)
{
    if (!stream)
        return;
    const QString type = stream->clientType();
    TcpServerClientXmlStream *tcpStream = stream->stream();
    tcpStream->close();
    tcpStream->deleteLater();
    emit connectionClosed(-1, type, reason, false);
}

XmlStreamServerClient *XmlStreamServer::client(int id) const
{
    return m_clients.value(id, nullptr);
}

ServerClientXmlStream *XmlStreamServer::stream(int id) const
{
    XmlStreamServerClient *c = client(id);
    return c ? c->stream() : nullptr;
}

QString XmlStreamServer::clientType(int id) const
{
    ServerClientXmlStream *s = stream(id);
    return s ? s->clientType() : QString(QLatin1String(""));
}

QList<int> XmlStreamServer::clientIds(const QString &type) const
{
    QList<int> ids;
    for (XmlStreamServerClient *c : m_clients)
        if (c && c->stream()->clientType() == type)
            ids.append(c->id());
    return ids;
}

void XmlStreamServer::sendMessage(int id, const QString &message)
{
    ServerClientXmlStream *s = stream(id);
    if (!s)
        return;
    logMessage(message, id);
    s->stream()->sendMessage(message, true);
}

void XmlStreamServer::sendToAll(const QString &message)
{
    logMessage(message, -1);
    const QList<XmlStreamServerClient *> clients = m_clients;
    for (XmlStreamServerClient *c : clients)
        if (c)
            c->stream()->stream()->sendMessage(message, true);
}

void XmlStreamServer::closeConnection(int id, const QString &reason)
{
    ServerClientXmlStream *s = stream(id);
    if (!s)
        return;
    s->stream()->setCloseReason(reason);
    s->stream()->close();
}

void XmlStreamServer::setHoldConnections(bool on)
{
    m_holdConnections = on;
    if (on)
        return;
    const QList<XmlStreamServerClient *> held = m_heldClients;
    m_heldClients.clear();
    for (XmlStreamServerClient *c : held) {
        c->setEstablished(true);
        emit connectionEstablished(c->id());
    }
}

void XmlStreamServer::setQuantum(int quantum)
{
    m_quantum = quantum;
    for (XmlStreamServerClient *c : qAsConst(m_clients))
        if (c)
            c->stream()->stream()->setQuantum(quantum);
}

void XmlStreamServer::setAutoReplenishQuota(bool on)
{
    m_autoReplenishQuota = on;
    if (!on)
        return;
    const QList<XmlStreamServerClient *> clients = m_clients;
    for (XmlStreamServerClient *c : clients)
        if (c && c->replenishPending())
            c->replenishQuota();
}

void XmlStreamServer::clientMessageReceived(int id, const QString &message)
{
    logMessage(message, id);
    if (!m_closing)
        emit receiveMessage(id, message);
}

void XmlStreamServer::clientDisconnected(int id, const QString &reason)
{
    XmlStreamServerClient *c = client(id);
    if (c && c->stream()->clientType() != TreeServerType)
        --m_nonTreeServerClients;
    QString type = QLatin1String("");
    if (id >= 0 && id < m_clients.size())
        m_clients[id] = nullptr;
    bool established = false;
    if (c) {
        m_heldClients.removeAll(c);
        type = c->stream()->clientType();
        established = c->established();
        c->deleteLater();
    }
    if (m_closing)
        return;
    emit connectionClosed(id, type, reason, established);
}

// ---------------------------------------------------------------------------
// XmlStreamServerClient

XmlStreamServerClient::XmlStreamServerClient(XmlStreamServer *server, int id, ServerClientXmlStream *stream,
                                             QObject *parent)
    : QObject(parent), m_server(server), m_stream(stream), m_id(id)
{
    TcpServerClientXmlStream *s = stream->stream();
    connect(s, &XmlStream::receiveMessage, this, &XmlStreamServerClient::receiveMessage);
    connect(s, &XmlStream::disconnected, this, &XmlStreamServerClient::myConnectionClosed);
    // A peer that goes before sending any message is gone all the same.
    connect(s, &XmlStream::disconnectedEarly, this, &XmlStreamServerClient::myConnectionClosed);
    connect(s, &XmlStream::quotaNeedsReplenishing, this, &XmlStreamServerClient::maybeReplenishQuota);
}

void XmlStreamServerClient::replenishQuota()
{
    m_replenishPending = false;
    m_stream->stream()->replenishQuota(0);
}

void XmlStreamServerClient::maybeReplenishQuota()
{
    if (m_server && m_server->autoReplenishQuota())
        replenishQuota();
    else
        m_replenishPending = true;
}

void XmlStreamServerClient::receiveMessage(const QString &message)
{
    if (m_server)
        m_server->clientMessageReceived(m_id, message);
}

void XmlStreamServerClient::myConnectionClosed()
{
    // One departure per client, however the stream reports it.
    if (m_gone)
        return;
    m_gone = true;
    if (m_server)
        m_server->clientDisconnected(m_id, m_stream->stream()->closeReason());
}

// ---------------------------------------------------------------------------
// MyTcpServer

void MyTcpServer::incomingConnection(qintptr socketDescriptor)
{
    if (m_authSettings.mode() == AuthModeTlsPsk) {
        qCritical("%s", TlsPskUnavailableMessage);
        ::close(int(socketDescriptor));
        return;
    }
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        qWarning("Cannot take over an incoming connection: %s", qPrintable(socket->errorString()));
        delete socket;
        ::close(int(socketDescriptor));
        return;
    }
    addPendingConnection(socket);
}

// ---------------------------------------------------------------------------
// TcpXmlStreamServer

TcpXmlStreamServer::TcpXmlStreamServer(const QString &name, QObject *parent)
    : XmlStreamServer(name, parent), m_tcpServer(new MyTcpServer(this))
{
    connect(m_tcpServer, &QTcpServer::newConnection, this, &TcpXmlStreamServer::newConnection);
}

bool TcpXmlStreamServer::listen(quint16 port)
{
    return m_tcpServer->listen(QHostAddress::Any, port);
}

quint16 TcpXmlStreamServer::serverPort() const
{
    return m_tcpServer->serverPort();
}

QString TcpXmlStreamServer::errorString() const
{
    return m_tcpServer->errorString();
}

void TcpXmlStreamServer::setAuthSettings(const AuthSettings &settings)
{
    m_tcpServer->setAuthSettings(settings);
}

AuthSettings TcpXmlStreamServer::authSettings() const
{
    return m_tcpServer->authSettings();
}

QHostAddress TcpXmlStreamServer::peerAddress(int id) const
{
    ServerClientXmlStream *s = stream(id);
    return s ? s->stream()->peerAddress() : QHostAddress();
}

QString TcpXmlStreamServer::peerName(int id) const
{
    ServerClientXmlStream *s = stream(id);
    return s ? s->stream()->peerName() : QString(QLatin1String(""));
}

void TcpXmlStreamServer::newConnection()
{
    while (m_tcpServer->hasPendingConnections()) {
        QTcpSocket *socket = m_tcpServer->nextPendingConnection();
        if (!socket)
            break;
        if (!isAcceptingClients() || isClosing()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        CramTcpServerClientXmlStream *stream = m_tcpServer->authSettings().createServerStream(name(), socket, this);
        stream->setAnnouncedName(m_announcedName);
        socket->setParent(stream);
        stream->setLoginTimeout(m_loginTimeout);
        connect(stream, &TcpServerClientXmlStream::accepted, this, &TcpXmlStreamServer::serverClientAccepted);
        connect(stream, &TcpServerClientXmlStream::rejected, this, &TcpXmlStreamServer::serverClientRejected);
        // A connection whose login failed is closed already; drop it.
        connect(stream, &CramTcpServerClientXmlStream::loginFailed, stream, &QObject::deleteLater);
    }
}

void TcpXmlStreamServer::serverClientAccepted()
{
    if (auto *stream = qobject_cast<TcpServerClientXmlStream *>(sender()))
        addClient(stream);
}

void TcpXmlStreamServer::serverClientRejected()
{
    if (auto *stream = qobject_cast<TcpServerClientXmlStream *>(sender()))
        refuseClient(stream, stream->closeReason());
}

#include "moc_xmlstreamserver.cpp"
