// The proxy of the far task runner and the task manager through the portal:
// the proxy's refusals without a far object, its far signals, the manager's
// tasks on a remote daemon (task-daemon-peer, a scripted daemon whose real
// local portal runs the tasks), and a portal change while tasks run there.

#include "common/productversion.h"
#include "common/tasks/backgroundtaskregistry.h"
#include "common/tasks/backgroundtaskrunner.h"
#include "common/tasks/backgroundtaskthread.h"
#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/tasks/gui/backgroundtaskprogress.h"
#include "common/tasks/taskservices.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "managertesttask.h"
#include "portal/messagepipe.h"
#include "portal/portalservices.h"
#include "protocol/replies/exception.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/frontendlocalportal.h"
#include "remote/remoteconnector.h"
#include "remote/remotelaunchmanager.h"
#include "remote/remoteportal.h"
#include "remote/remoteservices.h"
#include "remote/values/remotelaunchsettings.h"
#include "requester.h"
#include "sampletool.h"
#include "testmain.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A direct transport whose far side is a task-daemon-peer playing the steps.
class TaskPeerConnector : public RemoteConnector
{
public:
    explicit TaskPeerConnector(const QStringList &steps) : m_steps(steps)
    {
        setUpPipe();
        m_stream.setProcess(&m_process);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~TaskPeerConnector() override
    {
        m_stream.close();
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QStringList connectionArguments() const override
    {
        return {QStringLiteral("ssh"), QStringLiteral("peer-host")};
    }
    QString hostName(bool) const override { return QStringLiteral("peer-host"); }
    bool start(bool) override
    {
        m_process.start(TestSupport::peerProgram(QStringLiteral("task-daemon-peer")), m_steps);
        pipe()->init(&m_stream);
        return m_process.waitForStarted(5000);
    }
    void close() override { m_stream.close(); }

private:
    QStringList m_steps;
    QProcess m_process;
    QProcessXmlStream m_stream{QStringLiteral("Test")};
};

QStringList servedSteps()
{
    return {QStringLiteral("hello \"kyr-remoted version=%1\"").arg(versionWithProtocol(RemoteDaemonProtocol)),
            QStringLiteral("serve")};
}

// A local portal that answers create-object with a fixed id and counts what
// reaches it.
class CountingPortal : public LocalPortal
{
public:
    explicit CountingPortal(int createAnswer) : answer(createAnswer) {}
    int answer;
    int invokes = 0;
    QList<int> destroyed;
    int createObject(const QString &, PortalObject *) override { return answer; }
    void destroyObject(int id) override { destroyed << id; }
    bool invoke(int id, const QString &slot, bool async, QGenericArgument a0, QGenericArgument a1,
                QGenericArgument a2, QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9) override
    {
        ++invokes;
        return LocalPortal::invoke(id, slot, async, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    }
    bool invoke(int id, const QString &slot, QGenericReturnArgument r, QGenericArgument a0, QGenericArgument a1,
                QGenericArgument a2, QGenericArgument a3, QGenericArgument a4, QGenericArgument a5,
                QGenericArgument a6, QGenericArgument a7, QGenericArgument a8, QGenericArgument a9) override
    {
        ++invokes;
        return LocalPortal::invoke(id, slot, r, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9);
    }
};

QString ownPid()
{
    return QString::number(QCoreApplication::applicationPid());
}

} // namespace

class TestTaskManagerPortal : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryHome home;
    KyrConfig *config = nullptr;
    SampleTool tool = SampleTool(QStringLiteral("kyr"))
                          .withProduct(QStringLiteral("Tavik Kyr"), QStringLiteral("Kyr"))
                          .withWork(QStringLiteral("debug"), QStringLiteral("debugging"));
    BackgroundTaskManager *manager = nullptr;
    QStringList codePaths;

    BackgroundTaskProgress *startThread(Requester *r, int kind, const QVariantMap &properties)
    {
        return manager->startTask(kind, managerTestTaskName, properties, QStringLiteral("Thread"), QString(), r, "threadDone",
                                  "partial", true);
    }

    bool connectRemote()
    {
        QSignalSpy changed(RemoteLaunchManager::instance(), &RemoteLaunchManager::connectionChanged);
        config->setRemoteLaunchEnabled(true);
        RemoteLaunchManager::instance()->setPortal(new RemotePortal(new TaskPeerConnector(servedSteps())), true);
        return TestSupport::waitForSignals(changed) && RemoteLaunchManager::isConnected();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FrontendLocalPortal::install());
        BackgroundTaskRegistry::instance()->registerTask<ManagerTestTask>();
        BackgroundTaskThread::installInRunner();
        MorvaneTool::registerTool(&tool);
        MorvaneTool::setCurrent(&tool);
        qRegisterMetaType<RemoteConnectionState::Enum>("RemoteConnectionState::Enum");
        config = new KyrConfig(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"));
        manager = BackgroundTaskManager::instance();
        connect(manager, &BackgroundTaskManager::reportException, this,
                [this](Exception *e) { codePaths << e->codePath(); });
    }

    void cleanup()
    {
        RemoteLaunchManager::instance()->turnOff();
        QVERIFY(TestSupport::waitUntil([this] { return manager->runningCount() == 0; }));
        codePaths.clear();
    }

    void proxyWithoutFarObject()
    {
        // No far object: nothing reaches the portal, nothing is destroyed.
        CountingPortal none(-1);
        auto *proxy = new BackgroundTaskRunner(&none);
        QCOMPARE(proxy->objectId(), -1);
        QVERIFY(!proxy->doProcessTask(1, QStringLiteral("printf x")).isValid());
        QVERIFY(!proxy->doThreadTask(1, managerTestTaskName, {}).isValid());
        QVERIFY(!proxy->cancelTask(1));
        QVERIFY(!proxy->shutdown());
        delete proxy;
        QCOMPARE(none.invokes, 0);
        QVERIFY(none.destroyed.isEmpty());

        // A refused creation is logged and kept; calls reach the portal,
        // which has no such object.
        CountingPortal refused(-2);
        QTest::ignoreMessage(QtWarningMsg, "BackgroundTaskRunnerImpl given object ID -2");
        proxy = new BackgroundTaskRunner(&refused);
        QVERIFY(!proxy->doProcessTask(1, QStringLiteral("printf x")).isValid());
        QCOMPARE(refused.invokes, 1);
        delete proxy;
        QCOMPARE(refused.destroyed, QList<int>{-2});
    }

    void proxyOnTheLocalPortal()
    {
        auto *portal = qobject_cast<LocalPortal *>(Portal::instance());
        QVERIFY(portal);
        auto *proxy = new BackgroundTaskRunner(portal);
        const int id = proxy->objectId();
        QVERIFY(id >= 0);
        QSignalSpy processDone(proxy, &BackgroundTaskRunner::processTaskFinished);
        QSignalSpy threadDone(proxy, &BackgroundTaskRunner::threadTaskFinished);
        QSignalSpy partial(proxy, &BackgroundTaskRunner::partialResult);
        QSignalSpy progress(proxy, &BackgroundTaskRunner::progressUpdate);
        QSignalSpy exception(proxy, &BackgroundTaskRunner::exceptionReport);

        const Maybe<bool> started = proxy->doProcessTask(7, QStringLiteral("printf \"a\\nb\""));
        QVERIFY(started.isValid() && started.value());
        QVERIFY(!proxy->doProcessTask(8, QStringLiteral("  ")).value());
        QVERIFY(TestSupport::waitForSignals(processDone));
        QCOMPARE(processDone.at(0).at(0).toInt(), 7);
        QCOMPARE(processDone.at(0).at(1).toStringList(), QStringList({"a", "b"}));
        QCOMPARE(processDone.at(0).at(3).toBool(), true);

        QVERIFY(proxy->doThreadTask(9, managerTestTaskName, {{QStringLiteral("mode"), QStringLiteral("progress")},
                                                   {QStringLiteral("count"), 2}})
                    .value());
        QVERIFY(TestSupport::waitForSignals(threadDone));
        QCOMPARE(threadDone.at(0).at(1).value<QVariant>(), QVariant(QStringLiteral("done")));
        QCOMPARE(partial.count(), 2);
        QCOMPARE(partial.at(1).at(1).value<QVariant>(), QVariant(1));
        QCOMPARE(progress.at(0).at(2).toString(), QStringLiteral("status one"));

        // Unknown signatures emit nothing; an exception argument that does
        // not convert becomes an empty one.
        proxy->dispatchSignal(QStringLiteral("noSuchSignal(int)"), {1});
        proxy->dispatchSignal(QStringLiteral("exceptionReport(int,ExceptionBase)"), {3, QStringLiteral("junk")});
        QCOMPARE(exception.count(), 1);
        QCOMPARE(exception.at(0).at(0).toInt(), 3);
        QVERIFY(exception.at(0).at(1).value<ExceptionBase>().codePath().isEmpty());

        QVERIFY(proxy->cancelTask(1234));
        QVERIFY(portal->getObjectLookup()->object(id));
        delete proxy;
        QVERIFY(!portal->getObjectLookup()->object(id));
        QCOMPARE(portal->proxy(id), nullptr);
    }

    void tasksOnTheRemoteDaemon()
    {
        QVERIFY(connectRemote());
        QVERIFY(manager->portalRunner());
        QCOMPARE(manager->portalRunner()->portal(), Portal::instance());

        Requester r;
        // The child's parent is the daemon, not this process.
        manager->startTask(2, QStringLiteral("sh -c \"echo $PPID; exit 4\""), QStringLiteral("p"), QString(), &r,
                           "processDone");
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 1; }));
        QCOMPARE(r.processResults.at(0).output.size(), 1);
        QVERIFY(r.processResults.at(0).output.at(0) != ownPid());
        QCOMPARE(r.processResults.at(0).exitcode, 4);
        QVERIFY(r.processResults.at(0).success);

        BackgroundTaskProgress *p = startThread(&r, 6, {{QStringLiteral("mode"), QStringLiteral("progress")},
                                                       {QStringLiteral("count"), 3}});
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 2; }));
        QCOMPARE(r.threadResults.at(0).output, QVariant(QStringLiteral("done")));
        QVERIFY(r.threadResults.at(0).success);
        QCOMPARE(r.partials, QVariantList({0, 1, 2}));
        QCOMPARE(p->statusText, QStringLiteral("status one"));
        delete p;

        // Far failures arrive as exceptions (an abort of any kind but the
        // node scan's, whose requester shows it itself).
        delete startThread(&r, 6, {{QStringLiteral("mode"), QStringLiteral("exception")}});
        delete startThread(&r, 2, {{QStringLiteral("mode"), QStringLiteral("abort")}});
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 4; }));
        // The two run side by side: either may be reported first.
        codePaths.sort();
        QCOMPARE(codePaths, QStringList({QStringLiteral("5083"), QStringLiteral("7, 5081")}));

        // Cancelling reaches the far side.
        p = startThread(&r, 6, {{QStringLiteral("mode"), QStringLiteral("wait")}});
        manager->cancel(p->taskId);
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 5; }));
        QCOMPARE(r.threadResults.last().output, QVariant(QStringLiteral("stopped")));
        QVERIFY(!r.threadResults.last().success);
        delete p;
    }

    void whereTasksRun_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("localSources");
        QTest::addColumn<bool>("far");
        QTest::newRow("static check") << 0 << false << true;
        QTest::newRow("static check, local sources") << 0 << true << false;
        QTest::newRow("source lines, local sources") << 8 << true << false;
        QTest::newRow("torsamp check, local sources") << 9 << true << true;
        QTest::newRow("kind 4") << 4 << false << false;
        QTest::newRow("kind 7") << 7 << false << false;
    }

    void whereTasksRun()
    {
        QFETCH(int, kind);
        QFETCH(bool, localSources);
        QFETCH(bool, far);
        QVERIFY(connectRemote());
        RemoteLaunchSettings settings = config->currentRemoteLaunchSettings();
        settings.alwaysLookForSourceFilesLocally = localSources;
        config->setCurrentRemoteLaunchSettings(settings);
        Requester r;
        manager->startTask(kind, QStringLiteral("sh -c \"echo $PPID\""), QStringLiteral("p"), QString(), &r,
                           "processDone");
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 1; }));
        QCOMPARE(r.processResults.at(0).output.size(), 1);
        QCOMPARE(r.processResults.at(0).output.at(0) != ownPid(), far);
        settings.alwaysLookForSourceFilesLocally = false;
        config->setCurrentRemoteLaunchSettings(settings);
    }

    void portalChangeFailsItsTasks()
    {
        QVERIFY(connectRemote());
        QTemporaryDir dir;
        const QString release = dir.filePath(QStringLiteral("release"));

        Requester far;
        QList<BackgroundTaskProgress *> farTasks;
        for (int i = 0; i < 3; ++i)
            farTasks << startThread(&far, 6, {{QStringLiteral("mode"), QStringLiteral("wait")}});
        // Kind 4 always runs in this process: the change leaves it alone.
        Requester local;
        BackgroundTaskProgress *localTask =
            startThread(&local, 4, {{QStringLiteral("mode"), QStringLiteral("wait")}, {QStringLiteral("path"), release}});
        // A queued check, decided for the portal runner while connected.
        Requester queued;
        manager->startTask(9, QStringLiteral("sh -c \"echo $PPID\""), QStringLiteral("q"), QString(), &queued,
                           "processDone");
        QCOMPARE(manager->runningCount(), 4);
        QCOMPARE(manager->queuedCount(), 1);

        QSignalSpy aboutToChange(RemoteLaunchManager::instance(), &RemoteLaunchManager::connectionAboutToChange);
        RemoteLaunchManager::instance()->turnOff();
        QCOMPARE(aboutToChange.count(), 1);

        // The far tasks ended as failed at once.
        QCOMPARE(far.threadResults.size(), 3);
        for (const Requester::ThreadResult &result : far.threadResults) {
            QVERIFY(!result.output.isValid());
            QVERIFY(!result.success);
        }
        for (BackgroundTaskProgress *p : farTasks)
            QVERIFY(p->isFinished);
        // The queued task started on the new portal runner: this process's.
        QVERIFY(TestSupport::waitUntil([&] { return queued.results() == 1; }));
        QCOMPARE(queued.processResults.at(0).output, QStringList{ownPid()});
        QVERIFY(queued.processResults.at(0).success);
        QCOMPARE(manager->queuedCount(), 0);

        // The in-process task still runs and reports.
        QVERIFY(localTask->isRunning && !localTask->isFinished);
        QFile(release).open(QIODevice::WriteOnly);
        QVERIFY(TestSupport::waitUntil([&] { return local.results() == 1; }));
        QVERIFY(local.threadResults.at(0).success);
        QCOMPARE(far.threadResults.size(), 3);
        qDeleteAll(farTasks);
        delete localTask;
    }
};

CORVETH_TEST_SERVICES(TestTaskManagerPortal, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_MAIN(TestTaskManagerPortal)
#include "tst_taskmanagerportal.moc"
