// The background task manager through its in-process runner: process tasks
// with real child processes, thread tasks on the global pool, results,
// partial results and progress by slot name, cancelling, the limit on
// running tasks and the queue, requesters that go away, far failures as
// exceptions, time-outs and the shutdown.

#include "common/tasks/backgroundtaskhandle.h"
#include "common/tasks/backgroundtaskregistry.h"
#include "common/tasks/backgroundtaskrunner.h"
#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/backgroundtaskthread.h"
#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/tasks/gui/backgroundtaskprogress.h"
#include "common/tasks/gui/backgroundtaskprogressdialog.h"
#include "common/tasks/gui/progresswidget.h"
#include "common/tasks/taskservices.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "managertesttask.h"
#include "portal/portalservices.h"
#include "protocol/replies/exception.h"
#include "remote/frontendlocalportal.h"
#include "remote/remoteservices.h"
#include "requester.h"
#include "testmain.h"
#include "modalanswers.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Reported
{
    QString codePath;
    QStringList messages;
};

QVariantMap mode(const QString &m, const QVariantMap &more = QVariantMap())
{
    QVariantMap properties = more;
    properties.insert(QStringLiteral("mode"), m);
    return properties;
}

} // namespace

class TestTaskManager : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryHome home;
    KyrConfig *config = nullptr;
    BackgroundTaskManager *manager = nullptr;
    QList<Reported> reported;
    bool shutDown = false;

    BackgroundTaskProgress *startProcess(Requester *r, const QString &command, int kind = 2,
                                         bool progress = false)
    {
        return manager->startTask(kind, command, QStringLiteral("Process"), QStringLiteral("Please wait"), r,
                                  "processDone", progress);
    }
    BackgroundTaskProgress *startThread(Requester *r, const QVariantMap &properties, int kind = 2,
                                        bool progress = false)
    {
        return manager->startTask(kind, managerTestTaskName, properties, QStringLiteral("Thread"),
                                  QStringLiteral("Please wait"), r, "threadDone", "partial", progress);
    }
    bool idle() { return TestSupport::waitUntil([this] { return manager->runningCount() == 0; }); }

private slots:
    void initTestCase()
    {
        QVERIFY(FrontendLocalPortal::install());
        BackgroundTaskRegistry::instance()->registerTask<ManagerTestTask>();
        BackgroundTaskThread::installInRunner();
        config = new KyrConfig(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"));
        manager = BackgroundTaskManager::instance();
        QCOMPARE(BackgroundTaskManager::instance(), manager);
        QVERIFY(manager->portalRunner());
        connect(manager, &BackgroundTaskManager::reportException, this,
                [this](Exception *e) { reported.append({e->codePath(), e->messages()}); });
    }

    void init() { reported.clear(); }
    void cleanup()
    {
        if (!shutDown)
            QVERIFY(idle());
    }

    void processResults_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<int>("exitcode");
        QTest::addColumn<bool>("success");
        // Empty lines are kept; no line keeps its terminator.
        QTest::newRow("printf") << QStringLiteral("printf \"a\\n\\nb\\r\\n\"") << QStringList{"a", "", "b"} << 0
                                << true;
        QTest::newRow("exit code") << QStringLiteral("sh -c \"echo out; echo err >&2; exit 3\"")
                                   << QStringList{"out", "err"} << 3 << true;
        // Quotes group words: no shell sees the text.
        QTest::newRow("no shell") << QStringLiteral("printf \"%s|\" \"a b\" ';' \"$(id)\"")
                                  << QStringList{"a b|';'|$(id)|"} << 0 << true;
        QTest::newRow("missing program") << QStringLiteral("/nonexistent/program") << QStringList() << -1 << false;
        // Refused by the runner: an immediate failed finish.
        QTest::newRow("blank command") << QStringLiteral("   ") << QStringList() << 1 << false;
    }

    void processResults()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, output);
        QFETCH(int, exitcode);
        QFETCH(bool, success);
        Requester r;
        startProcess(&r, command);
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 1; }));
        QCOMPARE(r.processResults.at(0).output, output);
        QCOMPARE(r.processResults.at(0).exitcode, exitcode);
        QCOMPARE(r.processResults.at(0).success, success);
        QCOMPARE(manager->runningCount(), 0);
    }

    void threadResultsProgressAndPartials()
    {
        Requester r;
        QSignalSpy status(manager, &BackgroundTaskManager::statusTextChanged);
        BackgroundTaskProgress *progress =
            startThread(&r, mode(QStringLiteral("progress"), {{QStringLiteral("count"), 3}}), 1, true);
        QVERIFY(progress);
        QVERIFY(progress->isRunning);
        QCOMPARE(progress->name, QStringLiteral("Thread"));
        QCOMPARE(progress->pleaseWaitText, QStringLiteral("Please wait"));
        QSignalSpy finished(progress, &ProgressObject::finished);
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 1; }));
        QCOMPARE(r.threadResults.at(0).output.toString(), QStringLiteral("done"));
        QCOMPARE(r.threadResults.at(0).success, true);
        QCOMPARE(r.partials, QVariantList({0, 1, 2}));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(progress->statusText, QStringLiteral("status one"));
        QCOMPARE(progress->pleaseWaitText, QStringLiteral("wait text"));
        QCOMPARE(progress->progress, 100);
        // The name while running, the task's status text, then null at the end.
        QVERIFY(status.count() >= 3);
        QCOMPARE(status.first().at(0).toString(), QStringLiteral("Thread"));
        QVERIFY(status.contains({QStringLiteral("status one")}));
        QVERIFY(status.last().at(0).toString().isNull());
        QVERIFY(manager->statusText().isNull());
        delete progress;

        // The default mode returns its count; an unknown class fails.
        startThread(&r, {{QStringLiteral("count"), 42}});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to create instance of class"));
        manager->startTask(2, QStringLiteral("NoSuchTask"), {}, QStringLiteral("n"), QString(), &r, "threadDone",
                           nullptr, false);
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 3; }));
        // The two run side by side: either may finish first.
        const int counted = r.threadResults.at(1).output.isValid() ? 1 : 2;
        QCOMPARE(r.threadResults.at(counted).output.toInt(), 42);
        QVERIFY(r.threadResults.at(counted).success);
        QVERIFY(!r.threadResults.at(3 - counted).output.isValid());
        QVERIFY(!r.threadResults.at(3 - counted).success);

        // No class name: refused by the runner, failed at once.
        manager->startTask(2, QString(), {}, QStringLiteral("n"), QString(), &r, "threadDone", nullptr, false);
        QCOMPARE(r.results(), 4);
        QVERIFY(!r.threadResults.at(3).output.isValid());
        QVERIFY(!r.threadResults.at(3).success);
    }

    void statusTextRules()
    {
        Requester r;
        QSignalSpy status(manager, &BackgroundTaskManager::statusTextChanged);
        BackgroundTaskProgress *p = startProcess(&r, QStringLiteral("sleep 30"), 2, true);
        QCOMPARE(manager->statusText(), QStringLiteral("Process"));
        QCOMPARE(status.count(), 1);
        BackgroundTaskRunnerImpl *runner = manager->localRunner();
        // An empty text leaves the status alone; a text is announced even
        // when unchanged.
        emit runner->progressUpdate(p->taskId, 5, QString(), QString());
        QCOMPARE(status.count(), 1);
        emit runner->progressUpdate(p->taskId, 6, QStringLiteral("busy"), QString());
        emit runner->progressUpdate(p->taskId, 7, QStringLiteral("busy"), QString());
        QCOMPARE(status.count(), 3);
        QCOMPARE(manager->statusText(), QStringLiteral("busy"));
        QCOMPARE(p->progress, 7);
        manager->cancel(p->taskId);
        QVERIFY(idle());
        QCOMPARE(status.count(), 4);
        QVERIFY(status.last().at(0).toString().isNull());
        delete p;
    }

    void numbersRunAcrossKinds()
    {
        Requester r;
        QList<int> ids;
        for (int i = 0; i < 4; ++i) {
            BackgroundTaskProgress *p = i % 2 ? startThread(&r, {}, 2, true)
                                              : startProcess(&r, QStringLiteral("printf x"), 2, true);
            ids << p->taskId;
            delete p;
        }
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 4; }));
        for (int i = 1; i < ids.size(); ++i)
            QCOMPARE(ids.at(i), ids.at(i - 1) + 1);
    }

    void cancelRunningAndQueued()
    {
        Requester r;
        // A running process task is killed and reports failure.
        BackgroundTaskProgress *p = startProcess(&r, QStringLiteral("sleep 30"), 2, true);
        QSignalSpy cancelled(p, &ProgressObject::cancelled);
        p->cancel();
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(p->pleaseWaitText, QStringLiteral("Cancelling..."));
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 1; }));
        QCOMPARE(r.processResults.at(0).success, false);
        // Once finished, cancel asks nothing and changes nothing.
        p->cancel();
        QCOMPARE(cancelled.count(), 1);
        delete p;

        // A running thread task that returns after the cancel delivers
        // its output with success false.
        p = startThread(&r, mode(QStringLiteral("wait")), 2, true);
        manager->cancel(p->taskId);
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 2; }));
        QCOMPARE(r.threadResults.at(0).output.toString(), QStringLiteral("stopped"));
        QCOMPARE(r.threadResults.at(0).success, false);
        delete p;
    }

    void finishWhileTheCancelIsAnnounced()
    {
        // A progress view runs the event loop when its task is marked
        // cancelled: the task's finish report may be handled right then
        // (the stale handle read after it shows under a memory checker).
        Requester r;
        BackgroundTaskProgress *p = startProcess(&r, QStringLiteral("sleep 30"), 2, true);
        const int id = p->taskId;
        BackgroundTaskRunnerImpl *runner = manager->localRunner();
        connect(p, &ProgressObject::cancelled, runner, [runner, id] {
            emit runner->processTaskFinished(id, {QStringLiteral("early")}, 0, true);
        });
        manager->cancel(id);
        QCOMPARE(r.processResults.size(), 1);
        QCOMPARE(r.processResults.at(0).output, QStringList{QStringLiteral("early")});
        QVERIFY(!r.processResults.at(0).success);
        QVERIFY(p->isFinished);
        QCOMPARE(manager->runningCount(), 0);
        QVERIFY(reported.isEmpty());
        delete p;
        // The child still runs in the runner: stopped here, its report finds
        // no task.
        QSignalSpy done(runner, &BackgroundTaskRunnerImpl::processTaskFinished);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("received task finished signal for an unexpected task"));
        runner->cancelTask(id);
        QVERIFY(TestSupport::waitForSignals(done));
    }

    void limitAndQueue()
    {
        Requester r;
        QList<int> sleepers;
        for (int i = 0; i < 4; ++i) {
            BackgroundTaskProgress *p = startProcess(&r, QStringLiteral("sleep 30"), 0, true);
            sleepers << p->taskId;
            delete p;
        }
        QCOMPARE(manager->runningCount(), 4);
        // Queueable kinds wait; others start whatever the count.
        BackgroundTaskProgress *queued = startProcess(&r, QStringLiteral("printf queued"), 9, true);
        BackgroundTaskProgress *queued2 = startProcess(&r, QStringLiteral("printf never"), 0, true);
        QCOMPARE(manager->queuedCount(), 2);
        QVERIFY(!queued->isRunning);
        Requester other;
        BackgroundTaskProgress *waiting = startThread(&other, mode(QStringLiteral("wait")), 6, true);
        QCOMPARE(manager->runningCount(), 5);

        // A cancelled queued task is dropped without a call.
        manager->cancel(queued2->taskId);
        QCOMPARE(manager->queuedCount(), 1);
        delete queued2;

        // Five running: one finishing leaves four, and the queue still waits.
        manager->cancel(waiting->taskId);
        QVERIFY(TestSupport::waitUntil([&] { return other.results() == 1; }));
        QCOMPARE(manager->runningCount(), 4);
        QCOMPARE(manager->queuedCount(), 1);
        delete waiting;

        // Below four, the next queued task starts.
        manager->cancel(sleepers.at(0));
        QVERIFY(TestSupport::waitUntil([&] { return r.results() >= 2; }));
        QVERIFY(TestSupport::waitUntil([&] { return queued->isFinished; }));
        bool sawQueued = false;
        for (const Requester::ProcessResult &result : r.processResults)
            sawQueued |= result.output == QStringList{QStringLiteral("queued")} && result.success;
        QVERIFY(sawQueued);
        QCOMPARE(manager->queuedCount(), 0);
        delete queued;

        manager->cancelAllOfKind(0);
        QVERIFY(idle());
        QCOMPARE(r.results(), 5);
    }

    void destroyingTheRequesterCancels()
    {
        auto *r = new Requester;
        Requester keeper;
        QList<BackgroundTaskProgress *> keep;
        for (int i = 0; i < 4; ++i)
            keep << startProcess(&keeper, QStringLiteral("sleep 30"), 0, true);
        BackgroundTaskProgress *running = startThread(r, mode(QStringLiteral("wait")), 1, true);
        BackgroundTaskProgress *queued = startProcess(r, QStringLiteral("printf late"), 9, true);
        QCOMPARE(manager->queuedCount(), 1);
        QSignalSpy cancelled(running, &ProgressObject::cancelled);
        delete r;
        // Tied once per start: marked (and announced) once per tie.
        QCOMPARE(cancelled.count(), 2);
        QCOMPARE(manager->queuedCount(), 0);
        QVERIFY(TestSupport::waitUntil([&] { return running->isFinished; }));
        QVERIFY(!queued->isRunning && !queued->isFinished);
        // Only one of a kind for one receiver.
        Requester a;
        BackgroundTaskProgress *mine = startThread(&a, mode(QStringLiteral("wait")), 8, true);
        BackgroundTaskProgress *notMine = startThread(&a, mode(QStringLiteral("wait")), 1, true);
        manager->cancelAllOfKindFor(8, &a);
        QVERIFY(mine->isCancelled);
        QVERIFY(!notMine->isCancelled);
        manager->cancelAllOfKindFor(1, &keeper);
        QVERIFY(!notMine->isCancelled);
        manager->killAllFor(&a);
        QVERIFY(notMine->isCancelled);
        manager->killAllFor(&keeper);
        QVERIFY(idle());
        QCOMPARE(a.threadResults.size(), 2);
        QVERIFY(!a.threadResults.at(0).success && !a.threadResults.at(1).success);
        qDeleteAll(keep);
        delete running;
        delete queued;
        delete mine;
        delete notMine;
    }

    void farFailuresBecomeExceptions()
    {
        Requester r;
        startThread(&r, mode(QStringLiteral("abort")));
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 1; }));
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.at(0).codePath, QStringLiteral("5083"));
        QCOMPARE(reported.at(0).messages, QStringList{QStringLiteral("reason\nDetails: details")});
        QVERIFY(!r.threadResults.at(0).success);

        startThread(&r, mode(QStringLiteral("exception")));
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 2; }));
        QCOMPARE(reported.size(), 2);
        // The far exception is the cause: its code and text come first.
        QCOMPARE(reported.at(1).codePath, QStringLiteral("7, 5081"));
        QCOMPARE(reported.at(1).messages,
                 QStringList({QStringLiteral("went wrong"), QStringLiteral("Exception encountered in task: ManagerTestTask")}));

        // Error reports, for a known and for an unknown task.
        BackgroundTaskProgress *p = startProcess(&r, QStringLiteral("sleep 30"), 2, true);
        emit manager->localRunner()->errorReport(p->taskId, QStringLiteral("f()"), QStringLiteral("m"));
        emit manager->localRunner()->errorReport(-1, QStringLiteral("g()"), QStringLiteral("n"));
        emit manager->localRunner()->exceptionReport(-1, ExceptionBase());
        QCOMPARE(reported.size(), 5);
        QCOMPARE(reported.at(2).codePath, QStringLiteral("5082"));
        QCOMPARE(reported.at(2).messages.last(),
                 QStringLiteral("Error encountered in function f() whilst operating on task: sleep 30\nDetails: m"));
        QCOMPARE(reported.at(3).messages.last(),
                 QStringLiteral("Error encountered in function g() whilst operating on an unknown task.\nDetails: n"));
        QCOMPARE(reported.at(4).codePath, QStringLiteral("5081"));
        QCOMPARE(reported.at(4).messages.last(), QStringLiteral("Exception encountered in unknown task"));
        manager->cancel(p->taskId);
        delete p;

        // Reports for numbers the manager does not know change nothing.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("received abort signal for an unexpected task"));
        emit manager->localRunner()->abortReport(999, QStringLiteral("r"), QStringLiteral("d"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("received task finished signal for an unexpected task"));
        emit manager->localRunner()->threadTaskFinished(999, QVariant(), true);
        QCOMPARE(reported.size(), 5);
    }

    // A task's abort and its end may come in either order (the portal hands
    // over a far call's notifications ahead of earlier ones): either way the
    // abort is reported once and its requester's progress object, which
    // the requester keeps, carries it.
    void anAbortReachesTheRequesterInEitherOrder_data()
    {
        QTest::addColumn<bool>("abortFirst");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("the abort, then the end") << true << QStringList{"aborted", "5083", "end"};
        QTest::newRow("the end, then the abort") << false << QStringList{"end", "5083", "aborted"};
    }

    void anAbortReachesTheRequesterInEitherOrder()
    {
        QFETCH(bool, abortFirst);
        QFETCH(QStringList, seen);
        QTemporaryDir dir;
        const QString release = dir.filePath(QStringLiteral("release"));
        Requester r;
        std::unique_ptr<BackgroundTaskProgress> progress(
            startThread(&r, mode(QStringLiteral("wait"), {{QStringLiteral("path"), release}}), 2, true));
        QVERIFY(progress);
        const int id = progress->taskId;
        // The task itself ends once the test is over, whatever its outcome.
        auto end = qScopeGuard([&release] { TestSupport::writeFile(release, "go"); });
        QStringList order;
        connect(progress.get(), &ProgressObject::aborted, this, [&order] { order << QStringLiteral("aborted"); });
        const QMetaObject::Connection reports = connect(manager, &BackgroundTaskManager::reportException, this,
                                                        [&order](Exception *e) { order << e->codePath(); });
        BackgroundTaskRunnerImpl *runner = manager->localRunner();
        const auto abort = [runner, id] { emit runner->abortReport(id, QStringLiteral("r"), QStringLiteral("d")); };
        if (abortFirst)
            abort();
        emit runner->threadTaskFinished(id, QVariant(), false);
        order << QStringLiteral("end");
        if (!abortFirst)
            abort();
        disconnect(reports);

        QCOMPARE(order, seen);
        QCOMPARE(r.threadResults.size(), 1);
        QVERIFY(!r.threadResults.at(0).success);
        QVERIFY(progress->isAborted);
        QCOMPARE(progress->abortReason, QStringLiteral("r"));
        QCOMPARE(progress->abortDetails, QStringLiteral("d"));
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.at(0).messages.last(), QStringLiteral("r\nDetails: d"));

        // The task itself ends later; its end finds no task any more.
        QSignalSpy ended(runner, &BackgroundTaskRunnerImpl::threadTaskFinished);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("received task finished signal for an unexpected task"));
        end.dismiss();
        QVERIFY(TestSupport::writeFile(release, "go"));
        QVERIFY(TestSupport::waitUntil([&ended] { return ended.count() == 1; }));
    }

    // The node scan's requester shows its abort itself: no report, which
    // would open a second box, and the progress object still carries it.
    void nodeScanAbortLeftToRequester()
    {
        Requester r;
        std::unique_ptr<BackgroundTaskProgress> progress(
            startThread(&r, mode(QStringLiteral("abort")), BackgroundTaskManager::NodeScan, true));
        QVERIFY(progress);
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 1; }));
        QVERIFY(reported.isEmpty());
        QVERIFY(progress->isAborted);
        QCOMPARE(progress->abortReason, QStringLiteral("reason"));
        QCOMPARE(progress->abortDetails, QStringLiteral("details"));
        QVERIFY(!r.threadResults.at(0).success);
    }

    void progressDialogOnTimeOut()
    {
        // The MPI wrapper kind opens its progress dialog once when its
        // time-out passes (shortened here from 30 s).
        manager->setTimeoutOverride(BackgroundTaskManager::MpiWrapper, 50);
        QTemporaryDir dir;
        const QString release = dir.filePath(QStringLiteral("release"));
        Requester r;
        startThread(&r, mode(QStringLiteral("wait"), {{QStringLiteral("path"), release}}),
                    BackgroundTaskManager::MpiWrapper);
        // The dialog runs its own event loop: watched from a timer inside it.
        QString title;
        int dialogs = 0;
        QPointer<QWidget> seen;
        QDeadlineTimer closeBy;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<BackgroundTaskProgressDialog *>(QApplication::activeModalWidget());
            if (dialog && dialog != seen) {
                seen = dialog;
                ++dialogs;
                title = dialog->windowTitle();
                // The task's end closes it; a dialog left open past that
                // is rejected, and the checks below fail.
                QFile(release).open(QIODevice::WriteOnly);
                closeBy.setRemainingTime(TestSupport::scaledTimeout(30000));
            } else if (dialog && dialog == seen && closeBy.hasExpired()) {
                dialog->reject();
            }
        });
        poll.start(10);
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 1; }));
        QCOMPARE(dialogs, 1);
        QCOMPARE(title, QStringLiteral("Thread"));
        QVERIFY(TestSupport::waitUntil([&] { return seen.isNull() || !seen->isVisible(); }));
        QVERIFY(r.threadResults.at(0).success);
        manager->setTimeoutOverride(BackgroundTaskManager::MpiWrapper, -1);
    }

    void staticCheckTimeOutBox()
    {
        manager->setTimeoutOverride(BackgroundTaskManager::StaticCodeCheck, 50);
        QVERIFY(config->showLintTimeout());
        QVERIFY(config->editorConfig()->isLintEnabled());
        Requester r;
        startProcess(&r, QStringLiteral("sleep 30"), BackgroundTaskManager::StaticCodeCheck);
        QMessageBox *box = nullptr;
        QVERIFY(TestSupport::waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                    box = b;
            }
            return box != nullptr;
        }));
        QCOMPARE(box->windowTitle(), QStringLiteral("Static Code Analysis"));
        QVERIFY(box->text().contains(QStringLiteral("(in the \"Code Viewer\" section of the Files->Options).")));
        QVERIFY(!box->isModal());
        QCheckBox *keepEnabled = box->findChild<QCheckBox *>(QStringLiteral("keepEnabled"));
        QCheckBox *keepShowing = box->findChild<QCheckBox *>(QStringLiteral("keepShowing"));
        QVERIFY(keepEnabled && keepShowing);
        // The check boxes sit under the text, not beside it.
        QLabel *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(text);
        for (QCheckBox *check : {keepEnabled, keepShowing}) {
            QVERIFY(check->isVisible());
            QCOMPARE(check->x(), text->x());
            QVERIFY(check->y() > text->geometry().bottom());
        }
        QCOMPARE(keepEnabled->text(), QStringLiteral("Keep static code checking &enabled"));
        QCOMPARE(keepShowing->text(), QStringLiteral("&Keep showing this warning in future sessions"));
        // The task keeps running while the box is up.
        QCOMPARE(manager->runningCount(), 1);
        keepShowing->setChecked(false);
        QVERIFY(!config->showLintTimeout());
        keepEnabled->setChecked(false);
        QVERIFY(!config->editorConfig()->isLintEnabled());
        box->button(QMessageBox::Ok)->click();
        // Closing with checking switched off cancels the static checks.
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 1; }));
        QVERIFY(!r.processResults.at(0).success);

        // Shown once per run: later checks get no time-out.
        config->setShowLintTimeout(true);
        config->editorConfig()->setLintEnabled(true);
        startProcess(&r, QStringLiteral("sleep 0.3"), BackgroundTaskManager::StaticCodeCheck);
        QVERIFY(TestSupport::waitUntil([&] { return r.results() == 2; }));
        bool another = false;
        for (QWidget *w : QApplication::topLevelWidgets())
            another |= qobject_cast<QMessageBox *>(w) && w->isVisible();
        QVERIFY(!another);
        manager->setTimeoutOverride(BackgroundTaskManager::StaticCodeCheck, -1);
    }

    void taskTextsAreNotMarkup()
    {
        // The progress dialog shows the task's texts as written.
        BackgroundTaskProgressDialog dialog(nullptr);
        dialog.setDetailText(QStringLiteral("<b>file</b> & more"));
        for (QLabel *label : dialog.findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);

        // An abort reason keeps in its warning box only the markup messages
        // use: any other tag and every stray character show as written.
        ProgressObject object(QStringLiteral("n"), QString(), nullptr);
        ProgressWidget widget(&object, nullptr);
        QString shown;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->close();
                TestSupport::closeIfStillOpen(box);
            }
        });
        poll.start(10);
        object.receiveAborted(QStringLiteral("<img src=x> & <b>bold</b>\nline"), QStringLiteral("d"));
        QCOMPARE(shown, QStringLiteral("&lt;img src=x&gt; &amp; <b>bold</b>\nline"));
    }

    void shutdownStopsEverything()
    {
        Requester r;
        QList<BackgroundTaskProgress *> keep;
        for (int i = 0; i < 4; ++i)
            keep << startProcess(&r, QStringLiteral("sleep 5"), 0, true);
        BackgroundTaskProgress *queued = startProcess(&r, QStringLiteral("printf q"), 9, true);
        BackgroundTaskManager::shutdown();
        shutDown = true;
        QCOMPARE(manager->queuedCount(), 0);
        // The runner is silenced: running tasks get no further report.
        QCOMPARE(manager->runningCount(), 4);
        // Nothing starts any more: a new task fails at once.
        startProcess(&r, QStringLiteral("printf x"));
        QCOMPARE(r.processResults.size(), 1);
        QCOMPARE(r.processResults.at(0).success, false);
        QVERIFY(!manager->localRunner()->doProcessTask(1000, QStringLiteral("printf x")));
        QVERIFY(!queued->isRunning);
        qDeleteAll(keep);
        delete queued;
    }

};

CORVETH_TEST_SERVICES(TestTaskManager, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_MAIN(TestTaskManager)
#include "tst_taskmanager.moc"
