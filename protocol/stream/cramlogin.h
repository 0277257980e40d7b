#pragma once

// The challenge-response login that runs before the first framed message of
// a TCP stream connection. Both ends prove that they hold the session cookie
// without sending it:
//
//   connecting side -> "C [N [T]]\n"   challenge, announced name, client type
//   accepting side  -> "R S [A]\n"     R = cramDigest(S, C, K), challenge, name
//   connecting side -> "Q\n"           Q = cramDigest(C, S, K)
//
// K is AuthSettings::key(port). Framed messages follow from the next byte on.
// Challenges are 64 hex digits; a login line is at most MaxLoginLineLength
// bytes; the accepting side gives up on a peer that has not completed its
// login within the login time-out.

#include "protocol/stream/tcpxmlstream.h"

#include <QByteArray>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

class QTcpSocket;

// The accepting side. It owns no socket until the peer has logged in; then
// the socket becomes its device and it emits accepted. A failed login emits
// loginFailed (after rejected, for a bad response); the connection has then
// been aborted and the stream is of no further use.
class CramTcpServerClientXmlStream : public TcpServerClientXmlStream
{
    Q_OBJECT

public:
    enum LoginState {
        WaitingForChallenge = 0,
        WaitingForResponse = 1,
        Authenticated = 2,
        FailedBadResponse = 3,
        FailedJunk = 4,
        // Over-long line, malformed challenge, time-out, or the connection
        // closed before the login completed.
        FailedAborted = 5,
    };

    CramTcpServerClientXmlStream(const QString &name, QTcpSocket *socket, QObject *parent = nullptr);
    ~CramTcpServerClientXmlStream() override;

    int loginState() const { return m_state; }
    QTcpSocket *loginSocket() const { return m_loginSocket.data(); }

    // How long the peer may take to complete its login (default 30 s).
    int loginTimeout() const { return m_loginTimeout; }
    void setLoginTimeout(int msecs);

signals:
    void loginFailed();

private slots:
    void socketReadyRead();
    void loginTimedOut();
    void loginSocketDisconnected();

private:
    void handleChallengeLine(const QByteArray &line);
    void handleResponseLine(const QByteArray &line);
    // Ends the login unsuccessfully: reason, disconnection report, the
    // connection aborted; rejected when asked, then loginFailed.
    void failLogin(int state, const QString &reason, bool reject);
    void stopLogin();
    quint16 localPort() const;

    QByteArray m_lineBuffer;
    QByteArray m_clientChallenge;
    QByteArray m_serverChallenge;
    int m_state = WaitingForChallenge;

    QPointer<QTcpSocket> m_loginSocket;
    QTimer m_loginTimer;
    int m_loginTimeout = DefaultLoginTimeoutMs;
    QMetaObject::Connection m_readConnection;
    QMetaObject::Connection m_disconnectConnection;
};

// The connecting side. It owns its socket, connects it, logs in and then
// makes the socket its device; it reports connected once the first bytes
// from the server follow the answer line.
class CramTcpClientXmlStream : public TcpClientXmlStream
{
    Q_OBJECT

public:
    explicit CramTcpClientXmlStream(const QString &name, QObject *parent = nullptr);
    ~CramTcpClientXmlStream() override;

    using TcpClientXmlStream::connectToHost;

    MyTcpSocket *tcpSocket() const { return m_socket; }

public slots:
    // Starts a new attempt (with a new challenge); the outcome arrives as
    // signals. No time-out, no retry.
    bool connectToHost(const QString &host, quint16 port) override;
    void abort() override;

protected slots:
    void startHandshake();
    void socketReadyRead();
    void socketReadyReadFirstMessage();
    void resetHandshake();

private:
    void connectLoginHandlers();
    void disconnectLoginHandlers();
    void switchToMessageMode(const QByteArray &keptBytes);
    void failLogin(const QString &reason);

    QByteArray m_clientChallenge;
    QByteArray m_lineBuffer;
    MyTcpSocket *m_socket;
};
