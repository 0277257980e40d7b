/*
 * Tests the cookie login that the TCP streams go through before they carry messages, with both
 * real ends, with a scripted peer against the accepting stream, and with a scripted server against
 * the connecting one. AuthSettings supplies mode and cookie, and its key() gives the digest key
 * that the scripted ends need. The connecting side sends a challenge line, the accepting side
 * answers with digest and challenge, and the connecting side closes with its response. Failures
 * are told apart by closeReason(), and on the accepting side also by loginState() and the recorded
 * order of signals.
 */
#include "messagecapture.h"
#include "protocol/stream/authsettings.h"
#include "protocol/stream/cramlogin.h"
#include "tcpfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace TcpFixture;
using TestSupport::waitForSignals;
using TestSupport::waitUntil;

namespace {

// The mode is a plain int so that a fetched test column can be passed straight in.
AuthSettings settingsWith(int mode, const QByteArray &cookie)
{
    AuthSettings settings(mode);
    settings.setCookie(QString::fromLatin1(cookie));
    return settings;
}

// Records the accepting stream's reports in the order they happen.
struct ServerEvents
{
    QStringList events;
    // Has to be called before the login gets going, or early reports are lost; the tests therefore
    // call it from the onStream() callback.
    void watch(CramTcpServerClientXmlStream *stream)
    {
        QObject::connect(stream, &TcpServerClientXmlStream::accepted, [this]() { events << "accepted"; });
        QObject::connect(stream, &TcpServerClientXmlStream::rejected, [this]() { events << "rejected"; });
        QObject::connect(stream, &CramTcpServerClientXmlStream::loginFailed, [this]() { events << "failed"; });
        QObject::connect(stream, &XmlStream::connected, [this]() { events << "connected"; });
        QObject::connect(stream, &XmlStream::receiveMessage,
                         [this](const QString &message) { events << "message " + message; });
    }
};

} // namespace

class TestCramLogin : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after each row, also when a check has failed and left the test early, so
    // the variable set in acceptingSide() cannot reach later tests.
    void cleanup() { qunsetenv("KYR_DEBUG_CRAM"); }

    // Both of our own sides, over 127.0.0.1.
    void streamsLogIn_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sameCookie");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("cram") << int(AuthModeCram) << true << true;
        QTest::newRow("cram, wrong cookie") << int(AuthModeCram) << false << false;
        QTest::newRow("cram-port") << int(AuthModeCramPort) << true << true;
        QTest::newRow("cram-port, wrong cookie") << int(AuthModeCramPort) << false << false;
        // With the mode off the cookies may differ and the login still goes through, because
        // neither end judges the digests.
        QTest::newRow("off, wrong cookie") << int(AuthModeOff) << false << true;
    }
    void streamsLogIn()
    {
        QFETCH(int, mode);
        QFETCH(bool, sameCookie);
        QFETCH(bool, loggedIn);

        const QByteArray cookie = makeSessionCookie();
        // The name given here is sent to the client in the answer line and comes back below as
        // client->peerName().
        LoginServer server(settingsWith(mode, cookie), -1, QStringLiteral("host-daemon"));
        QVERIFY(server.isListening());
        ServerEvents serverEvents;
        server.onStream([&](CramTcpServerClientXmlStream *stream) {
            // Connected ahead of the handler that sends the greeting, so "accepted" is recorded
            // before anything that the greeting sets off.
            serverEvents.watch(stream);
            // The peer goes live with the first message after the login.
            QObject::connect(stream, &TcpServerClientXmlStream::accepted, stream,
                             [stream]() { stream->sendMessage(QStringLiteral("<hello/>")); });
        });

        QObject owner;
        const AuthSettings clientSettings = settingsWith(mode, sameCookie ? cookie : makeSessionCookie());
        // The owner is declared after the server, so it is destroyed first and takes the client
        // stream with it.
        CramTcpClientXmlStream *client = clientSettings.createClientStream(QStringLiteral("test-client"), &owner);
        QVERIFY(client);
        // Name and type travel in the challenge line, so they must be set before connecting; the
        // accepting stream reports them at the end of the test.
        client->setAnnouncedName(QStringLiteral("kyr-client"));
        client->setClientType(QStringLiteral("treeserver"));
        QSignalSpy clientConnected(client, &XmlStream::connected);
        QSignalSpy clientMessages(client, &XmlStream::receiveMessage);
        QSignalSpy clientEarly(client, &XmlStream::disconnectedEarly);
        QSignalSpy socketConnected(client, &TcpClientXmlStream::socketConnected);

        QVERIFY(client->connectToHost(QHostAddress(QHostAddress::LocalHost), server.port()));
        QVERIFY(server.waitForStreams(1));
        CramTcpServerClientXmlStream *stream = server.stream(0);
        // The TCP connection comes up in each row, also with a wrong cookie, so a failure after
        // this point belongs to the login.
        QVERIFY(waitForSignals(socketConnected));

        if (!loggedIn) {
            // The client is the first to check a digest, so with different cookies it is the end
            // that gives up, before it was ever reported as connected.
            QVERIFY(waitForSignals(clientEarly));
            QCOMPARE(client->closeReason(), QStringLiteral("client failed to authenticate server: bad server response"));
            QCOMPARE(clientConnected.count(), 0);
            // No response line was sent: the accepting side still waits.
            QCOMPARE(stream->loginState(), int(CramTcpServerClientXmlStream::WaitingForResponse));
            QVERIFY(serverEvents.events.isEmpty());
            return;
        }

        QVERIFY(waitForSignals(clientMessages));
        QCOMPARE(clientMessages.first().first().toString(), QStringLiteral("<hello/>"));
        // The greeting is what made the client go live, and connected is reported once for it.
        QCOMPARE(clientConnected.count(), 1);
        QVERIFY(client->isOpen());
        QCOMPARE(client->peerName(), QStringLiteral("host-daemon"));

        client->sendMessage(QStringLiteral("<reply/>"));
        QVERIFY(waitUntil([&]() { return serverEvents.events.contains("message <reply/>"); }));
        // The order is part of the contract: connected comes before accepted, and no message is
        // delivered ahead of either.
        QCOMPARE(serverEvents.events, (QStringList{"connected", "accepted", "message <reply/>"}));
        QCOMPARE(stream->loginState(), int(CramTcpServerClientXmlStream::Authenticated));
        QCOMPARE(stream->peerName(), QStringLiteral("kyr-client"));
        QCOMPARE(stream->clientType(), QStringLiteral("treeserver"));
        // The accepting stream keeps no secret after its login.
        QVERIFY(stream->authSettings().cookie().isEmpty());
        QVERIFY(stream->isOpen());
    }

    // A scripted connecting side against our accepting side.
    void acceptingSide_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("nameAndType");   // appended to the challenge line
        QTest::addColumn<QString>("response");         // "right", "wrong", "cr", "with frames", "same write"
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("reason");
        // Two ways to fail: a response that was read and found wrong, and bytes that arrive before
        // the answer went out. The first ends in state 3, the second in state 4; state 2 is a
        // finished login with no close reason.
        const QString bad = QStringLiteral("server failed to authenticate client: bad client response");
        const QString junk = QStringLiteral("server failed to authenticate client: junk from client during authentication");
        QTest::newRow("right") << int(AuthModeCram) << QByteArray(" me tool") << "right" << 2 << QString();
        QTest::newRow("right, cram-port") << int(AuthModeCramPort) << QByteArray() << "right" << 2 << QString();
        // The message frames share one write with the response, so the stream must keep what
        // follows the login line and decode it as messages.
        QTest::newRow("frames follow") << int(AuthModeCram) << QByteArray() << "with frames" << 2 << QString();
        QTest::newRow("wrong") << int(AuthModeCram) << QByteArray() << "wrong" << 3 << bad;
        QTest::newRow("carriage return") << int(AuthModeCram) << QByteArray() << "cr" << 3 << bad;
        // A digest made with another key passes when the mode is off, but the response line is
        // still required.
        QTest::newRow("off, wrong") << int(AuthModeOff) << QByteArray() << "wrong" << 2 << QString();
        QTest::newRow("response in same write") << int(AuthModeCram) << QByteArray() << "same write" << 4 << junk;
    }
    void acceptingSide()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, nameAndType);
        QFETCH(QString, response);
        QFETCH(int, state);
        QFETCH(QString, reason);

        // Switches the login traces on, so that the end of the test can search them for the
        // cookie. It is set before the server is created.
        qputenv("KYR_DEBUG_CRAM", "1");
        MessageCapture capture;
        const QByteArray cookie = makeSessionCookie();
        const AuthSettings settings = settingsWith(mode, cookie);
        LoginServer server(settings);
        ServerEvents events;
        server.onStream([&](CramTcpServerClientXmlStream *stream) { events.watch(stream); });

        RawPeer peer;
        QVERIFY(peer.connectTo(server.port()));
        const QByteArray challenge = makeSessionCookie();
        // Taken from the port the server really listens on, because in cram-port mode the key
        // depends on the port.
        const QByteArray key = settings.key(server.port());

        if (response == QLatin1String("same write")) {
            // Without waiting for the answer the response cannot be right,
            // and it must not be read as one.
            peer.write(challenge + "\n" + QByteArray(40, '0') + "\n");
        } else {
            peer.write(challenge + nameAndType + "\n");
            const QByteArray answer = peer.readLine();
            const QList<QByteArray> fields = answer.split(' ');
            // This LoginServer was given no name, so the answer is just digest and challenge. A
            // name would be a third field.
            QCOMPARE(fields.size(), 2);
            const QByteArray serverChallenge = fields.at(1);
            QVERIFY(isValidChallenge(serverChallenge));
            QCOMPARE(fields.at(0), cramDigest(serverChallenge, challenge, key));
            // The answer was computed with the server's challenge first, the response with the
            // client's first. The same key therefore gives two different digests, and the one
            // cannot stand in for the other.
            const QByteArray right = cramDigest(challenge, serverChallenge, key);
            if (response == QLatin1String("right"))
                peer.write(right + "\n");
            else if (response == QLatin1String("wrong"))
                peer.write(cramDigest(challenge, serverChallenge, "other") + "\n");
            else if (response == QLatin1String("cr"))
                peer.write(right + "\r\n");
            else if (response == QLatin1String("with frames"))
                peer.write(right + "\n" + frame("<a/>") + frame("<b>\xc3\xa9</b>"));
        }

        QVERIFY(server.waitForStreams(1));
        QPointer<CramTcpServerClientXmlStream> stream = server.stream(0);
        if (state == CramTcpServerClientXmlStream::Authenticated) {
            QVERIFY(waitUntil([&]() { return events.events.contains("accepted"); }));
            QCOMPARE(stream->loginState(), state);
            QVERIFY(stream->isOpen());
            QVERIFY(stream->closeReason().isNull());
            if (nameAndType == " me tool") {
                QCOMPARE(stream->peerName(), QStringLiteral("me"));
                QCOMPARE(stream->clientType(), QStringLiteral("tool"));
            }
            if (response == QLatin1String("with frames")) {
                // Four events are connected, accepted and the two messages. The bytes c3 a9 in the
                // second frame are one UTF-8 character and must arrive as such.
                QVERIFY(waitUntil([&]() { return events.events.size() >= 4; }));
                QCOMPARE(events.events, (QStringList{"connected", "accepted", "message <a/>",
                                                     QString::fromUtf8("message <b>\xc3\xa9</b>")}));
            }
            // Has to match the trace letter for letter, spelling included, or the count below is
            // 0.
            const QString verdict = QStringLiteral("Server: authentication suceeded");
            QCOMPARE(capture.count(QtDebugMsg, verdict), 1);
        } else {
            QVERIFY(waitUntil([&]() { return events.events.contains("failed"); }));
            QCOMPARE(stream->loginState(), state);
            QCOMPARE(stream->closeReason(), reason);
            // The rejected signal comes in addition to loginFailed, and only for a response that
            // was judged wrong. A login aborted earlier, as in the "same write" row, reports just
            // the failure.
            QCOMPARE(events.events.contains("rejected"), state == CramTcpServerClientXmlStream::FailedBadResponse);
            QVERIFY(!events.events.contains("accepted"));
            // The connection of a failed login is closed.
            QVERIFY(peer.waitForClosed());
        }
        // Holds for failed logins too: the stream lets go of the cookie either way.
        QVERIFY(stream->authSettings().cookie().isEmpty());
        // The traces never show the cookie.
        for (const QString &text : capture.messages(QtDebugMsg))
            QVERIFY2(!text.contains(QString::fromLatin1(cookie)), qPrintable(text));
        // The warning about the mode being off appears once for the connection, and not at all in
        // the other modes.
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Authentication mode 'off'")), mode == AuthModeOff ? 1 : 0);
    }

    // Peers that try to hold the accepting side without logging in.
    void misbehavingPeers_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("closeAfterSending");
        QTest::addColumn<QString>("reason");
        const QString prefix = QStringLiteral("server failed to authenticate client: ");
        QTest::newRow("silent") << QByteArray() << false << prefix + "login timed out";
        // Gets as far as the server's answer and then stalls, so the time limit must cover the
        // wait for the response too.
        QTest::newRow("challenge, no response") << (makeSessionCookie() + "\n") << false << prefix + "login timed out";
        // No newline is ever sent, so the limit has to apply to an unfinished line. The next row
        // sends a finished line that begins with a good challenge and is too long only through its
        // name field.
        QTest::newRow("endless line") << QByteArray(MaxLoginLineLength + 10, 'a') << false << prefix + "login line too long";
        QTest::newRow("long line") << (makeSessionCookie() + " " + QByteArray(MaxLoginLineLength, 'n') + "\n") << false
                                   << prefix + "login line too long";
        QTest::newRow("not a challenge") << QByteArray("hello\n") << false << prefix + "bad client challenge";
        // One session cookie cut to 63 characters: the right kind of text, but too short for a
        // challenge.
        QTest::newRow("short challenge") << (makeSessionCookie().left(63) + "\n") << false << prefix + "bad client challenge";
        // The explicit length 5 takes the four junk bytes and the newline.
        QTest::newRow("binary junk") << QByteArray("\x01\x02\xff\xfe\n", 5) << false << prefix + "bad client challenge";
        QTest::newRow("gone") << QByteArray("abc") << true << prefix + "connection closed during authentication";
    }
    void misbehavingPeers()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, closeAfterSending);
        QFETCH(QString, reason);

        // The 200 ms limit decides only the two "login timed out" rows; the others must fail for
        // their own reason before it runs out.
        LoginServer server(settingsWith(AuthModeCram, makeSessionCookie()), 200);
        ServerEvents events;
        server.onStream([&](CramTcpServerClientXmlStream *stream) { events.watch(stream); });
        RawPeer peer;
        QVERIFY(peer.connectTo(server.port()));
        if (!sent.isEmpty())
            peer.write(sent);
        // disconnectFromHost() first sends what is still buffered, so the three bytes arrive as an
        // unfinished line and the close follows them.
        if (closeAfterSending)
            peer.socket().disconnectFromHost();

        QVERIFY(server.waitForStreams(1));
        QPointer<CramTcpServerClientXmlStream> stream = server.stream(0);
        QVERIFY(waitUntil([&]() { return events.events.contains("failed"); }));
        QCOMPARE(stream->closeReason(), reason);
        QCOMPARE(stream->loginState(), int(CramTcpServerClientXmlStream::FailedAborted));
        // The list holds nothing but the failure: a login that ends before a response is judged
        // reports neither connected nor rejected.
        QCOMPARE(events.events, QStringList{"failed"});
        QVERIFY(peer.waitForClosed());
        // A malformed challenge gets no answer.
        if (reason.endsWith(QLatin1String("challenge")))
            QVERIFY(peer.readAll().isEmpty());
    }

    void challengeLineFields_data()
    {
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<QString>("peerName");
        QTest::addColumn<QString>("clientType");
        QTest::newRow("challenge only") << QByteArray() << QString() << QString();
        QTest::newRow("name") << QByteArray(" node1") << QStringLiteral("node1") << QString();
        // A dash holds the place of a missing name so that a type can still follow. Two spaces do
        // the same, since the empty field between them counts as the name.
        QTest::newRow("dash and type") << QByteArray(" - treeserver") << QString() << QStringLiteral("treeserver");
        QTest::newRow("two spaces") << QByteArray("  treeserver") << QString() << QStringLiteral("treeserver");
        QTest::newRow("dash") << QByteArray(" -") << QString() << QString();
        // Fields after name and type are ignored and do not spoil the login.
        QTest::newRow("extra fields") << QByteArray(" n t x y") << QStringLiteral("n") << QStringLiteral("t");
    }
    void challengeLineFields()
    {
        QFETCH(QByteArray, rest);
        QFETCH(QString, peerName);
        QFETCH(QString, clientType);

        LoginServer server(settingsWith(AuthModeCram, makeSessionCookie()));
        RawPeer peer;
        QVERIFY(peer.connectTo(server.port()));
        peer.write(makeSessionCookie() + rest + "\n");
        QVERIFY(!peer.readLine().isEmpty());
        QVERIFY(server.waitForStreams(1));
        CramTcpServerClientXmlStream *stream = server.stream(0);
        // No response has been sent, yet name and type are already known: they are taken from the
        // challenge line when it is read and not when the login ends.
        QCOMPARE(stream->loginState(), int(CramTcpServerClientXmlStream::WaitingForResponse));
        // Without a name the stream has no socket yet, so no peer name.
        QCOMPARE(stream->peerName(), peerName.isNull() ? QStringLiteral("") : peerName);
        QCOMPARE(stream->clientType(), clientType.isNull() ? QStringLiteral("") : clientType);
    }

    // A scripted accepting side against our connecting side.
    void connectingSide_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("answer");   // "right", "wrong", "no challenge", "bad challenge", "other port", "too long"
        QTest::addColumn<QString>("reason");   // empty: logs in
        // A wrong digest and an unusable challenge give different reasons, so a row also shows
        // which of the two checks refused the answer.
        const QString bad = QStringLiteral("client failed to authenticate server: bad server response");
        const QString badChallenge = QStringLiteral("client failed to authenticate server: bad server challenge");
        QTest::newRow("right") << int(AuthModeCram) << "right" << QString();
        QTest::newRow("right, frame follows") << int(AuthModeCram) << "frame follows" << QString();
        QTest::newRow("wrong") << int(AuthModeCram) << "wrong" << bad;
        QTest::newRow("off, wrong") << int(AuthModeOff) << "wrong" << QString();
        QTest::newRow("no challenge") << int(AuthModeCram) << "no challenge" << badChallenge;
        QTest::newRow("bad challenge") << int(AuthModeCram) << "bad challenge" << badChallenge;
        // A forwarded port: the two ends see different port numbers.
        QTest::newRow("other port, cram-port") << int(AuthModeCramPort) << "other port" << bad;
        // In plain cram mode the port is not part of the key, so a key made for port + 1 equals
        // the one for the real port and the login passes. In the row above, the same answer fails.
        QTest::newRow("other port, cram") << int(AuthModeCram) << "other port" << QString();
        QTest::newRow("too long") << int(AuthModeCram) << "too long"
                                  << QStringLiteral("client failed to authenticate server: login line too long");
    }
    void connectingSide()
    {
        QFETCH(int, mode);
        QFETCH(QString, answer);
        QFETCH(QString, reason);

        const QByteArray cookie = makeSessionCookie();
        const AuthSettings settings = settingsWith(mode, cookie);
        RawServer server;
        QObject owner;
        CramTcpClientXmlStream *client = settings.createClientStream(QStringLiteral("test-client"), &owner);
        QVERIFY(client);
        QSignalSpy connected(client, &XmlStream::connected);
        QSignalSpy early(client, &XmlStream::disconnectedEarly);
        QSignalSpy messages(client, &XmlStream::receiveMessage);
        client->connectToHost(QStringLiteral("127.0.0.1"), server.port());
        QTcpSocket *socket = server.waitForConnection();
        QVERIFY(socket);
        const QByteArray challenge = RawServer::readLine(socket);
        QVERIFY(isValidChallenge(challenge));

        const QByteArray serverChallenge = makeSessionCookie();
        // The same key the client derives, as both ends see the same port here.
        const QByteArray key = settings.key(server.port());
        // For "no challenge" and "bad challenge" the digest is correct for the challenge as sent,
        // empty or zz, so the refusal comes from the challenge and not from a wrong digest.
        QByteArray line;
        if (answer == QLatin1String("wrong"))
            line = cramDigest(serverChallenge, challenge, "other") + " " + serverChallenge;
        else if (answer == QLatin1String("no challenge"))
            line = cramDigest(QByteArray(), challenge, key);
        else if (answer == QLatin1String("bad challenge"))
            line = cramDigest("zz", challenge, key) + " zz";
        else if (answer == QLatin1String("other port"))
            line = cramDigest(serverChallenge, challenge, settings.key(quint16(server.port() + 1))) + " "
                + serverChallenge;
        else if (answer == QLatin1String("too long"))
            line = QByteArray(MaxLoginLineLength + 1, 'x');
        else
            line = cramDigest(serverChallenge, challenge, key) + " " + serverChallenge + " far-end";
        // In the "frame follows" row answer and first message go out in one write, and the client
        // must not lose the message that sits behind the login line.
        QByteArray written = line + "\n";
        if (answer == QLatin1String("frame follows"))
            written += frame("<hello/>");
        socket->write(written);
        socket->flush();

        if (!reason.isEmpty()) {
            // The stream never went live, so the end is reported as disconnectedEarly and
            // connected stays at 0.
            QVERIFY(waitForSignals(early));
            QCOMPARE(client->closeReason(), reason);
            QCOMPARE(connected.count(), 0);
            // Nothing more was sent: closing the client shows an empty rest.
            client->abort();
            // Reading waits until the client's end is closed, because only then is it certain that
            // no response is still on its way.
            QVERIFY(waitUntil([&]() { return socket->state() == QAbstractSocket::UnconnectedState; }));
            QVERIFY(socket->readAll().isEmpty());
            return;
        }

        const QByteArray response = RawServer::readLine(socket);
        // The key is the real one also in the "off, wrong" row: the client ignores the bad digest
        // but still sends a proper response.
        QCOMPARE(response, cramDigest(challenge, serverChallenge, key));
        // With "frame follows" the message may have arrived already and made the stream live, so
        // the count is 0 for certain only in the other rows.
        if (answer != QLatin1String("frame follows")) {
            // The stream goes live with the first bytes after the answer.
            QCOMPARE(connected.count(), 0);
            socket->write(frame("<hello/>"));
            socket->flush();
        }
        QVERIFY(waitForSignals(messages));
        QCOMPARE(messages.first().first().toString(), QStringLiteral("<hello/>"));
        QCOMPARE(connected.count(), 1);
        if (answer == QLatin1String("right"))
            QCOMPARE(client->peerName(), QStringLiteral("far-end"));
        // The name announced by the far end changes peerName() only; this one keeps the address of
        // the connection.
        QCOMPARE(client->socketPeerName(), QStringLiteral("127.0.0.1"));
        delete socket;
    }

    // Each connection attempt logs in afresh, also after a connection that
    // had gone live.
    void reconnect()
    {
        const QByteArray cookie = makeSessionCookie();
        LoginServer server(settingsWith(AuthModeCram, cookie));
        // The greeting is needed for each connection, because the client goes live with the first
        // bytes after the login.
        server.onStream([](CramTcpServerClientXmlStream *stream) {
            QObject::connect(stream, &TcpServerClientXmlStream::accepted, stream,
                             [stream]() { stream->sendMessage(QStringLiteral("<hello/>")); });
        });
        QObject owner;
        CramTcpClientXmlStream *client =
            settingsWith(AuthModeCram, cookie).createClientStream(QStringLiteral("test-client"), &owner);
        QSignalSpy messages(client, &XmlStream::receiveMessage);
        QSignalSpy gone(client, &XmlStream::disconnected);

        client->connectToHost(QStringLiteral("127.0.0.1"), server.port());
        // A message can arrive only after the login, so the first greeting shows that this
        // connection had gone live.
        QVERIFY(waitForSignals(messages, 1));
        QVERIFY(server.waitForStreams(1));
        // Deleting the accepting stream closes the connection from the far end. As the client was
        // live, it reports disconnected and not disconnectedEarly.
        delete server.stream(0);
        QVERIFY(waitForSignals(gone, 1));

        // Drops what is left of the old connection before the same stream object connects again.
        client->abort();
        client->connectToHost(QStringLiteral("127.0.0.1"), server.port());
        // The spy counts over both connections, so 2 means one new greeting. The deleted first
        // stream keeps its place in the server's count, which is why the new one is stream(1).
        QVERIFY(waitForSignals(messages, 2));
        QVERIFY(server.waitForStreams(2));
        QCOMPARE(server.stream(1)->loginState(), int(CramTcpServerClientXmlStream::Authenticated));
        client->sendMessage(QStringLiteral("<again/>"));
        // The spy may be created after sending: the accepting stream lives in this thread and
        // reads the bytes only when the events are next processed, inside the wait.
        QSignalSpy received(server.stream(1), &XmlStream::receiveMessage);
        QVERIFY(waitForSignals(received));
        QCOMPARE(received.first().first().toString(), QStringLiteral("<again/>"));

        // The new connection may report its own disconnection again.
        delete server.stream(1);
        QVERIFY(waitForSignals(gone, 2));
    }

    void tlsPskClientStreamRefused()
    {
        MessageCapture capture;
        const AuthSettings settings(AuthModeTlsPsk, "cookie");
        QObject parent;
        // This mode is refused with a null pointer and one critical message, so callers have to
        // check the result before using it.
        QVERIFY(settings.createClientStream(QStringLiteral("test"), &parent) == nullptr);
        QCOMPARE(capture.count(QtCriticalMsg, QStringLiteral("TLS-PSK requested when it is unavailable!")), 1);
        // No half-made stream is left behind under the parent.
        QVERIFY(parent.children().isEmpty());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestCramLogin)
#include "tst_cramlogin.moc"
