// A session's end with the launch side in the loop: the shutdown dialog
// comes up, the far side enables Terminate and the user's press reaches
// it; a dialog the user closes early tells the far side it has gone.

#include "sessiontesting.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "testmain.h"

#include "gui/shutdownprogressdialog.h"

#include <QPushButton>
#include <QtTest>

class TestShutdownDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_world = std::make_unique<SessionTestWorld>(); }
    void cleanupTestCase() { m_world.reset(); }

    void terminateAndEarlyCloseReachTheLaunchSide()
    {
        m_world->config->setApplicationPath(QStringLiteral("/bin/true"));
        SessionTestMainGUI gui(MainWindow::instance(), m_world->parser);
        gui.buildMainWindow();
        gui.startSession(2, true);
        QVERIFY(SessionTestWorld::makeLive(gui));
        ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last();
        QVERIFY(context);

        gui.killSession(true);
        ShutdownProgressDialog *dialog = MainWindow::instance()->findChild<ShutdownProgressDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(TestSupport::waitUntil([dialog] { return dialog->isStepTicked(0); }));

        context->emitShutdownDialogEnableTerminate(true);
        QVERIFY(TestSupport::waitUntil([dialog] { return dialog->terminateButton()->isEnabled(); }));
        dialog->terminateButton()->click();
        QVERIFY(TestSupport::waitUntil([context] { return context->terminateRequests == 1; }));

        QSignalSpy gone(dialog, &QObject::destroyed);
        dialog->reject();
        QVERIFY(TestSupport::waitForSignals(gone));
        QVERIFY(TestSupport::waitUntil([context] { return context->shutdownDialogsDestroyed == 1; }));

        QVERIFY(SessionTestWorld::finishModelShutdown(gui));
    }

private:
    std::unique_ptr<SessionTestWorld> m_world;
};

CORVETH_TEST_SERVICES(TestShutdownDialog, registerPortalServices(); registerSessionLaunchService();)
CORVETH_TEST_MAIN(TestShutdownDialog)
#include "tst_shutdowndialog.moc"
