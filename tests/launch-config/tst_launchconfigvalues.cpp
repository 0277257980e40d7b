// The launch configuration copied, streamed, queried and expanded, and the
// connection targets in their stream form.

#include "common/productpaths.h"
#include "common/syscalls.h"
#include "common/wirestream.h"
#include "launch/values/connectiontarget.h"
#include "launch/values/launchconfig.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QTest>

#include <utility>

namespace {

QByteArray streamed(const LaunchConfig &config)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << config;
    return bytes;
}

LaunchConfig sampleConfig()
{
    LaunchConfig config;
    config.setApplication(QStringLiteral("/work/a.out"));
    config.setArguments(QStringLiteral("-x 1"));
    config.setMpiEnabled(true);
    config.setMpiName(QStringLiteral("openmpi"));
    config.setInputFile(QStringLiteral("/work/in"));
    config.setInputFileEnabled(true);
    config.setNodeMap({{QStringLiteral("n1"), true}, {QStringLiteral("n2"), false}});
    config.setQueueTemplateVariables({{QStringLiteral("WALL"), QStringLiteral("10")}});
    config.setSharedDirectory(QStringLiteral("/shared"));
    config.setCopyFiles(false);
    config.setExpressLaunchMode(true);
    config.setExpressMpiRun(QStringLiteral("mpiexec"));
    config.setExpressMpiArguments({QStringLiteral("-n"), QStringLiteral("4")});
    config.setAttachList(AttachList() << ProcTableEntry(7, 1, QStringLiteral("a.out"), QStringLiteral("/work/a.out"),
                                                        QStringLiteral("n1"), QStringLiteral("n1:7"), 0));
    config.setPreloadLibraries({QStringLiteral("libsampler.so")});
    config.setDelayedPreloads({QStringLiteral("libdelayed.so")});
    config.setOfflineFrames(3);
    return config;
}

} // namespace

class TestLaunchConfigValues : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { sc_unsetenv("KYR_NO_SESSION_COOKIE"); }

    void defaultsStreamBackEqual()
    {
        const LaunchConfig defaults;
        QCOMPARE(defaults.mpiName(), QStringLiteral("auto"));
        QCOMPARE(defaults.sharedDirectory(), QStringLiteral("~"));
        QVERIFY(defaults.useSessionCookies());
        for (const LaunchConfig &config : {defaults, sampleConfig()}) {
            QByteArray bytes = streamed(config);
            QDataStream in(&bytes, QIODevice::ReadOnly);
            LaunchConfig back;
            in >> back;
            QCOMPARE(in.status(), QDataStream::Ok);
            QVERIFY(in.atEnd());
            QVERIFY(back == config);
        }
    }

    // Items 10 and 11 are the input-file flag, then its name.
    void streamOrderPutsTheInputFlagFirst()
    {
        QByteArray bytes = streamed(sampleConfig());
        QDataStream in(&bytes, QIODevice::ReadOnly);
        QString application, arguments, mpiName, mpiRun, commWorld, inputFile;
        bool mpiEnabled = false, overrideMpiRun = true, inputFileEnabled = false;
        QStringList mpiArguments;
        QMap<QString, bool> nodes;
        in >> application >> arguments >> mpiEnabled >> mpiName >> overrideMpiRun >> mpiRun >> mpiArguments
            >> commWorld >> nodes >> inputFileEnabled >> inputFile;
        QCOMPARE(application, QStringLiteral("/work/a.out"));
        QCOMPARE(mpiName, QStringLiteral("openmpi"));
        QCOMPARE(nodes.size(), 2);
        QVERIFY(inputFileEnabled);
        QCOMPARE(inputFile, QStringLiteral("/work/in"));
    }

    void truncatedStreamLeavesTheConfigurationAlone()
    {
        const QByteArray bytes = streamed(sampleConfig());
        QByteArray cut = bytes.left(bytes.size() - 2);
        QDataStream in(&cut, QIODevice::ReadOnly);
        LaunchConfig target;
        target.setApplication(QStringLiteral("/mine"));
        in >> target;
        QVERIFY(in.status() != QDataStream::Ok);
        QCOMPARE(target.application(), QStringLiteral("/mine"));
    }

    // Assignment takes the launch-time state only; a configuration handed
    // over as a vanishing value (a portal's result) is taken whole.
    void assignmentKeepsOrTakesThePersistentPart()
    {
        LaunchConfig target;
        target.setMpiName(QStringLiteral("mine"));
        const LaunchConfig source = sampleConfig();
        target = source;
        QCOMPARE(target.mpiName(), QStringLiteral("mine"));
        QCOMPARE(target.application(), QString());
        QCOMPARE(target.attachList().size(), 1);
        QVERIFY(target.expressLaunchMode());

        LaunchConfig moved;
        moved.setMpiName(QStringLiteral("mine"));
        LaunchConfig temporary = source;
        moved = std::move(temporary);
        QVERIFY(moved == source);
        const LaunchConfig copy(source);
        QVERIFY(copy == source);
    }

    void derivedAnswers()
    {
        LaunchConfig config = sampleConfig();
        config.setMpiRun(QStringLiteral("mpirun"));
        config.setMpiArguments({QStringLiteral("-v")});
        QCOMPARE(config.mpiRun(0), QStringLiteral("mpirun"));
        QCOMPARE(config.mpiArguments(2), (QStringList{"-n", "4"}));
        QVERIFY(config.mpiArguments(3).isEmpty());
        QVERIFY(config.mpiRun(-1).isEmpty());
        config.setSingleProcessMode(true);
        QVERIFY(config.isMpiJob());
        config.setExpressLaunchMode(false);
        QVERIFY(!config.isMpiJob());
        QCOMPARE(config.mpiArguments(2), (QStringList{"-v"}));
        QCOMPARE(config.programArguments(), (QStringList{"-x", "1"}));
    }

    void pythonTraceMarker_data()
    {
        QTest::addColumn<bool>("express");
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("expressArguments");
        QTest::addColumn<bool>("uses");
        QTest::newRow("a word of its own") << false << "a %morvane_python_debug% b" << QStringList() << true;
        QTest::newRow("joined to an option") << false << "--trace=%morvane_python_debug%" << QStringList() << false;
        QTest::newRow("other case") << false << "%MORVANE_PYTHON_DEBUG%" << QStringList() << false;
        QTest::newRow("express arguments")
            << true << "" << QStringList{"-n", "2", "%morvane_python_debug%"} << true;
        QTest::newRow("express ignores program arguments")
            << true << "%morvane_python_debug%" << QStringList{"-n", "2"} << false;
    }

    void pythonTraceMarker()
    {
        QFETCH(bool, express);
        QFETCH(QString, arguments);
        QFETCH(QStringList, expressArguments);
        QFETCH(bool, uses);
        LaunchConfig config;
        config.setExpressLaunchMode(express);
        config.setArguments(arguments);
        config.setExpressMpiArguments(expressArguments);
        QCOMPARE(config.usesPythonDebugTrace(), uses);
    }

    void expansionOnTheLaunchSide()
    {
        TestSupport::TemporaryHome home;
        qputenv("LAUNCH_CONFIG_TEST_DIR", "/opt/x");
        const QString trace = ProductPaths::instance()->installationDirectory()
            + QStringLiteral("/share/python-debug/morvane_kyr_trace.py");
        LaunchConfig config;
        config.setApplication(QStringLiteral("%LAUNCH_CONFIG_TEST_DIR%/a.out"));
        config.setArguments(QStringLiteral("%morvane_python_debug% --in=%LAUNCH_CONFIG_TEST_DIR%"));
        config.setExpressMpiArguments({QStringLiteral("%morvane_python_debug%"), QStringLiteral("%LAUNCH_CONFIG_TEST_DIR%")});
        config.setCommWorld(QStringLiteral("%LAUNCH_CONFIG_TEST_DIR%"));
        config.expand();
        qunsetenv("LAUNCH_CONFIG_TEST_DIR");
        QCOMPARE(config.application(), QStringLiteral("/opt/x/a.out"));
        QCOMPARE(config.arguments(), trace + QStringLiteral(" --in=/opt/x"));
        QCOMPARE(config.expressMpiArguments(), (QStringList{trace, "%LAUNCH_CONFIG_TEST_DIR%"}));
        QCOMPARE(config.commWorld(), QStringLiteral("%LAUNCH_CONFIG_TEST_DIR%"));
        // The default shared directory is the home directory, made canonical.
        QCOMPARE(config.sharedDirectory(), QDir(home.path()).canonicalPath());

        LaunchConfig below;
        below.setSharedDirectory(QStringLiteral("~/not-there"));
        below.expand();
        QCOMPARE(below.sharedDirectory(), home.path() + QStringLiteral("/not-there"));
    }

    void sessionCookieSwitch_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("unset") << QByteArray() << true;
        QTest::newRow("no") << QByteArray("no") << true;
        QTest::newRow("0") << QByteArray("0") << true;
        QTest::newRow("1") << QByteArray("1") << false;
    }

    void sessionCookieSwitch()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, enabled);
        if (!value.isNull())
            qputenv("KYR_NO_SESSION_COOKIE", value);
        LaunchConfig config;
        QCOMPARE(config.sessionCookiesEnabled(), enabled);
        config.setUseSessionCookies(false);
        QVERIFY(!config.sessionCookiesEnabled());
    }

    void connectionTargets()
    {
        ConnectionTarget target;
        QVERIFY(target.host().isNull());
        QCOMPARE(target.toString(), QStringLiteral(":0"));
        target.port = 4242;
        QVERIFY(!target.isComplete());
        target.hostNames = QStringList{"a", "b"};
        target.text = QStringLiteral("secret");
        QVERIFY(target.isComplete());
        QCOMPARE(target.toString(), QStringLiteral("a:4242"));
        QCOMPARE(target.toArguments(), (QStringList{"tcp", "a", "b", "4242"}));
        QCOMPARE(target.authSettings().cookie(), QByteArray("secret"));

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << target;
        }
        // Hosts, a 16-bit port, the cookie.
        QByteArray expected;
        {
            QDataStream out(&expected, QIODevice::WriteOnly);
            out << QStringList{"a", "b"} << quint16(4242) << QStringLiteral("secret");
        }
        QCOMPARE(bytes, expected);
        QDataStream in(&bytes, QIODevice::ReadOnly);
        ConnectionTarget back;
        in >> back;
        QVERIFY(back == target);

        QByteArray cut = bytes.left(bytes.size() - 1);
        QDataStream short_(&cut, QIODevice::ReadOnly);
        ConnectionTarget untouched;
        short_ >> untouched;
        QVERIFY(untouched == ConnectionTarget());

        target.reset();
        QVERIFY(target == ConnectionTarget());
        QCOMPARE((SshTarget{"h", "u", "k", "p"}).toArguments(), (QStringList{"ssh", "h", "u", "k", "p"}));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestLaunchConfigValues)
#include "tst_launchconfigvalues.moc"
