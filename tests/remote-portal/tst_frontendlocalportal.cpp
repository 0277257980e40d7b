// The front end's local portal: installed once, keeps the proxy record of
// each object id so that local emissions reach their proxies, hands remote
// process emissions to the process proxies, and opens tunnel portals that
// are not started.

#include "launch/values/reverseconnectrequest.h"
#include "portal/portalobject.h"
#include "portal/portalservices.h"
#include "remote/frontendlocalportal.h"
#include "remote/remoteportal.h"
#include "remote/remoteproxyprocess.h"
#include "remote/remoteservices.h"
#include "remote/tcpserverconnector.h"
#include "testmain.h"
#include "testobjectproxy.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>

namespace {


} // namespace

class TestFrontendLocalPortal : public QObject
{
    Q_OBJECT

private slots:
    void installOnce();
    void emissionsReachProxies();
    void unknownClassRecorded();
    void classEmits();
    void tunnelPortal();
};

void TestFrontendLocalPortal::installOnce()
{
    QVERIFY(FrontendLocalPortal::install());
    Portal *first = Portal::instance();
    QVERIFY(qobject_cast<FrontendLocalPortal *>(first));
    QVERIFY(!FrontendLocalPortal::install());
    QCOMPARE(Portal::instance(), first);
}

void TestFrontendLocalPortal::emissionsReachProxies()
{
    FrontendLocalPortal portal;
    QSignalSpy ready(&portal, &LocalPortal::objectEmitReady);
    auto *proxy = new TestObjectProxy(&portal);
    const int id = proxy->objectId();
    QVERIFY(id >= 0);
    QCOMPARE(portal.proxy(id), proxy);
    QVERIFY(proxy->invoke(QStringLiteral("canIHaveStringPlease"), false));
    QVERIFY(TestSupport::waitUntil([&] { return !proxy->received.isEmpty(); }));
    QCOMPARE(proxy->received.first().first, QStringLiteral("haveMyString(QString)"));
    QCOMPARE(proxy->received.first().second, QVariantList({QStringLiteral("TestObjectImpl's string.")}));
    QCOMPARE(ready.count(), 1);
    delete proxy;
    QCOMPARE(portal.proxy(id), nullptr);
}

void TestFrontendLocalPortal::unknownClassRecorded()
{
    FrontendLocalPortal portal;
    auto *proxy = new TestObjectProxy(&portal);
    QCOMPARE(portal.createObject(QStringLiteral("NoSuchImpl"), proxy), -2);
    QCOMPARE(portal.proxy(-2), proxy);
    portal.destroyObject(-2);
    QCOMPARE(portal.proxy(-2), nullptr);
    delete proxy;
}

void TestFrontendLocalPortal::classEmits()
{
    FrontendLocalPortal portal;
    QSignalSpy classReady(&portal, &LocalPortal::classEmitReady);
    // No remote portal: the proxy counts as lost and only listens.
    RemoteProxyProcess process(QStringLiteral("localhost"));
    QVERIFY(process.isConnectionLost());
    QSignalSpy started(&process, &KyrProcess::started);
    QSignalSpy finished(&process, &KyrProcess::finished);

    ClientMessage other(QStringLiteral("started()"));
    other.insert(QStringLiteral("class name"), QStringLiteral("SomethingElse"));
    other.insert(QStringLiteral("mId"), process.processId());
    portal.classEmit(other);
    QCOMPARE(started.count(), 0);

    ClientMessage mine(QStringLiteral("finished(int,QProcess::ExitStatus)"));
    mine.insert(QStringLiteral("class name"), QStringLiteral("RemoteProxyProcess"));
    mine.insert(QStringLiteral("mId"), process.processId());
    mine.insert(QStringLiteral("exitCode"), 3);
    mine.insert(QStringLiteral("exitStatus"), 0);
    portal.classEmit(mine);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toInt(), 3);
    QCOMPARE(classReady.count(), 0);
}

void TestFrontendLocalPortal::tunnelPortal()
{
    FrontendLocalPortal portal;
    ReverseConnectRequest request;
    RemoteParams::PreTcp params;
    params.arguments << QStringLiteral("node12");
    request.setConnection(params);
    QScopedPointer<Portal> tunnel(portal.createTunnelPortal(request));
    auto *remote = qobject_cast<RemotePortal *>(tunnel.data());
    QVERIFY(remote);
    QVERIFY(qobject_cast<TcpServerConnector *>(remote->connector()));
    QCOMPARE(remote->connector()->parent(), remote);
    QVERIFY(!remote->hasStarted());
    QVERIFY(!remote->isConnected());
    QCOMPARE(remote->hostName(), QStringLiteral("node12"));
}

CORVETH_TEST_SERVICES(TestFrontendLocalPortal, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_MAIN(TestFrontendLocalPortal)
#include "tst_frontendlocalportal.moc"
