/*
 * Drives the TCP stream server over real loopback connections, from the project's own clients and
 * from raw peers that write the login lines by hand. A test sets a server up, mostly through
 * startServer(), connects peers and reads the outcome from signal spies, from queries by client id
 * and sometimes from the log. Logins and messages move on while a wait helper runs events, so a
 * wait comes between a connection and the checks on its result. init() makes a new cookie and
 * owner for each test, and cleanup() deletes the owner after the test's local server is gone.
 */
#include "messagecapture.h"
#include "protocol/stream/authsettings.h"
#include "protocol/stream/cramlogin.h"
#include "protocol/stream/xmlstreamserver.h"
#include "tcpfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TcpFixture;
using TestSupport::waitForSignals;
using TestSupport::waitUntil;

namespace {

// Both ends of a login are built from this, so they agree as long as they are given the same
// cookie.
AuthSettings cramSettings(const QByteArray &cookie)
{
    AuthSettings settings(AuthModeCram);
    settings.setCookie(QString::fromLatin1(cookie));
    return settings;
}

// Counts in the server's object tree, at any depth. A login stream drops out when it is deleted,
// so 0 means that none is left over, not merely that the sockets are closed.
int loginStreamCount(QObject *server)
{
    return server->findChildren<CramTcpServerClientXmlStream *>().size();
}

} // namespace

class TestXmlStreamServer : public QObject
{
    Q_OBJECT

private:
    QByteArray m_cookie;
    QObject *m_owner = nullptr;

    // A connecting stream that has logged in to the server; it is live once
    // the server has greeted it.
    CramTcpClientXmlStream *connectClient(TcpXmlStreamServer &server, const QString &type,
                                          const QByteArray &cookie = QByteArray())
    {
        // An empty cookie stands for the test's own, which the server has too;
        // failedLoginsAreDropped() passes another to make the login fail.
        CramTcpClientXmlStream *client = cramSettings(cookie.isEmpty() ? m_cookie : cookie)
                                             .createClientStream(QStringLiteral("test-client"), m_owner);
        client->setClientType(type);
        client->setAnnouncedName(type.isEmpty() ? QStringLiteral("anon") : type + QStringLiteral("-node"));
        // Returns with the login still to come; a caller that needs the client's id or messages
        // has to wait.
        client->connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        return client;
    }

    static void greetOnEstablished(TcpXmlStreamServer &server)
    {
        // Without a greeting, tests that wait for a client's first message would time out. It is
        // sent by id, from the signal that announces that id.
        QObject::connect(&server, &XmlStreamServer::connectionEstablished, &server,
                         [&server](int id) { server.sendMessage(id, QStringLiteral("<hello/>")); });
    }

    static void startServer(TcpXmlStreamServer &server, const AuthSettings &settings)
    {
        // Settings go in before listen(), so that no connection can arrive ahead of them. Port 0
        // lets the system pick a free one; callers read it from serverPort().
        server.setAcceptingClients(true);
        server.setAuthSettings(settings);
        QVERIFY(server.listen(0));
    }

private slots:
    void init()
    {
        m_cookie = makeSessionCookie();
        m_owner = new QObject;
    }
    void cleanup()
    {
        delete m_owner;
        m_owner = nullptr;
    }

    void severalClients()
    {
        QTemporaryDir dir;
        TcpXmlStreamServer server(QStringLiteral("test-server"));
        const QString logPath = dir.filePath(QStringLiteral("server.log"));
        server.setLogFile(logPath);
        startServer(server, cramSettings(m_cookie));
        greetOnEstablished(server);
        QSignalSpy established(&server, &XmlStreamServer::connectionEstablished);
        QSignalSpy closed(&server, &XmlStreamServer::connectionClosed);
        QSignalSpy first(&server, &XmlStreamServer::firstClientConnected);
        QSignalSpy received(&server, &XmlStreamServer::receiveMessage);
        // The value for no client yet; ids count from 0.
        QCOMPARE(server.firstClientId(), -1);

        // One after the other, so that the ids follow the order below.
        const QStringList types{QStringLiteral("treeserver"), QStringLiteral("tool"), QString()};
        QList<CramTcpClientXmlStream *> clients;
        // Pointers, because QSignalSpy is a QObject and cannot be copied into a list.
        QList<QSignalSpy *> clientMessages;
        for (const QString &type : types) {
            clients.append(connectClient(server, type));
            clientMessages.append(new QSignalSpy(clients.last(), &XmlStream::receiveMessage));
            QVERIFY(waitForSignals(established, clients.size()));
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(established.at(i).first().toInt(), i);
        QCOMPARE(first.count(), 1);
        QCOMPARE(server.firstClientId(), 0);
        QCOMPARE(server.clientCount(), 3);
        QCOMPARE(server.clientIds(QStringLiteral("treeserver")), QList<int>{0});
        QCOMPARE(server.clientType(1), QStringLiteral("tool"));
        QCOMPARE(server.peerName(1), QStringLiteral("tool-node"));
        QVERIFY(server.peerAddress(1).isLoopback());
        QVERIFY(server.hasNonTreeServerClients());
        // Waiting for the greeting everywhere fixes it as message 0 of every client, which the
        // indexes used further down depend on.
        for (QSignalSpy *spy : clientMessages)
            QVERIFY(waitForSignals(*spy));

        // Relaying: every message arrives tagged with its client's id.
        for (int i = 0; i < 3; ++i)
            clients.at(i)->sendMessage(QStringLiteral("<command name=\"c%1\"/>").arg(i));
        QVERIFY(waitForSignals(received, 3));
        // Sorted by id because the messages come through three sockets and their order among each
        // other is not fixed.
        QMap<int, QString> byId;
        for (const QList<QVariant> &args : qAsConst(received))
            byId.insert(args.at(0).toInt(), args.at(1).toString());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(byId.value(i), QStringLiteral("<command name=\"c%1\"/>").arg(i));

        server.sendToAll(QStringLiteral("<all/>"));
        server.sendMessage(2, QStringLiteral("<only2/>"));
        // Client 2 has three messages now: the greeting at 0, the one for all at 1 and its own at
        // 2. Client 0 gets two.
        QVERIFY(waitForSignals(*clientMessages.at(2), 3));
        QCOMPARE(clientMessages.at(2)->at(1).first().toString(), QStringLiteral("<all/>"));
        QCOMPARE(clientMessages.at(2)->at(2).first().toString(), QStringLiteral("<only2/>"));
        QVERIFY(waitForSignals(*clientMessages.at(0), 2));

        // Departure: the id is not reused and its client is gone.
        clients.at(1)->abort();
        QVERIFY(waitForSignals(closed));
        QCOMPARE(closed.first().at(0).toInt(), 1);
        QCOMPARE(closed.first().at(1).toString(), QStringLiteral("tool"));
        QCOMPARE(closed.first().at(2).toString(), QStringLiteral("remote host closed the connection"));
        // True because this client had sent a message; heldConnections() gets false for one that
        // had not.
        QCOMPARE(closed.first().at(3).toBool(), true);
        // Counts ids handed out, not clients present: 0 to 2 still make 3 although client(1) is
        // null.
        QCOMPARE(server.clientCount(), 3);
        QVERIFY(server.client(1) == nullptr);
        QCOMPARE(server.clientType(1), QStringLiteral(""));
        // A message to a departed id is dropped, and the log check at the end makes sure it was
        // not recorded either.
        server.sendMessage(1, QStringLiteral("<command name=\"nobody\"/>"));

        clients.append(connectClient(server, QStringLiteral("treeserver")));
        QVERIFY(waitForSignals(established, 4));
        QCOMPARE(established.at(3).first().toInt(), 3);
        QCOMPARE(server.clientIds(QStringLiteral("treeserver")), (QList<int>{0, 3}));
        QCOMPARE(first.count(), 1);

        // Only the untyped client keeps hasNonTreeServerClients true now.
        clients.at(2)->abort();
        QVERIFY(waitForSignals(closed, 2));
        QVERIFY(!server.hasNonTreeServerClients());

        server.closeLogFile();
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // The logged command carries its sender's id as fd, set in front of the sent attributes:
        // client 2 sent c2, so fd is 2.
        QVERIFY(text.contains("<command fd=\"2\" time="));
        QVERIFY(text.contains("name=\"c2\""));
        QVERIFY(!text.contains("nobody"));
        qDeleteAll(clientMessages);
    }

    void heldConnections()
    {
        TcpXmlStreamServer server(QStringLiteral("test-server"));
        startServer(server, cramSettings(m_cookie));
        // While connections are held, clients log in, get ids and are counted, and the first one
        // is announced, but connectionEstablished waits.
        server.setHoldConnections(true);
        QSignalSpy established(&server, &XmlStreamServer::connectionEstablished);
        QSignalSpy closed(&server, &XmlStreamServer::connectionClosed);
        QSignalSpy first(&server, &XmlStreamServer::firstClientConnected);

        connectClient(server, QStringLiteral("a"));
        QVERIFY(waitForSignals(first));
        // Makes sure that a has id 0 before the others start.
        QVERIFY(waitUntil([&]() { return server.clientCount() == 1; }));
        connectClient(server, QStringLiteral("b"));
        CramTcpClientXmlStream *leaving = connectClient(server, QStringLiteral("c"));
        QVERIFY(waitUntil([&]() { return server.clientCount() == 3; }));
        QCOMPARE(established.count(), 0);
        QCOMPARE(first.count(), 1);

        // A held client that goes (before it ever sent a message).
        leaving->abort();
        // A held client's departure is reported although its arrival never was.
        QVERIFY(waitForSignals(closed));
        QCOMPARE(closed.first().at(0).toInt(), 2);
        QCOMPARE(closed.first().at(1).toString(), QStringLiteral("c"));
        QCOMPARE(closed.first().at(3).toBool(), false);

        server.setHoldConnections(false);
        // No wait here: releasing emits the held signals before the setter returns, in id order
        // and without the departed 2.
        QCOMPARE(established.count(), 2);
        QCOMPARE(established.at(0).first().toInt(), 0);
        QCOMPARE(established.at(1).first().toInt(), 1);
        QVERIFY(server.client(0)->established());
    }

    void failedLoginsAreDropped()
    {
        MessageCapture capture;
        TcpXmlStreamServer server(QStringLiteral("test-server"));
        // Kept short because the stalled logins below end by this timeout, and the test waits for
        // them.
        server.setLoginTimeout(200);
        startServer(server, cramSettings(m_cookie));
        QSignalSpy closed(&server, &XmlStreamServer::connectionClosed);
        QSignalSpy established(&server, &XmlStreamServer::connectionEstablished);

        // A wrong response: refused and reported.
        RawPeer wrong;
        QVERIFY(wrong.connectTo(server.serverPort()));
        // The login by hand: the peer's challenge with a name and a type, then an answer whose
        // second field is the server's challenge, then a digest made from both. Just the key,
        // guess, is wrong, so the server gets as far as comparing digests.
        const QByteArray challenge = makeSessionCookie();
        wrong.write(challenge + " x treeserver\n");
        const QByteArray answer = wrong.readLine();
        QVERIFY(!answer.isEmpty());
        wrong.write(cramDigest(challenge, answer.split(' ').value(1), "guess") + "\n");
        QVERIFY(waitForSignals(closed));
        // -1 since the peer never became a client; the type is what it claimed in its first line.
        QCOMPARE(closed.first().at(0).toInt(), -1);
        QCOMPARE(closed.first().at(1).toString(), QStringLiteral("treeserver"));
        QCOMPARE(closed.first().at(2).toString(),
                 QStringLiteral("server failed to authenticate client: bad client response"));
        QCOMPARE(closed.first().at(3).toBool(), false);
        QVERIFY(wrong.waitForClosed());

        // Junk, a wrong cookie (our own client stops at the server's answer,
        // so the server times out) and a silent peer: dropped silently.
        RawPeer junk;
        QVERIFY(junk.connectTo(server.serverPort()));
        // A message frame arrives where the login expects the digest.
        junk.write(makeSessionCookie() + "\n" + frame("<early/>"));
        connectClient(server, QStringLiteral("tool"), makeSessionCookie());
        RawPeer silent;
        QVERIFY(silent.connectTo(server.serverPort()));

        QVERIFY(junk.waitForClosed());
        QVERIFY(silent.waitForClosed());
        QVERIFY(waitUntil([&]() { return loginStreamCount(&server) == 0; }));
        // The 1 is the wrong response from above; the other three peers added nothing.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(established.count(), 0);
        QCOMPARE(server.clientCount(), 0);
    }

    void refusedWhenNotAccepting()
    {
        TcpXmlStreamServer server(QStringLiteral("test-server"));
        startServer(server, cramSettings(m_cookie));
        server.setAcceptingClients(false);
        RawPeer peer;
        QVERIFY(peer.connectTo(server.serverPort()));
        peer.write(makeSessionCookie() + "\n");
        QVERIFY(peer.waitForClosed());
        // Refused before the login: the peer's challenge gets no answer.
        QVERIFY(peer.readAll().isEmpty());
        QCOMPARE(loginStreamCount(&server), 0);

        // Accepting stops while a peer logs in: refused after its login.
        server.setAcceptingClients(true);
        QSignalSpy closed(&server, &XmlStreamServer::connectionClosed);
        RawPeer late;
        QVERIFY(late.connectTo(server.serverPort()));
        const QByteArray challenge = makeSessionCookie();
        late.write(challenge + "\n");
        // Reading the answer places the login halfway: the server has sent its challenge and still
        // waits for the digest when accepting is switched off.
        const QByteArray answer = late.readLine();
        server.setAcceptingClients(false);
        // Made with the server's own key, so the digest is right and the refusal comes from the
        // accepting flag. The first line carried no name or type, which the login allows.
        late.write(cramDigest(challenge, answer.split(' ').value(1), server.authSettings().key(server.serverPort()))
                   + "\n");
        QVERIFY(waitForSignals(closed));
        QCOMPARE(closed.first().at(0).toInt(), -1);
        QCOMPARE(closed.first().at(2).toString(), QStringLiteral("the server rejected the connection"));
        QCOMPARE(server.clientCount(), 0);
    }

    void closingServer()
    {
        TcpXmlStreamServer server(QStringLiteral("test-server"));
        QTemporaryDir dir;
        server.setLogFile(dir.filePath(QStringLiteral("server.log")));
        startServer(server, cramSettings(m_cookie));
        greetOnEstablished(server);
        QSignalSpy established(&server, &XmlStreamServer::connectionEstablished);
        QSignalSpy received(&server, &XmlStreamServer::receiveMessage);
        QSignalSpy closed(&server, &XmlStreamServer::connectionClosed);
        CramTcpClientXmlStream *client = connectClient(server, QStringLiteral("tool"));
        QSignalSpy greeted(client, &XmlStream::receiveMessage);
        QVERIFY(waitForSignals(greeted));

        // From here on the spies stay silent: messages are logged but not passed on, new
        // connections are closed and a departure is not reported, though the client is still
        // removed.
        server.setClosing(true);
        client->sendMessage(QStringLiteral("<command name=\"late\"/>"));
        RawPeer newcomer;
        QVERIFY(newcomer.connectTo(server.serverPort()));
        QVERIFY(newcomer.waitForClosed());
        client->abort();
        QVERIFY(waitUntil([&]() { return server.client(0) == nullptr; }));
        QCOMPARE(received.count(), 0);
        QCOMPARE(closed.count(), 0);

        server.closeLogFile();
        QFile log(dir.filePath(QStringLiteral("server.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("name=\"late\""));
    }

    void quota()
    {
        TcpXmlStreamServer server(QStringLiteral("test-server"));
        startServer(server, cramSettings(m_cookie));
        greetOnEstablished(server);
        // Leaves the client's request unanswered, so that the pending state can be seen.
        server.setAutoReplenishQuota(false);
        QSignalSpy received(&server, &XmlStreamServer::receiveMessage);
        CramTcpClientXmlStream *client = connectClient(server, QStringLiteral("tool"));
        QSignalSpy greeted(client, &XmlStream::receiveMessage);
        QVERIFY(waitForSignals(greeted));

        // The client has no quota: its limited message waits and asks.
        client->sendQuotaLimitedMessage(QStringLiteral("<data/>"), true);
        QVERIFY(waitUntil([&]() { return server.client(0)->replenishPending(); }));
        QCOMPARE(received.count(), 0);

        // Reaches clients already connected, not just later ones.
        server.setQuantum(1000);
        QCOMPARE(server.stream(0)->stream()->quantum(), 1000);
        server.setAutoReplenishQuota(true);
        // Switching on answers the waiting request at once, before any events run.
        QVERIFY(!server.client(0)->replenishPending());
        QVERIFY(waitForSignals(received));
        QCOMPARE(received.first().at(1).toString(), QStringLiteral("<data/>"));
        // One quantum of 1000 was granted and the waiting message cost its length: the data
        // element is 7 characters, which leaves 993.
        QCOMPARE(client->quota(), 1000 - 7);

        // Later clients get the server's quantum too.
        connectClient(server, QStringLiteral("tool"));
        QVERIFY(waitUntil([&]() { return server.clientCount() == 2; }));
        QCOMPARE(server.stream(1)->stream()->quantum(), 1000);
    }

    void tlsPskServesNothing()
    {
        MessageCapture capture;
        TcpXmlStreamServer server(QStringLiteral("test-server"));
        startServer(server, AuthSettings(AuthModeTlsPsk));
        RawPeer peer;
        QVERIFY(peer.connectTo(server.serverPort()));
        peer.write(makeSessionCookie() + "\n");
        // Listening works in this mode, yet the peer is closed without a byte in answer, and the
        // critical message tells why.
        QVERIFY(peer.waitForClosed());
        QVERIFY(peer.readAll().isEmpty());
        QCOMPARE(capture.count(QtCriticalMsg, QStringLiteral("TLS-PSK requested when it is unavailable!")), 1);
    }

    void offModeWarns()
    {
        MessageCapture capture;
        TcpXmlStreamServer server(QStringLiteral("test-server"));
        startServer(server, AuthSettings(AuthModeOff));
        QSignalSpy established(&server, &XmlStreamServer::connectionEstablished);
        for (int i = 0; i < 2; ++i) {
            CramTcpClientXmlStream *client =
                AuthSettings(AuthModeOff).createClientStream(QStringLiteral("test-client"), m_owner);
            client->connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        }
        QVERIFY(waitForSignals(established, 2));
        // One warning on each side of each connection that runs unchecked.
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Authentication mode 'off': the stream server")), 2);
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Authentication mode 'off': the stream \"test-client\"")), 2);
    }

    void listenFailure()
    {
        TcpXmlStreamServer first(QStringLiteral("first"));
        // Still listening while the second tries, so its port is taken.
        QVERIFY(first.listen(0));
        TcpXmlStreamServer second(QStringLiteral("second"));
        QVERIFY(!second.listen(first.serverPort()));
        QVERIFY(!second.errorString().isEmpty());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestXmlStreamServer)
#include "tst_xmlstreamserver.moc"
