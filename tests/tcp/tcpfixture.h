#pragma once

// Small fixtures of the TCP tests: a listening socket on 127.0.0.1 that
// makes an accepting-side login stream for every connection, a scripted
// peer on a raw socket, and frame helpers.

#include "protocol/stream/authsettings.h"
#include "protocol/stream/cramlogin.h"
#include "testsupport.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <memory>

namespace TcpFixture {

inline QByteArray frame(const QByteArray &body)
{
    return "<KYR_MESSAGE>" + body + "</KYR_MESSAGE>";
}

// Accepts connections and wraps each in a CramTcpServerClientXmlStream.
class LoginServer
{
public:
    explicit LoginServer(const AuthSettings &settings, int loginTimeout = -1,
                         const QString &announcedName = QString())
        : m_settings(settings)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_parent, [this, loginTimeout, announcedName]() {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                CramTcpServerClientXmlStream *stream =
                    m_settings.createServerStream(QStringLiteral("test-server"), socket, &m_parent);
                socket->setParent(stream);
                if (loginTimeout >= 0)
                    stream->setLoginTimeout(loginTimeout);
                stream->setAnnouncedName(announcedName);
                m_streams.append(stream);
                if (m_onStream)
                    m_onStream(stream);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    bool isListening() const { return m_server.isListening(); }
    // Called for every new stream, before any byte of its login is read.
    void onStream(std::function<void(CramTcpServerClientXmlStream *)> callback) { m_onStream = std::move(callback); }

    bool waitForStreams(int count)
    {
        return TestSupport::waitUntil([&]() { return m_streams.size() >= count; });
    }
    CramTcpServerClientXmlStream *stream(int i) const { return m_streams.value(i).data(); }

private:
    QObject m_parent;
    QTcpServer m_server;
    AuthSettings m_settings;
    QList<QPointer<CramTcpServerClientXmlStream>> m_streams;
    std::function<void(CramTcpServerClientXmlStream *)> m_onStream;
};

// A raw socket that plays one side of a login by hand.
class RawPeer
{
public:
    bool connectTo(quint16 port)
    {
        // The far end may close at once, so watch for the signal rather
        // than the state.
        QSignalSpy connected(&m_socket, &QAbstractSocket::connected);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return TestSupport::waitForSignals(connected);
    }
    void write(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Waits for a whole line and returns it without its line feed; null on
    // time-out or when the peer closed first.
    QByteArray readLine(int timeoutMs = 10000)
    {
        if (!TestSupport::waitUntil([&]() { return m_socket.canReadLine() || isClosed(); }, timeoutMs))
            return QByteArray();
        if (!m_socket.canReadLine())
            return QByteArray();
        QByteArray line = m_socket.readLine();
        line.chop(1);
        return line;
    }
    bool waitForClosed(int timeoutMs = 10000)
    {
        return TestSupport::waitUntil([&]() { return isClosed(); }, timeoutMs);
    }
    bool isClosed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    QByteArray readAll() { return m_socket.readAll(); }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
};

// A listening socket whose connections are played by hand (the accepting
// side of a login, for tests of the connecting side).
class RawServer
{
public:
    RawServer() { m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    QTcpSocket *waitForConnection()
    {
        if (!TestSupport::waitUntil([&]() { return m_server.hasPendingConnections(); }))
            return nullptr;
        return m_server.nextPendingConnection();
    }
    static QByteArray readLine(QTcpSocket *socket, int timeoutMs = 10000)
    {
        if (!TestSupport::waitUntil([&]() { return socket->canReadLine(); }, timeoutMs))
            return QByteArray();
        QByteArray line = socket->readLine();
        line.chop(1);
        return line;
    }

private:
    QTcpServer m_server;
};

} // namespace TcpFixture
