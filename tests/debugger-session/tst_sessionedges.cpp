// The debugger's window at the edges of a session, over the scripted launch
// side: what a session's end leaves for the next one (the Fortran modules
// and their dock, the GPU threads dock, the assembly viewer's variable
// list, the controls an earlier backend lacked), a saved file's
// breakpoints, what a later thread list does (the open stop box names
// the thread; a process paused by an interrupt shows the GPU threads of a
// range with a source, and the backend follows), the layout saved when
// the window is closed from the start page after it, and what the
// automatic session file of the program keeps.

#include "../gui-main/shellfixture.h"
#include "../gui-main/shellsession.h"
#include "modelsession.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/control/signalmessagebox.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/processes/focuscontrol.h"
#include "debugger/gui/sessionhelpers.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/variables/fortranmodulespane.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/sourceviews/codeviewcontainerproxy.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "gui/toggleaction.h"
#include "gui/vcs/kyrversioncontrolmanager.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>

using namespace TestSupport;

namespace {

QAction *controlAction(KyrMainGUI *gui, const char *name)
{
    for (QAction *action : gui->groupDockWindow()->controlActions())
        if (action && action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

// The commands of that name the far side received, each described.
QStringList sentCommands(const ScriptedLSystem2Impl *far, const QString &name)
{
    QStringList described;
    for (const SentText &sent : far->sent)
        if (sent.name == name)
            described << ModelSession::describe(sent.text);
    return described;
}

} // namespace

class TestSessionEdges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_config = ShellFixture::prepareScriptedSession(m_home->path());
    }
    void init()
    {
        m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
        QVERIFY(m_gui);
        QVERIFY(m_gui->groupDockWindow());
    }
    void cleanup()
    {
        // The stop reports left open.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                box->done(QMessageBox::Ok);
        QVERIFY(ShellFixture::closeWindow(m_gui));
        ModelSession::settle();
    }

    void theEndOfASessionTakesItsModulesAndGpuThreadsAway();
    void theEndOfASessionDisablesTheDocksOfItsState();
    void savingAFileKeepsTheLinesItsBreakpointsMovedTo();
    void aStopBoxNamesTheThreadOnceTheThreadListCame();
    void anInterruptShowsTheGpuRangeWithASource_data();
    void anInterruptShowsTheGpuRangeWithASource();
    void theAssemblyViewerReadsALiveListInTheNextSession();
    void aNewSessionOffersWhatItsBackendOffers();
    void closingAfterTheEndSavesTheSessionsLayout();
    void theAutomaticSessionFileHoldsNoLaunchSettings();

private:
    EditorManager *editors() const { return m_gui->editorManager(); }
    MainWindow *window() const { return qobject_cast<MainWindow *>(m_gui->mainWindow()); }
    bool endSession()
    {
        m_gui->killSession(false);
        return ShellFixture::endSession(m_gui);
    }

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    KyrMainGUI *m_gui = nullptr;
};

// A session found Fortran modules and showed them, and the GPU threads dock
// was shown: once it ends the pane is empty, the window no longer knows of
// modules and both docks are marked hidden, so the next session shows
// neither until it finds its own.
void TestSessionEdges::theEndOfASessionTakesItsModulesAndGpuThreadsAway()
{
    QVERIFY(window());
    QVERIFY(ShellFixture::goLive(m_gui, {{QStringLiteral("get modules"), QStringLiteral("modules-two.xml")}}));
    FortranModulesPane *pane = m_gui->fortranModulesPane();
    QVERIFY(pane);
    auto *gpuThreads = qobject_cast<QDockWidget *>(m_gui->gpuThreadDockWidget());
    QVERIFY(gpuThreads);
    QVERIFY(waitUntil([] { return VProcess::current() && VProcess::current()->isPaused(); }, 10000));
    pane->rescanModules();
    QTRY_COMPARE_WITH_TIMEOUT(pane->moduleCount(), 2, 10000);
    QVERIFY(m_gui->fortranModulesAvailable());
    QVERIFY(window()->wantedVisibility(m_gui->modulesDock()));
    window()->setWidgetVisible(gpuThreads, true);
    QVERIFY(window()->wantedVisibility(gpuThreads));

    QVERIFY(endSession());
    QCOMPARE(pane->moduleCount(), 0);
    QCOMPARE(pane->tree()->topLevelItemCount(), 0);
    QVERIFY(!m_gui->fortranModulesAvailable());
    QVERIFY(!window()->wantedVisibility(m_gui->modulesDock()));
    QVERIFY(!window()->wantedVisibility(gpuThreads));

    QVERIFY(ShellFixture::goLive(m_gui));
    QVERIFY(!m_gui->fortranModulesAvailable());
    QVERIFY(!window()->wantedVisibility(m_gui->modulesDock()));
}

// The set-up enables the docks that show a session's state; its end
// disables each of them again, so that neither the start page nor the next
// session's start-up offers a dock of the ended session.
void TestSessionEdges::theEndOfASessionDisablesTheDocksOfItsState()
{
    const struct
    {
        const char *name;
        std::function<QWidget *(KyrMainGUI *)> widget;
    } docks[] = {
        {"Watchpoints", [](KyrMainGUI *gui) { return gui->watchpointDock(); }},
        {"Breakpoints", [](KyrMainGUI *gui) { return gui->breakpointDock(); }},
        {"Tracepoints", [](KyrMainGUI *gui) { return gui->tracepointDock(); }},
        {"Tracepoint Output", [](KyrMainGUI *gui) { return gui->tracepointLogDock(); }},
        {"Logbook", [](KyrMainGUI *gui) { return gui->logbookDock(); }},
        {"Stacks", [](KyrMainGUI *gui) { return gui->parallelStackViewDock(); }},
        {"Locals", [](KyrMainGUI *gui) { return gui->localsDock(); }},
        {"Current Line(s)", [](KyrMainGUI *gui) { return gui->currentLineDock(); }},
        {"GPU Devices", [](KyrMainGUI *gui) { return gui->gpuDeviceDock(); }},
        {"kernel progress", [](KyrMainGUI *gui) { return gui->kernelProgressWidget(); }},
        {"Current Stack", [](KyrMainGUI *gui) { return gui->stackDock(); }},
        {"Evaluate", [](KyrMainGUI *gui) { return gui->evaluateDock(); }},
        {"Registers", [](KyrMainGUI *gui) { return gui->registersDock(); }},
        {"Raw Command", [](KyrMainGUI *gui) { return gui->rawCommandWidget(); }},
    };
    const auto enabledOnes = [this, &docks] {
        QStringList enabled;
        for (const auto &dock : docks) {
            QWidget *widget = dock.widget(m_gui);
            if (!widget)
                enabled << QStringLiteral("missing: %1").arg(QLatin1String(dock.name));
            else if (widget->isEnabled())
                enabled << QLatin1String(dock.name);
        }
        return enabled;
    };
    QStringList all;
    for (const auto &dock : docks)
        all << QLatin1String(dock.name);
    QVERIFY(ShellFixture::goLive(m_gui));
    QVERIFY2(enabledOnes() == all, qPrintable(enabledOnes().join(QStringLiteral(", "))));
    QVERIFY(endSession());
    QVERIFY2(enabledOnes().isEmpty(), qPrintable(enabledOnes().join(QStringLiteral(", "))));
}

// A line typed above a breakpoint moves its mark; saving the file makes the
// moved line the breakpoint's own, which the session file then keeps.
void TestSessionEdges::savingAFileKeepsTheLinesItsBreakpointsMovedTo()
{
    const QString source = m_home->path() + QStringLiteral("/moved.c");
    QVERIFY(writeFile(source, "int a;\nint b;\nint c;\nint d;\n"));
    QVERIFY(ShellFixture::goLive(
        m_gui, {{QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added-echoed.xml")}}));
    m_gui->jumpTo(source, 1, 0, false);
    auto *view = qobject_cast<KyrCodeEditor *>(editors()->getActiveEditor());
    QVERIFY(view);
    QCOMPARE(view->getLocalPath(), source);
    BreakpointModel *model = m_gui->breakpointModel();
    m_gui->breakAtLine(3, source);
    QCOMPARE(model->breakpointsInFile(source).size(), 1);
    Breakpoint *breakpoint = model->breakpointsInFile(source).first();

    view->editFile(1, 0, QStringLiteral("int z;\n"));
    QCOMPARE(breakpoint->editedLine(), 4);
    QCOMPARE(breakpoint->savedLine(), 0);
    QVERIFY(editors()->mSaveAction->isEnabled());
    editors()->mSaveAction->trigger();
    QCOMPARE(QFileInfo(source).size(), qint64(QByteArray("int z;\nint a;\nint b;\nint c;\nint d;\n").size()));
    QCOMPARE(breakpoint->savedLine(), 4);
    QVERIFY2(model->saveToString().contains(QLatin1String("line=\"4\"")), qPrintable(model->saveToString()));
}

// In process focus the stop box of one process names the thread that
// received the signal, by the name the process's thread list, asked for
// after the stop, tells.
void TestSessionEdges::aStopBoxNamesTheThreadOnceTheThreadListCame()
{
    QVERIFY(ShellFixture::goLive(m_gui, {{QStringLiteral("get files"), QStringLiteral("files-solver.xml")}}));
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    auto *process = m_gui->groupDockWindow()->focusControl()->findChild<QRadioButton *>(
        QStringLiteral("processRadioButton"));
    QVERIFY(process);
    // The controls open with the session's file list.
    QVERIFY(waitUntil([process] { return process->isEnabled(); }, 10000));
    process->click();
    QCOMPARE(Morphable::focusMode(), int(Morphable::ProcessFocus));
    QVERIFY(VProcess::current());
    const int rank = VProcess::current()->rank();

    far->answer(QStringLiteral("get threads"), QStringLiteral("threads-in-work.xml"));
    far->playText(QStringLiteral("<response name=\"stop\" command=\"play\" uid=\"-1\" nodes=\"%1\">"
                                 "<response name=\"status\"><parameter name=\"state\" type=\"int\">3</parameter>"
                                 "<parameter name=\"signal\" type=\"QString\">SIGCHLD</parameter>"
                                 "<parameter name=\"thread\" type=\"int\">1</parameter></response></response>")
                      .arg(rank));
    QVERIFY(waitUntil([] { return !SignalMessageBox::queuedBoxes().isEmpty(); }, 10000));
    SignalMessageBox *box = SignalMessageBox::queuedBoxes().first();
    QCOMPARE(box->thread(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(VProcess::current()->hasValidThreads(), 10000);
    const QString header = QStringLiteral("<p>Process %1: <br><br>").arg(rank);
    QTRY_VERIFY2_WITH_TIMEOUT(box->text().startsWith(header + QLatin1String("Thread 1 ")), qPrintable(box->text()),
                              10000);
}

void TestSessionEdges::anInterruptShowsTheGpuRangeWithASource_data()
{
    QTest::addColumn<QString>("threads");
    QTest::addColumn<QString>("gpuThread");
    // The range of the current GPU thread has the source: that thread.
    QTest::newRow("the current range") << "threads-gpu-current-range-local.xml" << "tx=3";
    // Only another range has one: its first GPU thread.
    QTest::newRow("another range") << "threads-gpu-other-range-local.xml" << "tx=16";
}

// Paused by an interrupt in a kernel, the process shows the first GPU
// thread range with a local source: the code view opens it and the backend
// is told which GPU thread that is.
void TestSessionEdges::anInterruptShowsTheGpuRangeWithASource()
{
    QFETCH(QString, threads);
    QFETCH(QString, gpuThread);
    QVERIFY(ShellFixture::goLive(m_gui));
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    QVERIFY(VProcess::current());
    const int rank = VProcess::current()->rank();
    far->answer(QStringLiteral("get threads"), threads);
    far->answer(QStringLiteral("set gpu thread"), QStringLiteral("set-cuda-thread-changed.xml"));
    far->play(QStringLiteral("stop-interrupted.xml"), -1, QString::number(rank));

    const QString solver = QStringLiteral(CORVETH_FIXTURES_DIR "/debugger-model/sources/solver.c");
    QTRY_VERIFY_WITH_TIMEOUT(editors()->getActiveEditor()
                                 && QFileInfo(editors()->getActiveEditor()->getLocalPath()) == QFileInfo(solver),
                             10000);
    QCOMPARE(editors()->getActiveEditor()->getLine(), 4);
    QCOMPARE(VProcess::current()->currentThreadIndex(), 1);
    const QStringList sent = sentCommands(far, QStringLiteral("set gpu thread"));
    QCOMPARE(sent.size(), 1);
    QVERIFY2(sent.first().startsWith(QStringLiteral("set gpu thread debugger %1 ").arg(rank)), qPrintable(sent.first()));
    for (const QString &part : {QStringLiteral("kernel=saxpy"), QStringLiteral("bx=1"), QStringLiteral("by=0"),
                                gpuThread, QStringLiteral("tz=0")})
        QVERIFY2(sent.first().contains(part), qPrintable(sent.first()));
}

// The assembly viewer lives as long as the window. Across two sessions in
// assembly mode, the variable list it reads in the second is the one the
// window keeps for the disassembly document, not one the first session's
// end freed.
void TestSessionEdges::theAssemblyViewerReadsALiveListInTheNextSession()
{
    auto *versionControl = qobject_cast<KyrVersionControlManager *>(m_gui->versionControlManager());
    QVERIFY(versionControl && versionControl->variablesPerLine());
    const QString disassembly = QStringLiteral("Disassembly");
    KyrCodeEditor *viewer = nullptr;
    for (int session = 1; session <= 2; ++session) {
        QVERIFY(ShellFixture::goLive(m_gui, {{QStringLiteral("get files"), QStringLiteral("files-solver.xml")}}));
        QAction *assembly = controlAction(m_gui, "assemblymode");
        QVERIFY(assembly);
        QVERIFY(waitUntil([assembly] { return assembly->isEnabled(); }, 10000));
        assembly->trigger();
        QVERIFY(assembly->isChecked());
        auto *shown = qobject_cast<KyrCodeEditor *>(editors()->codeViewContainer()->editorForPath(disassembly));
        QVERIFY(shown);
        if (viewer)
            QCOMPARE(shown, viewer);
        viewer = shown;
        QVERIFY(viewer->variablesPerLine());
        // Read through the viewer's own pointer first: a freed list shows
        // here under the address sanitizer.
        QCOMPARE(viewer->variablesPerLine()->size(), 0);
        QCOMPARE(viewer->variablesPerLine(), versionControl->variablesPerLine()->value(disassembly));
        QVERIFY(viewer->variablesOnLines(true, 1, 3).isEmpty());
        QVERIFY(endSession());
    }
}

// A session whose backend lacked watches, fork and exec catching and
// signal dispositions took their controls away; the next session's
// backend has them all, and the controls are back.
void TestSessionEdges::aNewSessionOffersWhatItsBackendOffers()
{
    QVERIFY(window());
    QAction *fork = m_gui->findChild<QAction *>(QStringLiteral("stop_on_fork"));
    QAction *exec = m_gui->findChild<QAction *>(QStringLiteral("stop_on_exec"));
    QAction *signalHandling = ShellFixture::windowAction(m_gui, QStringLiteral("Signal &Handling..."));
    QVERIFY(fork && exec && signalHandling && m_gui->watchpointDock());
    const auto offered = [&] {
        Morphable::morphNow();
        QStringList on;
        if (fork->isEnabled())
            on << QStringLiteral("stop on fork");
        if (exec->isEnabled())
            on << QStringLiteral("stop on exec");
        if (signalHandling->isVisible())
            on << QStringLiteral("signal handling");
        if (window()->wantedVisibility(m_gui->watchpointDock()))
            on << QStringLiteral("watchpoints");
        return on;
    };
    const QStringList all{QStringLiteral("stop on fork"), QStringLiteral("stop on exec"),
                          QStringLiteral("signal handling"), QStringLiteral("watchpoints")};
    const QString report = ScriptedLSystem2Impl::fixtureText(QStringLiteral("init-succeeded-two.xml"));
    const QString features = QStringLiteral("watches,signal disposition");
    QVERIFY(report.contains(features));
    // As the program's start leaves the state.
    Morphable::resetSessionState(false);

    QVERIFY(ShellFixture::goLive(m_gui, {}, QString(report).replace(features, QStringLiteral("thread names"))));
    QCOMPARE(offered(), QStringList());
    QVERIFY(endSession());
    QVERIFY(ShellFixture::goLive(
        m_gui, {},
        QString(report).replace(features, QStringLiteral("watches,scheduler locking,catch fork/exec,signal disposition"))));
    QCOMPARE(offered(), all);
}

// The usual way to leave: a session ended, the start page hid the docks and
// tool bars, and the window is closed. The layout saved is the session's,
// with the Raw Command dock the user opened and the process-control tool
// bars, not the start page's empty frame.
void TestSessionEdges::closingAfterTheEndSavesTheSessionsLayout()
{
    auto *rawCommand = qobject_cast<QDockWidget *>(m_gui->rawCommandWidget());
    QToolBar *processControls = m_gui->groupDockWindow()->processToolBar();
    QVERIFY(window() && rawCommand && processControls);
    QVERIFY(ShellFixture::goLive(m_gui));
    m_gui->windowMenuAboutToShow();
    ToggleAction *toggle = nullptr;
    for (ToggleAction *action : m_gui->windowToggles())
        if (action->widget() == rawCommand)
            toggle = action;
    QVERIFY(toggle && toggle->isEnabled());
    toggle->trigger();
    QVERIFY(!rawCommand->isHidden() && !processControls->isHidden());

    m_gui->killSession(true);
    QVERIFY(ShellFixture::endSession(m_gui));
    // The start page comes back a moment after the end.
    QVERIFY(waitUntil([this] { return m_gui->isWelcomePageShowing(); }, 10000));
    QVERIFY(rawCommand->isHidden() && processControls->isHidden());

    m_config->setDockWindows(QString());
    QVERIFY(window()->close());
    const QByteArray state = QByteArray::fromPercentEncoding(m_config->dockWindows().toLocal8Bit());
    rawCommand->hide();
    processControls->hide();
    QVERIFY(window()->restoreState(state, 310));
    QVERIFY(!rawCommand->isHidden());
    QVERIFY(!processControls->isHidden());
}

// The automatic session file of a program, written when its session has
// started and again at its end, keeps what a later run of the program takes
// back (breakpoints, evaluations, groups): not the program, its arguments,
// the values of its environment (secret ones among them) or the build
// settings, which a later run does not read from it.
void TestSessionEdges::theAutomaticSessionFileHoldsNoLaunchSettings()
{
    const QString arguments = m_config->arguments();
    const QString environment = m_config->mpiEnvironmentVariables();
    m_config->setArguments(QStringLiteral("--input deck-77.nml"));
    m_config->setMPIEnvironmentVariables(QStringLiteral("SOLVER_API_TOKEN=hunter2\nSOLVER_MODE=plainvalue"));
    auto *build = qobject_cast<BuildManager *>(m_gui->buildManager());
    QVERIFY(build);
    build->onBuildConfigurationRequested(QStringLiteral("make -j7 solverbuild"), m_home->path());
    const bool live = ShellFixture::goLive(m_gui);
    m_config->setArguments(arguments);
    m_config->setMPIEnvironmentVariables(environment);
    QVERIFY(live);

    const QString path = m_gui->autoSessionFiles();
    QVERIFY(!path.isEmpty());
    for (int written = 0; written < 2; ++written) {
        if (written == 1)
            QVERIFY(endSession());
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QLatin1String("<breakpoints")), qPrintable(text));
        for (const char *held : {"/bin/true", "deck-77", "hunter2", "plainvalue", "<configuration", "<buildmanager",
                                 "solverbuild"})
            QVERIFY2(!text.contains(QLatin1String(held)), held);
    }
}

CORVETH_TEST_MAIN(TestSessionEdges)
#include "tst_sessionedges.moc"
