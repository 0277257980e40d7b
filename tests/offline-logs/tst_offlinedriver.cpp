/*
 * Tests the singleton driver that runs an unattended debugging session: how it hands messages and
 * stops to registered logs, waits for an idle job before playing it again or ending the session,
 * takes snapshots and answers message boxes. Most tests build a model session, emit the idle
 * watcher's signals by hand or let a scripted far side answer commands, and then compare what was
 * logged, sent or signalled. The driver outlives each test, so init() and cleanup() put its flags,
 * snapshot state, idle watcher and argument parser back, while each test takes its own logs out
 * again. A log on a test's stack has to be removed before it goes out of scope.
 */
#include "gui/offlinesupport.h"
#include "testmain.h"

#include "config/argparser.h"
#include "debugger/model/idlewatcher.h"
#include "protocol/commands/command.h"
#include "protocol/replies/stopresponse.h"
#include "gui/logbookevent.h"
#include "gui/messageboxes.h"
#include "gui/offlinelog.h"
#include "gui/offlinewatchdog.h"
#include "modelsession.h"
#include "offlinetesting.h"
#include "sampletool.h"
#include "testsupport.h"

#include <QDialog>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace TestSupport;

namespace {

// A call counter for the invoke tests. The slot is named through SLOT(hit()), a lookup by string
// at run time, so the class needs Q_OBJECT and hit() has to stay a slot.
class Receiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void hit() { ++calls; }
};

// The session's idle watcher as the main GUI makes it, over the model's
// idle status, handed to the driver.
struct WatchedSession
{
    explicit WatchedSession(int processes) : session(processes, true)
    {
        QObject::connect(session.system.get(), &VSystem2::updateIdleStatus, &watcher, &IdleWatcher::updateLater);
        OfflineSupport::instance()->setIdleWatcher(&watcher);
    }
    // The driver holds a pointer to the watcher, so it is cleared here, in the destructor body,
    // before the members are destroyed.
    ~WatchedSession() { OfflineSupport::instance()->setIdleWatcher(nullptr); }

    // Member order matters. The variable is set before the session and the watcher are
    // constructed, and destruction runs backwards: watcher, session, then the environment.
    ScopedEnv idleDelay{"KYR_IDLE_DELAY", "10"};
    ModelSession session;
    IdleWatcher watcher;
};

int countOf(const QStringList &names, const QString &name)
{
    return int(std::count(names.cbegin(), names.cend(), name));
}

} // namespace

class TestOfflineDriver : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyEventReachesEveryLog();
    void stopsRelogged();
    void progressWaitsForAQuietJob();
    void progressEndsTheSessionWhenAsked();
    void progressWithoutGroupOrWatcher();
    void interactiveRunIsNotDriven();
    void invokeWhenNotBusy();
    void snapshots();
    void unattendedRunResumesAfterEachStop();
    void watchdogEndsABlockedRun();
    void messageBoxFunctions_data();
    void messageBoxFunctions();
};

// QtTest runs this before each test, and before each data row. The parser given false stands for
// an unattended run; interactiveRunIsNotDriven replaces it with one given true.
void TestOfflineDriver::init()
{
    ArgParser::setInstance(new RunModeParser(false));
    OfflineSupport *offline = OfflineSupport::instance();
    offline->setAutoPlay(true);
    offline->setKillRequested(false);
    offline->stopSnapshot();
}

// Runs after a failed test too, where a failing QCOMPARE has returned from the test function
// early, so nothing here depends on how far the test got.
void TestOfflineDriver::cleanup()
{
    OfflineSupport::instance()->setIdleWatcher(nullptr);
    OfflineSupport::instance()->stopSnapshotTimer();
    ArgParser::setInstance(nullptr);
}

void TestOfflineDriver::everyEventReachesEveryLog()
{
    RecordingLog first;
    RecordingLog second;
    OfflineSupport *offline = OfflineSupport::instance();
    offline->registerLog(&first);
    offline->registerLog(&second);
    // Registering a log a second time is not filtered out: the first log is now entered twice and
    // gets the one message twice, the second log once.
    offline->registerLog(&first);
    const LogMessage message(LogMessage::MsgBoxWarning, QStringLiteral("hello"));
    OfflineSupport::log(&message);
    QCOMPARE(first.messages.size(), 2);
    QCOMPARE(second.messages.size(), 1);
    // One removal takes out both entries of the first log, so its count stays at 2 for the next
    // message while the second log goes from 1 to 2.
    QVERIFY(offline->removeLog(&first));
    QCOMPARE(offline->logs().count(&first), 0);
    OfflineSupport::log(&message);
    QCOMPARE(first.messages.size(), 2);
    QCOMPARE(second.messages.size(), 2);
    QVERIFY(offline->removeLog(&second));
    // No log: nothing happens.
    OfflineSupport::log(&message);

    // A log that an earlier log's handler destroys during the dispatch is
    // skipped, not called.
    class DestroyingLog : public RecordingLog
    {
    public:
        // Deleted on the first message and then set to null, so that a later message deletes
        // nothing.
        RecordingLog *victim = nullptr;
        void logMessage(const LogMessage &m) override
        {
            RecordingLog::logMessage(m);
            delete victim;
            victim = nullptr;
        }
    };
    DestroyingLog destroying;
    // QPointer turns null when the object is destroyed, which is how the test sees the deletion.
    // The raw pointer in the destroying log is what deletes it.
    QPointer<RecordingLog> victim = new RecordingLog;
    destroying.victim = victim.data();
    // The destroying log goes in first, so its handler runs while the victim is still waiting for
    // its turn in the same dispatch.
    offline->registerLog(&destroying);
    offline->addLog(victim.data());
    OfflineSupport::log(&message);
    QVERIFY(victim.isNull());
    QCOMPARE(destroying.messages.size(), 1);
    // The flush comes after the victim's death, so it too has to cope with a log that was
    // destroyed while registered.
    offline->flushAll();
    QVERIFY(offline->removeLog(&destroying));
}

void TestOfflineDriver::stopsRelogged()
{
    class StopLog : public OfflineLog
    {
    public:
        StopLog() { setStopMode(MergeAndReportStops); }
        void logStop(const LogStop &stop) override { reports << stop.ranks().toString(); }
        QString contentsText() const override { return QString(); }
        QStringList reports;
    } log;
    OfflineSupport *offline = OfflineSupport::instance();
    offline->registerLog(&log);
    LogStop stop(QStringLiteral("<what> stopped"), ProcessSet(QStringLiteral("0-1")));
    OfflineSupport::log(&stop);
    // Rank 1 belongs to the logged stop of ranks 0-1, so that whole stop is reported again. Rank 4
    // belongs to none and adds nothing, which leaves two equal reports: one from log() and one
    // from here.
    offline->relogStopsOfProcess(1);
    offline->relogStopsOfProcess(4);
    QCOMPARE(log.reports, (QStringList{"0-1", "0-1"}));
    offline->removeLog(&log);
}

void TestOfflineDriver::progressWaitsForAQuietJob()
{
    WatchedSession s(2);
    OfflineSupport *offline = OfflineSupport::instance();
    QTimer *timer = offline->progressTimer();
    QCOMPARE(timer->interval(), 1500);
    QVERIFY(timer->isSingleShot());
    QSignalSpy played(VProcessGroup::allGroup(), &VProcessGroup::played);

    offline->startProgressTimer();
    // A second report of the same stop does not connect twice.
    offline->startProgressTimer();
    // The test emits the watcher's signals itself, so the order of idle and busy changes is fixed
    // and does not depend on a real job.
    emit s.watcher.notRunningIdle();
    QVERIFY(timer->isActive());
    // A change of the busy count within the wait starts it again.
    emit s.watcher.busyCountChanged(1, 0, 2);
    // The change of the count only stops the timer. The full wait begins anew with the next
    // notRunningIdle.
    QVERIFY(!timer->isActive());
    emit s.watcher.notRunningIdle();
    QVERIFY(timer->isActive());
    // The quiet 1500 ms are waited for in real time, once.
    QVERIFY(waitForSignals(played, 1, scaledTimeout(10000)));
    QCOMPARE(played.size(), 1);
    // Counts the commands sent as well as the signal: two requests for the same stop must still
    // give a single play.
    QCOMPARE(countOf(s.session.sentNames(), QStringLiteral("play")), 1);
    // The connections served that stop only.
    emit s.watcher.notRunningIdle();
    QVERIFY(!timer->isActive());

    // The session ending stops a wait that has begun.
    offline->startProgressTimer();
    emit s.watcher.notRunningIdle();
    QVERIFY(timer->isActive());
    offline->setIdleWatcher(nullptr);
    QVERIFY(!timer->isActive());
}

void TestOfflineDriver::progressEndsTheSessionWhenAsked()
{
    ModelSession session(2, true);
    OfflineSupport *offline = OfflineSupport::instance();
    QSignalSpy kill(offline, &OfflineSupport::requestKillSession);
    QSignalSpy played(VProcessGroup::allGroup(), &VProcessGroup::played);
    // Auto play is still on from init(), so this also shows that a requested kill wins over
    // playing: the signal comes and the group is not played.
    offline->setKillRequested(true);
    offline->progress();
    QCOMPARE(kill.size(), 1);
    QCOMPARE(played.size(), 0);

    // Waiting for a leak report: neither.
    offline->setKillRequested(false);
    offline->setAutoPlay(false);
    offline->progress();
    QCOMPARE(kill.size(), 1);
    QCOMPARE(played.size(), 0);
    // With auto play back on and no kill requested, the same call now plays the group.
    offline->setAutoPlay(true);
    offline->progress();
    QCOMPARE(played.size(), 1);
}

void TestOfflineDriver::progressWithoutGroupOrWatcher()
{
    OfflineSupport *offline = OfflineSupport::instance();
    QSignalSpy kill(offline, &OfflineSupport::requestKillSession);
    offline->setKillRequested(true);
    // No session: no current group, nothing to end.
    offline->progress();
    QCOMPARE(kill.size(), 0);

    // QtTest compares the whole text, and the expectation has to be set before the call that
    // warns. The test fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "\nKyr: Requested progress timer to be started,\nKyr: but the idle watcher is "
                                       "null (is the session ending?).\nKyr: Ignoring request...");
    offline->startProgressTimer();
    QVERIFY(!offline->progressTimer()->isActive());
}

void TestOfflineDriver::interactiveRunIsNotDriven()
{
    ArgParser::setInstance(new RunModeParser(true));
    WatchedSession s(1);
    // The same request and idle signal start the timer in progressWaitsForAQuietJob. Here the
    // parser alone makes the difference.
    OfflineSupport::instance()->startProgressTimer();
    emit s.watcher.notRunningIdle();
    QVERIFY(!OfflineSupport::instance()->progressTimer()->isActive());
    QVERIFY(!OfflineSupport::isAutoActionEnabled(QStringLiteral("START")));
}

void TestOfflineDriver::invokeWhenNotBusy()
{
    Receiver receiver;
    // No session: at once.
    OfflineSupport::invokeWhenNotBusy(&receiver, SLOT(hit()));
    QCOMPARE(receiver.calls, 1);

    WatchedSession s(2);
    // Idle: at once.
    OfflineSupport::invokeWhenNotBusy(&receiver, SLOT(hit()));
    QCOMPARE(receiver.calls, 2);

    // Busy (an answer is owed): once, when the job is idle and not running.
    Command command(QStringLiteral("get threads"), QStringLiteral("debugger"), nullptr);
    command.setProcesses(VProcess::allProcesses());
    command.setResponseRequired(true);
    s.session.system->sendCommand(command);
    // Makes the watcher take in the sent command at once; otherwise the test would have to wait
    // for the delayed update before isBusy() could be checked.
    s.watcher.updateNow();
    QVERIFY(s.watcher.isBusy());
    OfflineSupport::invokeWhenNotBusy(&receiver, SLOT(hit()));
    QCOMPARE(receiver.calls, 2);
    emit s.watcher.notRunningIdle();
    QCOMPARE(receiver.calls, 3);
    // A second idle signal must not call again: the wait serves one call, and the count stays at
    // 3.
    emit s.watcher.notRunningIdle();
    QCOMPARE(receiver.calls, 3);
    // The helper is gone once the deferred deletion ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(receiver.findChildren<OfflineNotBusyInvoke *>().isEmpty());

    // A receiver destroyed while waiting takes its call with it.
    auto doomed = std::make_unique<Receiver>();
    OfflineSupport::invokeWhenNotBusy(doomed.get(), SLOT(hit()));
    // The call is still pending here. There is no count left to compare; the emit below must
    // simply not reach the destroyed receiver.
    doomed.reset();
    emit s.watcher.notRunningIdle();
}

void TestOfflineDriver::snapshots()
{
    ModelSession session(4, true);
    OfflineSupport *offline = OfflineSupport::instance();
    // The interval is given in minutes and the timer runs in milliseconds: 2 * 60 * 1000 = 120000.
    offline->setSnapshotInterval(2);
    QCOMPARE(offline->snapshotTimer()->interval(), 120000);
    QVERIFY(!offline->snapshotTimer()->isSingleShot());
    offline->startSnapshotTimer();
    QVERIFY(offline->snapshotTimer()->isActive());
    offline->stopSnapshotTimer();
    QVERIFY(!offline->snapshotTimer()->isActive());

    // The job runs; rank 0 has finished.
    VProcess::playProcesses(VProcess::allProcesses(), true);
    VProcess::markFinished(ProcessSet(0));
    // A current group holding rank 3 alone, so that the switch back to the group of all processes
    // can be seen when the snapshot starts.
    auto *other = new VProcessGroup(QStringLiteral("Other"), QColor());
    other->addProcesses(ProcessRankSet(3));
    VProcessGroup::setCurrent(other);

    offline->startPeriodicSnapshot();
    QVERIFY(offline->snapshotInProgress());
    QVERIFY(offline->isPeriodicSnapshot());
    QCOMPARE(VProcessGroup::current(), VProcessGroup::allGroup());
    // Rank 0 has finished, so rank 1, the lowest one still running, becomes the current process,
    // and the pause goes to ranks 1-3 only.
    QCOMPARE(VProcessGroup::allGroup()->currentProcessRank(), 1);
    QCOMPARE(session.describeLast(), QStringLiteral("pause debugger 1-3 -: "));

    const int sent = session.far->sent.size();
    QTest::ignoreMessage(QtWarningMsg, "Trying to log a periodic snapshot while another periodic snapshot is already\n"
                                       "being logged.  This one will be skipped.  If periodic snapshots are taking\n"
                                       "longer to log than the period between them, then something has probably "
                                       "gone\nwrong!");
    // The warning depends on the kind of the refused snapshot: a periodic one on top of a periodic
    // one hints at a too short period, a signalled one does not.
    offline->startPeriodicSnapshot();
    QTest::ignoreMessage(QtWarningMsg, "Trying to log a snapshot while another is already being logged.  This one "
                                       "will\nbe skipped.  At least one of the snapshots was triggered by a signal, "
                                       "so this\nis probably nothing to worry about.");
    offline->startSignalSnapshot();
    // Lets anything still queued go out first, so that a command sent late by a refused snapshot
    // would show up in the count.
    ModelSession::settle();
    QCOMPARE(session.far->sent.size(), sent);

    // Ending the snapshot frees the way for the next one, which is accepted and not marked as
    // periodic. It is left in progress at the end; init() stops it before the next test.
    offline->stopSnapshot();
    QVERIFY(!offline->snapshotInProgress());
    offline->startSignalSnapshot();
    QVERIFY(offline->snapshotInProgress());
    QVERIFY(!offline->isPeriodicSnapshot());
}

// The driver over the scripted launch side: the job stops at a breakpoint,
// the stop handling shows a box (which answers itself and is printed on
// standard error) and asks for progress; after a quiet 1500 ms the job is
// played again and exits. Two quiet waits make this test take about 3 s.
void TestOfflineDriver::unattendedRunResumesAfterEachStop()
{
    // A null value, in contrast to the "1" in messageBoxFunctions. The text expected on standard
    // error here has "Kyr: " before each line and not the title in brackets.
    ScopedEnv errorsToStderr("KYR_ERRORS_TO_STDERR", nullptr);
    WatchedSession s(4);
    CmdlineOfflineLog cmdline;
    RecordingLog recording;
    OfflineSupport *offline = OfflineSupport::instance();
    offline->registerLog(&cmdline);
    offline->registerLog(&recording);

    // The quiet wait itself is waited for in progressWaitsForAQuietJob;
    // here it is short, and the two stops take a fraction of a second.
    QTimer *progress = offline->progressTimer();
    const int quietMs = progress->interval();
    progress->setInterval(50);
    // The timer belongs to the shared driver, and progressWaitsForAQuietJob expects 1500 ms. The
    // guard restores the interval also when a failing compare leaves the function early.
    const auto restore = qScopeGuard([&] { progress->setInterval(quietMs); });

    int plays = 0;
    ScriptedLSystem2Impl *far = s.session.far;
    // Plays the far side. The first play, made by the test, is answered with a stop at a
    // breakpoint; the second, made by the driver, with the exit. Other commands get no answer from
    // here.
    far->onSent = [&](const SentText &sent) {
        if (sent.name != QLatin1String("play"))
            return;
        ++plays;
        far->play(plays == 1 ? QStringLiteral("stop-at-breakpoint.xml") : QStringLiteral("stop-exited.xml"),
                  sent.uid, sent.nodes);
    };
    int stops = 0;
    connect(s.session.system.get(), &VSystem2::stopResponse, this, [&](ProcessSet, StopResponse *) {
        ++stops;
        // The box runs a nested event loop until it is answered, so progress is asked for only
        // after it has closed, and the polling loop below sees the new stop count only once this
        // handler has returned.
        warningBox(nullptr, QStringLiteral("Stop"), QStringLiteral("Processes stopped\nat a breakpoint"));
        offline->startProgressTimer();
    });
    QSignalSpy played(VProcessGroup::allGroup(), &VProcessGroup::played);

    const QByteArray errors = captureStderr([&] {
        VProcessGroup::allGroup()->play();
        // A time-out here returns from the lambda only; the compares after it still run and report
        // the counts reached.
        QTRY_COMPARE_WITH_TIMEOUT(stops, 2, scaledTimeout(20000));
    });
    QCOMPARE(plays, 2);
    QCOMPARE(played.size(), 2);
    QVERIFY2(errors.contains("Kyr: Processes stopped\nKyr: at a breakpoint\n"), errors.constData());
    // One box for each of the two stops. Its text has two lines, and each is printed with its own
    // prefix.
    QCOMPARE(errors.count("Kyr: Processes stopped\n"), 2);
    int boxes = 0;
    for (const LogMessage &message : recording.messages)
        boxes += message.kind() == LogMessage::MsgBoxWarning ? 1 : 0;
    QCOMPARE(boxes, 2);

    offline->removeLog(&cmdline);
    offline->removeLog(&recording);
}

// A modal dialog that nobody answers: the watchdog, checking every 20 ms,
// finds it at two checks in a row, logs it and asks for the session to
// end; the kill (here: flush the logs, close the dialog) ends the run.
void TestOfflineDriver::watchdogEndsABlockedRun()
{
    ScopedEnv timeout("KYR_OFFLINE_WATCHDOG_TIMEOUT", "20");
    ScopedEnv showExcludes("KYR_OFFLINE_WATCHDOG_SHOW_EXCLUDES", nullptr);
    // The test owns the watchdog. The variables above are set before it is created, and its
    // interval is compared with the 20 once it has been started.
    std::unique_ptr<OfflineWatchdog> watchdog(OfflineWatchdog::create());
    RecordingLog log;
    OfflineSupport::instance()->registerLog(&log);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Nobody answers"));
    int kills = 0;
    connect(watchdog.get(), &OfflineWatchdog::requestKillSession, this, [&] {
        ++kills;
        OfflineSupport::instance()->flushAll();
        // Closing the dialog makes exec() below return Rejected, whereas the guard timer accepts
        // it, so the result tells which of the two ended the run.
        dialog.reject();
    });
    watchdog->start();
    QCOMPARE(watchdog->interval(), 20);
    // A time-out for the test itself: the dialog must not outlive it.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &dialog, &QDialog::accept);
    guard.start(scaledTimeout(20000));
    const int result = dialog.exec();
    // A single-shot timer is inactive once it has fired, so an active guard means that the dialog
    // was closed before the test's own time-out.
    QVERIFY2(guard.isActive(), "the watchdog did not end the blocked run");
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(kills, 1);
    // The watchdog has stopped itself after asking for the kill, so the kill is requested once and
    // the log holds two messages: the blocking window by its title, then the shutdown, which names
    // no ranks.
    QVERIFY(!watchdog->isRunning());
    QCOMPARE(log.messages.size(), 2);
    QCOMPARE(log.messages.at(0).kind(), int(LogMessage::MsgBoxCritical));
    QCOMPARE(log.messages.at(0).text(), QStringLiteral("Blocking Window 'Nobody answers'."));
    QCOMPARE(log.messages.at(1).text(), QStringLiteral("Shutting down!"));
    QVERIFY(log.messages.at(1).ranks().isEmpty());
    OfflineSupport::instance()->removeLog(&log);
}

// Each message-box function in an unattended run: its icon as the logged
// kind, its title and text on standard error (KYR_ERRORS_TO_STDERR), its
// details, and for the modal ones the Ok that answered it after 500 ms
// (waited for in real time: the five modal rows take 2.5 s).
void TestOfflineDriver::messageBoxFunctions_data()
{
    // The number selects the case in the switch of messageBoxFunctions, which QtTest runs once for
    // each row, so row numbers and cases have to be changed together.
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("echo");
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("modal");
    const int critical = LogMessage::MsgBoxCritical;
    const int warning = LogMessage::MsgBoxWarning;
    const int info = LogMessage::MsgBoxInfo;
    QTest::newRow("criticalBox") << 0 << critical << "[T]\ntext\n" << "d" << true;
    // The variants with the application title take neither a title nor details: the product name
    // appears in the brackets and the details are expected to be empty.
    QTest::newRow("criticalBoxWithAppTitle") << 1 << critical << "[Tavik Kyr]\ntext\n" << "" << true;
    QTest::newRow("informationBox") << 2 << info << "[T]\ntext\n" << "d" << true;
    QTest::newRow("warningBox") << 3 << warning << "[T]\ntext\n" << "d" << true;
    QTest::newRow("warningBoxWithAppTitle") << 4 << warning << "[Tavik Kyr]\ntext\n" << "" << true;
    QTest::newRow("showCriticalBox") << 5 << critical << "[T]\ntext\n" << "d" << false;
    QTest::newRow("showInformationBox") << 6 << info << "[T]\ntext\n" << "d" << false;
    QTest::newRow("showInformationBoxWithAppTitle") << 7 << info << "[Tavik Kyr]\ntext\n" << "" << false;
    QTest::newRow("showWarningBox") << 8 << warning << "[T]\ntext\n" << "d" << false;
    QTest::newRow("showWarningBoxWithAppTitle") << 9 << warning << "[Tavik Kyr]\ntext\n" << "" << false;
}

void TestOfflineDriver::messageBoxFunctions()
{
    QFETCH(int, function);
    QFETCH(int, kind);
    QFETCH(QString, echo);
    QFETCH(QString, details);
    QFETCH(bool, modal);
    // The product name set here is the title that the rows with the application title expect. The
    // tool lives on the stack, so it is unset again below before it goes out of scope.
    SampleTool tool = SampleTool(QStringLiteral("kyr")).withProduct(QStringLiteral("Tavik Kyr"), QStringLiteral("Kyr"));
    MorvaneTool::setCurrent(&tool);
    ScopedEnv errorsToStderr("KYR_ERRORS_TO_STDERR", "1");
    RecordingLog log;
    OfflineSupport::instance()->registerLog(&log);
    const QString t = QStringLiteral("T");
    const QString text = QStringLiteral("text");
    const QString d = QStringLiteral("d");
    // Stays -1 for the functions that only show a box, as their cases assign no result. The modal
    // ones overwrite it with the button that answered the box.
    int result = -1;
    const QByteArray errors = captureStderr([&] {
        switch (function) {
        case 0: result = criticalBox(nullptr, t, text, d); break;
        case 1: result = criticalBoxWithAppTitle(nullptr, text); break;
        // This function takes the text format before the details, unlike the other calls here.
        case 2: result = informationBox(nullptr, t, text, Qt::PlainText, d); break;
        case 3: result = warningBox(nullptr, t, text, d); break;
        case 4: result = warningBoxWithAppTitle(nullptr, text); break;
        case 5: showCriticalBox(nullptr, t, text, d); break;
        case 6: showInformationBox(nullptr, t, text, d); break;
        case 7: showInformationBoxWithAppTitle(nullptr, text); break;
        case 8: showWarningBox(nullptr, t, text, d); break;
        case 9: showWarningBoxWithAppTitle(nullptr, text); break;
        }
    });
    // The log and the tool are taken out before the first compare, because a failing QCOMPARE
    // returns at once and would leave pointers to dead stack objects behind.
    OfflineSupport::instance()->removeLog(&log);
    MorvaneTool::setCurrent(nullptr);
    QCOMPARE(QString::fromLocal8Bit(errors), echo);
    QCOMPARE(result, modal ? int(QMessageBox::Ok) : -1);
    QCOMPARE(log.messages.size(), 1);
    QCOMPARE(log.messages.first().kind(), kind);
    QCOMPARE(log.messages.first().text(), text);
    QCOMPARE(log.messages.first().details(), details);
    // Nothing is left on screen.
    QCOMPARE(OfflineWatchdog::activeBlockingWidget(), static_cast<QWidget *>(nullptr));
}

// The moc output is included after this because classes with Q_OBJECT are declared in this source
// file and not in a header.
CORVETH_TEST_MAIN(TestOfflineDriver)
#include "tst_offlinedriver.moc"
