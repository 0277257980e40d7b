// The docks and windows of the debugger's main window: their names,
// titles, places and state before any session, and how the main GUI's
// focus, play and session signals reach the views inside them.

#include "debuggerwindow.h"

#include "app/services.h"
#include "debugger/gui/breakpoints/views/breakpointwatcher.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/gpu/gputhreaddockwindow.h"
#include "debugger/gui/gpu/gputhreadwidget.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/tracepointprocessfilter.h"
#include "debugger/gui/logbook/tracepointtextfilter.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrprocessdetails.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/sessiondialogs/kyrrawcommand.h"
#include "debugger/gui/stacks/stackargslistview.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/cpcactor.h"
#include "debugger/gui/variables/expressioncompleter.h"
#include "debugger/gui/variables/kyrcpcwidget.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/kyrregistersview.h"
#include "gui/featuredockwidget.h"
#include "gui/offlinesupport.h"
#include "gui/playingproxywidget.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "testmain.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace TestSupport;

// Each test, and each row of the dock table, starts with a newly built window, so the refresh and
// filter counters can be compared with absolute numbers.
class TestDebuggerDocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void docksBeforeASession_data();
    void docksBeforeASession();
    void contentBeforeASession();
    void focusChangesRefreshTheViews();
    void playingClearsTheStackAndRefreshesValues();
    void gpuThreadChangeReachesTheStackView();
    void sessionEndAndStartSteerTheToolWindows();
    void offlineRunRegistersTheLogbook();
    void theSessionDrivesTheWindowsDocks();

private:
    // Shared by all tests of the class, since the user's configuration directory is set to a path
    // inside it only once.
    std::unique_ptr<TemporaryHome> m_home;
    // Not owned: DebuggerWindow::stop() has the current tool delete the GUI, so the pointer must
    // not be used after that.
    KyrMainGUI *m_gui = nullptr;
};

void TestDebuggerDocks::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    // Must come before the first start(), which relies on the tools and shell services registered
    // here.
    DebuggerWindow::prepare(m_home->path());
}

void TestDebuggerDocks::init()
{
    m_gui = DebuggerWindow::start();
    // start() gives null when the GUI created is not a KyrMainGUI. A failure here keeps the test
    // function from running with a null pointer.
    QVERIFY(m_gui);
}

void TestDebuggerDocks::cleanup()
{
    DebuggerWindow::stop();
    // The GUI has just been deleted, so the pointer is cleared and not left dangling until the
    // next init().
    m_gui = nullptr;
}

void TestDebuggerDocks::docksBeforeASession_data()
{
    // place: an area ("right", "top"), "io" for the area of the
    // Input/Output dock, or "tab:" and the object name of the dock it is
    // tabbed onto ("@io" and "@files" for the shared docks).
    QTest::addColumn<QString>("objectName");
    // "enabled" and "hidden" are independent: Fortran Modules is enabled but hidden, Current Stack
    // is disabled but not hidden, and Registers is both disabled and hidden.
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("place");
    QTest::newRow("stack") << "StackDockWidget" << "Current Stack" << false << false << "tab:LocalVariableDockWidget";
    QTest::newRow("locals") << "LocalVariableDockWidget" << "Locals" << false << false << "right";
    QTest::newRow("current line") << "CurrentLineDockWidget" << "Current Line(s)" << false << false
                                  << "tab:LocalVariableDockWidget";
    QTest::newRow("registers") << "Registers" << "Registers" << false << true << "right";
    QTest::newRow("evaluate") << "mEvaluateDock" << "Evaluate" << false << false << "io";
    QTest::newRow("fortran modules") << "ModulesDockWidget" << "Fortran Modules" << true << true << "tab:@files";
    QTest::newRow("gpu devices") << "mGpuDeviceDock" << "GPU Devices" << false << false
                                 << "tab:LocalVariableDockWidget";
    QTest::newRow("breakpoints") << "mBreakpointDock" << "Breakpoints" << false << false << "tab:@io";
    QTest::newRow("watchpoints") << "mWatchpointDock" << "Watchpoints" << false << false << "tab:@io";
    QTest::newRow("tracepoints") << "mTracepointDock" << "Tracepoints" << false << false << "tab:@io";
    QTest::newRow("tracepoint output") << "mTracepointLogDock" << "Tracepoint Output" << false << false << "tab:@io";
    QTest::newRow("logbook") << "mLogbookDockWidget" << "Logbook" << false << false << "tab:@io";
    QTest::newRow("parallel stacks") << "mPSVDock" << "Stacks" << false << false << "tab:@io";
    // This dock is tabbed onto another one built by the GUI, found by its object name and not by
    // an "@" alias, so the name must match that of the Stacks dock.
    QTest::newRow("kernel progress") << "kernel Progress View" << "Kernel Progress View" << false << false
                                     << "tab:mPSVDock";
    // The process controls, and with them the dock, wait for a session.
    QTest::newRow("process groups") << "GroupDockWindow" << "Process Groups" << false << false << "top";
    // Unlike its neighbours in the top area, this dock is already enabled before a session.
    QTest::newRow("threads") << "Thread DockWindow" << "Threads" << true << false << "top";
    QTest::newRow("gpu threads") << "GPU Thread DockWindow" << "GPU Threads" << true << true << "top";
    QTest::newRow("raw command") << "Raw Command" << "Raw Command" << true << true << "tab:LocalVariableDockWidget";
}

void TestDebuggerDocks::docksBeforeASession()
{
    QFETCH(QString, objectName);
    QFETCH(QString, title);
    QFETCH(bool, enabled);
    QFETCH(bool, hidden);
    QFETCH(QString, place);

    MainWindow *window = MainWindow::instance();
    const QList<QDockWidget *> named = window->findChildren<QDockWidget *>(objectName);
    // Exactly one dock may carry the name. QMainWindow tells docks apart by object name when it
    // saves and restores its layout, so a second one would make the saved state ambiguous.
    QCOMPARE(named.size(), 1);
    QDockWidget *dock = named.first();
    QCOMPARE(dock->parentWidget(), window);
    QCOMPARE(dock->windowTitle(), title);
    QCOMPARE(dock->isEnabled(), enabled);
    // In Qt's flags closable is 1, movable 2 and floatable 4, so 7 means all three. Docks of other
    // classes are not held to this.
    if (qobject_cast<FeatureDockWidget *>(dock))
        QCOMPARE(int(dock->features()), 7);
    bool known = false;
    // isVisible() would also depend on the window being shown and on the tab in front, so the
    // recorded wish is asked instead. A dock counts as hidden only if a wish is known and it is
    // "not visible"; without a record it counts as not hidden.
    const bool wanted = window->wantedVisibility(dock, &known);
    QCOMPARE(known && !wanted, hidden);

    QDockWidget *io = m_gui->ioDock();
    QVERIFY(io);
    if (place == QLatin1String("right")) {
        QCOMPARE(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    } else if (place == QLatin1String("top")) {
        QCOMPARE(window->dockWidgetArea(dock), Qt::TopDockWidgetArea);
    } else if (place == QLatin1String("io")) {
        // Same area as the Input/Output dock, but beside it and not in its tab group.
        QCOMPARE(window->dockWidgetArea(dock), window->dockWidgetArea(io));
        QVERIFY(!window->tabifiedDockWidgets(io).contains(dock));
    } else {
        // Drops the four characters of "tab:", so "tab:@io" gives "@io" and "tab:mPSVDock" gives
        // "mPSVDock".
        const QString onto = place.mid(4);
        QDockWidget *first = onto == QLatin1String("@io") ? io
            : onto == QLatin1String("@files")            ? m_gui->projectFilesDock()
                                                          : window->findChild<QDockWidget *>(onto);
        QVERIFY(first);
        // Qt lists the whole tab group except the dock asked about, so this holds for any two
        // docks of one group, whatever their order in it.
        QVERIFY2(window->tabifiedDockWidgets(first).contains(dock), qPrintable(onto));
    }
}

void TestDebuggerDocks::contentBeforeASession()
{
    // The proxied docks show their message page, not the view.
    for (QDockWidget *dock : {m_gui->stackDock(), m_gui->localsDock(), m_gui->currentLineDock(),
                              m_gui->registersDock()}) {
        auto *proxy = qobject_cast<PlayingProxyWidget *>(dock->widget());
        // Checked first because the next line uses the proxy; the message names the dock that
        // failed.
        QVERIFY2(proxy && proxy->widget(), qPrintable(dock->objectName()));
        // The view already exists inside the proxy, but another page is the current one.
        QVERIFY(proxy->currentWidget() != proxy->widget());
    }
    QCOMPARE(m_gui->stackArgsView()->objectName(), QStringLiteral("StackArgs"));
    QCOMPARE(m_gui->localsView()->objectName(), QStringLiteral("Locals"));
    QCOMPARE(m_gui->currentLineView()->objectName(), QStringLiteral("CurrentLine"));
    QCOMPARE(m_gui->evaluateView()->objectName(), QStringLiteral("KyrEvaluateView"));
    QVERIFY(m_gui->evaluateDock()->minimumWidth() >= 250 && m_gui->evaluateDock()->minimumHeight() >= 100);
    // Completion offers the very model of the Locals view, not a copy, so the two share one
    // object.
    QCOMPARE(ExpressionCompleter::model(), m_gui->localsView()->model());
    QVERIFY(!m_gui->fortranModulesAvailable());

    QList<int> kinds;
    for (BreakpointWatcher *watcher : m_gui->breakpointWatchers())
        kinds << watcher->kind();
    // The order in which the watchers are listed is compared too, not just which kinds exist.
    QCOMPARE(kinds, (QList<int>{2, 0, 1}));

    // The process-group controls wait for a session.
    KyrGroupDockWindow *groups = m_gui->groupDockWindow();
    // Both the overall state and every single action are checked, so an action left enabled on its
    // own is found, with its text in the message.
    QVERIFY(!groups->controlsEnabled());
    for (QAction *action : groups->controlActions())
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));

    QCOMPARE(m_gui->processDetails()->objectName(), QStringLiteral("Process Details"));
    QVERIFY(!m_gui->processDetails()->isVisible());
    // The message queue system is built with the window, but its dialog does not exist yet.
    QVERIFY(!m_gui->messageQueueDialog());
    QVERIFY(m_gui->messageQueueSystem());
    QVERIFY(m_gui->cpcActor() && m_gui->cpcActor()->widget());

    auto *textFilter = m_gui->findChild<TracepointTextFilter *>();
    QVERIFY(textFilter);
    QVERIFY(textFilter->pattern().isEmpty());
}

void TestDebuggerDocks::focusChangesRefreshTheViews()
{
    const QList<VariableView *> views{m_gui->localsView(), m_gui->currentLineView(), m_gui->registersView(),
                                      m_gui->evaluateView()};
    // The breakpoint, watchpoint and tracepoint tables are views of the same kind, so this one is
    // looked up inside its own dock and not in the whole GUI.
    auto *tracepoints = m_gui->tracepointDock()->findChild<KyrBreakpointView *>();
    auto *processFilter = m_gui->findChild<TracepointProcessFilter *>();
    QVERIFY(tracepoints && processFilter);

    emit m_gui->processChanged();
    emit m_gui->threadChanged();
    emit m_gui->gpuThreadChanged();
    emit m_gui->stackChanged();
    // One refresh for each of the four signals emitted above. A signal connected twice, or not at
    // all, would change the count.
    for (VariableView *view : views)
        QCOMPARE(view->refreshCount(), 4);
    // Process and thread re-filter the breakpoint and tracepoint tables,
    // never the watchpoints.
    QCOMPARE(m_gui->breakpointView()->filterCount(), 2);
    QCOMPARE(tracepoints->filterCount(), 2);
    QCOMPARE(m_gui->watchpointView()->filterCount(), 0);

    // The tracepoint process filter runs once per process change and per
    // process added to or removed from a group.
    KyrProcessGroupWidget *groups = m_gui->groupDockWindow()->processGroupWidget();
    emit groups->processAdded();
    emit groups->processRemoved();
    // One from processChanged() above, one for the process added and one for the process removed
    // make three. The thread change does not count.
    QCOMPARE(processFilter->updateCount(), 3);
}

void TestDebuggerDocks::playingClearsTheStackAndRefreshesValues()
{
    StackArgsListView *stack = m_gui->stackArgsView();
    // Stays in scope for the whole test because the same frames are put into the list a second
    // time below.
    StackResponse frames;
    frames.addFrame(QStringLiteral("#0 inner"), new PositionResponse(QStringLiteral("a.c"), 3, QStringLiteral("inner")));
    frames.addFrame(QStringLiteral("#1 main"), new PositionResponse(QStringLiteral("a.c"), 9, QStringLiteral("main")));
    stack->setStack(&frames);
    // Row 1 is the outer frame. Selecting it gives the list a current description, so the later
    // check that it is empty proves something.
    stack->selectFrame(1);
    QCOMPARE(stack->currentFrameDescription(), QStringLiteral("#1 main"));

    // The Evaluate view is left out here and checked through its own refresh counter below.
    const QList<VariableView *> modelViews{m_gui->localsView(), m_gui->currentLineView(), m_gui->registersView()};
    // A QSignalSpy is a QObject and cannot be copied, so the list holds shared pointers to the
    // spies.
    QList<std::shared_ptr<QSignalSpy>> modelRefreshes;
    for (VariableView *view : modelViews)
        modelRefreshes << std::make_shared<QSignalSpy>(view->variableModel(), &VariableModel::modelAboutToBeRefreshed);
    emit m_gui->currentProcessJustPlayed();
    // Checked without waiting, so the list must be emptied while the signal is being emitted.
    QCOMPARE(stack->topLevelItemCount(), 0);
    QVERIFY(stack->currentFrameDescription().isEmpty());
    for (const auto &refreshes : modelRefreshes)
        QCOMPARE(refreshes->count(), 1);
    QCOMPARE(m_gui->evaluateView()->refreshCount(), 1);

    // The list keeps its frames while a click on one of them is handled.
    stack->setStack(&frames);
    // The value -1 cannot be a row count. If it is still there at the end, the click handler never
    // ran.
    int rowsWhileClicked = -1;
    connect(stack, &StackArgsListView::stackClicked, this, [this, stack, &rowsWhileClicked] {
        // Stands for a play caused by the click itself. Clearing the list now would delete the
        // item whose click is still being handled, so both rows must remain until the handler
        // returns.
        emit m_gui->currentProcessJustPlayed();
        rowsWhileClicked = stack->topLevelItemCount();
    });
    stack->frameClicked(stack->topLevelItem(0), 0);
    QCOMPARE(rowsWhileClicked, 2);
    // The handler holds a reference to a local variable, while the list lives on until cleanup(),
    // so the connection must end with this function.
    disconnect(stack, &StackArgsListView::stackClicked, this, nullptr);
}

void TestDebuggerDocks::gpuThreadChangeReachesTheStackView()
{
    QSignalSpy gpuThread(m_gui, &MainGUI::gpuThreadChanged);
    GpuThreadWidget *threads = m_gui->gpuThreadWidget();
    QVERIFY(threads);
    // Emitted by the thread widget and not by the GUI: the GUI has to pass it on once, and its own
    // signal then reaches the parallel stack view and the variable views.
    emit threads->gpuThreadChanged();
    QCOMPARE(gpuThread.count(), 1);
    QCOMPARE(m_gui->parallelStackView()->stackChangeCount(), 1);
    QCOMPARE(m_gui->localsView()->refreshCount(), 1);
}

// Runs through start, end and start again, to show that the end of a session does not leave the
// comparison window disabled for the next one.
void TestDebuggerDocks::sessionEndAndStartSteerTheToolWindows()
{
    KyrCPCWidget *comparison = m_gui->cpcActor()->widget();
    emit m_gui->sessionStartupComplete(nullptr);
    QVERIFY(comparison->isInteractionEnabled());

    emit m_gui->allProcessesFinished();
    // The end of the session disables both tool windows: the comparison through its interaction
    // switch, the raw command through its whole widget.
    QVERIFY(!comparison->isInteractionEnabled());
    QVERIFY(!m_gui->rawCommand()->widget()->isEnabled());

    emit m_gui->sessionStartupComplete(nullptr);
    QVERIFY(comparison->isInteractionEnabled());
}

void TestDebuggerDocks::offlineRunRegistersTheLogbook()
{
    QVERIFY(OfflineSupport::instance());
    // A user's window is fed the session's events too; the dock keeps
    // owning its view.
    QVERIFY(OfflineSupport::instance()->logs().contains(m_gui->logbookView()));
    // Registering a log must not make OfflineSupport its parent, because the view would then be
    // destroyed together with that object and not with its dock.
    QVERIFY(m_gui->logbookView()->parent() != OfflineSupport::instance());
    // The window built by init() has to go before another is started with different arguments. The
    // new pointer goes into m_gui, so cleanup() stops the second window in the usual way.
    DebuggerWindow::stop();
    m_gui = DebuggerWindow::start({QStringLiteral("corveth"), QStringLiteral("--offline=run.html"),
                                   QStringLiteral("./a.out")});
    QVERIFY(m_gui);
    QVERIFY(OfflineSupport::isOffline());
    // The window is built before the unattended run starts its session, so
    // the logbook is registered by then.
    QVERIFY(OfflineSupport::instance()->logs().contains(m_gui->logbookView()));
    QVERIFY(m_gui->logbookView()->parent() != OfflineSupport::instance());
}

void TestDebuggerDocks::theSessionDrivesTheWindowsDocks()
{
    // Start-up completion, the offline continuation and the frames reach
    // the docks this window built, not the stand-in without docks.
    KyrSessionViews *views = m_gui->sessionViews();
    QVERIFY(views);
    QVERIFY(m_gui->logbookView());
    // QCOMPARE needs the same type on both sides, hence the cast to the base class. The pointers
    // must be equal, so a log of the same class from elsewhere would not pass.
    QCOMPARE(views->logbookView(), static_cast<OfflineLog *>(m_gui->logbookView()));
    // The answer must agree with whether the window has built that view, so this line holds with
    // or without it.
    QCOMPARE(views->hasParallelStackView(), m_gui->parallelStackView() != nullptr);
    // Starts at a value the call should not give, so the 0 below shows that the count was really
    // written. The call succeeds even though there are no modules before a session.
    int modules = -1;
    QVERIFY(m_gui->fortranModuleCount(modules));
    QCOMPARE(modules, 0);
}

CORVETH_TEST_SERVICES(TestDebuggerDocks, registerProgramServices();)
CORVETH_TEST_MAIN(TestDebuggerDocks)
#include "tst_debuggerdocks.moc"
