// Switching the one window between the debugger and the profiler: the old
// main GUI shuts down and is deleted, the window is emptied, the new tool
// builds its main GUI and shows its start page; the application's shutdown
// blocks later switches.

#include "app/services.h"
#include "debugger/gui/kyrmaingui.h"
#include "gui/featuredockwidget.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/flatbutton.h"
#include "profiler/gui/orqmaingui.h"
#include "shellfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

using namespace TestSupport;

namespace {

bool switchSettledOn(MorvaneToolWithLogic *tool)
{
    return !MorvaneToolWithLogic::isSwitchPending() && MorvaneTool::current() == tool
           && (!tool || (tool->mainGUI() && tool->mainGUI()->isBuilt()));
}

int ioDockCount()
{
    return MainWindow::instance()->findChildren<FeatureDockWidget *>(QStringLiteral("mIODock")).size();
}

} // namespace

class TestToolSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void switchBackAndForth();
    void startPageToolButtons();
    void switchToTheCurrentToolDoesNothing();
    void twoQuickRequestsMakeOneSwitch();
    void slotRunsWhenTheNewToolStarts();
    void switchWithoutACurrentTool();
    // Last: the shutdown's block lasts for the rest of the process.
    void shutdownBlocksSwitches();

private:
    std::unique_ptr<TemporaryHome> m_home;
};

void TestToolSwitch::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    ShellFixture::prepare(m_home->path());
}

void TestToolSwitch::cleanup()
{
    QVERIFY(waitUntil([] { return !MorvaneToolWithLogic::isSwitchPending(); }));
    ShellFixture::stopTool();
}

void TestToolSwitch::switchBackAndForth()
{
    QPointer<MainGUI> debuggerGUI = ShellFixture::startTool(DebuggerTool::instance());
    QVERIFY(qobject_cast<KyrMainGUI *>(debuggerGUI));
    // Shown, as in the program: a dock of a window never shown counts as
    // hidden whatever the start page did.
    MainWindow::instance()->show();
    debuggerGUI->showWelcomePage();
    QVERIFY(MainWindow::instance()->areDocksSuspended());
    QPointer<QWidget> oldCentral = MainWindow::instance()->centralWidget();

    QVERIFY(!debuggerGUI->switchToOrq());
    QVERIFY(MorvaneToolWithLogic::isSwitchPending());
    QVERIFY(waitUntil([] { return switchSettledOn(ProfilerTool::instance()); }));
    QVERIFY(!debuggerGUI);
    QVERIFY(!oldCentral);
    QVERIFY(!DebuggerTool::instance()->mainGUI());
    QPointer<MainGUI> profilerGUI = ProfilerTool::instance()->mainGUI();
    QVERIFY(qobject_cast<OrqMainGUI *>(profilerGUI));
    QVERIFY(profilerGUI->isWelcomePageShowing());
    QCOMPARE(ioDockCount(), 1);
    // The start page of the new tool shows without the docks.
    QVERIFY(MainWindow::instance()->areDocksSuspended());
    QVERIFY(profilerGUI->ioDock()->isHidden());
    // File, Edit, View, Metrics, Window and Help.
    QCOMPARE(MainWindow::instance()->menuBar()->actions().size(), 6);
    QVERIFY(MainWindow::instance()->windowTitle().startsWith(QLatin1String("Tavik Orq - ")));
    QVERIFY(ArgParser::instance());

    QVERIFY(!profilerGUI->switchToKyr());
    QVERIFY(waitUntil([] { return switchSettledOn(DebuggerTool::instance()); }));
    QVERIFY(!profilerGUI);
    QVERIFY(qobject_cast<KyrMainGUI *>(DebuggerTool::instance()->mainGUI()));
    QCOMPARE(ioDockCount(), 1);
    QVERIFY(DebuggerTool::instance()->mainGUI()->ioDock()->isHidden());
    // The debugger's menus: the shared five, its Control and its Tools menu.
    QCOMPARE(MainWindow::instance()->menuBar()->actions().size(), 7);
    QVERIFY(MainWindow::instance()->windowTitle().startsWith(QLatin1String("Tavik Kyr - ")));
    MainWindow::instance()->hide();
}

void TestToolSwitch::startPageToolButtons()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    gui->welcomePage()->form().orqButton->click();
    QVERIFY(waitUntil([] { return switchSettledOn(ProfilerTool::instance()); }));
    ProfilerTool::instance()->mainGUI()->welcomePage()->form().kyrButton->click();
    QVERIFY(waitUntil([] { return switchSettledOn(DebuggerTool::instance()); }));
}

void TestToolSwitch::switchToTheCurrentToolDoesNothing()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QVERIFY(gui->switchToKyr());
    QVERIFY(!MorvaneToolWithLogic::isSwitchPending());
    QCOMPARE(DebuggerTool::instance()->mainGUI(), gui);
}

void TestToolSwitch::twoQuickRequestsMakeOneSwitch()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QSignalSpy destroyed(gui, &QObject::destroyed);
    gui->switchToOrq();
    // Dropped: a switch is pending.
    gui->switchToOrq();
    MorvaneToolWithLogic::switchLater(DebuggerTool::instance(), nullptr);
    QVERIFY(waitUntil([] { return switchSettledOn(ProfilerTool::instance()); }));
    QCOMPARE(destroyed.count(), 1);
    QCOMPARE(ioDockCount(), 1);
}

void TestToolSwitch::slotRunsWhenTheNewToolStarts()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    gui->switchToOrq(SLOT(hideWelcomePage()));
    QVERIFY(waitUntil([] { return switchSettledOn(ProfilerTool::instance()); }));
    MainGUI *profilerGUI = ProfilerTool::instance()->mainGUI();
    QVERIFY(waitUntil([profilerGUI] { return !profilerGUI->isWelcomePageShowing(); }));
}

void TestToolSwitch::switchWithoutACurrentTool()
{
    ShellFixture::stopTool();
    QVERIFY(!MorvaneTool::current());
    MorvaneToolWithLogic::switchLater(ProfilerTool::instance(), nullptr);
    QVERIFY(waitUntil([] { return switchSettledOn(ProfilerTool::instance()); }));
    QVERIFY(ProfilerTool::instance()->mainGUI()->isWelcomePageShowing());
}

void TestToolSwitch::shutdownBlocksSwitches()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QSignalSpy destroyed(gui, &QObject::destroyed);
    // A switch the user asked for just before the program ends.
    gui->switchToOrq();
    MorvaneToolWithLogic::blockSwitchesForShutdown();
    QVERIFY(MorvaneToolWithLogic::areSwitchesBlocked());
    QVERIFY(waitUntil([] { return switchSettledOn(nullptr); }));
    QCOMPARE(destroyed.count(), 1);
    QVERIFY(!ProfilerTool::instance()->mainGUI());
    QVERIFY(!MainWindow::instance()->centralWidget());
    QCOMPARE(ioDockCount(), 0);

    // Later requests are dropped.
    MorvaneToolWithLogic::switchLater(DebuggerTool::instance(), nullptr);
    QVERIFY(!MorvaneToolWithLogic::isSwitchPending());
    QCoreApplication::processEvents();
    QVERIFY(!MorvaneTool::current());
}

CORVETH_TEST_SERVICES(TestToolSwitch, registerProgramServices();)
CORVETH_TEST_MAIN(TestToolSwitch)
#include "tst_toolswitch.moc"
