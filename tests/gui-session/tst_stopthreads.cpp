// With a frame count for the offline record, every stop brings the
// current process's threads, also a stop of other processes only.

#include "sessiontesting.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "testmain.h"

#include <QtTest>

// The far side is scripted: the test plays a stop message to the session and then reads which
// requests the session sent back.
class TestStopThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_world = std::make_unique<SessionTestWorld>();
        // Read once per run, at the first stop: set before any.
        m_world->config->setOfflineFrames(5);
    }
    void cleanupTestCase() { m_world.reset(); }

    // The current process is rank 0 and the stop names rank 1 alone, so a request for rank 0's
    // threads cannot come from rank 0 having stopped.
    void aStopOfOthersAsksForTheCurrentThreads()
    {
        m_world->config->setApplicationPath(QStringLiteral("/bin/true"));
        SessionTestMainGUI gui(MainWindow::instance(), m_world->parser);
        gui.buildMainWindow();
        gui.startSession(2, true);
        QVERIFY(SessionTestWorld::makeLive(gui));
        QVERIFY(VProcess::current());
        QCOMPARE(VProcess::current()->rank(), 0);
        ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
        // Start-up sends requests of its own. Without this, an earlier "get threads" could satisfy
        // the check below.
        far->sent.clear();

        // The spy has to exist before the stop is played, or the signal could be missed.
        QSignalSpy stopped(&gui, &MainGUI::processesJustStopped);
        far->playText(QStringLiteral("<response name=\"stop\" command=\"continue\" uid=\"-1\" nodes=\"1\">"
                                     "<response name=\"position\" address=\"0x401136\" file=\"/src/a.c\" line=\"7\" "
                                     "is_function=\"1\" function=\"main\" object=\"\"/></response>"));
        QVERIFY(TestSupport::waitForSignals(stopped));
        QCOMPARE(stopped.first().first().value<ProcessRankSet>(), ProcessRankSet(QStringLiteral("1")));
        // Each request is noted as name@nodes, so "get threads@0" is a thread request addressed to
        // rank 0. The joined list is printed if it is absent.
        QStringList asked;
        for (const SentText &sent : qAsConst(far->sent))
            asked << sent.name + QLatin1Char('@') + sent.nodes;
        QVERIFY2(asked.contains(QStringLiteral("get threads@0")), qPrintable(asked.join(QLatin1Char(','))));

        // The session is ended and its shutdown completed while gui still exists, as gui is a
        // local of this test.
        gui.killSession(true);
        QVERIFY(SessionTestWorld::finishModelShutdown(gui));
    }

private:
    std::unique_ptr<SessionTestWorld> m_world;
};

CORVETH_TEST_SERVICES(TestStopThreads, registerPortalServices(); registerSessionLaunchService();)
CORVETH_TEST_MAIN(TestStopThreads)
#include "tst_stopthreads.moc"
