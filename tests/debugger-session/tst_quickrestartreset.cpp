// The far side's quick restart, in the debugger's window over the scripted
// launch side: a session ended without a quick restart resets it; a
// restart resets it unless the launch side can restart the job quickly
// (and says so when it supports quick restarts but has none to offer);
// the Open MPI compatibility remedy resets it while the session still
// runs, before it restarts the session.

#include "../gui-main/shellfixture.h"
#include "../gui-main/shellsession.h"
#include "modelsession.h"
#include "recordingsessionlaunch.h"
#include "testmain.h"
#include "testsupport.h"

#include "common/errors/exceptionhandler.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrrun.h"
#include "modalanswers.h"
#include "protocol/replies/exception.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace TestSupport;

class TestQuickRestartReset : public QObject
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
        QVERIFY(ShellFixture::goLive(m_gui));
        m_far = RecordingSessionLaunchImpl::last();
        QVERIFY2(m_far, "the portal made no session-launch service");
        m_far->requests.clear();
    }
    void cleanup()
    {
        if (m_far)
            m_far->onRequest = nullptr;
        // A restart still to come would start a session after the end.
        if (m_gui && m_gui->runDialog())
            m_gui->runDialog()->setAutoRestart(false);
        if (m_gui && m_gui->system()) {
            m_gui->killSession(false);
            QVERIFY(ShellFixture::endSession(m_gui));
        }
        // The reports a row left open.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                box->done(QMessageBox::Ok);
        ShellFixture::stopTool();
        m_gui = nullptr;
        ModelSession::settle();
    }

    // File > End Session, with the quick restart the configuration allows
    // but the run dialog did not ask for: the far side's is reset once, as
    // the session ends.
    void aSessionEndedWithoutQuickRestartResetsIt()
    {
        QVERIFY(m_config->quickRestart());
        QAction *end = ShellFixture::windowAction(m_gui, QStringLiteral("&End Session"));
        QVERIFY(end && end->isEnabled());
        end->trigger();
        QVERIFY(ShellFixture::endSession(m_gui));
        QCOMPARE(m_far->requests, QStringList{QStringLiteral("resetQuickRestart")});
    }

    void aRestartResetsItUnlessOneStarts_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("runsAgain");
        QTest::newRow("not supported") << false << false << false << true << true;
        QTest::newRow("supported, none available") << true << false << false << true << true;
        QTest::newRow("available") << true << true << true << false << true;
        QTest::newRow("available, does not start") << true << true << false << false << false;
    }
    // File > Restart Session, answered Yes: the run dialog asks for the
    // restart, and the launch side is asked for a quick one.
    void aRestartResetsItUnlessOneStarts()
    {
        QFETCH(bool, supported);
        QFETCH(bool, available);
        QFETCH(bool, starts);
        QFETCH(bool, reset);
        QFETCH(bool, runsAgain);
        ScriptedLSystem2Impl *system = ScriptedLSystem2Impl::last();
        QVERIFY(system);
        system->answers.insert(QStringLiteral("isQuickRestartSupported"), supported);
        system->answers.insert(QStringLiteral("isQuickRestartAvailable"), available);
        system->answers.insert(QStringLiteral("startQuickRestart"), starts);
        QList<int> reported;
        const QMetaObject::Connection reporting = connect(m_gui, &MainGUI::reportException, this,
                                                          [&reported](Exception *error) { reported << error->firstCode(); });
        QString asked;
        whenModal<QMessageBox>([&asked](QMessageBox *box) {
            asked = box->text();
            pressButton(box, QMessageBox::Yes);
        });
        QAction *restart = ShellFixture::windowAction(m_gui, QStringLiteral("&Restart Session..."));
        QVERIFY(restart && restart->isEnabled());
        restart->trigger();
        disconnect(reporting);
        QCOMPARE(asked, QStringLiteral("Would you like to restart this session from the beginning?"));
        QCOMPARE(system->calls.contains(QStringLiteral("startQuickRestart")), available);
        QCOMPARE(m_far->requests, reset ? QStringList{QStringLiteral("resetQuickRestart")} : QStringList());
        // Supported but not available: the user is told.
        QCOMPARE(reported, supported && !available ? QList<int>{5074} : QList<int>());
        QCOMPARE(m_gui->runDialog()->autoRestart(), runsAgain);
    }

    // The remedy's button (the exception handler's signal): the MPI becomes
    // Open MPI's compatibility mode, the quick restart is reset while the
    // session still runs, and the session ends (resetting it again) and is
    // run again.
    void theOpenMpiCompatibilityRemedyResetsItFirst()
    {
        auto *handler = qobject_cast<ExceptionHandler *>(m_gui->exceptionHandler());
        auto *run = qobject_cast<KyrRun *>(m_gui->runDialog());
        QVERIFY(handler && run);
        QSignalSpy runAgain(run, &KyrRun::run);
        QList<bool> runningAtRequest;
        m_far->onRequest = [this, &runningAtRequest](const QString &) {
            runningAtRequest << m_gui->isSessionRunning();
        };
        emit handler->switchToOpenMPICompat();
        QCOMPARE(m_config->mpiName(), QStringLiteral("OpenMPI (Compatibility)"));
        QVERIFY(!m_far->requests.isEmpty());
        QCOMPARE(runningAtRequest.first(), true);
        // The launch side's shutdown runs to its end; the run dialog then
        // starts the session again.
        ScriptedLSystem2Impl *system = ScriptedLSystem2Impl::last();
        QVERIFY(system);
        QVERIFY(waitUntil([system] { return system->calls.contains(QStringLiteral("shutdown 10")); }, 10000));
        ScriptedLaunchContextImpl::last()->finishShutdown();
        QVERIFY(waitForSignals(runAgain, 1, 10000));
        QCOMPARE(m_far->requests, (QStringList{QStringLiteral("resetQuickRestart"), QStringLiteral("resetQuickRestart")}));
        QCOMPARE(runningAtRequest, (QList<bool>{true, false}));
    }

private:
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    KyrMainGUI *m_gui = nullptr;
    RecordingSessionLaunchImpl *m_far = nullptr;
};

CORVETH_TEST_SERVICES(TestQuickRestartReset, RecordingSessionLaunchImpl::install();)
CORVETH_TEST_MAIN(TestQuickRestartReset)
#include "tst_quickrestartreset.moc"
