// The session-launch service is registered apart from the other launch
// services: a portal made with only those has no session-launch object, so
// its callers keep their own MPI descriptions; once the service is
// registered (as the program does), names are answered from the launch
// side's registry, an unknown one as "generic", as a launch would take it.

#include "launch/launchservices.h"
#include "portal/localportal.h"
#include "portal/sessionlaunch.h"
#include "testmain.h"

#include <QtTest>

namespace {

class ProxyPortal : public LocalPortal
{
public:
    using Portal::deleteObjects;
    using Portal::initObjects;
};

} // namespace

class TestSessionLaunchService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Portal::registerValueTypes(); }

    void registeredApartFromTheLaunchServices()
    {
        registerLaunchServices();
        {
            ProxyPortal portal;
            portal.initObjects();
            QVERIFY(portal.sessionLaunch());
            QVERIFY(!portal.sessionLaunch()->getMPIVersionInfo(QStringLiteral("openmpi"), LaunchConfig()).isValid());
        }
        registerSessionLaunchService();
        ProxyPortal portal;
        portal.initObjects();
        const Maybe<MPIVersionInfo> none = portal.sessionLaunch()->getMPIVersionInfo(QStringLiteral("none"), LaunchConfig());
        QVERIFY(none.isValid());
        QCOMPARE(none.value().name(), QStringLiteral("none"));
        QTest::ignoreMessage(QtWarningMsg, "MPI implementation `no-such-mpi' is invalid, falling back to `generic'.");
        const Maybe<MPIVersionInfo> unknown =
            portal.sessionLaunch()->getMPIVersionInfo(QStringLiteral("no-such-mpi"), LaunchConfig());
        QVERIFY(unknown.isValid());
        QCOMPARE(unknown.value().name(), QStringLiteral("generic"));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestSessionLaunchService)
#include "tst_sessionlaunchservice.moc"
