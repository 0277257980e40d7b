// The login lines of the TCP transports, as the peer sends them. The first
// byte picks the reader and its authentication mode:
//   0  the accepting side of a stream connection (CramTcpServerClientXmlStream)
//   1  the accepting side of a plain connection (CramTcpSocket)
//   2  the connecting side of a stream connection (CramTcpClientXmlStream),
//      reading the server's answer line
// and whether the peer closes its end after sending; the mode is "off",
// "cram" or "cram-port". With mode "off" a login completes and the bytes
// after it reach the message stream. The accepting sides read from one end
// of a socket pair; the connecting side talks to a listening socket on the
// loopback address of this machine.

#include "fuzzsupport.h"
#include "protocol/stream/authsettings.h"
#include "protocol/stream/authtcpserver.h"
#include "protocol/stream/cramlogin.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The far end of a socket pair, which the target writes and drains.
class Peer
{
public:
    Peer()
    {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0)
            m_fds[0] = m_fds[1] = -1;
        for (int fd : m_fds)
            if (fd >= 0)
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~Peer()
    {
        if (m_fds[1] >= 0)
            close(m_fds[1]);
    }
    bool ok() const { return m_fds[0] >= 0; }
    // The descriptor a socket object adopts (and closes).
    int near() const { return m_fds[0]; }
    void send(const QByteArray &bytes, bool closeAfter)
    {
        const ssize_t written = write(m_fds[1], bytes.constData(), size_t(bytes.size()));
        (void)written;
        if (closeAfter)
            shutdown(m_fds[1], SHUT_WR);
    }
    void drain()
    {
        char buffer[4096];
        while (read(m_fds[1], buffer, sizeof buffer) > 0) {
        }
    }

private:
    int m_fds[2] = {-1, -1};
};

AuthSettings settingsOf(int mode)
{
    return AuthSettings(mode, QByteArrayLiteral("fuzzcookie"));
}

// Lets the event loop work until `done` says so, or a bounded number of
// passes has gone by without it.
template <typename Done>
void spin(Done done, int passes = 40)
{
    for (int i = 0; i < passes && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

void acceptingStream(const QByteArray &bytes, int mode, bool closeAfter)
{
    Peer peer;
    if (!peer.ok())
        return;
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(peer.near())) {
        delete socket;
        return;
    }
    QPointer<QTcpSocket> guard(socket);
    std::unique_ptr<CramTcpServerClientXmlStream> stream(settingsOf(mode).createServerStream(
        QStringLiteral("fuzz"), socket, nullptr));
    bool finished = false;
    QObject::connect(stream.get(), &CramTcpServerClientXmlStream::loginFailed, [&finished] { finished = true; });
    QObject::connect(stream.get(), &XmlStream::receiveMessage, [](const QString &message) { message.size(); });
    peer.send(bytes, closeAfter);
    spin([&] {
        peer.drain();
        return finished;
    });
    stream.reset();
    delete guard.data();
}

void acceptingSocket(const QByteArray &bytes, int mode, bool closeAfter)
{
    Peer peer;
    if (!peer.ok())
        return;
    CramTcpSocket socket;
    socket.setKey(settingsOf(mode).key(0));
    socket.setAuthenticationEnabled(mode != AuthModeOff);
    if (!socket.setSocketDescriptor(peer.near()))
        return;
    socket.setRole(CramTcpSocket::AcceptingRole);
    peer.send(bytes, closeAfter);
    spin([&] {
        peer.drain();
        return socket.loginState() == CramTcpSocket::Authenticated || socket.loginState() == CramTcpSocket::Failed;
    });
    if (socket.loginState() == CramTcpSocket::Authenticated)
        socket.readAll();
}

// A listening socket whose next connection receives the input once the
// client's challenge line is there.
struct Listener
{
    QTcpServer server;
    QByteArray answer;
    bool closeAfter = false;
};

Listener *listener()
{
    static Listener *made = [] {
        auto *l = new Listener;
        l->server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&l->server, &QTcpServer::newConnection, [l] {
            while (QTcpSocket *peer = l->server.nextPendingConnection()) {
                QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
                QObject::connect(peer, &QIODevice::readyRead, peer, [l, peer] {
                    if (!peer->canReadLine())
                        return;
                    peer->readAll();
                    peer->write(l->answer);
                    peer->flush();
                    if (l->closeAfter)
                        peer->disconnectFromHost();
                });
            }
        });
        return l;
    }();
    return made;
}

void connectingStream(const QByteArray &bytes, int mode, bool closeAfter)
{
    Listener *l = listener();
    if (!l->server.isListening())
        return;
    l->answer = bytes;
    l->closeAfter = closeAfter;
    std::unique_ptr<CramTcpClientXmlStream> stream(settingsOf(mode).createClientStream(QStringLiteral("fuzz"), nullptr));
    if (!stream)
        return;
    bool finished = false;
    QObject::connect(stream.get(), &XmlStream::connected, [&finished] { finished = true; });
    QObject::connect(stream.get(), &XmlStream::disconnected, [&finished] { finished = true; });
    QObject::connect(stream.get(), &XmlStream::disconnectedEarly, [&finished] { finished = true; });
    QObject::connect(stream.get(), &XmlStream::error, [&finished](int) { finished = true; });
    QObject::connect(stream.get(), &XmlStream::receiveMessage, [](const QString &message) { message.size(); });
    stream->connectToHost(QStringLiteral("127.0.0.1"), l->server.serverPort());
    spin([&] { return finished; }, 200);
    spin([] { return false; }, 2);
    stream->abort();
    stream.reset();
    FuzzSupport::drainEvents(2);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Input input(data, size);
    const int steer = input.takeByte();
    const QByteArray bytes = input.rest();
    const int modes[] = {AuthModeOff, AuthModeCram, AuthModeCramPort};
    const int mode = modes[(steer >> 2) % 3];
    const bool closeAfter = steer & 0x40;
    switch (steer & 3) {
    case 0: acceptingStream(bytes, mode, closeAfter); break;
    case 1: acceptingSocket(bytes, mode, closeAfter); break;
    default: connectingStream(bytes, mode, closeAfter); break;
    }
    FuzzSupport::drainEvents(1);
    return 0;
}
