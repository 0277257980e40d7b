// Connectors: routing of incoming messages by receiver id, tunnels whose
// traffic goes through a scripted daemon in a child process, and the TCP
// leg that a daemon reaches with a cram login on the loopback.

#include "portal/messagepipe.h"
#include "portal/portalservices.h"
#include "protocol/stream/authsettings.h"
#include "protocol/stream/cramlogin.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/remoteportal.h"
#include "remote/remoteservices.h"
#include "remote/tcpserverconnector.h"
#include "remote/tunnelconnector.h"
#include "testmain.h"
#include "testsupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTest>

namespace {

// A portal that is connected or not, and nothing else.
class StubPortal : public RemotePortal
{
public:
    bool connected = true;

    QString hostName() override { return QString(); }
    QString installDirectory() override { return QString(); }
    Portal *createTunnelPortal(const ReverseConnectRequest &) override { return nullptr; }
    Portal *tunnelParentPortal() override { return nullptr; }
    bool isConnectionLost() override { return !connected; }
    bool isConnected() override { return connected; }
    int createObject(const QString &, PortalObject *) override { return -1; }
    void destroyObject(int) override {}
    bool invoke(int, const QString &, bool, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                QGenericArgument) override
    {
        return false;
    }
    bool invoke(int, const QString &, QGenericReturnArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                QGenericArgument, QGenericArgument) override
    {
        return false;
    }
    void objectEmit(const QByteArray &) override {}
    bool rebuildIndex(const QString &, const QString &, const QStringList &, const QStringList &) override
    {
        return false;
    }
    QString echo(const QString &) override { return QString(); }
    ApplicationProperties probeApplicationProperties(const QString &, ApplicationProperties::Types) override
    {
        return ApplicationProperties();
    }
    RemoteDirectoryInfo getDirectoryInfo(const QString &) override { return RemoteDirectoryInfo(); }
    RemoteFileInfo getFileInfo(const QString &) override { return RemoteFileInfo(); }
    QStringList helper_exec(const QString &, bool, bool, const QString &) override { return QStringList(); }
    KyrProcess *createProcess(const QString &, const char *, bool) override { return nullptr; }
    bool startDetachedProcess(const QString &, const QStringList &, const QString &, qint64 *) override
    {
        return false;
    }
    int executeProcess(const QString &, const QStringList &) override { return -1; }
    QString testRemoteLaunch() override { return QString(); }
    QString expandVariables(const QString &s) override { return s; }
    QString getEnvironmentVariable(const QString &) override { return QString(); }
    RemotePathChecker getPathChecker(const QString &) override { return RemotePathChecker(); }
    QString unixName() override { return QString(); }
};

// A direct connector that owns its pipe, as the SSH transport does.
class DirectConnector : public RemoteConnector
{
public:
    explicit DirectConnector(QObject *parent = nullptr) : RemoteConnector(parent) { setUpPipe(); }
    QStringList connectionArguments() const override { return {QStringLiteral("ssh"), QStringLiteral("front")}; }
    QString hostName(bool) const override { return QStringLiteral("front"); }
    bool start(bool) override { return false; }
    void close() override { pipe()->close(); }
};

RemoteParams::PreTcp preTcp(const QString &host, const QString &ports = QString(), const QString &file = QString())
{
    RemoteParams::PreTcp p;
    p.arguments << host;
    p.portRange = ports;
    p.requestFile = file;
    return p;
}

// A direct connector whose pipe talks to a daemon-peer playing the steps,
// under a connected portal.
struct FarEnd
{
    StubPortal portal;
    DirectConnector *direct = new DirectConnector(&portal);
    QProcess process;
    QProcessXmlStream stream{QStringLiteral("Test")};

    explicit FarEnd(const QStringList &steps)
    {
        stream.setProcess(&process);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(TestSupport::peerProgram(QStringLiteral("daemon-peer")), steps);
        direct->pipe()->init(&stream);
    }
    ~FarEnd()
    {
        stream.close();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    // The peer's exit code once it has finished on its own (it may have
    // finished already while an earlier wait ran the event loop).
    int finished()
    {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(10000))
            return -1;
        return process.exitCode();
    }
};

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

class TestRemoteConnectors : public QObject
{
    Q_OBJECT

private slots:
    void routing_data();
    void routing();
    void tunnelChainNames();
    void tunnelOverChildProcess();
    void tunnelOfUnconnectedPortalSendsNothing();
    void peerExitsDuringForward();
    void requestTimesOut();
    void tcpLegWithCramLogin();
    void tcpLegListenFailureReported();
    void tcpDaemonSilentThenGone();
};

void TestRemoteConnectors::routing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("receiver"); // -1: no receiver id
    // disconnected, message, handshake counts: direct (id 1) then tunnel (id 2)
    QTest::addColumn<QList<int>>("direct");
    QTest::addColumn<QList<int>>("tunnel");
    QTest::newRow("disconnected to 1 ends both") << "disconnected" << 1 << QList<int>{1, 1, 0} << QList<int>{1, 0, 0};
    QTest::newRow("disconnected to 2 ends the tunnel") << "disconnected" << 2 << QList<int>{0, 0, 0}
                                                       << QList<int>{1, 1, 0};
    QTest::newRow("message to 2") << "event" << 2 << QList<int>{0, 0, 0} << QList<int>{0, 1, 0};
    QTest::newRow("message to 1") << "event" << 1 << QList<int>{0, 1, 0} << QList<int>{0, 0, 0};
    QTest::newRow("message without receiver id") << "event" << -1 << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
    QTest::newRow("hand shake whatever its id") << "hand shake" << 2 << QList<int>{0, 0, 1} << QList<int>{0, 0, 1};
}

void TestRemoteConnectors::routing()
{
    QFETCH(QString, name);
    QFETCH(int, receiver);
    QFETCH(QList<int>, direct);
    QFETCH(QList<int>, tunnel);

    DirectConnector first;
    TunnelConnector second(preTcp(QStringLiteral("node")), &first);
    QCOMPARE(second.pipe(), first.pipe());
    QCOMPARE(second.receiverId(), 2);

    const auto counts = [](RemoteConnector *c) {
        auto *d = new QSignalSpy(c, &RemoteConnector::disconnected);
        auto *m = new QSignalSpy(c, &RemoteConnector::message);
        auto *h = new QSignalSpy(c, &RemoteConnector::handshake);
        return std::make_tuple(QSharedPointer<QSignalSpy>(d), QSharedPointer<QSignalSpy>(m), QSharedPointer<QSignalSpy>(h));
    };
    auto a = counts(&first);
    auto b = counts(&second);

    ClientMessage msg(name);
    if (receiver >= 0)
        msg.insert(QStringLiteral("MessagePipe receiver id"), receiver);
    msg.insert(QStringLiteral("close reason"), QStringLiteral("went away"));
    // The pipe hands every message to every connector on it.
    emit first.pipe()->ready(msg);

    QCOMPARE((QList<int>{int(std::get<0>(a)->count()), int(std::get<1>(a)->count()), int(std::get<2>(a)->count())}),
             direct);
    QCOMPARE((QList<int>{int(std::get<0>(b)->count()), int(std::get<1>(b)->count()), int(std::get<2>(b)->count())}),
             tunnel);
    if (tunnel.at(0))
        QCOMPARE(second.closeReason(), QStringLiteral("went away"));
    if (!direct.at(0))
        QVERIFY(first.closeReason().isEmpty());
}

void TestRemoteConnectors::tunnelChainNames()
{
    DirectConnector first;
    TunnelConnector second(preTcp(QStringLiteral("mid")), &first);
    TunnelConnector third(preTcp(QStringLiteral("last")), &second);
    QCOMPARE(third.receiverId(), 3);
    QCOMPARE(third.hostName(true), QStringLiteral("front -> mid -> last"));
    QCOMPARE(third.hostName(false), QStringLiteral("(via tunnel) last"));
    // No target yet: the arguments of an unset target, then the parents'.
    QCOMPARE(third.connectionArguments(),
             (QStringList{"tcp", "0", "tcp", "0", "ssh", "front"}));
    QVERIFY(third.terminal() == nullptr);
    QVERIFY(third.parentPortal() == nullptr);
}

void TestRemoteConnectors::tunnelOverChildProcess()
{
    FarEnd far({QStringLiteral("expect forward requestFilename=/tmp/req portRange=4300-4310 "
                               "\"MessagePipe receiver id=1\""),
                QStringLiteral("answer hostname=far.example port=int:4305"),
                QStringLiteral("notify event \"MessagePipe receiver id=int:2\" n=int:7"),
                QStringLiteral("expect force-forward-reset \"MessagePipe receiver id=1\""),
                QStringLiteral("answer"),
                QStringLiteral("notify disconnected \"MessagePipe receiver id=int:2\" \"close reason=tunnel gone\""),
                QStringLiteral("wait-close")});
    auto *tunnel = new TunnelConnector(preTcp(QStringLiteral("node7"), QStringLiteral("4300-4310"),
                                              QStringLiteral("/tmp/req")),
                                       far.direct);
    StubPortal tunnelPortal;
    tunnel->setParent(&tunnelPortal);
    QSignalSpy tunnelMessages(tunnel, &RemoteConnector::message);
    QSignalSpy tunnelGone(tunnel, &RemoteConnector::disconnected);
    QSignalSpy directMessages(far.direct, &RemoteConnector::message);
    QSignalSpy directGone(far.direct, &RemoteConnector::disconnected);

    QCOMPARE(tunnel->start(false), false);
    QVERIFY(tunnel->target().isValid());
    QCOMPARE(tunnel->target().hostNames, QStringList{QStringLiteral("far.example")});
    QCOMPARE(tunnel->target().port, quint16(4305));
    QCOMPARE(tunnel->hostName(false), QStringLiteral("(via tunnel) far.example:4305 -> node7"));
    QCOMPARE(tunnel->connectionArguments(),
             (QStringList{"tcp", "far.example", "4305", "ssh", "front"}));

    QVERIFY(TestSupport::waitForSignals(tunnelMessages, 1));
    QCOMPARE(tunnelMessages.at(0).at(0).value<ClientMessage>().value(QStringLiteral("n")).toInt(), 7);

    tunnel->close();
    QVERIFY(TestSupport::waitForSignals(tunnelGone, 1));
    QCOMPARE(tunnel->closeReason(), QStringLiteral("tunnel gone"));
    QCOMPARE(directGone.count(), 0);
    QCOMPARE(directMessages.count(), 0);

    // End of input lets the peer finish on its own.
    far.process.closeWriteChannel();
    QCOMPARE(far.finished(), 0);
}

void TestRemoteConnectors::tunnelOfUnconnectedPortalSendsNothing()
{
    // A "forward" reaching the peer would fail its expectation (exit code 2).
    FarEnd far({QStringLiteral("expect marker"), QStringLiteral("wait-close")});
    far.portal.connected = false;
    TunnelConnector tunnel(preTcp(QStringLiteral("node7")), far.direct);
    QCOMPARE(tunnel.start(false), false);
    QVERIFY(!tunnel.target().isValid());
    QCOMPARE(tunnel.target().hostNames, QStringList{QString()});
    QCOMPARE(tunnel.hostName(false), QStringLiteral("(via tunnel) node7"));
    tunnel.close();

    far.portal.connected = true;
    ClientMessage marker(QStringLiteral("marker"));
    marker.insert(QStringLiteral("async"), true);
    far.direct->pipe()->sendSync(marker, 0);
    // End of input lets the peer finish on its own.
    far.process.closeWriteChannel();
    QCOMPARE(far.finished(), 0);
}

void TestRemoteConnectors::peerExitsDuringForward()
{
    FarEnd far({QStringLiteral("expect forward"), QStringLiteral("exit 4")});
    TunnelConnector tunnel(preTcp(QStringLiteral("node7")), far.direct);
    QSignalSpy directGone(far.direct, &RemoteConnector::disconnected);
    QSignalSpy tunnelGone(&tunnel, &RemoteConnector::disconnected);
    // The wait has no limit; it ends because the peer went away.
    QCOMPARE(tunnel.start(false), false);
    QVERIFY(!tunnel.target().isValid());
    QVERIFY(TestSupport::waitUntil([&] { return directGone.count() > 0 && tunnelGone.count() > 0; }));
    QCOMPARE(far.finished(), 4);
}

void TestRemoteConnectors::requestTimesOut()
{
    FarEnd far({QStringLiteral("expect probe"), QStringLiteral("wait-close")});
    ClientMessage reply(QStringLiteral("stale"));
    QElapsedTimer clock;
    clock.start();
    far.direct->sendSync(reply, ClientMessage(QStringLiteral("probe")), 300);
    QVERIFY(reply.isEmpty());
    QVERIFY(clock.elapsed() >= 250);
    // End of input lets the peer finish on its own.
    far.process.closeWriteChannel();
    QCOMPARE(far.finished(), 0);
}

void TestRemoteConnectors::tcpLegWithCramLogin()
{
    const quint16 port = freePort();
    QVERIFY(port != 0);
    TcpServerConnector connector(preTcp(QStringLiteral("cluster-node"), QString::number(port),
                                        QStringLiteral("/jobs/request")));
    QString location;
    connector.hostDaemon()->setRequestWriter(
        [&](const QString &where, const HostDaemon::Request &, QString *, QString *) {
            location = where;
            return true;
        });
    QCOMPARE(connector.hostName(true), QStringLiteral("cluster-node"));
    QSignalSpy handshakes(&connector, &RemoteConnector::handshake);
    QSignalSpy gone(&connector, &RemoteConnector::disconnected);

    QCOMPARE(connector.start(false), false);
    QCOMPARE(location, QStringLiteral("/jobs/request"));
    QVERIFY(connector.target().isValid());
    QCOMPARE(connector.target().port, port);
    QCOMPARE(connector.hostName(false), QStringLiteral(":%1 -> cluster-node").arg(port));
    QCOMPARE(connector.connectionArguments().first(), QStringLiteral("tcp"));
    QCOMPARE(connector.connectionArguments().last(), QString::number(port));

    // A daemon with the wrong cookie is refused and never reaches the pipe.
    AuthSettings wrong(1);
    wrong.setCookie(QByteArray(64, 'a'));
    QScopedPointer<CramTcpClientXmlStream> intruder(wrong.createClientStream(QStringLiteral("node"), nullptr));
    QSignalSpy refused(intruder.data(), &XmlStream::disconnected);
    QSignalSpy refusedEarly(intruder.data(), &XmlStream::disconnectedEarly);
    QVERIFY(intruder->connectToHost(QStringLiteral("127.0.0.1"), port));
    QVERIFY(TestSupport::waitUntil([&] { return refused.count() + refusedEarly.count() > 0; }));
    QVERIFY(connector.pipe()->stream() == nullptr);

    // The daemon that knows the cookie is bound to the pipe; its hand shake
    // comes through.
    AuthSettings right(1);
    right.setCookie(connector.target().text.toLatin1());
    QScopedPointer<CramTcpClientXmlStream> daemon(right.createClientStream(QStringLiteral("node"), nullptr));
    QSignalSpy greeting(daemon.data(), &XmlStream::receiveMessage);
    QVERIFY(daemon->connectToHost(QStringLiteral("127.0.0.1"), port));
    QVERIFY(TestSupport::waitForSignals(greeting, 1));
    QVERIFY(connector.pipe()->stream() != nullptr);
    daemon->sendMessage(ClientMessage(QStringLiteral("hand shake")).encode());
    QVERIFY(TestSupport::waitForSignals(handshakes, 1));

    connector.close();
    QVERIFY(connector.pipe()->stream() == nullptr);
    QVERIFY(!connector.hostDaemon()->isListening());
    QCOMPARE(gone.count(), 0);
}

void TestRemoteConnectors::tcpLegListenFailureReported()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    TcpServerConnector connector(preTcp(QStringLiteral("cluster-node"), QString::number(holder.serverPort())));
    QSignalSpy gone(&connector, &RemoteConnector::disconnected);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unable to listen on port")));
    QCOMPARE(connector.start(false), false);
    QCOMPARE(gone.count(), 1);
    QVERIFY(connector.closeReason().startsWith(QStringLiteral("Unable to listen on port")));
    QVERIFY(!connector.target().isValid());
    QCOMPARE(connector.hostName(false), QStringLiteral("cluster-node"));
}

void TestRemoteConnectors::tcpDaemonSilentThenGone()
{
    const quint16 port = freePort();
    QVERIFY(port != 0);
    StubPortal portal;
    auto *connector = new TcpServerConnector(preTcp(QStringLiteral("cluster-node"), QString::number(port)), &portal);
    connector->hostDaemon()->setRequestWriter(
        [](const QString &, const HostDaemon::Request &, QString *, QString *) { return true; });
    QSignalSpy gone(connector, &RemoteConnector::disconnected);
    connector->start(false);
    QVERIFY(connector->target().isValid());

    AuthSettings right(1);
    right.setCookie(connector->target().text.toLatin1());
    QScopedPointer<CramTcpClientXmlStream> daemon(right.createClientStream(QStringLiteral("node"), nullptr));
    QSignalSpy received(daemon.data(), &XmlStream::receiveMessage);
    QVERIFY(daemon->connectToHost(QStringLiteral("127.0.0.1"), port));
    QVERIFY(TestSupport::waitForSignals(received, 1)); // the greeting

    // The daemon takes the request but never answers.
    ClientMessage reply(QStringLiteral("stale"));
    connector->sendSync(reply, ClientMessage(QStringLiteral("probe")), 300);
    QVERIFY(reply.isEmpty());
    QVERIFY(TestSupport::waitForSignals(received, 2));
    const ClientMessage probe = ClientMessage::decode(received.at(1).at(0).toString());
    QCOMPARE(probe.commandName(), QStringLiteral("probe"));
    QCOMPARE(probe.value(QStringLiteral("MessagePipe receiver id")).toInt(), 1);

    // Then it goes away: the connector hears of it.
    daemon.reset();
    QVERIFY(TestSupport::waitForSignals(gone, 1));
}

CORVETH_TEST_SERVICES(TestRemoteConnectors, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_GUILESS_MAIN(TestRemoteConnectors)
#include "tst_remoteconnectors.moc"
