// A session's road through the main GUI against the scripted launch side:
// the start creates the system model and the start-up progress, the
// backend's reports make the processes, the session goes live, and an
// orderly end brings the start page back.

#include "sessiontesting.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "testmain.h"

#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/morphable.h"
#include "gui/startupprogressdialog.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

class TestSessionRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_world = std::make_unique<SessionTestWorld>();
        m_parser = m_world->parser;
        m_config = m_world->config.get();
    }
    void cleanupTestCase() { m_world.reset(); }

    void aSessionStartsGoesLiveAndEndsAtTheStartPage()
    {
        m_config->setApplicationPath(QStringLiteral("/bin/true"));
        m_config->setMPIEnvironmentVariables(QStringLiteral("OMP_NUM_THREADS=2\nAPI_TOKEN=abc123"));
        // Processes per node stay in the launch configuration; the launch
        // numbers carry MPC tasks, and this implementation runs none.
        m_config->setProcsPerNode(4);
        m_config->setNumMpcTasks(6);
        SessionTestLog logbook;
        SessionTestMainGUI gui(MainWindow::instance(), m_parser);
        gui.buildMainWindow();
        QCOMPARE(gui.welcomeStack()->currentIndex(), 0);
        QSignalSpy initiating(&gui, &MainGUI::sessionInitiating);
        QSignalSpy complete(&gui, &MainGUI::sessionStartupComplete);
        QSignalSpy counts(&gui, &MainGUI::numProcsChanged);
        QSignalSpy terminated(&gui, &MainGUI::sessionTerminated);

        gui.startSession(2, true);
        QCOMPARE(initiating.count(), 1);
        QVERIFY(gui.system());
        QCOMPARE(VSystem2::instance(), gui.system());
        QCOMPARE(gui.system()->launchParams().mpcTaskCount, 0);
        QCOMPARE(gui.welcomeStack()->currentIndex(), 1);
        auto *progress = gui.findChild<StartupProgressDialog *>();
        if (!progress)
            progress = MainWindow::instance()->findChild<StartupProgressDialog *>();
        QVERIFY(progress);
        QCOMPARE(progress->totalProcesses(), 2);
        // The logbook names the environment without the secret's value.
        const QString environment = logbook.contentsText();
        QVERIFY2(environment.contains(QLatin1String("Adding environment variables:\nOMP_NUM_THREADS=2\nAPI_TOKEN=****")),
                 qPrintable(environment));
        QVERIFY(!environment.contains(QLatin1String("abc123")));

        ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
        QVERIFY(far);
        // A local session logs: the tree server was given a log directory.
        QVERIFY2(!far->remoteLogDir.isEmpty(), qPrintable(far->calls.join(QLatin1Char(','))));
        // The backend reports its connections, then the processes.
        QVERIFY(SessionTestWorld::makeLive(gui));
        QCOMPARE(complete.count(), 1);
        QVERIFY(gui.isSessionRunning());
        QCOMPARE(counts.first(), (QList<QVariant>{0, 2}));
        QCOMPARE(VProcess::allProcesses(), ProcessSet(QStringLiteral("0-1")));
        QVERIFY(VProcessGroup::current());
        QCOMPARE(VProcessGroup::current()->size(), 2);
        QVERIFY(gui.idleWatcher());

        // An orderly end: the model shuts down through the launch side's
        // steps, is destroyed, and the start page comes back.
        gui.killSession(true);
        QVERIFY(!gui.isSessionRunning());
        QVERIFY(!gui.idleWatcher());
        QVERIFY(SessionTestWorld::finishModelShutdown(gui));
        QCOMPARE(terminated.count(), 1);
        QVERIFY(!VSystem2::instance());
        QVERIFY(TestSupport::waitUntil([&gui] { return gui.welcomeStack()->currentIndex() == 0; }));
    }

    // A job that reports no processes at all is ended at once.
    void aSessionWithoutProcessesEndsItself()
    {
        SessionTestMainGUI gui(MainWindow::instance(), m_parser);
        gui.buildMainWindow();
        QSignalSpy terminating(&gui, &MainGUI::sessionTerminating);
        gui.startSession(2, false);
        QVERIFY(gui.system());
        gui.finishStartup();
        QVERIFY(!gui.isSessionRunning());
        QVERIFY(TestSupport::waitForSignals(terminating));
    }

    // Whether the program may take typed input is the run dialog's to
    // say (its MPI arguments may leave the input to the MPI).
    void theRunDialogSaysWhetherTheProgramTakesInput_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("not allowed") << false;
    }
    void theRunDialogSaysWhetherTheProgramTakesInput()
    {
        QFETCH(bool, allowed);
        m_config->setApplicationPath(QStringLiteral("/bin/true"));
        SessionTestMainGUI gui(MainWindow::instance(), m_parser);
        gui.buildMainWindow();
        QVERIFY(gui.runDialog);
        gui.runDialog->inputAllowed = allowed;
        QSignalSpy terminating(&gui, &MainGUI::sessionTerminating);
        gui.startSession(2, false);
        QVERIFY(gui.system());
        QCOMPARE(Morphable::isInputEnabled(), allowed);
        gui.finishStartup();
        QVERIFY(TestSupport::waitForSignals(terminating));
    }

private:
    std::unique_ptr<SessionTestWorld> m_world;
    SessionTestParser *m_parser = nullptr;
    KyrConfig *m_config = nullptr;
};

CORVETH_TEST_SERVICES(TestSessionRoad, registerPortalServices(); registerSessionLaunchService();)
CORVETH_TEST_MAIN(TestSessionRoad)
#include "tst_sessionroad.moc"
