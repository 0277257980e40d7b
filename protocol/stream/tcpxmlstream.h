#pragma once

// The framed XML message stream over a TCP connection.
//
// TcpXmlStream binds a socket to the device stream and turns socket events
// into one connection report and at most one disconnection report per
// connection, with a readable reason. A server's stream of one accepted
// connection is a TcpServerClientXmlStream; a stream that connects to a
// server is a TcpClientXmlStream. The challenge-response login of both sides
// lives in the Cram* subclasses (cramlogin.h), which attach the socket only
// once the peer has logged in.

#include "protocol/stream/authsettings.h"
#include "protocol/stream/qiodevicexmlstream.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>

class TcpXmlStream : public QIODeviceXmlStream
{
    Q_OBJECT

public:
    explicit TcpXmlStream(const QString &name, QObject *parent = nullptr);
    ~TcpXmlStream() override;

    // Makes the socket the stream's read and write device and follows its
    // connection, disconnection and errors. Reports the connection at once
    // when the socket is already connected. False for a null socket.
    bool attachSocket(QAbstractSocket *socket);
    QAbstractSocket *socket() const { return m_socket.data(); }

    // Open only while the socket is connected, has had no error, and the
    // device stream is open.
    bool isOpen() const override;

    // Switches TCP_NODELAY on the socket; nothing without a socket.
    void setNoDelay(bool on) override;

    QHostAddress peerAddress() const;
    // The name the peer introduced itself with when one was set (even an
    // empty one), else the socket's peer name.
    QString peerName() const;
    void setPeerName(const QString &name) { m_peerName = name; }
    // The peer's address and port.
    QString peerDescription() const override;

public slots:
    void flush() override;

protected slots:
    void streamError(QAbstractSocket::SocketError socketError);
    // Reports a disconnection once per connection.
    void streamDisconnected() override;
    void resetDisconnectedFlag();

private:
    QPointer<QAbstractSocket> m_socket;
    QString m_peerName;
    bool m_disconnectReported = false;
};

class TcpServerClientXmlStream;

// What a stream server knows of the stream of one of its connections.
class ServerClientXmlStream
{
public:
    explicit ServerClientXmlStream(TcpServerClientXmlStream *stream) : m_stream(stream) {}

    // The type the peer named during its login; "treeserver" is special to
    // the stream server.
    QString clientType() const { return m_clientType; }
    void setClientType(const QString &type) { m_clientType = type; }

    TcpServerClientXmlStream *stream() const { return m_stream; }

private:
    QString m_clientType;
    TcpServerClientXmlStream *m_stream;
};

// The stream of one connection accepted by a stream server. It announces
// the outcome of the peer's login with accepted or rejected.
class TcpServerClientXmlStream : public TcpXmlStream, public ServerClientXmlStream
{
    Q_OBJECT

public:
    explicit TcpServerClientXmlStream(const QString &name, QObject *parent = nullptr);

    AuthSettings authSettings() const { return m_authSettings; }
    void setAuthSettings(const AuthSettings &settings) { m_authSettings = settings; }

    // Sent to the peer at the end of the login answer.
    QString announcedName() const { return m_announcedName; }
    void setAnnouncedName(const QString &name) { m_announcedName = name; }

signals:
    void accepted();
    void rejected();

protected:
    AuthSettings &authSettingsRef() { return m_authSettings; }

private:
    AuthSettings m_authSettings;
    QString m_announcedName;
};

class TcpClientXmlStream;

// The connecting side's extras: a text for the owner's use and the switch
// that forwards the program's log messages to the server.
class ClientXmlStream
{
public:
    explicit ClientXmlStream(TcpClientXmlStream *stream) : m_stream(stream) {}

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    TcpClientXmlStream *stream() const { return m_stream; }
    bool forwardLogMessages() const { return m_forwardLogMessages; }

protected:
    QString m_text;
    TcpClientXmlStream *m_stream;
    bool m_forwardLogMessages = false;
};

// A socket whose owner may set its error code and text.
class MyTcpSocket : public QTcpSocket
{
    Q_OBJECT

public:
    explicit MyTcpSocket(QObject *parent = nullptr) : QTcpSocket(parent) {}

    void setSocketErrorCode(QAbstractSocket::SocketError code) { setSocketError(code); }
    void setSocketErrorText(const QString &text) { setErrorString(text); }
};

// A stream that connects to a server. Connecting and aborting, with the
// connecting side of the login, are CramTcpClientXmlStream's.
class TcpClientXmlStream : public TcpXmlStream, public ClientXmlStream
{
    Q_OBJECT

public:
    explicit TcpClientXmlStream(const QString &name, QObject *parent = nullptr);
    ~TcpClientXmlStream() override;

    AuthSettings authSettings() const { return m_authSettings; }
    void setAuthSettings(const AuthSettings &settings) { m_authSettings = settings; }
    // The client type and name announced to the server in the login.
    QString clientType() const { return m_clientType; }
    void setClientType(const QString &type) { m_clientType = type; }
    QString announcedName() const { return m_announcedName; }
    void setAnnouncedName(const QString &name) { m_announcedName = name; }

    bool connectToHost(const QHostAddress &address, quint16 port);

    QHostAddress localAddress() const;
    // The socket's own peer name, ignoring a name set by the login.
    QString socketPeerName() const;

    // While on, every program message is sent to the server as a debug
    // record (when the stream is open).
    void setForwardLogMessages(bool on);

public slots:
    virtual bool connectToHost(const QString &host, quint16 port) = 0;
    virtual void abort() = 0;

signals:
    void socketConnected();

protected:
    AuthSettings m_authSettings;
    QString m_clientType;
    QString m_announcedName;
    quint16 m_port = 0;

private:
    friend struct LogForwarding;
    void forwardRecord(const QByteArray &record);
};
