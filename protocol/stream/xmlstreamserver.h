#pragma once

// Stream servers: many connections, each passing the challenge-response
// login, presented to the owner as numbered clients. A client's id is its
// position in the order of acceptance; ids are never reused.

#include "protocol/stream/authsettings.h"
#include "protocol/stream/xmllog.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class ServerClientXmlStream;
class XmlStreamServerClient;

// The transport-neutral bookkeeping of a stream server, with the server's
// communications log (messages are logged with the client's id).
class XmlStreamServer : public QObject, public XmlLog
{
    Q_OBJECT

public:
    explicit XmlStreamServer(const QString &name, QObject *parent = nullptr);
    ~XmlStreamServer() override;

    // Takes an authenticated stream in as a new client.
    void addClient(ServerClientXmlStream *stream);
    // Closes the stream, deletes it later and reports connectionClosed(-1, ...).
    void refuseClient(ServerClientXmlStream *stream, const QString &reason);

    void sendMessage(int id, const QString &message);
    void sendToAll(const QString &message);
    void closeConnection(int id, const QString &reason);

    // The current client of an id, or null when it has gone.
    XmlStreamServerClient *client(int id) const;
    ServerClientXmlStream *stream(int id) const;
    QString clientType(int id) const;
    QList<int> clientIds(const QString &type) const;
    // The number of ids handed out so far, gone clients included.
    int clientCount() const { return m_clients.size(); }
    int firstClientId() const { return m_firstClientPending ? -1 : 0; }
    bool hasNonTreeServerClients() const { return m_nonTreeServerClients > 0; }

    void setAcceptingClients(bool on) { m_acceptingClients = on; }
    bool isAcceptingClients() const { return m_acceptingClients; }
    // While closing, new clients are refused, received messages are not
    // passed on and closures are not reported.
    void setClosing(bool on) { m_closing = on; }
    bool isClosing() const { return m_closing; }
    // While held, new clients are not reported as established; turning it
    // off reports the held ones in order.
    void setHoldConnections(bool on);
    bool holdConnections() const { return m_holdConnections; }

    void setQuantum(int quantum);
    int quantum() const { return m_quantum; }
    void setAutoReplenishQuota(bool on);
    bool autoReplenishQuota() const { return m_autoReplenishQuota; }

    // Called by the client records.
    void clientMessageReceived(int id, const QString &message);
    void clientDisconnected(int id, const QString &reason);

signals:
    void receiveMessage(int id, const QString &message);
    void connectionEstablished(int id);
    void connectionClosed(int id, const QString &clientType, const QString &reason, bool established);
    void firstClientConnected();

private:
    QList<XmlStreamServerClient *> m_clients;
    QList<XmlStreamServerClient *> m_heldClients;
    int m_quantum = 0;
    bool m_acceptingClients = false;
    bool m_holdConnections = false;
    bool m_closing = false;
    bool m_autoReplenishQuota = true;
    int m_nonTreeServerClients = 0;
    bool m_firstClientPending = true;
};

// A stream server's record of one client.
class XmlStreamServerClient : public QObject
{
    Q_OBJECT

public:
    XmlStreamServerClient(XmlStreamServer *server, int id, ServerClientXmlStream *stream,
                          QObject *parent = nullptr);

    int id() const { return m_id; }
    ServerClientXmlStream *stream() const { return m_stream; }
    bool established() const { return m_established; }
    void setEstablished(bool on) { m_established = on; }
    bool replenishPending() const { return m_replenishPending; }

public slots:
    // Grants the stream's quantum to the peer.
    void replenishQuota();

private slots:
    void receiveMessage(const QString &message);
    void myConnectionClosed();
    void maybeReplenishQuota();

private:
    QPointer<XmlStreamServer> m_server;
    ServerClientXmlStream *m_stream;
    int m_id;
    bool m_established = false;
    bool m_replenishPending = false;
    bool m_gone = false;
};

// The listening socket of a TCP stream server. In the unavailable TLS-PSK
// mode it serves no connection.
class MyTcpServer : public QTcpServer
{
public:
    explicit MyTcpServer(QObject *parent = nullptr) : QTcpServer(parent) {}

    AuthSettings authSettings() const { return m_authSettings; }
    void setAuthSettings(const AuthSettings &settings) { m_authSettings = settings; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    AuthSettings m_authSettings;
};

// A stream server over TCP: every accepted connection gets a login stream;
// the authenticated ones become clients.
class TcpXmlStreamServer : public XmlStreamServer
{
    Q_OBJECT

public:
    explicit TcpXmlStreamServer(const QString &name, QObject *parent = nullptr);

    // Listens on all addresses; false with the reason in errorString.
    bool listen(quint16 port);
    quint16 serverPort() const;
    QString errorString() const;

    void setAuthSettings(const AuthSettings &settings);
    AuthSettings authSettings() const;

    QString announcedName() const { return m_announcedName; }
    void setAnnouncedName(const QString &name) { m_announcedName = name; }

    // How long a new connection may take to log in before it is dropped.
    int loginTimeout() const { return m_loginTimeout; }
    void setLoginTimeout(int msecs) { m_loginTimeout = msecs; }

    QHostAddress peerAddress(int id) const;
    QString peerName(int id) const;

private slots:
    void newConnection();
    void serverClientAccepted();
    void serverClientRejected();

private:
    QString m_announcedName;
    MyTcpServer *m_tcpServer;
    int m_loginTimeout = DefaultLoginTimeoutMs;
};
