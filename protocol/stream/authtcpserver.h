#pragma once

// The challenge-response login on plain TCP sockets, outside the message
// streams. CramTcpServer hands a connection to its user (pending-connection
// queue and newConnection) only once the peer has proved it knows the key;
// CramTcpSocket plays either side. The lines carry no names or client types:
//
//   connecting side -> "C\n"
//   accepting side  -> "cramDigest(S, C, key) S\n"
//   connecting side -> "cramDigest(C, S, key)\n"

#include "protocol/stream/authsettings.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class CramTcpSocket : public QTcpSocket
{
    Q_OBJECT

public:
    enum Role { AcceptingRole = 0, ConnectingRole = 1 };
    enum State {
        WaitingForServer = 0,     // connecting side, until the answer line
        WaitingForChallenge = 1,  // accepting side
        WaitingForResponse = 2,   // accepting side
        Authenticated = 3,
        Failed = 4,
    };

    explicit CramTcpSocket(QObject *parent = nullptr);
    ~CramTcpSocket() override;

    int role() const { return m_role; }
    // The accepting role waits for the challenge line (and starts the
    // login time-out); the connecting role waits to connect.
    void setRole(int role);
    int loginState() const { return m_state; }

    QByteArray key() const { return m_key; }
    void setKey(const QByteArray &key) { m_key = key; }
    bool authenticationEnabled() const { return m_authenticationEnabled; }
    void setAuthenticationEnabled(bool on) { m_authenticationEnabled = on; }

    // How long the accepting side waits for the peer to log in.
    int loginTimeout() const { return m_loginTimeout; }
    void setLoginTimeout(int msecs);

signals:
    void authenticated();
    // The login failed; the connection is being closed.
    void authenticationFailed();

private slots:
    void socketReadyRead();
    void startHandshake();
    void loginTimedOut();

private:
    // Takes one whole line without its line feed, cut at a first zero
    // byte: 1 when taken, 0 while no whole line is there, -1 when the line
    // is too long or cannot be read.
    int takeLine(QByteArray *line);
    void handleLine(const QByteArray &line);
    void succeed();
    void fail();
    void clearKey();

    int m_role = ConnectingRole;
    int m_state = WaitingForServer;
    QByteArray m_key;
    QByteArray m_serverChallenge;
    QByteArray m_clientChallenge;
    bool m_authenticationEnabled = true;
    int m_loginTimeout = DefaultLoginTimeoutMs;
    QTimer m_loginTimer;
};

class CramTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit CramTcpServer(QObject *parent = nullptr);

    QByteArray key() const { return m_key; }
    void setKey(const QByteArray &key) { m_key = key; }
    // On unless the owner turns it off.
    bool authenticationEnabled() const { return m_authenticationEnabled; }
    void setAuthenticationEnabled(bool on) { m_authenticationEnabled = on; }

    // How long a new connection may take to log in before it is dropped.
    int loginTimeout() const { return m_loginTimeout; }
    void setLoginTimeout(int msecs) { m_loginTimeout = msecs; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private slots:
    void connectionAuthenticated();

private:
    QByteArray m_key;
    bool m_authenticationEnabled = true;
    int m_loginTimeout = DefaultLoginTimeoutMs;
};
