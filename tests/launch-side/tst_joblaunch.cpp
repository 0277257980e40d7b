// The backend daemons' arguments and environment, the start of the job
// through a launch handler that runs a recording launcher script, the
// bridge of the launcher's output, the precise errors of a failed start and
// the process-table poll.

#include "launchsidetesting.h"

#include "launch/sessiondetails.h"
#include "launch/streambridges.h"
#include "protocol/exceptionbase.h"
#include "protocol/replies/initsucceededresponse.h"
#include "testmain.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace LaunchSideTesting;
using launch::internal::LaunchContextImpl;
using launch::internal::LSystem2Impl;
using launch::internal::SessionDetails;

namespace {

const QString cookie = QString::fromLatin1(Stage::cookieText);

// A session whose tree server has reported the session file and is
// running (the accepting script).
struct StartedSession
{
    explicit StartedSession(Stage &stage, const LaunchConfig &config = testConfig()) : session(config)
    {
        stage.useTreeServerScript(QStringLiteral("treeserver-ok.script"), 4242);
        ok = session.system()->initFileNames()
            && session.system()->startTreeServer({ 4242 }, QString(), QString(), QString());
    }
    Session session;
    bool ok = false;
};

// The text of the reply's parameter of that name (null when absent).
QString parameterText(const QString &reply, const QString &name)
{
    QDomDocument document;
    document.setContent(reply);
    for (QDomElement child = document.documentElement().firstChildElement(QStringLiteral("parameter")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("parameter"))) {
        if (child.attribute(QStringLiteral("name")) == name)
            return child.text();
    }
    return QString();
}

QString valueAfter(const QStringList &list, const QString &key)
{
    const int at = list.indexOf(key);
    return at >= 0 && at + 1 < list.size() ? list.at(at + 1) : QString();
}

} // namespace

class TestJobLaunch : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        for (const char *name : { "NO_SESSION_COOKIE", "RUN_WITHOUT_DEBUGGER", "IGNORE_MPI_OUTPUT", "DEBUG" })
            TestSupport::unsetSwitch(name);
        traits() = TestTraits();
    }

    void daemonArgumentsNeverCarryTheCookie()
    {
        Stage stage;
        StartedSession started(stage);
        QVERIFY(started.ok);
        const QStringList arguments = started.session.system()->getKyrDebuggerArguments();
        QCOMPARE(arguments.mid(0, 8), (QStringList{ "--kyrhost", "node1,node2", "--kyrport", "4242", "--kyrsession",
                                                    "7", "--kyrsessionfile", stage.sessionFile() }));
        QCOMPARE(valueAfter(arguments, QStringLiteral("--kyrsessioncookiefile")),
                 stage.sessionFile() + QStringLiteral(".cookie"));
        QVERIFY(!arguments.contains(QStringLiteral("--kyrsessioncookie")));
        QVERIFY(!arguments.join(QLatin1Char(' ')).contains(cookie));

        const QStringList environment = started.session.system()->getKyrDebuggerEnvironment();
        QVERIFY(environment.contains(QStringLiteral("MORVANE_SESSION_COOKIE=") + cookie));
        QVERIFY(environment.contains(QStringLiteral("MORVANE_SESSION=7")));
        const QString switches = arguments.join(QLatin1Char(' '));
        QVERIFY(environment.contains(QStringLiteral("MORVANE_DEBUGGER_ARGUMENTS=") + switches));
        QVERIFY(environment.contains(QStringLiteral("MORVANE_DEBUGGER_OPTIONS=") + switches));
    }

    void sharedDirectoryReplacesTheCookieFile()
    {
        Stage stage;
        LaunchConfig config = testConfig();
        config.setSharedDirectory(stage.file(QString()));
        StartedSession started(stage, config);
        QVERIFY(started.ok);
        const QStringList arguments = started.session.system()->getKyrDebuggerArguments();
        QVERIFY(!arguments.contains(QStringLiteral("--kyrsessioncookiefile")));
        QVERIFY(arguments.contains(QStringLiteral("--kyrshareddirectory")));
        QVERIFY(started.session.system()->getKyrDebuggerEnvironment().contains(
            QStringLiteral("MORVANE_SESSION_COOKIE=") + cookie));
    }

    // The prelaunch check stores a shared directory under home as
    // "$HOME/..."; the launch here reads every stored form as the home
    // folder's: the daemons' and the tree server's arguments, the session's
    // files and the out-of-memory marker.
    void aSharedDirectoryUnderHomeIsTheHomeFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("$HOME") << "$HOME/shared/run";
        QTest::newRow("${HOME}") << "${HOME}/shared/run";
        QTest::newRow("%HOME%") << "%HOME%/shared/run";
        QTest::newRow("~") << "~/shared/run";
    }
    void aSharedDirectoryUnderHomeIsTheHomeFolder()
    {
        QFETCH(QString, stored);
        Stage stage;
        QVERIFY(QDir::home().mkpath(QStringLiteral("shared/run")));
        const QString real = QDir(QDir::home().filePath(QStringLiteral("shared/run"))).canonicalPath();
        LaunchConfig config = testConfig();
        config.setSharedDirectory(stored);
        StartedSession started(stage, config);
        QVERIFY(started.ok);
        QCOMPARE(valueAfter(stage.treeServerArguments(), QStringLiteral("--shareddirectory")), real);
        QCOMPARE(valueAfter(started.session.system()->getKyrDebuggerArguments(), QStringLiteral("--kyrshareddirectory")),
                 real);
        SessionDetails *record = started.session.context()->sessionDirectories();
        QVERIFY(record);
        const QString topology = record->topologyFile(true);
        QCOMPARE(topology, real + QStringLiteral("/.morvane/session/") + QFileInfo(topology).fileName());
        QVERIFY(QFileInfo(real + QStringLiteral("/.morvane/session")).isDir());

        const QString marker = real + QStringLiteral("/.morvane/out_of_memory");
        QVERIFY(TestSupport::writeFile(marker, "oom"));
        QVERIFY(started.session.system()->wasBackendOutOfMemory());
        QVERIFY(!QFile::exists(marker));
    }

    void offlineEnvironmentTakesTheTargetDisplay()
    {
        Session session(testConfig());
        qputenv("MORVANE_OFFLINE", "1");
        const QStringList result = session.system()->getEnvironment(
            { QStringLiteral("PATH=/base"), QStringLiteral("DISPLAY=:9"), QStringLiteral("MORVANE_TARGET_XAUTHORITY=/x") });
        qunsetenv("MORVANE_OFFLINE");
        QCOMPARE(result.first(), QStringLiteral("PATH=/base"));
        QVERIFY(!result.join(QLatin1Char('\n')).contains(QLatin1String("DISPLAY=")));
        QVERIFY(result.contains(QStringLiteral("XAUTHORITY=/x")));
    }

    void jobStartsThroughTheLauncherWithTheCookieInItsEnvironmentOnly()
    {
        Stage stage;
        StartedSession started(stage);
        QVERIFY(started.ok);
        LSystem2Impl *system = started.session.system();
        StubLaunchHandler::daemonEnvironment = system->getKyrDebuggerEnvironment();
        QSignalSpy output(started.session.context(), &LaunchContextImpl::receiveOutput);
        system->launch(LaunchParams(), QStringList());
        QVERIFY(system->outputBridgeObject());
        QVERIFY(TestSupport::waitUntil([&] {
            return readText(stage.file(QStringLiteral("launcher.env"))).contains(QLatin1String("MORVANE_HOST="));
        }));
        QVERIFY(TestSupport::waitUntil([&] { return output.count() >= 2; }));

        const QString argv = readText(stage.file(QStringLiteral("launcher.argv")));
        QVERIFY(argv.contains(QLatin1String("--kyrsessionfile\n") + stage.sessionFile()));
        QVERIFY2(!argv.contains(cookie), qPrintable(argv));
        QVERIFY(readText(stage.file(QStringLiteral("launcher.env"))).contains(QStringLiteral("MORVANE_SESSION_COOKIE=") + cookie));

        QStringList channels;
        for (const QList<QVariant> &chunk : qAsConst(output)) {
            QCOMPARE(chunk.at(0).toString(), QStringLiteral("mpirun"));
            channels << chunk.at(1).toString() + QLatin1Char(':') + chunk.at(3).toString().trimmed();
        }
        QVERIFY(channels.contains(QStringLiteral("output:launcher says hello")));
        QVERIFY(channels.contains(QStringLiteral("error:launcher complains")));
    }

    void runWithoutDebuggerDoesNotLaunch()
    {
        Stage stage;
        StartedSession started(stage);
        QVERIFY(started.ok);
        qputenv("KYR_RUN_WITHOUT_DEBUGGER", "1");
        const int before = StubLaunchHandler::launches;
        started.session.system()->launch(LaunchParams(), QStringList());
        qunsetenv("KYR_RUN_WITHOUT_DEBUGGER");
        QCOMPARE(StubLaunchHandler::launches, before);
    }

    void failedStartNamesTheLauncher()
    {
        Stage stage;
        StartedSession started(stage);
        QVERIFY(started.ok);
        qputenv("MORVANE_MPIRUN", QFile::encodeName(stage.file(QStringLiteral("no-such-launcher"))));
        try {
            started.session.system()->launch(LaunchParams(), QStringList());
            QFAIL("the launch did not fail");
        } catch (ExceptionBase *error) {
            QCOMPARE(error->firstCode(), 5010);
            QCOMPARE(error->messages().first(), stage.file(QStringLiteral("no-such-launcher")));
            delete error;
        }
        qputenv("MORVANE_MPIRUN", QFile::encodeName(stage.file(QStringLiteral("missing/corveth-backend"))));
        try {
            started.session.system()->launch(LaunchParams(), QStringList());
            QFAIL("the launch did not fail");
        } catch (ExceptionBase *error) {
            QCOMPARE(error->firstCode(), 5011);
            QCOMPARE(error->messages().first(), QStringLiteral("Could not find corveth-backend."));
            delete error;
        }
    }

    void processTableBecomesAnInitSucceededReply_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("entries");
        QTest::newRow("two processes") << TestSupport::fixtureText(QStringLiteral("launch-side/proctable-two.txt")) << 2;
        QTest::newRow("empty table") << QStringLiteral("0\n") << 0;
    }

    void processTableBecomesAnInitSucceededReply()
    {
        QFETCH(QString, table);
        QFETCH(int, entries);
        Stage stage;
        traits().procTable = true;
        StartedSession started(stage);
        QVERIFY(started.ok);
        QVERIFY(started.session.system()->hasExperimentalProctableSupport());
        QVERIFY(started.session.system()->getKyrDebuggerEnvironment().contains(
            QStringLiteral("MORVANE_STARTUP_PROCTABLE_FILE=") + stage.sessionFile() + QStringLiteral(".proctable")));
        QSignalSpy messages(started.session.system(), &LSystem2Impl::receiveMessage);
        started.session.system()->launch(LaunchParams(), QStringList());
        QVERIFY(TestSupport::writeFile(stage.sessionFile() + QStringLiteral(".proctable"), table.toUtf8()));
        QVERIFY(TestSupport::waitForSignals(messages));
        const QString text = messages.first().first().toString();

        InitSucceededResponse reply;
        QVERIFY(reply.parse(text));
        QCOMPARE(reply.processEntries().size(), 1);
        QCOMPARE(reply.processEntries().first().pid, -1);
        QCOMPARE(reply.processEntries().first().rank, -1);
        QCOMPARE(parameterText(text, QStringLiteral("is_mpi_starter")), QStringLiteral("yes"));
        QCOMPARE(text.count(QLatin1String("<item ")), entries);
        if (entries) {
            // The attributes of an item, in whatever order the writer puts them.
            const QRegularExpression item(QStringLiteral("<item [^>]*/>"));
            QStringList items;
            for (auto match = item.globalMatch(text); match.hasNext();)
                items << match.next().captured(0);
            const QString second = items.value(1);
            for (const char *attribute : { "index=\"1\"", "host=\"node2\"", "pid=\"4712\"",
                                           "executable=\"/opt/app/bin/solver\"", "name=\"solver\"" })
                QVERIFY2(second.contains(QLatin1String(attribute)), qPrintable(second));
            QCOMPARE(reply.executable(), QStringLiteral("/opt/app/bin/solver"));
        } else {
            QVERIFY(reply.executable().isEmpty());
        }
        // One reply only: the poll's timer is gone.
        QVERIFY(TestSupport::waitUntil([&] {
            return started.session.system()->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
        }));
        QCOMPARE(messages.count(), 1);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestJobLaunch)
#include "tst_joblaunch.moc"
