/*
 * Runs the challenge login of CramTcpServer and CramTcpSocket over loopback, first with both real
 * ends and then with a scripted raw peer in place of one of them. The connecting end sends a
 * challenge line, the server answers with a digest and a challenge of its own, and the connecting
 * end finishes with a digest as response. The two digests take the challenges in opposite order.
 * The server offers a connection as pending after that third line, so hasPendingConnections()
 * serves as its verdict, while the client reports its own through signals and loginState().
 */
#include "messagecapture.h"
#include "protocol/stream/authsettings.h"
#include "protocol/stream/authtcpserver.h"
#include "tcpfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace TcpFixture;
using TestSupport::waitForSignals;
using TestSupport::waitUntil;

namespace {

// The search covers the server's whole object tree, so a count of zero shows that a refused socket
// was deleted and not merely closed.
int loginSocketCount(QObject *server)
{
    return server->findChildren<CramTcpSocket *>().size();
}

} // namespace

class TestAuthTcpServer : public QObject
{
    Q_OBJECT

private slots:
    void bothSides_data()
    {
        // handedOver is the server's verdict and clientAuthenticated the client's; they are
        // separate columns because the two ends can disagree. The last three rows use different
        // keys, so a login there passes only where the check is switched off.
        QTest::addColumn<bool>("serverChecks");
        QTest::addColumn<bool>("clientChecks");
        QTest::addColumn<bool>("sameKey");
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<bool>("clientAuthenticated");
        QTest::newRow("same key") << true << true << true << true << true;
        QTest::newRow("other key") << true << true << false << false << false;
        QTest::newRow("nobody checks") << false << false << false << true << true;
        // The client takes any answer, but its response cannot be right.
        QTest::newRow("only server checks") << true << false << false << false << true;
        // The server would take any response here, but the client refuses the answer made with the
        // other key and disconnects, so there is nothing to hand over.
        QTest::newRow("only client checks") << false << true << false << false << false;
    }
    void bothSides()
    {
        QFETCH(bool, serverChecks);
        QFETCH(bool, clientChecks);
        QFETCH(bool, sameKey);
        QFETCH(bool, handedOver);
        QFETCH(bool, clientAuthenticated);

        const QByteArray key = makeSessionCookie();
        CramTcpServer server;
        server.setKey(key);
        server.setAuthenticationEnabled(serverChecks);
        // Port 0 lets the system pick a free port, which serverPort() then tells the client.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));

        CramTcpSocket client;
        client.setKey(sameKey ? key : makeSessionCookie());
        client.setAuthenticationEnabled(clientChecks);
        // The spies are attached before connecting, so that no signal of the login can be missed.
        QSignalSpy authenticated(&client, &CramTcpSocket::authenticated);
        QSignalSpy failed(&client, &CramTcpSocket::authenticationFailed);
        QSignalSpy gone(&client, &QAbstractSocket::disconnected);
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());

        if (handedOver) {
            QVERIFY(waitUntil([&]() { return server.hasPendingConnections(); }));
            QVERIFY(waitForSignals(authenticated));
            auto *accepted = qobject_cast<CramTcpSocket *>(server.nextPendingConnection());
            QVERIFY(accepted);
            QCOMPARE(accepted->loginState(), int(CramTcpSocket::Authenticated));
            QCOMPARE(client.loginState(), int(CramTcpSocket::Authenticated));
            // Both ends drop the key once the login is through.
            QVERIFY(accepted->key().isEmpty());
            QVERIFY(client.key().isEmpty());

            // The connection now carries the user's bytes.
            client.write("ping\n");
            client.flush();
            QVERIFY(waitUntil([&]() { return accepted->canReadLine(); }));
            QCOMPARE(accepted->readLine(), QByteArray("ping\n"));

            // And it is the user's: an error of the user's own wait does not
            // make it delete itself.
            QPointer<CramTcpSocket> kept(accepted);
            // Nothing more was sent, so the 1 ms wait runs out and raises a timeout error on a
            // socket that stays connected.
            QVERIFY(!accepted->waitForReadyRead(1));
            // A deleteLater() would otherwise stay queued until an event loop runs. Delivering it
            // here makes the QPointer go null at once if the socket had scheduled its own
            // deletion.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(kept);
            QVERIFY(accepted->state() == QAbstractSocket::ConnectedState);
            delete accepted;
            return;
        }

        QVERIFY(waitForSignals(gone));
        // The client is disconnected by now, so the counts are final: exactly one of the two
        // signals has come, once. With "only server checks" that is authenticated, although the
        // server then closes the connection.
        QCOMPARE(authenticated.count(), clientAuthenticated ? 1 : 0);
        QCOMPARE(failed.count(), clientAuthenticated ? 0 : 1);
        QVERIFY(waitUntil([&]() { return loginSocketCount(&server) == 0; }));
        QVERIFY(!server.hasPendingConnections());
    }

    // Scripted peers against the server.
    void misbehavingPeers_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("silent") << "silent";
        QTest::newRow("challenge only") << "challenge only";
        QTest::newRow("endless line") << "endless line";
        QTest::newRow("not a challenge") << "not a challenge";
        QTest::newRow("carriage return") << "carriage return";
        QTest::newRow("wrong response") << "wrong response";
    }
    void misbehavingPeers()
    {
        QFETCH(QString, script);
        const QByteArray key = makeSessionCookie();
        CramTcpServer server;
        server.setKey(key);
        // The silent and "challenge only" peers break no line rule, so only this 200 ms limit gets
        // them closed.
        server.setLoginTimeout(200);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));

        RawPeer peer;
        QVERIFY(peer.connectTo(server.serverPort()));
        const QByteArray challenge = makeSessionCookie();
        if (script == QLatin1String("endless line")) {
            // One byte over the limit and no newline: the server has to give up on the length
            // alone, without waiting for the line to end.
            peer.write(QByteArray(MaxLoginLineLength + 1, 'a'));
        } else if (script == QLatin1String("not a challenge")) {
            peer.write("hello\n");
        } else if (script != QLatin1String("silent")) {
            peer.write(challenge + "\n");
            // The answer has to be read first, because the response depends on the server's
            // challenge in its second field.
            const QList<QByteArray> fields = peer.readLine().split(' ');
            QCOMPARE(fields.size(), 2);
            // The client's challenge comes first in a right response. The wrong one below swaps
            // the two, which gives the very digest the server has just sent in fields.at(0), so
            // returning the server's own answer must not log a peer in.
            const QByteArray right = cramDigest(challenge, fields.at(1), key);
            // The digest is right in this case, but the carriage return counts as part of the
            // response and spoils it.
            if (script == QLatin1String("carriage return"))
                peer.write(right + "\r\n");
            else if (script == QLatin1String("wrong response"))
                peer.write(cramDigest(fields.at(1), challenge, key) + "\n");
        }
        QVERIFY(peer.waitForClosed());
        QVERIFY(waitUntil([&]() { return loginSocketCount(&server) == 0; }));
        QVERIFY(!server.hasPendingConnections());
    }

    // Switching the check off changes the verdict and not the exchange: the server still answers
    // the challenge and holds the connection back until a response line arrives, whatever it says.
    void uncheckedStillExchangesLines()
    {
        MessageCapture capture;
        CramTcpServer server;
        server.setAuthenticationEnabled(false);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));

        RawPeer peer;
        QVERIFY(peer.connectTo(server.serverPort()));
        peer.write(makeSessionCookie() + "\n");
        QVERIFY(!peer.readLine().isEmpty());
        QVERIFY(!server.hasPendingConnections());
        peer.write("anything\n");
        QVERIFY(waitUntil([&]() { return server.hasPendingConnections(); }));
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Authentication mode 'off'")), 1);
    }

    // A scripted server against the connecting socket.
    void connectingSocket_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("authenticated");
        QTest::newRow("right") << "right" << true;
        QTest::newRow("wrong") << "wrong" << false;
        QTest::newRow("no challenge") << "no challenge" << false;
        QTest::newRow("nul ends the line") << "nul" << true;
    }
    void connectingSocket()
    {
        QFETCH(QString, answer);
        QFETCH(bool, authenticated);
        const QByteArray key = makeSessionCookie();
        RawServer server;
        CramTcpSocket client;
        client.setKey(key);
        QSignalSpy done(&client, &CramTcpSocket::authenticated);
        QSignalSpy gone(&client, &QAbstractSocket::disconnected);
        client.connectToHost(QHostAddress::LocalHost, server.port());
        QTcpSocket *socket = server.waitForConnection();
        QVERIFY(socket);
        const QByteArray challenge = RawServer::readLine(socket);
        // The client speaks first, so its challenge is there before the server has written
        // anything.
        QVERIFY(isValidChallenge(challenge));
        const QByteArray serverChallenge = makeSessionCookie();
        // For "wrong" the challenges are swapped, which is the digest the client itself would send
        // as response. For "no challenge" the digest fits an empty challenge, so the missing
        // second field is what gets refused. The explicit length 5 keeps the NUL and the four
        // letters after it, which a plain literal would cut off.
        const QByteArray right = cramDigest(serverChallenge, challenge, key);
        if (answer == QLatin1String("right"))
            socket->write(right + " " + serverChallenge + "\n");
        else if (answer == QLatin1String("wrong"))
            socket->write(cramDigest(challenge, serverChallenge, key) + " " + serverChallenge + "\n");
        else if (answer == QLatin1String("no challenge"))
            socket->write(cramDigest({}, challenge, key) + "\n");
        else
            socket->write(right + " " + serverChallenge + QByteArray("\0junk", 5) + "\n");
        socket->flush();
        if (authenticated) {
            QVERIFY(waitForSignals(done));
            // In the NUL row this also shows that the client dropped the junk, since the digest
            // covers the bare challenge.
            QCOMPARE(RawServer::readLine(socket), cramDigest(challenge, serverChallenge, key));
        } else {
            QVERIFY(waitForSignals(gone));
            QCOMPARE(done.count(), 0);
            QCOMPARE(client.loginState(), int(CramTcpSocket::Failed));
        }
        // The key is gone after a failed login as well as after a good one.
        QVERIFY(client.key().isEmpty());
        delete socket;
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it.
CORVETH_TEST_GUILESS_MAIN(TestAuthTcpServer)
#include "tst_authtcpserver.moc"
