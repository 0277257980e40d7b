// The checks before a job starts (the target's architecture from the
// "file" program, the debugged starter's launcher) and the resolution of
// the attach list's host names.

#include "launchsidetesting.h"

#include "config/kyrconfig.h"
#include "protocol/exceptionbase.h"
#include "testmain.h"

#include <QDir>
#include <QHostAddress>
#include <QScopeGuard>
#include <QtTest>

using namespace LaunchSideTesting;

class TestLaunchChecks : public QObject
{
    Q_OBJECT

private slots:
    void init() { traits() = TestTraits(); }

    void architectureFromTheFileProgram_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("architecture");
        QTest::newRow("x86-64") << "ELF 64-bit LSB executable, x86-64, version 1" << int(SystemInfo::X86_64);
        QTest::newRow("first row first") << "Intel 80386 and x86-64" << int(SystemInfo::X86);
        QTest::newRow("ppc64") << "ELF 64-bit MSB executable, 64-bit PowerPC" << int(SystemInfo::Ppc64);
        QTest::newRow("ppc") << "ELF 32-bit MSB executable, PowerPC" << int(SystemInfo::Ppc);
        QTest::newRow("nothing known") << "ASCII text" << int(SystemInfo::NoArchitecture);
    }

    void architectureFromTheFileProgram()
    {
        QFETCH(QString, output);
        QFETCH(int, architecture);
        Stage stage;
        // A "file" program first on PATH that prints the output and records
        // the path it was given.
        QVERIFY(TestSupport::writeFile(stage.file(QStringLiteral("file")),
                                       QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" > \"%1\"\necho '%2'\n")
                                           .arg(stage.file(QStringLiteral("file.arg")), output)
                                           .toUtf8()));
        QFile::setPermissions(stage.file(QStringLiteral("file")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(stage.libexec()) + ':' + path);
        // A chain of two links to the target.
        QVERIFY(TestSupport::writeFile(stage.file(QStringLiteral("target")), "x"));
        QVERIFY(QFile::link(stage.file(QStringLiteral("target")), stage.file(QStringLiteral("link1"))));
        QVERIFY(QFile::link(stage.file(QStringLiteral("link1")), stage.file(QStringLiteral("link2"))));
        Session session(testConfig());
        session.system()->decideOnTargetArchitecture(stage.file(QStringLiteral("link2")));
        qputenv("PATH", path);
        QCOMPARE(int(session.system()->getTargetArchitecture()), architecture);
        QCOMPARE(readText(stage.file(QStringLiteral("file.arg"))).trimmed(), stage.file(QStringLiteral("target")));
    }

    void missingStarterLauncherIsRefused()
    {
        Stage stage;
        traits().directLaunch = true;
        Session session(testConfig());
        qputenv("MORVANE_MPIRUN", "/no/such/mpirun");
        try {
            session.system()->checkMpiRunExists();
            QFAIL("no error");
        } catch (ExceptionBase *error) {
            QCOMPARE(error->firstCode(), 5010);
            QCOMPARE(error->messages().first(), QStringLiteral("/no/such/mpirun"));
            delete error;
        }
        // A queued job from an earlier start: nothing is checked.
        traits().queueRequested = true;
        session.system()->checkMpiRunExists();
    }

    void hostNamesResolveWithoutLoopback()
    {
        Session session(testConfig());
        const AttachList list{ ProcTableEntry(1, 0, QStringLiteral("a"), QStringLiteral("/a"), QStringLiteral("localhost"), QString(), 0),
                               ProcTableEntry(2, 0, QStringLiteral("a"), QStringLiteral("/a"), QStringLiteral("localhost"), QString(), 1),
                               ProcTableEntry(3, 0, QStringLiteral("a"), QStringLiteral("/a"), QStringLiteral("10.1.2.3"), QString(), 2) };
        const AttachList resolved = session.system()->resolveHostNames(list);
        QCOMPARE(resolved.size(), 3);
        for (const ProcTableEntry &entry : resolved) {
            for (const QHostAddress &address : entry.addresses())
                QVERIFY2(!address.isLoopback(), qPrintable(address.toString()));
        }
        QVERIFY(resolved.at(2).addresses().isEmpty());
        QCOMPARE(resolved.at(2).host(), QStringLiteral("10.1.2.3"));
    }

    // The switch that turns preloading off, as the front end's one preload
    // rule and a job without MPI's launch context read it: the library the
    // configuration hands over for memory debugging is the one the launch
    // passes to the backend, and the launch context says the job takes a
    // preload exactly when the rule does, so that the start-up's check of
    // the preload never refuses what the front end prepared.
    void aJobWithoutMpiTakesThePreloadTheRuleGives_data()
    {
        QTest::addColumn<QByteArray>("skipPreloads");
        QTest::addColumn<bool>("preloaded");
        QTest::newRow("unset") << QByteArray() << true;
        QTest::newRow("off") << QByteArray("off") << true;
        QTest::newRow("on") << QByteArray("1") << false;
    }

    void aJobWithoutMpiTakesThePreloadTheRuleGives()
    {
        QFETCH(QByteArray, skipPreloads);
        QFETCH(bool, preloaded);
        Stage stage;
        if (!skipPreloads.isNull())
            qputenv("KYR_SKIP_PRELOADS", skipPreloads);
        const auto restore = qScopeGuard([] { qunsetenv("KYR_SKIP_PRELOADS"); });
        KyrConfig config(stage.file(QStringLiteral("system.conf")), stage.file(QStringLiteral("user.conf")));
        config.setMPIEnabled(false);
        config.setMemoryDebuggingEnabled(true);
        config.setMemoryDebuggingPreload(QStringLiteral("dmalloc"));
        QCOMPARE(config.preloadsLibrariesFor(false), preloaded);
        const QString library = config.memoryDebuggingPreload();
        QCOMPARE(library, preloaded ? QStringLiteral("dmalloc") : QString());

        LaunchConfig launch = testConfig();
        launch.setMpiEnabled(false);
        if (!library.isEmpty())
            launch.setPreloadLibraries({SystemInfo::sharedLibraryName(library)});
        Session session(launch);
        QCOMPARE(session.context()->getMPIVersionInfo().shouldPreloadLibraries(false), preloaded);
        const QVariantMap start = session.system()->getBroadcastInitParameters(true, false, LaunchParams(), QStringList());
        QCOMPARE(start.value(QStringLiteral("preloads")).toString(),
                 preloaded ? QStringLiteral("libdmalloc.so") : QString());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestLaunchChecks)
#include "tst_launchchecks.moc"
