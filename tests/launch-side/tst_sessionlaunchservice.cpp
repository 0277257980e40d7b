// The session-launch service. It is registered apart from the other launch
// services: a portal made with only those has no session-launch object, so
// its callers keep their own MPI descriptions; once the service is
// registered (as the program does), names are answered from the launch
// side's registry, an unknown one as "generic", as a launch would take it.
// Then what it does: the reverse-connect scan (which takes requests only
// from the user's own regular files in a directory others cannot write),
// the formatted MPI list and express-launch detection.

#include "launchsidetesting.h"

#include "common/productversion.h"
#include "launch/expresslaunchdetection.h"
#include "launch/launchservices.h"
#include "launch/sessionlaunchimpl.h"
#include "portal/localportal.h"
#include "portal/sessionlaunch.h"
#include "testmain.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

using namespace LaunchSideTesting;
using launch::internal::SessionLaunchImpl;

namespace {

// The tests reach the session-launch service in two ways: directly as a SessionLaunchImpl object,
// and through a portal's proxy. The request scans write small text files into a directory below a
// temporary home, invoke the scan themselves and count the signals it sends. Registration of
// services lasts for the whole process, so the portal test checks the unregistered state first and
// registers the service afterwards.
QByteArray requestText(const QString &commandLine)
{
    // The 2 is the number of argument lines after it, here "node9" and "flag". The two-argument
    // arg() fills both places in one pass, so a percent sign in the command line is not taken for
    // a place marker.
    return QStringLiteral("reverse-connect-request\n%1\n%2\n2\nnode9\nflag\n4200-4300\n\n")
        .arg(versionWithProtocol(2), commandLine)
        .toUtf8();
}

// The using-declarations let the tests call these two functions of Portal directly.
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

    void init()
    {
        // A directory or version switch set in the surrounding shell would send the scan elsewhere
        // or change a request's status.
        for (const char *name : { "REVERSE_CONNECT_DIR", "NO_TARGET_CHECK", "IGNORE_VERSION_MISMATCH" })
            TestSupport::unsetSwitch(name);
    }

    void newRequestFilesAreReportedOnce()
    {
        // The temporary home has to be in place before requestDirectory() is asked, so that the
        // scan works there and not in the real home.
        TestSupport::TemporaryHome home;
        const QString directory = SessionLaunchImpl::requestDirectory();
        QVERIFY(QDir().mkpath(directory));
        // mkpath() follows the umask, which may leave the directory writable for others, and the
        // scan would then refuse it.
        QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        SessionLaunchImpl service;
        QSignalSpy available(&service, &SessionLaunchImpl::reverseConnectionsAvailable);

        QVERIFY(TestSupport::writeFile(directory + QStringLiteral("/a.request"), requestText(QStringLiteral("./job one"))));
        // Another user's file could not be told apart by content; a link
        // stands for a file that is not the user's own regular file.
        QVERIFY(QFile::link(directory + QStringLiteral("/a.request"), directory + QStringLiteral("/link.request")));
        // This is a check too: QtTest fails the test if the announced warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("link.request skipped")));
        // The slot is invoked by name and, in the same thread, runs before invokeMethod() returns,
        // so the count can be compared at once.
        QMetaObject::invokeMethod(&service, "checkForReverseConnectRequestFiles");
        QCOMPARE(available.count(), 1);
        ReverseConnectRequestList requests = available.first().first().value<ReverseConnectRequestList>();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().status(), 0);
        QCOMPARE(requests.first().commandLine(), QStringLiteral("./job one"));
        QCOMPARE(requests.first().connection().arguments, (QStringList{ "node9", "flag" }));

        // Nothing has changed since the last scan, so no second signal is sent.
        QMetaObject::invokeMethod(&service, "checkForReverseConnectRequestFiles");
        QCOMPARE(available.count(), 1);
        QFile::remove(directory + QStringLiteral("/link.request"));
        QFile::remove(directory + QStringLiteral("/a.request"));
        // Removing the request is a change as well: the scan reports an empty list, which tells
        // listeners that the earlier request is gone.
        QMetaObject::invokeMethod(&service, "checkForReverseConnectRequestFiles");
        QCOMPARE(available.count(), 2);
        QVERIFY(available.last().first().value<ReverseConnectRequestList>().isEmpty());
    }

    void directoryOthersCanWriteIsNotTrusted()
    {
        TestSupport::TemporaryHome home;
        qputenv("KYR_REVERSE_CONNECT_DIR", QFile::encodeName(home.path() + QStringLiteral("/shared")));
        const QString directory = SessionLaunchImpl::requestDirectory();
        qunsetenv("KYR_REVERSE_CONNECT_DIR");
        QVERIFY(directory.startsWith(home.path() + QStringLiteral("/shared/.morvane/connect")));
        QVERIFY(QDir().mkpath(directory));
        // The write permission for others is what makes the scan refuse the directory. It is set
        // explicitly since mkpath() alone would depend on the umask.
        QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        QVERIFY(TestSupport::writeFile(directory + QStringLiteral("/b.request"), requestText(QStringLiteral("./b"))));
        // Set again for the service, which has to look at the same directory, and kept until the
        // scan is over.
        qputenv("KYR_REVERSE_CONNECT_DIR", QFile::encodeName(home.path() + QStringLiteral("/shared")));
        SessionLaunchImpl service;
        QSignalSpy available(&service, &SessionLaunchImpl::reverseConnectionsAvailable);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("can be written by other users")));
        QMetaObject::invokeMethod(&service, "checkForReverseConnectRequestFiles");
        qunsetenv("KYR_REVERSE_CONNECT_DIR");
        QCOMPARE(available.count(), 1);
        // The signal is sent even though b.request was left out: a refused directory counts as one
        // without requests.
        QVERIFY(available.first().first().value<ReverseConnectRequestList>().isEmpty());
    }

    void unreadableAndForeignVersionRequests()
    {
        TestSupport::TemporaryHome home;
        const QString path = home.path() + QStringLiteral("/x.request");
        ReverseConnectRequest missing;
        missing.read(path);
        // Status 1 means that the file could not be read; a request that was read has status 0.
        QCOMPARE(missing.status(), 1);
        QVERIFY(TestSupport::writeFile(path, "reverse-connect-request\n0.1-old\n"));
        ReverseConnectRequest old;
        old.read(path);
        QCOMPARE(old.status(), 3);
        // For a version that does not match, status 3, the command line field holds the version
        // string found in the file, since the lines after it are not needed.
        QCOMPARE(old.commandLine(), QStringLiteral("0.1-old"));
    }

    void formattedList()
    {
        SessionLaunchImpl service;
        QStringList names{ "b", "a", "B" };
        // The heading is underlined with as many dashes as it has characters, two for "Ab". The
        // names are sorted by character code, so the capital B comes before a and b, and an empty
        // line ends the list.
        QCOMPARE(service.getFormattedMpiList(names, QStringLiteral("Ab")), QStringLiteral("Ab\n--\nB\na\nb\n\n"));
        QStringList none;
        // Without names even the heading is left out.
        QVERIFY(service.getFormattedMpiList(none, QStringLiteral("Ab")).isEmpty());
    }

    void expressLaunchDetection()
    {
        Session session(testConfig()); // registers "test-mpi"
        using launch::internal::detectExpressLaunch;
        ExpressLaunchDetectionResult unknown =
            detectExpressLaunch(QStringLiteral("nosuch"), QStringLiteral("mpirun"), false, QStringLiteral("Tool"),
                                QStringLiteral("tool"), {});
        QCOMPARE(unknown.status(), 0);
        QCOMPARE(unknown.message(), QStringLiteral("The 'nosuch' -mpi option could not be recognized by Tool."));

        // The implementation is known, but srun is not its launcher. Status 1 sets this case apart
        // from the refusals with status 0.
        ExpressLaunchDetectionResult otherLauncher =
            detectExpressLaunch(QStringLiteral("test-mpi"), QStringLiteral("/no/such/srun"), false,
                                QStringLiteral("Tool"), QStringLiteral("tool"), {});
        QCOMPARE(otherLauncher.status(), 1);

        ExpressLaunchDetectionResult notFound =
            detectExpressLaunch(QStringLiteral("test-mpi"), QStringLiteral("mpirun-not-on-path"), true,
                                QStringLiteral("Tool"), QStringLiteral("tool"), {});
        QCOMPARE(notFound.message(), QStringLiteral("mpirun-not-on-path: command not found."));

        // /bin/sh serves as a launcher that exists, so detection gets past the "command not found"
        // answer. The suggested command is built from the arguments: "-np 4" becomes
        // "--processes=4", and the program keeps its own arguments x and y.
        ExpressLaunchDetectionResult unsupported =
            detectExpressLaunch(QStringLiteral("test-mpi"), QStringLiteral("/bin/sh"), true, QStringLiteral("Tool"),
                                QStringLiteral("tool"), { "-np", "4", "/bin/true", "x", "y" });
        QCOMPARE(unsupported.status(), 0);
        QCOMPARE(unsupported.message(),
                 QStringLiteral("'Test MPI' programs cannot be started using Express Launch syntax (launching with an "
                                "mpirun command).\n\nTry this instead:\n    tool --processes=4 /bin/true x y"));
    }

    void registeredApartFromTheLaunchServices()
    {
        registerLaunchServices();
        {
            ProxyPortal portal;
            portal.initObjects();
            QVERIFY(portal.sessionLaunch());
            // The proxy exists even without a service behind it; a caller notices only by the
            // invalid result.
            QVERIFY(!portal.sessionLaunch()->getMPIVersionInfo(QStringLiteral("openmpi"), LaunchConfig()).isValid());
        }
        // The first portal is gone by now. A new one is made after the registration, because a
        // portal gets its objects in initObjects().
        registerSessionLaunchService();
        ProxyPortal portal;
        portal.initObjects();
        const Maybe<MPIVersionInfo> none = portal.sessionLaunch()->getMPIVersionInfo(QStringLiteral("none"), LaunchConfig());
        QVERIFY(none.isValid());
        QCOMPARE(none.value().name(), QStringLiteral("none"));
        QTest::ignoreMessage(QtWarningMsg, "MPI implementation `no-such-mpi' is invalid, falling back to `generic'.");
        const Maybe<MPIVersionInfo> unknown =
            portal.sessionLaunch()->getMPIVersionInfo(QStringLiteral("no-such-mpi"), LaunchConfig());
        // An unknown name is no failure: the answer is valid and describes "generic", with only
        // the warning to show that a fallback took place.
        QVERIFY(unknown.isValid());
        QCOMPARE(unknown.value().name(), QStringLiteral("generic"));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestSessionLaunchService)
#include "tst_sessionlaunchservice.moc"
