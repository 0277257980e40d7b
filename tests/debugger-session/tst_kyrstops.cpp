// What the debugger window does when processes stop: the report of each
// kind of stop in the logbook, the hints of signal stops and the end of an
// unattended session, watchpoints out of scope, the leak report at an exit
// breakpoint, the question when every process has finished, the groups of
// a program executing another program, raw replies and the file list.

#include "sessiontesting.h"
#include "testmain.h"

#include "common/productinfo.h"
#include "debugger/gui/gpu/gpudeviceactor.h"
#include "debugger/gui/gpu/gpudeviceview.h"
#include "debugger/model/idlewatcher.h"
#include "debugger/model/vsystem2.h"
#include "gui/morphable.h"
#include "portal/portalservices.h"
#include "protocol/replies/filesresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QDialog>
#include <QSignalSpy>
#include <QtTest>

using namespace SessionTesting;

namespace {

// The stop text as the reply describes it, for the processes' placeholder.
QString describedText(const StopResponse &stop, const QString &extra = QString())
{
    // The text is composed by the same describe() that a StopResponse offers the window, so the
    // tests pin what is added around it and not its wording. The fork explanation is passed for
    // every kind of stop; extra carries what some kinds add, such as a watchpoint's expression or
    // the path of a new program.
    return stop.describe(1, QString(), true, VSystem2::forkStopExplanation(), extra);
}

// The leading newline is part of the hint, because it is appended directly to the described text
// or to an earlier hint. The interactive SIGABRT and SIGCHLD rows expect it and the unattended
// signal rows do not.
const QString stackHint =
    QStringLiteral("\nYou can use the stack controls to see what the process was doing at the time.");

} // namespace

// Each test builds its session with start(), hands a composed reply straight to one of the
// window's receive functions, and reads the outcome from the logbook, the recording views, the
// window's own fields or the OfflineSupport singleton. No debugger backend has to run. Since
// start() takes the mode as an argument, the tests call it themselves instead of relying on an
// init() slot.
class TestKyrStops : public QObject
{
    Q_OBJECT

private:
    // Builds a fresh window over a session of ranks 0 to processes - 1. The order matters: the
    // window is constructed with the world's parser, and the views must exist before their raw
    // pointer is handed over.
    void start(bool interactive, int processes = 4)
    {
        m_world = std::make_unique<KyrTestWorld>(interactive);
        m_session = std::make_unique<ModelSession>(processes, true);
        m_gui = std::make_unique<SessionGUI>(m_world->parser);
        m_views = std::make_unique<SessionViews>();
        m_gui->setSessionViews(m_views.get());
        m_log = std::make_unique<EventLog>();
        // These two ids are what the tests mean by "known": 1 is a breakpoint and 2 a watchpoint
        // on "total". Id 9 in the stop rows is deliberately left unregistered, so do not add it
        // here.
        SessionTesting::addBreakpoint(m_breakpoints, 1, SimpleBreakpoint::BreakpointType);
        SessionTesting::addBreakpoint(m_breakpoints, 2, SimpleBreakpoint::WatchpointType, QStringLiteral("total"),
                                      QStringLiteral("total changes"));
    }

    // Every process ends by itself, as the model hears it.
    void finishAll()
    {
        // The range names the four ranks that start() creates by default; a test that asks for
        // another number of processes cannot use this helper unchanged.
        m_session->far->play(QStringLiteral("stop-exited.xml"), -1, QStringLiteral("0-3"));
        // The played reply reaches the model through the event loop, so it has to be delivered
        // before the state is checked.
        ModelSession::settle();
        QVERIFY(VProcess::allFinished());
    }

private slots:
    // QtTest runs this after each test function and each data row, including failed ones, so state
    // that outlives a session is put back here and not at the end of the tests.
    void cleanup()
    {
        closeTopLevels();
        m_log.reset();
        // The window goes before the session and the world it was built on, and before the views
        // further down, because it was given a plain pointer to them.
        m_gui.reset();
        m_session.reset();
        m_world.reset();
        // The breakpoint model is a plain member that lives as long as the test object. Without
        // this, the ids added by start() and by single tests would pile up from row to row.
        for (Breakpoint *breakpoint : m_breakpoints.breakpoints())
            m_breakpoints.removeBreakpoint(breakpoint, false, true);
        m_views.reset();
        // The singleton and the static focus mode are shared by the whole run. A kill request left
        // from a SIGABRT row, for instance, would make the next row that expects no end of the
        // session fail.
        OfflineSupport *offline = OfflineSupport::instance();
        offline->setKillRequested(false);
        offline->setAutoPlay(true);
        offline->setSnapshotInProgress(false);
        Morphable::setFocusMode(0);
    }

    // Each row: the status, the stop's other elements, whether the run is
    // interactive, the kind logged (-1: nothing), whether the text starts
    // with the described stop and what follows it, and whether an
    // unattended session is to end.
    void stopReports_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("described");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("endSession");
        // The type name is written with entities because it ends up inside an XML attribute of the
        // reply; the parser then sees QList<int>.
        const QString bp1 = parameter("breakpoints", QStringLiteral("1"), "QList&lt;int&gt;");
        const QString bp2 = parameter("breakpoints", QStringLiteral("2"), "QList&lt;int&gt;");
        const QString bp9 = parameter("breakpoints", QStringLiteral("9"), "QList&lt;int&gt;");
        // State 3 is the signal stop; the rows differ in the signal's name, which decides the
        // text, the kind and whether the session is to end.
        auto signal = [](const char *name) { return state(3) + parameter("signal", QLatin1String(name)); };
        QTest::newRow("known breakpoint") << state(2) + bp1 << QString() << false << 3 << true << QString() << false;
        QTest::newRow("unknown breakpoint: the short text")
            << state(2) + bp9 << QString() << false << 1 << false << QStringLiteral("<what> stopped") << false;
        // SIGINT is how a pause arrives, so it is logged as kind 1, like a plain stop, and not as
        // kind 5 with the other signals. It gets neither the described text nor the stack hint.
        QTest::newRow("SIGINT pauses") << signal("SIGINT") << QString() << true << 1 << false
                                       << QStringLiteral("<what> paused") << false;
        // The request to end the session is expected here too, although the run is interactive:
        // the flag follows from the signal and not from the mode.
        QTest::newRow("SIGABRT interactive")
            << signal("SIGABRT") << QString() << true << 5 << true
            << QStringLiteral("\nCheck the Input/Output view for error messages."
                              "\nYour program will probably be terminated if you continue.")
                + stackHint
            << true;
        // Compared with the interactive row, the pointer to the Input/Output view stays, while the
        // warning about continuing and the stack hint go, since both address somebody at the
        // controls.
        QTest::newRow("SIGABRT unattended: no hints for a user")
            << signal("SIGABRT") << QString() << false << 5 << true
            << QStringLiteral("\nCheck the Input/Output view for error messages.") << true;
        // A benign signal is still logged as kind 5 with the stack hint; what it lacks is the
        // request to end the session.
        QTest::newRow("SIGCHLD is benign") << signal("SIGCHLD") << QString() << true << 5 << true << stackHint << false;
        QTest::newRow("SIGSEGV ends an unattended session")
            << signal("SIGSEGV") << QString() << false << 5 << true << QString() << true;
        QTest::newRow("known watchpoint") << state(5) + bp2 << QString() << false << 7 << true << QString() << false;
        QTest::newRow("unknown watchpoint: nothing") << state(5) + bp9 << QString() << false << -1 << false
                                                    << QString() << false;
        QTest::newRow("fork") << state(6) << QString() << false << 9 << true << QString() << false;
        QTest::newRow("tracepoint") << state(10) << QString() << false << 12 << true << QString() << false;
        QTest::newRow("kernel launch") << state(15) << QString() << false << 13 << true << QString() << false;
        QTest::newRow("breakpoints not inserted") << state(16) << QString() << false << 14 << true << QString()
                                                  << false;
        QTest::newRow("plain stop") << state(4) << QString() << false << 1 << true << QString() << false;
        // No process has finished in this row, so a state the window does not recognise leaves no
        // trace in the logbook.
        QTest::newRow("unknown state: nothing while processes run") << state(42) << QString() << false << -1 << false
                                                                    << QString() << false;
        QTest::newRow("memory error of unknown type")
            << state(9) << QString() << false << 4 << true
            << QStringLiteral("\n\nAn unknown memory error was detected in your program. Please contact support via "
                              "%1 to help identify it.")
                   .arg(QString::fromUtf8(ProductInfo::supportContact))
            << true;
        // The reason travels in a nested "signal" response. Having one replaces the appeal to
        // contact support and fills the logged detail; the row above has no reason and expects an
        // empty detail.
        QTest::newRow("memory error of a known type")
            << state(9)
            << QStringLiteral("<response name=\"signal\">%1</response>")
                   .arg(parameter("reason", QStringLiteral("buffer overflow")))
            << false << 4 << true << QString() << true;
        // This relies on focus mode 0, which cleanup() restores. exitReportedOutsideGroupFocus()
        // sends the same state under mode 1 and expects an entry.
        QTest::newRow("process exited in group focus: nothing") << state(1) << QString() << false << -1 << false
                                                                << QString() << false;
    }
    void stopReports()
    {
        QFETCH(QString, status);
        QFETCH(QString, extra);
        QFETCH(bool, interactive);
        QFETCH(int, kind);
        QFETCH(bool, described);
        QFETCH(QString, suffix);
        QFETCH(bool, endSession);
        start(interactive);
        auto response = stop(QStringLiteral("1-2"), status, extra);
        QVERIFY(response);
        // The window gets a plain pointer and the test keeps ownership, which also lets the
        // response be described again for the comparison below.
        m_gui->receiveStop(response.get());
        // Rows that log nothing stop here, so their endSession column is not compared.
        if (kind < 0) {
            QVERIFY(m_log->stops.isEmpty());
            return;
        }
        QCOMPARE(m_log->stops.size(), 1);
        const LogStop &logged = m_log->stops.first();
        QCOMPARE(logged.stopType(), kind);
        // The two-number constructor takes a half-open range: the reply's "1-2" is ranks 1 and 2,
        // written as (1, 3).
        QCOMPARE(logged.ranks(), ProcessSet(1, 3));
        // Kind 7 is the watchpoint stop, and its description includes the expression that start()
        // registered under id 2.
        const QString extraText = kind == 7 ? QStringLiteral("total") : QString();
        // With described false the suffix is the whole text: the breakpoint 9 row gives an empty
        // string plus "<what> stopped". With it true, SIGSEGV unattended gives the described text
        // plus nothing.
        QCOMPARE(logged.rawMessage(), (described ? describedText(*response, extraText) : QString()) + suffix);
        QCOMPARE(OfflineSupport::instance()->killRequested(), endSession);
        if (kind == 4)
            QCOMPARE(logged.detail(), extra.isEmpty() ? QString() : QStringLiteral("buffer overflow"));
    }

    void interruptForSnapshotIsSnapshotKind()
    {
        start(false);
        // This flag alone turns the SIGINT into a snapshot stop; in stopReports() the same signal
        // without it is an ordinary pause of kind 1.
        OfflineSupport::instance()->setSnapshotInProgress(true);
        auto response = stop(QStringLiteral("0"), state(3) + parameter("signal", QStringLiteral("SIGINT")));
        m_gui->receiveStop(response.get());
        QCOMPARE(m_log->stops.size(), 1);
        QCOMPARE(m_log->stops.first().stopType(), int(LogStop::Snapshot));
    }

    // After every stop of an unattended run the driver waits for the job
    // to be quiet; an interactive run is not driven.
    void stopAsksForProgressWhenUnattended_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::newRow("unattended") << false;
        QTest::newRow("interactive") << true;
    }

    void stopAsksForProgressWhenUnattended()
    {
        QFETCH(bool, interactive);
        start(interactive);
        // The watcher lives on the stack while OfflineSupport is a singleton, so it has to be
        // detached again before this function returns.
        IdleWatcher watcher;
        OfflineSupport *offline = OfflineSupport::instance();
        offline->setIdleWatcher(&watcher);
        auto response = stop(QStringLiteral("1"), state(2) + parameter("breakpoints", QStringLiteral("1"),
                                                                        "QList&lt;int&gt;"));
        m_gui->receiveStop(response.get());
        // Emitted by hand to play the moment when the job falls quiet. The timer starts if the
        // stop before it asked for progress, which is expected of the unattended row and not of
        // the interactive one.
        emit watcher.notRunningIdle();
        QCOMPARE(offline->progressTimer()->isActive(), !interactive);
        // Taking the watcher away must also stop a timer that is already running, as it is in the
        // unattended row.
        offline->setIdleWatcher(nullptr);
        QVERIFY(!offline->progressTimer()->isActive());
    }

    void forkAndExecPlayOnWhenAsked()
    {
        // The variable holds for this function's scope, so the fork row of stopReports() and the
        // exec test still see their stops reported.
        TestSupport::ScopedEnv on("KYR_CONTINUE_ON_FORK", "yes");
        start(false);
        // State 6 is the fork and 7 the exec. The rank is derived from the state, 6 - 5 = 1 and 7
        // - 5 = 2, so the second pass stops a process that the first has not touched.
        for (int state : {6, 7}) {
            // Without clearing, the "play" sent for the fork would satisfy the check for the exec
            // as well.
            m_session->far->sent.clear();
            auto response = stop(QString::number(state - 5), SessionTesting::state(state)
                                     + parameter("new target", QStringLiteral("/bin/other")));
            m_gui->receiveStop(response.get());
            // The request to play on goes out through the event loop, so it is not looked for
            // until pending events are handled.
            ModelSession::settle();
            QVERIFY(m_log->stops.isEmpty());
            QVERIFY2(m_session->sentNames().contains(QStringLiteral("play")), qPrintable(QString::number(state)));
        }
    }

    // The hint about pinning belongs to expressions that reach through "->" or "."; a bare name
    // such as "count" does not get it.
    void watchpointsOutOfScope_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("heapHint");
        QTest::newRow("through a pointer") << QStringLiteral("p->x") << true;
        QTest::newRow("a member") << QStringLiteral("s.x") << true;
        QTest::newRow("a plain name") << QStringLiteral("count") << false;
    }
    void watchpointsOutOfScope()
    {
        QFETCH(QString, condition);
        QFETCH(bool, heapHint);
        start(false);
        // Id 8 is used because start() already took 1 and 2. The last argument is the text the
        // message shows in brackets after the condition.
        SessionTesting::addBreakpoint(m_breakpoints, 8, SimpleBreakpoint::WatchpointType, condition,
                                      QStringLiteral("value"));
        // Id 30 is no longer known: it is left out.
        auto response = stop(QStringLiteral("0"), state(2),
                             QStringLiteral("<parameter name=\"deleted_watches\" type=\"int list\">"
                                            "<item>30</item><item>8</item></parameter>"));
        // The stop is in state 2 but names no breakpoint; the list of deleted watchpoints decides
        // the report, hence kind 7 below.
        m_gui->receiveStop(response.get());
        QCOMPARE(m_log->stops.size(), 1);
        QString expected = QStringLiteral("The following watchpoints have gone out of scope:\n%1 (value)\nThey have "
                                          "been deleted because they are no longer applicable.")
                               .arg(condition);
        if (heapHint)
            expected += QStringLiteral("\n\nYou can prevent expressions that reference heap memory from going out of "
                                       "scope by pinning them to their address using the \"Pin to this address\" "
                                       "menu item.");
        // Comparing the whole text also proves that the unknown id 30 adds no line and no empty
        // brackets. For the row "count" the list is the single line "count (value)".
        QCOMPARE(m_log->stops.first().rawMessage(), expected);
        QCOMPARE(m_log->stops.first().stopType(), 7);

        // Only unknown watchpoints: no message, and the stop's handling ends.
        auto unknown = stop(QStringLiteral("0"), state(4),
                            QStringLiteral("<parameter name=\"deleted_watches\" type=\"int list\"><item>31</item>"
                                           "</parameter>"));
        // State 4 by itself is logged as a plain stop in stopReports(). An unchanged count
        // therefore shows that the list, even with nothing to report from it, cuts the handling
        // short.
        m_gui->receiveStop(unknown.get());
        QCOMPARE(m_log->stops.size(), 1);
    }

    void exitBreakpointLogsLeaksOnceUnattended()
    {
        start(false);
        m_world->config->setMemoryDebuggingEnabled(true);
        // Id 5 is known to this monitor and not to the breakpoint model. That is why the second
        // stop there can fall back to the short text for an unknown breakpoint.
        ExitBreakpoints monitor({5});
        m_gui->mExitMonitor = &monitor;
        const QString exitStop = state(2) + parameter("breakpoints", QStringLiteral("5"), "QList&lt;int&gt;");
        auto first = stop(QStringLiteral("0-3"), exitStop);
        m_gui->receiveStop(first.get());
        QVERIFY(m_log->stops.isEmpty());
        // The first exit stop is used up by the leak report: nothing is logged, and automatic
        // playing is switched off so that the processes stay at the breakpoint while their memory
        // is asked for.
        QVERIFY(!OfflineSupport::instance()->autoPlay());
        QVERIFY(m_session->system->leaksLogged());
        // The request leaves the stop's dispatch first.
        QVERIFY(!m_session->sentNames().contains(QStringLiteral("get memory usage")));
        ModelSession::settle();
        QVERIFY(m_session->sentNames().contains(QStringLiteral("get memory usage")));

        // The leaks are marked as logged by now, so the same stop is no longer special and takes
        // the ordinary path, ending as "<what> stopped".
        auto second = stop(QStringLiteral("0-3"), exitStop);
        m_gui->receiveStop(second.get());
        QCOMPARE(m_log->stops.size(), 1);
        QCOMPARE(m_log->stops.first().rawMessage(), QStringLiteral("<what> stopped"));
        // The monitor dies with this function but the window lives until cleanup(), so the pointer
        // must not stay behind.
        m_gui->mExitMonitor = nullptr;
    }

    // In contrast to the exit breakpoint, a crash does both: it marks the leaks as logged and
    // still leaves its own entry in the logbook.
    void crashLogsLeaksUnattended()
    {
        start(false);
        m_world->config->setMemoryDebuggingEnabled(true);
        auto crash = stop(QStringLiteral("1"), state(3) + parameter("signal", QStringLiteral("SIGBUS")));
        m_gui->receiveStop(crash.get());
        QVERIFY(m_session->system->leaksLogged());
        // The stop is still reported.
        QCOMPARE(m_log->stops.size(), 1);
    }

    // Each row: the "once" option, manual launch, the question and its
    // default button.
    void allFinishedQuestion_data()
    {
        QTest::addColumn<bool>("once");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("defaultButton");
        // Restarting is the one answer offered as the default; the two questions that end the
        // session default to No, so that pressing Enter by accident does not close it.
        QTest::newRow("normal launch: restart")
            << false << false
            << QStringLiteral("Every process in your program has terminated - would you like to restart this "
                              "session from the beginning?")
            << int(QMessageBox::Yes);
        QTest::newRow("once: exit") << true << false
                                    << QStringLiteral("Every process in your program has terminated - would you like "
                                                      "to exit?")
                                    << int(QMessageBox::No);
        QTest::newRow("manual launch: the Welcome screen")
            << false << true
            << QStringLiteral("Every process in your program has terminated - would you like to return to the "
                              "Welcome screen?")
            << int(QMessageBox::No);
    }
    void allFinishedQuestion()
    {
        QFETCH(bool, once);
        QFETCH(bool, manual);
        QFETCH(QString, question);
        QFETCH(int, defaultButton);
        start(true);
        m_world->config->setRunOnce(once);
        m_session->system->setManualLaunch(manual);
        // The model must already count every process as finished when the stop arrives, because
        // the question depends on the model's state and not just on the reply's.
        finishAll();
        // Created before the stop, so that it is in place when the question opens; a box nobody
        // answers would block the test.
        QuestionAnswerer answerer(QMessageBox::Yes);
        auto response = stop(QStringLiteral("0-3"), state(1));
        m_gui->receiveStop(response.get());
        // The question appears by way of the event loop, so the check has to keep it turning until
        // the box has been answered.
        QTRY_COMPARE(answerer.boxes, 1);
        QCOMPARE(answerer.text, question);
        QCOMPARE(int(answerer.defaultButton), defaultButton);
        // Yes to the restart restarts (outside a running session nothing
        // is killed); yes to the others ends the session.
        QCOMPARE(m_gui->kills, defaultButton == int(QMessageBox::Yes) ? QList<bool>() : QList<bool>{false});
    }

    void noQuestionWhileAModalDialogShows()
    {
        start(true);
        finishAll();
        QDialog dialog;
        dialog.setModal(true);
        dialog.show();
        // The dialog has to be really on screen when the stop arrives, otherwise the test would
        // pass or fail by timing.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto response = stop(QStringLiteral("0-3"), state(1));
        m_gui->receiveStop(response.get());
        // The dialog is closed before events are handled, so a question that had merely been
        // postponed would show up now. Finding none means that it was dropped.
        dialog.close();
        ModelSession::settle();
        QVERIFY(questionBoxes().isEmpty());
    }

    void unattendedRunEndsWhenAllFinished()
    {
        start(false);
        finishAll();
        auto response = stop(QStringLiteral("0-3"), state(8));
        m_gui->receiveStop(response.get());
        // The kill must not happen inside receiveStop(), where the response is still in use; it
        // follows from the event loop, as the waiting check below expects.
        QVERIFY(m_gui->kills.isEmpty());
        QTRY_COMPARE(m_gui->kills, QList<bool>{false});
    }

    void exitReportedOutsideGroupFocus()
    {
        start(false);
        // Any mode other than the group focus of 0 would leave the single process's exit
        // unreported if it were treated like the last row of stopReports(); here mode 1 expects an
        // entry of kind 11.
        Morphable::setFocusMode(1);
        auto response = stop(QStringLiteral("2"), state(1));
        m_gui->receiveStop(response.get());
        QCOMPARE(m_log->stops.size(), 1);
        QCOMPARE(m_log->stops.first().stopType(), 11);
    }

    void finishedSessionDisablesControls()
    {
        start(false);
        // Set by hand, because no real session start takes place; the same flag gates the refresh
        // in gpuContextEventsRefreshTheDevices().
        m_gui->mSessionStarted = true;
        finishAll();
        auto response = stop(QStringLiteral("0-3"), state(1));
        m_gui->receiveStop(response.get());
        // Exactly one call with false is expected, so switching the controls off twice would fail
        // as well.
        QCOMPARE(m_views->controls, QList<bool>{false});
    }

    void gpuContextEventsRefreshTheDevices()
    {
        start(false);
        GpuDeviceView devices;
        m_gui->mGpuDeviceView = &devices;
        const QString event = parameter("cuda context event", QStringLiteral("yes"), "bool");
        auto response = stop(QStringLiteral("1"), state(4), event);
        // The same response is delivered twice, so the started flag is the sole difference between
        // the stop that is ignored and the one that refreshes.
        m_gui->receiveStop(response.get()); // outside a session
        QCOMPARE(devices.actor()->updateCount(), 0);
        m_gui->mSessionStarted = true;
        m_gui->receiveStop(response.get());
        QCOMPARE(devices.actor()->updateCount(), 1);
        // State and rank are unchanged and just the event parameter is gone, which shows that an
        // ordinary stop does not refresh the devices.
        auto plain = stop(QStringLiteral("1"), state(4));
        m_gui->receiveStop(plain.get());
        QCOMPARE(devices.actor()->updateCount(), 1);
        m_gui->mGpuDeviceView = nullptr;
    }

    void execOfASecondProgramMakesGroups()
    {
        start(false);
        for (int rank = 0; rank < 4; ++rank)
            VProcess::fromRank(rank)->master()->setExecutable(QStringLiteral("/bin/first"));
        // The first program has to be known already, so that "/opt/second" counts as a second one
        // and the processes are split into groups.
        m_gui->mKnownExecutables = {QStringLiteral("/bin/first")};
        auto response = stop(QStringLiteral("2"), state(7) + parameter("new target", QStringLiteral("/opt/second")));
        m_gui->receiveStop(response.get());
        // Groups are named after the file name without its directory: "/bin/first" gives "first"
        // and "/opt/second" gives "second".
        VProcessGroup *first = VProcessGroup::find(QStringLiteral("first"));
        VProcessGroup *second = VProcessGroup::find(QStringLiteral("second"));
        QVERIFY(first && second);
        // Every rank that did not execute the new program is gathered here: 0 to 3 without 2.
        QCOMPARE(ProcessSet(first->processes()), ProcessSet(QStringLiteral("0-1,3")));
        QCOMPARE(ProcessSet(second->processes()), ProcessSet(2));
        QCOMPARE(VProcess::fromRank(2)->executable(), QStringLiteral("/opt/second"));
        QCOMPARE(m_log->stops.size(), 1);
        QCOMPARE(m_log->stops.first().stopType(), 10);
        QCOMPARE(m_log->stops.first().rawMessage(), describedText(*response, QStringLiteral("/opt/second")));

        // Rank 1 follows: it leaves "first" and joins "second".
        auto next = stop(QStringLiteral("1"), state(7) + parameter("new target", QStringLiteral("/opt/second")));
        m_gui->receiveStop(next.get());
        // The string "0,3" lists two separate ranks, while (1, 3) on the next line is the
        // half-open range of ranks 1 and 2. The pointer to "second" is reused, so the group must
        // be extended and not replaced.
        QCOMPARE(ProcessSet(VProcessGroup::find(QStringLiteral("first"))->processes()), ProcessSet(QStringLiteral("0,3")));
        QCOMPARE(ProcessSet(second->processes()), ProcessSet(1, 3));
    }

    void rawRepliesAndTheFileList()
    {
        start(false);
        m_gui->mSessionStarted = true;
        QSignalSpy stopped(m_gui.get(), &MainGUI::processesJustStopped);
        Response *raw = ResponseFactory::createResponse(
            QStringLiteral("<response name=\"raw output\" uid=\"1\" nodes=\"2-9\"></response>"));
        QVERIFY(raw);
        // The window does not take ownership of a raw reply or of a file list; the test deletes
        // both after use.
        m_gui->receiveRawResponse(raw);
        delete raw;
        // The reply claims nodes 2 to 9 but the session has ranks 0 to 3, so the views must hear
        // of 2 and 3 alone.
        QCOMPARE(m_views->stopped, QList<ProcessRankSet>{ProcessRankSet(ProcessSet(2, 4))});
        QCOMPARE(stopped.count(), 1);

        // The table is filled first, because an empty one could not show whether a null file list
        // clears it.
        m_gui->mBinarySources.insert(QStringLiteral("/bin/old"), {QStringLiteral("/src/old.c")});
        const QMap<QString, QStringList> before = m_gui->mBinarySources;
        m_gui->receiveFileList(nullptr);
        QVERIFY(m_views->controls.isEmpty());
        QCOMPARE(m_gui->mBinarySources, before);
        Response *files = ResponseFactory::createResponse(
            QStringLiteral("<response name=\"files\" uid=\"2\" nodes=\"0\"><parameter name=\"files\" "
                           "type=\"QVariantMap\"><binary>/bin/a<source_file>/src/a.c</source_file></binary>"
                           "</parameter></response>"));
        // Also guards the static casts below, which would be undefined if the factory had built
        // another type.
        QVERIFY(dynamic_cast<FilesResponse *>(files));
        m_gui->receiveFileList(files);
        QCOMPARE(m_views->controls, QList<bool>{true});
        QCOMPARE(m_gui->mFileMap, static_cast<FilesResponse *>(files)->files());
        // The source views' outdated-source check reads the same table.
        QCOMPARE(m_gui->mBinarySources, static_cast<FilesResponse *>(files)->files());
        delete files;
    }

    void threadsRefreshTheProcessAndItsMarks()
    {
        start(false);
        // QSignalSpy stores arguments as QVariant and needs the type registered before it can
        // record this signal.
        qRegisterMetaType<ProcessIndex>("ProcessIndex");
        QSignalSpy updated(m_gui.get(), &MainGUI::updateProcess);
        QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
        // The fixture is a template: its placeholders must become a uid and rank 1, the process
        // passed to receiveThreads() below.
        text.replace(QLatin1String("{uid}"), QLatin1String("1")).replace(QLatin1String("{nodes}"), QLatin1String("1"));
        std::unique_ptr<Response> threads(ResponseFactory::createResponse(text));
        auto *answer = dynamic_cast<ThreadsResponse *>(threads.get());
        QVERIFY(answer);
        m_gui->receiveThreads(VProcess::fromRank(1), answer, false);
        QCOMPARE(updated.count(), 1);
        // The signal carries the row in the process table, not the rank, so the two must not be
        // swapped even where they happen to be equal.
        QCOMPARE(updated.first().first().toInt(), VProcess::fromRank(1)->tableIndex());
        QCOMPARE(m_views->dockRefreshes, 1);
        QVERIFY(!m_gui->mLineBuffers.isEmpty());
    }

    void benignSignals()
    {
        for (const char *name : {"SIGCHLD", "SIGCONT", "SIGSTOP", "SIGTSTP", "SIGTTIN", "SIGTTOU", "SIGURG", "SIGCLD",
                                 "SIGWINCH", "SIGPWR", "SIGIO"})
            QVERIFY2(!KyrMainGUI::signalTerminatesByDefault(QLatin1String(name)), name);
        // Names are matched exactly: lower case, a trailing space or an empty name all miss the
        // benign list, and whatever is not on that list counts as terminating. An unfamiliar
        // signal thus ends an unattended session.
        for (const char *name : {"SIGSEGV", "SIGTERM", "sigchld", "SIGCHLD ", ""})
            QVERIFY2(KyrMainGUI::signalTerminatesByDefault(QLatin1String(name)), name);
    }

private:
    // Created by start() and emptied by cleanup() in an explicit order. Leaving it to the
    // destructor would destroy the views before the window, as members go in reverse order of
    // declaration.
    std::unique_ptr<KyrTestWorld> m_world;
    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<SessionGUI> m_gui;
    std::unique_ptr<EventLog> m_log;
    std::unique_ptr<SessionViews> m_views;
    // Held by value and shared by all tests, unlike the members above, so it is emptied and not
    // rebuilt between them.
    BreakpointModel m_breakpoints;
};

CORVETH_TEST_MAIN(TestKyrStops)
CORVETH_TEST_SERVICES(TestKyrStops, registerPortalServices();)
#include "tst_kyrstops.moc"
