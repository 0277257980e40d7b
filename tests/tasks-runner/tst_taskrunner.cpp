#include "common/tasks/backgroundtask.h"
#include "common/tasks/backgroundtaskregistry.h"
#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/backgroundtaskthread.h"
#include "common/tasks/canceller.h"
#include "common/tasks/taskservices.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "protocol/exceptionbase.h"
#include "remote/remoteservices.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <signal.h>

#include <algorithm>

// A task for the tests: its "mode" says what doTask does.
class SampleTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString mode MEMBER mMode)
    Q_PROPERTY(int count MEMBER mCount)
    Q_PROPERTY(QString script MEMBER mScript)

public:
    Q_INVOKABLE SampleTask() = default;

    static QSemaphore started;  // released when doTask begins
    static QSemaphore proceed;  // "block" mode waits for it (or a cancel)
    static QAtomicInt cancelCalls;

    void cancel() override
    {
        cancelCalls.ref();
        BackgroundTask::cancel();
    }

    QVariant doTask() override
    {
        started.release();
        if (mMode == QLatin1String("progress")) {
            emit progressUpdate(10, QStringLiteral("status"), QStringLiteral("wait"));
            emit progressUpdate(20);
            emit statusTextUpdate(QStringLiteral("only status"));
            emit pleaseWaitTextUpdate(QStringLiteral("only wait"));
            for (int i = 0; i < mCount; ++i)
                emit partialResult(i);
            return QStringLiteral("done");
        }
        if (mMode == QLatin1String("abort"))
            abortTask(QStringLiteral("reason"), QStringLiteral("details"));
        if (mMode == QLatin1String("exception"))
            throw new ExceptionBase(7, QStringLiteral("went wrong"));
        if (mMode == QLatin1String("block")) {
            while (!isCancelled() && !proceed.tryAcquire(1, 10)) {
            }
            return QStringLiteral("stopped");
        }
        if (mMode == QLatin1String("child")) {
            QProcess process;
            process.start(QStringLiteral("sh"), {QStringLiteral("-c"), mScript});
            process.waitForStarted();
            setProcess(&process);
            process.waitForFinished(-1);
            setProcess(nullptr);
            return process.exitStatus() == QProcess::CrashExit ? QStringLiteral("killed")
                                                               : QStringLiteral("exited");
        }
        return mCount;
    }

private:
    QString mMode;
    int mCount = 0;
    QString mScript;
};

QSemaphore SampleTask::started;
QSemaphore SampleTask::proceed;
QAtomicInt SampleTask::cancelCalls;

// Not a task: the registry must refuse it.
class NotATask : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE NotATask() = default;
};

class TaskRunnerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void registry();
    void threadTaskReports();
    void threadTaskAbortAndException_data();
    void threadTaskAbortAndException();
    void unknownClassAndBadProperty();
    void cancelRunningThreadTask();
    void cancelBeforeStart();
    void cancelKillsChildTree();
    void processTasks_data();
    void processTasks();
    void processTaskRefusals();
    void cancelProcessTask();
    void shutdownSilences();
    void destructorEndsEverything();
};

void TaskRunnerTest::initTestCase()
{
    BackgroundTaskRegistry::instance()->registerTask<SampleTask>();
    BackgroundTaskThread::installInRunner();
}

void TaskRunnerTest::init()
{
    SampleTask::started.acquire(SampleTask::started.available());
    SampleTask::proceed.acquire(SampleTask::proceed.available());
    SampleTask::cancelCalls = 0;
}

void TaskRunnerTest::registry()
{
    BackgroundTaskRegistry *registry = BackgroundTaskRegistry::instance();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to register \"NotATask\""));
    registry->registerTask<NotATask>();
    registry->registerTask<SampleTask>(); // twice: kept once
    // The program's own task classes are registered too: SampleTask is
    // there once, the refused class not at all, the names in order.
    const QStringList names = registry->registeredTasks();
    QCOMPARE(names.count(QStringLiteral("SampleTask")), 1);
    QVERIFY(!names.contains(QStringLiteral("NotATask")));
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(names, sorted);
    QCOMPARE(registry->create(QStringLiteral("NotATask")), nullptr);
    QCOMPARE(registry->create(QStringLiteral("Nothing")), nullptr);
    BackgroundTask *task = registry->create(QStringLiteral("SampleTask"));
    QVERIFY(task);
    QVERIFY(!task->parent());
    delete task;
}

void TaskRunnerTest::threadTaskReports()
{
    BackgroundTaskRunnerImpl runner;
    QSignalSpy progress(&runner, &BackgroundTaskRunnerImpl::progressUpdate);
    QSignalSpy partial(&runner, &BackgroundTaskRunnerImpl::partialResult);
    QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    QVERIFY(runner.doThreadTask(
        5, QStringLiteral("SampleTask"),
        {{QStringLiteral("mode"), QStringLiteral("progress")}, {QStringLiteral("count"), 3}}));
    QVERIFY(TestSupport::waitForSignals(finished));
    QCOMPARE(finished.at(0).at(0).toInt(), 5);
    QCOMPARE(finished.at(0).at(1).value<QVariant>().toString(), QStringLiteral("done"));
    QCOMPARE(finished.at(0).at(2).toBool(), true);

    QCOMPARE(progress.count(), 4);
    const QList<QVariantList> expected = {
        {5, 10, QStringLiteral("status"), QStringLiteral("wait")},
        {5, 20, QString(), QString()},
        {5, -1, QStringLiteral("only status"), QString()},
        {5, -1, QString(), QStringLiteral("only wait")},
    };
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(progress.at(i).at(0).toInt(), expected[i][0].toInt());
        QCOMPARE(progress.at(i).at(1).toInt(), expected[i][1].toInt());
        QCOMPARE(progress.at(i).at(2).toString(), expected[i][2].toString());
        QCOMPARE(progress.at(i).at(2).toString().isNull(), expected[i][2].toString().isNull());
        QCOMPARE(progress.at(i).at(3).toString().isNull(), expected[i][3].toString().isNull());
    }
    QCOMPARE(partial.count(), 3);
    QCOMPARE(partial.at(2).at(1).value<QVariant>().toInt(), 2);

    // The id is free again once finished.
    QVERIFY(runner.doThreadTask(5, QStringLiteral("SampleTask"), {}));
    QVERIFY(TestSupport::waitForSignals(finished, 2));
    QCOMPARE(finished.at(1).at(1).value<QVariant>().toInt(), 0);
}

void TaskRunnerTest::threadTaskAbortAndException_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("abort") << "abort";
    QTest::newRow("exception") << "exception";
}

void TaskRunnerTest::threadTaskAbortAndException()
{
    QFETCH(QString, mode);
    BackgroundTaskRunnerImpl runner;
    QSignalSpy aborted(&runner, &BackgroundTaskRunnerImpl::abortReport);
    QSignalSpy exception(&runner, &BackgroundTaskRunnerImpl::exceptionReport);
    QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    QSignalSpy errors(&runner, &BackgroundTaskRunnerImpl::errorReport);
    QVERIFY(runner.doThreadTask(1, QStringLiteral("SampleTask"), {{QStringLiteral("mode"), mode}}));
    QVERIFY(TestSupport::waitForSignals(finished));
    QCOMPARE(finished.at(0).at(2).toBool(), false);
    QVERIFY(!finished.at(0).at(1).value<QVariant>().isValid());
    QVERIFY(errors.isEmpty());
    if (mode == QLatin1String("abort")) {
        QCOMPARE(aborted.count(), 1);
        QCOMPARE(aborted.at(0).at(1).toString(), QStringLiteral("reason"));
        QCOMPARE(aborted.at(0).at(2).toString(), QStringLiteral("details"));
        QVERIFY(exception.isEmpty());
    } else {
        QCOMPARE(exception.count(), 1);
        const ExceptionBase e = exception.at(0).at(1).value<ExceptionBase>();
        QCOMPARE(e.firstCode(), 7);
        QCOMPARE(e.messages(), QStringList{QStringLiteral("went wrong")});
        QVERIFY(aborted.isEmpty());
    }
}

void TaskRunnerTest::unknownClassAndBadProperty()
{
    BackgroundTaskRunnerImpl runner;
    QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("(?s)Failed to create instance of class  \"Missing\".*"
                                            "Registered tasks are:.*SampleTask"));
    QVERIFY(runner.doThreadTask(1, QStringLiteral("Missing"), {}));
    QVERIFY(TestSupport::waitForSignals(finished));
    QCOMPARE(finished.at(0).at(2).toBool(), false);
    QCOMPARE(SampleTask::started.available(), 0);

    // An undeclared key and a wrong type warn each; the good key still applies.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not contain property \"bogus\""));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not contain property \"count\""));
    QVERIFY(runner.doThreadTask(
        2, QStringLiteral("SampleTask"),
        {{QStringLiteral("bogus"), 1},
         {QStringLiteral("count"), QVariant::fromValue(QStringList{QStringLiteral("x")})},
         {QStringLiteral("mode"), QStringLiteral("progress")}}));
    QVERIFY(TestSupport::waitForSignals(finished, 2));
    QCOMPARE(finished.at(1).at(1).value<QVariant>().toString(), QStringLiteral("done"));
}

void TaskRunnerTest::cancelRunningThreadTask()
{
    BackgroundTaskRunnerImpl runner;
    QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    QVERIFY(runner.doThreadTask(3, QStringLiteral("SampleTask"),
                                {{QStringLiteral("mode"), QStringLiteral("block")}}));
    QVERIFY(!runner.doThreadTask(3, QStringLiteral("SampleTask"), {}));
    QVERIFY(SampleTask::started.tryAcquire(1, 10000));
    runner.cancelTask(99); // unknown: ignored
    runner.cancelTask(3);
    QVERIFY(TestSupport::waitForSignals(finished));
    // Returned normally after a cancel: its output, but no success.
    QCOMPARE(finished.at(0).at(1).value<QVariant>().toString(), QStringLiteral("stopped"));
    QCOMPARE(finished.at(0).at(2).toBool(), false);
    QVERIFY(SampleTask::cancelCalls >= 1);
}

void TaskRunnerTest::cancelBeforeStart()
{
    // A thread object cancelled while it waits in the pool's queue: the task's
    // cancel runs before doTask, doTask still runs, the run fails.
    BackgroundTaskThread *thread = new BackgroundTaskThread(
        4, QStringLiteral("SampleTask"), {{QStringLiteral("mode"), QStringLiteral("block")}});
    QSignalSpy started(thread, &BackgroundTaskThread::taskStarted);
    QSignalSpy finished(thread, &BackgroundTaskThread::taskFinished);
    thread->cancel();
    QThreadPool::globalInstance()->start(thread);
    QVERIFY(TestSupport::waitForSignals(finished));
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    QCOMPARE(finished.at(0).at(2).value<QVariant>().toString(), QStringLiteral("stopped"));
    QVERIFY(SampleTask::cancelCalls >= 1);
    QPointer<BackgroundTaskThread> guard(thread);
    thread->release();
    QVERIFY(TestSupport::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    }));
}

void TaskRunnerTest::cancelKillsChildTree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pidFile = dir.filePath(QStringLiteral("grandchild"));
    BackgroundTaskRunnerImpl runner;
    QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    // The child starts a grandchild and waits for it; both must go.
    const QString script =
        QStringLiteral("sleep 300 & echo $! > '%1'; wait").arg(pidFile);
    QVERIFY(runner.doThreadTask(6, QStringLiteral("SampleTask"),
                                {{QStringLiteral("mode"), QStringLiteral("child")},
                                 {QStringLiteral("script"), script}}));
    QVERIFY(SampleTask::started.tryAcquire(1, 10000));
    QVERIFY(TestSupport::waitUntil([&] { return QFileInfo(pidFile).size() > 0; }));
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int grandchild = file.readAll().trimmed().toInt();
    QVERIFY(grandchild > 0);
    // The script may run before the task has recorded it as its child; a
    // cancel in that moment reaches no process, so it is repeated until the
    // task reports.
    QDeadlineTimer safety(60000);
    while (finished.isEmpty() && !safety.hasExpired()) {
        runner.cancelTask(6);
        finished.wait(200);
    }
    QVERIFY(TestSupport::waitForSignals(finished));
    QCOMPARE(finished.at(0).at(1).value<QVariant>().toString(), QStringLiteral("killed"));
    QCOMPARE(finished.at(0).at(2).toBool(), false);
    QVERIFY(TestSupport::waitUntil([&] { return ::kill(grandchild, 0) != 0; }));
}

void TaskRunnerTest::processTasks_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("normalExit");
    QTest::newRow("merged output and empty lines")
        << "sh -c \"echo one; echo; echo two >&2; exit 3\"" << QStringList{"one", "", "two"} << 3
        << true;
    QTest::newRow("no output") << "sh -c true" << QStringList() << 0 << true;
    QTest::newRow("cannot start") << "/nonexistent/program arg" << QStringList() << -1 << false;
    QTest::newRow("crash") << "sh -c \"kill -SEGV $$\"" << QStringList() << -1 << false;
}

void TaskRunnerTest::processTasks()
{
    QFETCH(QString, cmd);
    QFETCH(QStringList, output);
    QFETCH(int, exitCode);
    QFETCH(bool, normalExit);
    BackgroundTaskRunnerImpl runner;
    QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::processTaskFinished);
    QSignalSpy errors(&runner, &BackgroundTaskRunnerImpl::errorReport);
    QVERIFY(runner.doProcessTask(8, cmd));
    QVERIFY(TestSupport::waitForSignals(finished));
    QCOMPARE(finished.at(0).at(0).toInt(), 8);
    QCOMPARE(finished.at(0).at(1).toStringList(), output);
    QCOMPARE(finished.at(0).at(2).toInt(), exitCode);
    QCOMPARE(finished.at(0).at(3).toBool(), normalExit);
    // Reported once, and nothing more follows.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 1);
    QVERIFY(errors.isEmpty());
}

void TaskRunnerTest::processTaskRefusals()
{
    BackgroundTaskRunnerImpl runner;
    QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::processTaskFinished);
    QVERIFY(!runner.doProcessTask(1, QString()));
    QVERIFY(!runner.doProcessTask(1, QStringLiteral("   ")));
    QVERIFY(!runner.doThreadTask(1, QString(), {}));
    QVERIFY(runner.doProcessTask(1, QStringLiteral("sh -c \"sleep 30\"")));
    QVERIFY(!runner.doProcessTask(1, QStringLiteral("sh -c true")));
    // A thread task may use the same id as a process task.
    QSignalSpy threadFinished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    QVERIFY(runner.doThreadTask(1, QStringLiteral("SampleTask"), {}));
    QVERIFY(TestSupport::waitForSignals(threadFinished));
    runner.cancelTask(1);
    QVERIFY(TestSupport::waitForSignals(finished));
}

void TaskRunnerTest::cancelProcessTask()
{
    BackgroundTaskRunnerImpl runner;
    QSignalSpy finished(&runner, &BackgroundTaskRunnerImpl::processTaskFinished);
    QVERIFY(runner.doProcessTask(2, QStringLiteral("sh -c \"echo started; sleep 30\"")));
    runner.cancelTask(2);
    QVERIFY(TestSupport::waitForSignals(finished));
    QCOMPARE(finished.at(0).at(1).toStringList(), QStringList());
    QCOMPARE(finished.at(0).at(2).toInt(), -1);
    QCOMPARE(finished.at(0).at(3).toBool(), false);
}

void TaskRunnerTest::shutdownSilences()
{
    BackgroundTaskRunnerImpl runner;
    QSignalSpy processFinished(&runner, &BackgroundTaskRunnerImpl::processTaskFinished);
    QSignalSpy threadFinished(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
    QVERIFY(runner.doProcessTask(1, QStringLiteral("sh -c \"sleep 30\"")));
    QVERIFY(runner.doThreadTask(2, QStringLiteral("SampleTask"),
                                {{QStringLiteral("mode"), QStringLiteral("block")}}));
    QVERIFY(SampleTask::started.tryAcquire(1, 10000));
    runner.shutdown();
    QVERIFY(!runner.doProcessTask(3, QStringLiteral("sh -c true")));
    QVERIFY(!runner.doThreadTask(4, QStringLiteral("SampleTask"), {}));
    // The task sees the cancel and ends; its report is dropped.
    QVERIFY(TestSupport::waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    QTest::qWait(100);
    QVERIFY(processFinished.isEmpty());
    QVERIFY(threadFinished.isEmpty());
}

void TaskRunnerTest::destructorEndsEverything()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    auto *runner = new BackgroundTaskRunnerImpl;
    QVERIFY(runner->doProcessTask(
        1, QStringLiteral("sh -c \"echo $$ > '%1'; exec sleep 300\"").arg(pidFile)));
    QVERIFY(runner->doThreadTask(2, QStringLiteral("SampleTask"),
                                 {{QStringLiteral("mode"), QStringLiteral("block")}}));
    QVERIFY(SampleTask::started.tryAcquire(1, 10000));
    QVERIFY(TestSupport::waitUntil([&] { return QFileInfo(pidFile).size() > 0; }));
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int pid = file.readAll().trimmed().toInt();
    QVERIFY(pid > 0);
    delete runner;
    // The child is gone (reaped by its QProcess) and the thread task stopped.
    QCOMPARE(::kill(pid, 0), -1);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QVERIFY(SampleTask::cancelCalls >= 1);
}

CORVETH_TEST_SERVICES(TaskRunnerTest, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_GUILESS_MAIN(TaskRunnerTest)
#include "tst_taskrunner.moc"
