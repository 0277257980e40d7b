// Switching the one window between the debugger and the profiler: the old
// main GUI shuts down and is deleted, the window is emptied, the new tool
// builds its main GUI and shows its start page; the application's shutdown
// blocks later switches.

#include "app/services.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "gui/featuredockwidget.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/flatbutton.h"
#include "profiler/gui/orqmaingui.h"
#include "shellfixture.h"
#include "testmain.h"
#include "screensize.h"
#include "testsupport.h"

#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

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
    void aSwitchKeepsTheWindowsSizeAndPlace_data();
    void aSwitchKeepsTheWindowsSizeAndPlace();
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

void TestToolSwitch::aSwitchKeepsTheWindowsSizeAndPlace_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1600 x 1000") << QSize(1600, 1000);
    QTest::newRow("1280 x 800") << QSize(1280, 800);
}

// The user's window, not maximised and sized nearly to the screen, keeps
// its size and place across a switch to the debugger and back, from the
// start pages' buttons; a size the configuration keeps from an earlier
// close is for the next start only.
void TestToolSwitch::aSwitchKeepsTheWindowsSizeAndPlace()
{
    QFETCH(QSize, screen);
    QVERIFY(useScreen(screen));
    MainGUI *gui = ShellFixture::startTool(ProfilerTool::instance());
    if (KyrConfig *config = KyrConfig::instance())
        config->setWindowSize(QSize(1000, 700));
    MainWindow *window = MainWindow::instance();
    window->showNormal();
    // Its frame within the screen's edges (the offscreen platform's is two
    // pixels wide).
    const QRect placed(QPoint(6, 14), screen - QSize(12, 20));
    window->setGeometry(placed);
    QVERIFY(waitUntil([&] { return window->geometry() == placed; }, 5000));
    const auto hideWindow = qScopeGuard([window] { window->hide(); });

    gui->welcomePage()->form().kyrButton->click();
    QVERIFY(waitUntil([] { return switchSettledOn(DebuggerTool::instance()); }));
    QCoreApplication::processEvents();
    QCOMPARE(window->geometry(), placed);
    QVERIFY(!window->isMaximized());

    DebuggerTool::instance()->mainGUI()->welcomePage()->form().orqButton->click();
    QVERIFY(waitUntil([] { return switchSettledOn(ProfilerTool::instance()); }));
    QCoreApplication::processEvents();
    QCOMPARE(window->geometry(), placed);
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
