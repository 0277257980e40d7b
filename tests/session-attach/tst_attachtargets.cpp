// The attach targets of the debugger's command line over the real far
// services of this host (through the in-process portal): --attach of a
// process the test starts, attach files, and --attach-mpi over the staged
// backend's listing of a job; and the listing proxy's far signals.

#include "testmain.h"
#include "testsupport.h"

#include "app/kyrargparser.h"
#include "common/productpaths.h"
#include "config/kyrconfig.h"
#include "debugger/gui/sessiondialogs/kyrargumentapplier.h"
#include "debugger/gui/sessiondialogs/portalprocinfo.h"
#include "debugger/gui/sessiondialogs/remoteprocesslist.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "launch/values/expresslaunchdetectionresult.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "portal/serviceregistry.h"
#include "portal/sessionlaunch.h"
#include "launch/values/launchconfig.h"
#include "portal/mpiversioninfo.h"
#include "protocol/objectlooker.h"
#include "remote/frontendlocalportal.h"
#include "remote/remoteservices.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// The launch service as the command line's parser asks it: every program
// is a program, not a launcher.
class AttachLaunchImpl : public ObjectLooker
{
    Q_OBJECT
public slots:
    // No MPI described: the configuration's own default.
    MPIVersionInfo getMPIVersionInfo(QString, LaunchConfig) { return MPIVersionInfo(); }
    ExpressLaunchDetectionResult detectExpressLaunch(const QString &, const QString &, bool, const QString &,
                                                     const QString &, const QStringList &)
    {
        return ExpressLaunchDetectionResult(1, QString());
    }
};

namespace {

// "host:pid" of each entry.
QStringList targets(const AttachList &list)
{
    QStringList texts;
    for (const ProcTableEntry &entry : list)
        texts << entry.host() + QLatin1Char(':') + QString::number(entry.pid());
    return texts;
}

// One process table entry in the listing's text form.
QByteArray tableEntry(int pid, const QString &executable, const QString &host, const QString &address)
{
    return QStringLiteral("%1\n1\n%2\n%2\n%3\n%4\n0\n0\n")
        .arg(pid)
        .arg(executable, host, address)
        .toLocal8Bit();
}

} // namespace

class TestAttachTargets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(FrontendLocalPortal::install());
        QVERIFY(m_install.isValid());
        const QString backend = m_install.filePath(QStringLiteral("corveth-backend"));
        QVERIFY(QFile::copy(TestSupport::fixturePath(QStringLiteral("launch-side/fake-backend-hello.sh")), backend));
        QFile::setPermissions(backend, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ProductPaths::instance()->setAllDirectories(m_install.path());

        // Five processes of job "job.77" on three nodes, its launcher (pid
        // 900, whose two children name it in their address) and a stray
        // process.
        QByteArray table;
        table += tableEntry(900, QStringLiteral("/usr/bin/mpirun"), QStringLiteral("node1"), QString());
        for (int i = 0; i < 5; ++i)
            table += tableEntry(1000 + i, QStringLiteral("/work/solver%1").arg(i), QStringLiteral("node%1").arg(i / 2),
                                QStringLiteral("[pals]job.77"));
        table += tableEntry(2000, QStringLiteral("/work/child"), QStringLiteral("node1"), QStringLiteral("node1:900"));
        table += tableEntry(2001, QStringLiteral("/work/child"), QStringLiteral("node1"), QStringLiteral("node1:900"));
        table += tableEntry(3000, QStringLiteral("/usr/bin/vi"), QStringLiteral("node2"), QStringLiteral("node2:12"));
        table += tableEntry(4000, QStringLiteral("/usr/bin/plain"), QStringLiteral("node2"), QString());
        m_table = m_install.filePath(QStringLiteral("table.txt"));
        QVERIFY(TestSupport::writeFile(m_table, table));
        qputenv("LAUNCH_TEST_PROCESS_TABLE", QFile::encodeName(m_table));
    }
    void cleanupTestCase()
    {
        qunsetenv("LAUNCH_TEST_PROCESS_TABLE");
        ProductPaths::instance()->setAllDirectories(QString());
    }
    void init()
    {
        m_config = std::make_unique<KyrConfig>(m_home.path() + QStringLiteral("/system.conf"),
                                               m_home.path() + QStringLiteral("/user.conf"));
        qunsetenv("LAUNCH_TEST_LISTING_DELAY");
    }
    void cleanup() { m_config.reset(); }

    // A single local pid is looked up: its executable names the entry and
    // becomes the program; a pid that does not exist is an error.
    void attachToARunningProcess()
    {
        QProcess sleeper;
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(sleeper.waitForStarted());
        const qint64 pid = sleeper.processId();
        const QString sleepPath = QFileInfo(QStandardPaths::findExecutable(QStringLiteral("sleep"))).canonicalFilePath();

        const QString error = apply({QStringLiteral("--attach=%1").arg(pid)});
        sleeper.kill();
        sleeper.waitForFinished();
        QCOMPARE(error, QString());
        QVERIFY(m_config->attachModeEnabled());
        QCOMPARE(m_config->numProcesses(), 1);
        const AttachList list = m_config->attachList();
        QCOMPARE(targets(list), QStringList{QStringLiteral("localhost:%1").arg(pid)});
        QCOMPARE(QFileInfo(list.first().executable()).canonicalFilePath(), sleepPath);
        QCOMPARE(list.first().name(), list.first().executable());
        QCOMPARE(m_config->applicationPath(), list.first().executable());
        QCOMPARE(targets(m_config->entireJobAttachList()), targets(list));

        // Far beyond any pid the kernel hands out.
        QCOMPARE(apply({QStringLiteral("--attach=2000000000")}), QStringLiteral("no process with pid 2000000000"));
    }

    // Targets on a named host, or more than one, take the program of the
    // command line without asking the far side.
    void listedTargetsWithoutLookup()
    {
        QCOMPARE(apply({QStringLiteral("--attach=node1:5"), QStringLiteral("/work/prog")}), QString());
        QCOMPARE(targets(m_config->attachList()), QStringList{QStringLiteral("node1:5")});
        QCOMPARE(m_config->attachList().first().name(), QStringLiteral("/work/prog"));
        QCOMPARE(m_config->attachList().first().executable(), QStringLiteral("/work/prog"));
        QCOMPARE(m_config->applicationPath(), QStringLiteral("/work/prog"));

        // Two pids that do not exist: no lookup, so no error.
        QCOMPARE(apply({QStringLiteral("--attach=2000000000,2000000001")}), QString());
        QCOMPARE(m_config->numProcesses(), 2);
    }

    void attachFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("error");

        QTest::addRow("no final line feed") << QByteArray("a:1\nb:2") << QStringList{"a:1", "b:2"} << QString();
        QTest::addRow("final line feed") << QByteArray("a:1\nb:2\n") << QStringList{"a:1", "b:2"} << QString();
        QTest::addRow("CRLF") << QByteArray("a:1\r\nb:2\r\n") << QStringList{"a:1", "b:2"} << QString();
        QTest::addRow("blank lines") << QByteArray("\n5\n  \n\t6\n\n") << QStringList{"localhost:5", "localhost:6"}
                                     << QString();
        QTest::addRow("empty host") << QByteArray(":99\n") << QStringList{":99"} << QString();
        QTest::addRow("three parts") << QByteArray("a:b:c\n") << QStringList{}
                                     << "'a:b:c' isn't a valid hostname:pid in attach-file";
        QTest::addRow("bad line keeps the earlier ones")
            << QByteArray("a:1\nb:x2\nc:3\n") << QStringList{"a:1"} << "'b:x2' isn't a valid hostname:pid in attach-file";
    }
    void attachFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, entries);
        QFETCH(QString, error);
        const QString path = m_home.path() + QStringLiteral("/targets.txt");
        QVERIFY(TestSupport::writeFile(path, content));
        QCOMPARE(apply({QStringLiteral("--attach-file=") + path, QStringLiteral("/work/prog")}), error);
        QCOMPARE(targets(m_config->attachList()), entries);
        QCOMPARE(targets(m_config->entireJobAttachList()), entries);
        QCOMPARE(m_config->numProcesses(), entries.size());
        // A file's targets keep their placeholder name.
        for (const ProcTableEntry &entry : m_config->attachList())
            QCOMPARE(entry.name(), QStringLiteral("?"));
    }

    void missingAttachFile()
    {
        const QString path = m_home.path() + QStringLiteral("/absent.txt");
        m_config->setNumProcesses(8);
        QCOMPARE(apply({QStringLiteral("--attach-file=") + path}), QStringLiteral("could not open ") + path);
        QVERIFY(m_config->attachModeEnabled());
        QCOMPARE(m_config->numProcesses(), 0);
        QVERIFY(m_config->attachList().isEmpty());
    }

    void attachToMpiJob_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("attached");
        QTest::addColumn<int>("jobSize");
        QTest::addColumn<QString>("error");

        QTest::addRow("job id, subset 1,3")
            << QStringList{"--attach-mpi=job.77", "--subset=1,3"} << QStringList{"node0:1001", "node1:1003"} << 5
            << QString();
        QTest::addRow("job id, all ranks") << QStringList{"--attach-mpi=job.77"}
                                           << QStringList{"node0:1000", "node0:1001", "node1:1002", "node1:1003",
                                                          "node2:1004"}
                                           << 5 << QString();
        QTest::addRow("launcher pid") << QStringList{"--attach-mpi=900"} << QStringList{"node1:2000", "node1:2001"}
                                      << 2 << QString();
        QTest::addRow("subset beyond the job")
            << QStringList{"--attach-mpi=job.77", "--subset=7,9"} << QStringList{} << 5
            << "The specified process was found - but there are no matching ranks to attach to.";
        QTest::addRow("process without job members")
            << QStringList{"--attach-mpi=4000"} << QStringList{} << 0
            << "The specified process was found, but no MPI process details were\n contained in this process.\n"
               "Is this an mpirun process, or is the mpirun binary stripped?";
        QTest::addRow("not listed") << QStringList{"--attach-mpi=job.78"} << QStringList{} << 0
                                    << "The specified process was not found.";
    }
    void attachToMpiJob()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, attached);
        QFETCH(int, jobSize);
        QFETCH(QString, error);
        QCOMPARE(apply(arguments), error);
        QCOMPARE(targets(m_config->attachList()), attached);
        QCOMPARE(m_config->numProcesses(), attached.size());
        // An empty job list takes the attach list.
        QCOMPARE(m_config->entireJobAttachList().size(), jobSize ? jobSize : attached.size());
        if (!attached.isEmpty())
            QCOMPARE(m_config->applicationPath(), m_config->attachList().last().executable());
        QCOMPARE(m_config->nodeOs(), QStringLiteral("Linux 6.1"));
        QCOMPARE(m_config->kyrDebuggerVersion(), QStringLiteral("gdb 13"));
    }

    // The wait for the listing keeps the event loop turning: timers fire
    // while the backend takes its time.
    void mpiListingWaitKeepsTheEventLoop()
    {
        qputenv("LAUNCH_TEST_LISTING_DELAY", "1");
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(20);
        QCOMPARE(apply({QStringLiteral("--attach-mpi=job.77"), QStringLiteral("--subset=1,3")}), QString());
        QCOMPARE(targets(m_config->attachList()), (QStringList{"node0:1001", "node1:1003"}));
        // A second of waiting, most of it in the event loop (one turn per
        // second would give one or two).
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    }

    // A lost connection ends the wait at once: no end of the listing can
    // come from a far side that is gone. (The listing itself would take 20 s.)
    void mpiListingWaitEndsWithTheConnection()
    {
        qputenv("LAUNCH_TEST_LISTING_DELAY", "20");
        QTimer::singleShot(50, Portal::instance(), [] { emit Portal::instance()->connectionLost(); });
        QElapsedTimer clock;
        clock.start();
        apply({QStringLiteral("--attach-mpi=job.77")});
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(m_config->attachModeEnabled());
    }

    // The listing proxy turns the far signals into its own; a flag that
    // does not convert reads as false.
    void listingSignals()
    {
        RemoteProcessList listing(Portal::instance());
        QSignalSpy list(&listing, QOverload<const AttachList &>::of(&RemoteProcessList::finished));
        QSignalSpy status(&listing, QOverload<bool>::of(&RemoteProcessList::finished));
        QSignalSpy timedOut(&listing, &RemoteProcessList::timeout);
        QSignalSpy info(&listing, &RemoteProcessList::nodeInfoAvailable);
        const AttachList entries{ProcTableEntry(7, 1, "n", "/e", "h", "a:1", 0)};
        listing.dispatchSignal("finished(AttachList)", {QVariant::fromValue(entries)});
        listing.dispatchSignal("finished(bool)", {QVariant::fromValue(QPoint(1, 2))});
        listing.dispatchSignal("finished(bool)", {true});
        listing.dispatchSignal("timeout()", {});
        listing.dispatchSignal("nodeInfoAvailable(QString,QString)", {"Linux", "gdb"});
        listing.dispatchSignal("finished(int)", {1});
        QCOMPARE(list.count(), 1);
        QCOMPARE(targets(list.first().first().value<AttachList>()), QStringList{"h:7"});
        QCOMPARE(status.count(), 2);
        QCOMPARE(status.at(0).first().toBool(), false);
        QCOMPARE(status.at(1).first().toBool(), true);
        QCOMPARE(timedOut.count(), 1);
        QCOMPARE(info.first(), (QVariantList{"Linux", "gdb"}));
    }

    // Through the portal the far listing's own end arrives as both
    // finished signals.
    void listingThroughThePortal()
    {
        RemoteProcessList listing(Portal::instance());
        QVERIFY(listing.objectId() >= 0);
        QSignalSpy list(&listing, QOverload<const AttachList &>::of(&RemoteProcessList::finished));
        QSignalSpy status(&listing, QOverload<bool>::of(&RemoteProcessList::finished));
        QVERIFY(listing.initLocal());
        QVERIFY(listing.start(60).value());
        QVERIFY(TestSupport::waitForSignals(status));
        QCOMPARE(status.first().first().toBool(), true);
        QCOMPARE(list.count(), 1);
        QCOMPARE(listing.getResult().value().size(), 10);
        QCOMPARE(listing.isRunning().value(), false);
        QCOMPARE(listing.pid().value(), qint64(-1));
    }

private:
    // Parses the debugger's command line and applies it; the applier's
    // error text.
    QString apply(const QStringList &arguments)
    {
        KyrArgParser parser(QStringList{QStringLiteral("/inst/libexec/corveth.bin")} + arguments, 0);
        parser.postProcess();
        if (parser.hasError())
            return QStringLiteral("parser: ") + parser.errorText();
        KyrArgumentApplier applier(&parser, m_config.get(), false, false, nullptr);
        applier.apply();
        return applier.errorText();
    }

    TestSupport::TemporaryHome m_home;
    QTemporaryDir m_install;
    QString m_table;
    std::unique_ptr<KyrConfig> m_config;
};

CORVETH_TEST_SERVICES(TestAttachTargets, registerPortalServices(); registerRemoteServices(); registerLaunchServices();
                      registerGuiServices();
                      ServiceRegistry::add<AttachLaunchImpl>(QString::fromLatin1(SessionLaunch::farClassName));)
CORVETH_TEST_MAIN(TestAttachTargets)
#include "tst_attachtargets.moc"
