/*
 * Checks a pair of connected XML streams, client and server side, over real loopback sockets.
 * StreamPair gives both ends the same cookie, and its connect() returns true once the server's
 * greeting has reached the client, so a test begins with the login behind it. Both ends run on the
 * test's own thread: sent data is delivered when a wait helper runs the event loop, and a spy is
 * in time if it exists before that wait. The tests then act on one end and read the effect from
 * the other end, the socket or the shared listener list.
 */
#include "common/messagelisteners.h"
#include "protocol/stream/authsettings.h"
#include "protocol/stream/cramlogin.h"
#include "tcpfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QThread>
#include <QTest>

#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace TcpFixture;
using TestSupport::waitForSignals;
using TestSupport::waitUntil;

namespace {

// A logged-in pair of our own streams over 127.0.0.1.
struct StreamPair
{
    QByteArray cookie = makeSessionCookie();
    std::unique_ptr<LoginServer> server;
    // Destroyed before server, since members go in reverse order of declaration; children it still
    // has are deleted with it, while the server end exists.
    QObject owner;
    // Turns null when a test deletes the client itself, which is what the destructor's check
    // relies on.
    QPointer<CramTcpClientXmlStream> client;

    ~StreamPair()
    {
        // Spares the orderly close (and its wait) at destruction.
        if (client)
            client->abort();
    }

    bool connect(const QString &serverName = QString())
    {
        AuthSettings settings(AuthModeCram);
        settings.setCookie(QString::fromLatin1(cookie));
        server.reset(new LoginServer(settings, -1, serverName));
        // Set up before the client connects, so that the first login is greeted too. With the
        // stream as context object the connection ends when the stream is destroyed.
        server->onStream([](CramTcpServerClientXmlStream *stream) {
            QObject::connect(stream, &TcpServerClientXmlStream::accepted, stream,
                             [stream]() { stream->sendMessage(QStringLiteral("<hello/>")); });
        });
        client = settings.createClientStream(QStringLiteral("test-client"), &owner);
        QSignalSpy greeted(client, &XmlStream::receiveMessage);
        client->connectToHost(QStringLiteral("127.0.0.1"), server->port());
        return waitForSignals(greeted) && server->waitForStreams(1);
    }
    CramTcpServerClientXmlStream *serverStream() const { return server->stream(0); }
};

int noDelayOption(QAbstractSocket *socket)
{
    // Stays -1 if the call fails, which matches neither the 1 nor the 0 that noDelay() expects.
    int value = -1;
    socklen_t length = sizeof value;
    ::getsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_NODELAY, &value, &length);
    return value;
}

} // namespace

class TestTcpXmlStream : public QObject
{
    Q_OBJECT

private slots:
    void peerClosesOnce_data()
    {
        QTest::addColumn<QString>("earlierReason");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no earlier reason") << QString() << QStringLiteral("remote host closed the connection");
        QTest::newRow("earlier reason kept") << QStringLiteral("earlier") << QStringLiteral("earlier");
    }
    void peerClosesOnce()
    {
        QFETCH(QString, earlierReason);
        QFETCH(QString, reason);
        StreamPair pair;
        QVERIFY(pair.connect());
        CramTcpServerClientXmlStream *stream = pair.serverStream();
        // Tests for null, not empty: the first row's QString() leaves the stream without a reason,
        // so the text for a peer that closed is expected.
        if (!earlierReason.isNull())
            stream->setCloseReason(earlierReason);
        QSignalSpy disconnected(stream, &XmlStream::disconnected);
        QSignalSpy early(stream, &XmlStream::disconnectedEarly);
        // The socket reports an error and a disconnection: one report.
        pair.client->abort();
        QVERIFY(waitUntil([&]() { return disconnected.count() + early.count() > 0; }));
        // Gives a second report, if one is queued, the chance to arrive before the sum is compared
        // with 1.
        QCoreApplication::processEvents();
        QCOMPARE(disconnected.count() + early.count(), 1);
        QCOMPARE(early.count(), 1);   // it never received an ordinary message
        QCOMPARE(stream->closeReason(), reason);
        QVERIFY(!stream->isOpen());
    }

    void destructionClosesInOrder()
    {
        StreamPair pair;
        QVERIFY(pair.connect());
        CramTcpServerClientXmlStream *stream = pair.serverStream();
        // One ordinary message first: without it the close would be reported by disconnectedEarly,
        // as in peerClosesOnce(), and the wait for disconnected would fail.
        pair.client->sendMessage(QStringLiteral("<first/>"));
        QSignalSpy received(stream, &XmlStream::receiveMessage);
        QVERIFY(waitForSignals(received));
        QSignalSpy disconnected(stream, &XmlStream::disconnected);
        pair.client->setCloseReason(QStringLiteral("finished"));
        // Sends the close message, waits briefly for an acknowledgement that
        // this single-threaded test cannot give, then closes.
        delete pair.client;
        QVERIFY(waitForSignals(disconnected));
        QCOMPARE(stream->closeReason(), QStringLiteral("finished"));
        // Still 1: the close message is handled by the stream and not passed on as a received
        // message.
        QCOMPARE(received.count(), 1);
    }

    void peerNames()
    {
        StreamPair pair;
        QVERIFY(pair.connect());
        CramTcpClientXmlStream *client = pair.client;
        // No name announced by the server: the socket's peer name.
        QCOMPARE(client->peerName(), QStringLiteral("127.0.0.1"));
        // Empty but not null counts as a name that was set and hides the socket's; the null string
        // further down removes it again.
        client->setPeerName(QStringLiteral(""));
        QCOMPARE(client->peerName(), QStringLiteral(""));
        client->setPeerName(QString());
        QCOMPARE(client->peerName(), QStringLiteral("127.0.0.1"));
        QCOMPARE(client->socketPeerName(), QStringLiteral("127.0.0.1"));
        QVERIFY(client->localAddress().isLoopback());

        // With no socket the queries still answer, with an empty name and a null address, and a
        // null socket is turned down.
        TcpServerClientXmlStream detached(QStringLiteral("detached"));
        QCOMPARE(detached.peerName(), QStringLiteral(""));
        QVERIFY(detached.peerAddress().isNull());
        QVERIFY(!detached.isOpen());
        QVERIFY(!detached.attachSocket(nullptr));
    }

    void noDelay()
    {
        TcpServerClientXmlStream detached(QStringLiteral("detached"));
        detached.setNoDelay(true);   // no socket: nothing happens

        StreamPair pair;
        QVERIFY(pair.connect());
        QAbstractSocket *socket = pair.client->socket();
        QVERIFY(socket);
        pair.client->setNoDelay(true);
        QCOMPARE(noDelayOption(socket), 1);
        pair.client->setNoDelay(false);
        QCOMPARE(noDelayOption(socket), 0);
    }

    void forwardsLogMessages()
    {
        StreamPair first;
        QVERIFY(first.connect());
        StreamPair second;
        QVERIFY(second.connect());
        MessageListeners *listeners = MessageListeners::instance();
        const int before = listeners->listenerCount();
        QSignalSpy firstReceived(first.serverStream(), &XmlStream::receiveMessage);
        QSignalSpy secondReceived(second.serverStream(), &XmlStream::receiveMessage);

        first.client->setForwardLogMessages(true);
        second.client->setForwardLogMessages(true);
        // Two forwarding streams add one listener between them, so the count rises by 1 and not 2.
        QCOMPARE(listeners->listenerCount(), before + 1);
        const QMessageLogContext context;
        listeners->notify(QtWarningMsg, context, QStringLiteral("disk <nearly> full"));
        QVERIFY(waitForSignals(firstReceived));
        QVERIFY(waitForSignals(secondReceived));
        // The record is checked at its two ends because the time in the middle varies. The text
        // goes out as it is, with its angle brackets not escaped.
        for (QSignalSpy *spy : {&firstReceived, &secondReceived}) {
            const QString record = spy->first().first().toString();
            QVERIFY2(record.startsWith(QLatin1String("<debug time=\"")), qPrintable(record));
            QVERIFY2(record.endsWith(QLatin1String("type=\"warning\">disk <nearly> full</debug>")), qPrintable(record));
        }

        // From another thread the record still reaches the stream, on the
        // stream's own thread.
        QThread *thread = QThread::create([listeners]() {
            const QMessageLogContext threadContext;
            listeners->notify(QtDebugMsg, threadContext, QStringLiteral("from a worker"));
        });
        thread->start();
        // Blocks this thread's event loop, so the worker's record waits until waitForSignals()
        // runs events. The thread must also have finished before it is deleted.
        QVERIFY(thread->wait(10000));
        delete thread;
        // The spy still holds the first record, so the worker's is number 2, at index 1.
        QVERIFY(waitForSignals(firstReceived, 2));
        QVERIFY(firstReceived.at(1).first().toString().contains(QLatin1String("from a worker")));

        first.client->setForwardLogMessages(false);
        // The second stream still forwards, so the shared listener stays until it stops as well.
        QCOMPARE(listeners->listenerCount(), before + 1);
        second.client->setForwardLogMessages(false);
        QCOMPARE(listeners->listenerCount(), before);
        second.client->setForwardLogMessages(true);
        QCOMPARE(listeners->listenerCount(), before + 1);
        // A destroyed stream leaves the list, and the last one unregisters.
        delete second.client;
        QCOMPARE(listeners->listenerCount(), before);
        listeners->notify(QtWarningMsg, context, QStringLiteral("after"));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestTcpXmlStream)
#include "tst_tcpxmlstream.moc"
