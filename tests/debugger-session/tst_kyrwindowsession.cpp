// The session views over the debugger window's own docks: what the stop
// handling and the session's end ask of the process-control dock and the
// parallel stack view reaches them.

#include "debuggerwindow.h"
#include "testmain.h"

#include "app/services.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/kyrsessionviews.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "gui/featuredockwidget.h"

#include <QtTest>

// Drives the debugger window through its session views and its own session cleanup, then reads the
// result from the docks and the breakpoint model. One temporary home serves the whole run, while
// each test gets a window started in init() and stopped in cleanup(), so no dock state carries
// over.
class TestKyrWindowSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TestSupport::TemporaryHome>();
        DebuggerWindow::prepare(m_home->path());
    }
    void init()
    {
        m_gui = DebuggerWindow::start();
        QVERIFY(m_gui);
        QVERIFY(m_gui->groupDockWindow());
        QVERIFY(m_gui->parallelStackView());
    }
    void cleanup()
    {
        DebuggerWindow::stop();
        m_gui = nullptr;
    }

    void controlsFollowTheSession()
    {
        KyrSessionViews *views = m_gui->sessionViews();
        // Switching on and then off catches a dock that ignores the call, since a fixed state
        // fails one of the two checks.
        views->setControlsEnabled(true);
        QVERIFY(m_gui->groupDockWindow()->controlsEnabled());
        views->setControlsEnabled(false);
        QVERIFY(!m_gui->groupDockWindow()->controlsEnabled());
        QCOMPARE(views->stackTreeRoot(), m_gui->parallelStackView()->rootItem());
    }

    void theEndOfASessionEmptiesTheWindow()
    {
        // The controls and the stack dock start enabled, so finding them disabled later shows that
        // cleanupSession() changed them.
        m_gui->sessionViews()->setControlsEnabled(true);
        m_gui->parallelStackViewDock()->setEnabled(true);
        auto *breakpoint = new Breakpoint;
        breakpoint->setId(3);
        m_gui->breakpointModel()->insertBreakpoint(breakpoint, false);
        m_gui->cleanupSession();
        QVERIFY(!m_gui->groupDockWindow()->controlsEnabled());
        QVERIFY(!m_gui->parallelStackViewDock()->isEnabled());
        QVERIFY(!m_gui->breakpointDock()->isEnabled());
        // Asks the model instead of the breakpoint pointer, which may no longer be valid after the
        // cleanup.
        QVERIFY(m_gui->breakpointModel()->breakpoints().isEmpty());
    }

private:
    // Held as a member so that the home outlasts initTestCase() and every window started after it.
    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    KyrMainGUI *m_gui = nullptr;
};

CORVETH_TEST_MAIN(TestKyrWindowSession)
CORVETH_TEST_SERVICES(TestKyrWindowSession, registerProgramServices();)
#include "tst_kyrwindowsession.moc"
