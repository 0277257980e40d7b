// A new session begun in the debugger's window while the one before it is
// still ending, over the scripted launch side: File > End Session ends the
// live session, and the next one begins and goes live while the launch
// side of the first is still stopping its processes. When the first has
// gone, the window still holds the new session's system model and reports
// no end, and the new session ends as any other does.

#include "shellfixture.h"
#include "shellsession.h"
#include "testmain.h"
#include "testsupport.h"
#include "modalanswers.h"

#include "app/debuggertool.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/model/vsystem2.h"

#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/control/coredialog.h"
#include "debugger/gui/kyrrun.h"
#include "gui/morvanetoolwithlogic.h"
#include "libs/util/qshutdown.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace TestSupport;

class TestSessionOverlap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theEndOfTheOldSessionLeavesTheNewOneItsModel();
    void aSessionEndedTwiceIsReportedEndedOnce();
    void aNewSessionsRoadWhileTheSessionEndsDoesNotAskAgain_data();
    void aNewSessionsRoadWhileTheSessionEndsDoesNotAskAgain();
    // Last: it shuts the application down.
    void endingTheToolAfterAnOverlapEndsTheLiveSession();

private:
    bool overlap(QList<QPointer<ScriptedLSystem2Impl>> &fars, QList<QPointer<ScriptedLaunchContextImpl>> &contexts);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    KyrMainGUI *m_gui = nullptr;
};

void TestSessionOverlap::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    m_config = ShellFixture::prepareScriptedSession(m_home->path());
    m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
    QVERIFY(m_gui);
    m_gui->mainWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui->mainWindow()));
}

void TestSessionOverlap::cleanupTestCase()
{
    QVERIFY(ShellFixture::closeWindow(m_gui));
    m_config.reset();
}

void TestSessionOverlap::theEndOfTheOldSessionLeavesTheNewOneItsModel()
{
    QVERIFY(ShellFixture::goLive(m_gui));
    const QPointer<VSystem2> old = m_gui->system();
    const QPointer<ScriptedLSystem2Impl> oldFar = ScriptedLSystem2Impl::last();
    const QPointer<ScriptedLaunchContextImpl> oldContext = ScriptedLaunchContextImpl::last();

    // File > End Session, asked twice (a second question while it ends).
    QAction *end = ShellFixture::windowAction(m_gui, QStringLiteral("&End Session"));
    QVERIFY(end && end->isEnabled());
    end->trigger();
    m_gui->killSession(false);
    QVERIFY(m_gui->isSessionEnding());
    const auto killerAsked = [&oldFar] {
        return oldFar && oldFar->calls.contains(QStringLiteral("shutdown %1").arg(int(ShutdownStep::RunKiller)));
    };
    QVERIFY(waitUntil(killerAsked, 10000));

    // The next session begins, as the Run dialog's Run begins one, and
    // goes live while the old one's launch side is still stopping.
    QSignalSpy terminated(m_gui, &MainGUI::sessionTerminated);
    QVERIFY(ShellFixture::goLive(m_gui));
    const QPointer<VSystem2> current = m_gui->system();
    QVERIFY(old && current && current != old);

    oldContext->finishShutdown();
    QVERIFY(waitUntil([&old] { return !old; }, 10000));
    // What the end of the old one runs once its model has gone, queued.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QVERIFY(current);
    QCOMPARE(m_gui->system(), current.data());
    QCOMPARE(terminated.count(), 0);
    QVERIFY(!m_gui->isSessionEnding());

    // The new session ends as any other does, and the window says so once.
    m_gui->killSession(false);
    QVERIFY(ShellFixture::endSession(m_gui));
    QVERIFY(!current);
    QVERIFY(waitUntil([&terminated] { return terminated.count() == 1; }, 10000));
    QVERIFY(!m_gui->isSessionEnding());
}

// A session asked to end again while it ends (End Session, then a new
// session's question) ends once: the window reports one end.
void TestSessionOverlap::aSessionEndedTwiceIsReportedEndedOnce()
{
    QVERIFY(ShellFixture::goLive(m_gui));
    QSignalSpy terminated(m_gui, &MainGUI::sessionTerminated);
    QAction *end = ShellFixture::windowAction(m_gui, QStringLiteral("&End Session"));
    QVERIFY(end && end->isEnabled());
    end->trigger();
    m_gui->killSession(false);
    QVERIFY(ShellFixture::endSession(m_gui));
    QVERIFY(waitUntil([&terminated] { return terminated.count() > 0; }, 10000));
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCOMPARE(terminated.count(), 1);
    QVERIFY(!m_gui->isSessionEnding());
}

// File > New Session's roads while the session before is still ending
// (File > End Session, its processes not yet reported gone): the window
// does not ask again whether to end it, and its end runs once. Manual
// Launch opens at once with Listen grey and stays open with Listen enabled
// once the end is over; Run opens once the end is over; Attach and Open
// Core open at once.
void TestSessionOverlap::aNewSessionsRoadWhileTheSessionEndsDoesNotAskAgain_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("manual launch") << QStringLiteral("&Manual Launch...");
    QTest::newRow("run") << QStringLiteral("&Run...");
    QTest::newRow("attach") << QStringLiteral("&Attach...");
    QTest::newRow("open core") << QStringLiteral("&Open Core...");
}

void TestSessionOverlap::aNewSessionsRoadWhileTheSessionEndsDoesNotAskAgain()
{
    QFETCH(QString, entry);
    QVERIFY(ShellFixture::goLive(m_gui));
    const QPointer<ScriptedLSystem2Impl> far = ScriptedLSystem2Impl::last();
    const QPointer<ScriptedLaunchContextImpl> context = ScriptedLaunchContextImpl::last();
    QSignalSpy terminating(m_gui, &MainGUI::sessionTerminating);
    QSignalSpy terminated(m_gui, &MainGUI::sessionTerminated);
    QAction *end = ShellFixture::windowAction(m_gui, QStringLiteral("&End Session"));
    QVERIFY(end && end->isEnabled());
    end->trigger();
    QVERIFY(waitUntil([&far] { return far && far->calls.contains(QStringLiteral("shutdown %1").arg(int(ShutdownStep::RunKiller))); },
                      10000));
    QCOMPARE(terminating.count(), 1);
    // A row that fails still lets the session end, for the rows after it.
    auto finish = qScopeGuard([&context] {
        if (context)
            context->finishShutdown();
    });

    QAction *road = ShellFixture::windowAction(m_gui, entry);
    QVERIFY(road && road->isEnabled());
    QStringList asked;
    whenModal<QMessageBox>([&asked](QMessageBox *box) {
        asked << box->text();
        pressButton(box, QMessageBox::Yes);
    });
    road->trigger();
    QCOMPARE(asked, QStringList());
    QCOMPARE(terminating.count(), 1);

    auto *run = qobject_cast<KyrRun *>(m_gui->runDialog());
    auto *attach = m_gui->mainWindow()->findChild<AttachDialog *>();
    auto *core = m_gui->mainWindow()->findChild<CoreDialog *>();
    QVERIFY(run && attach && core);
    auto *listen = run->findChild<QPushButton *>(QStringLiteral("runButton"));
    QVERIFY(listen);
    const auto closed = qScopeGuard([run, attach, core] {
        run->reject();
        attach->reject();
        core->reject();
    });
    const bool manual = entry == QLatin1String("&Manual Launch...");
    const bool runEntry = entry == QLatin1String("&Run...");
    if (manual) {
        QVERIFY(run->isVisible());
        QCOMPARE(run->windowTitle(), QStringLiteral("Manual Launch"));
        QVERIFY(!listen->isEnabled());
    } else if (runEntry) {
        QVERIFY(!run->isVisible());
    } else {
        QVERIFY((entry == QLatin1String("&Attach...") ? static_cast<QWidget *>(attach) : core)->isVisible());
    }

    finish.dismiss();
    context->finishShutdown();
    QVERIFY(waitUntil([&terminated] { return terminated.count() == 1; }, 10000));
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCOMPARE(terminating.count(), 1);
    QCOMPARE(terminated.count(), 1);
    QVERIFY(!m_gui->isSessionEnding());
    if (manual || runEntry) {
        QVERIFY(run->isVisible());
        QCOMPARE(run->windowTitle(), manual ? QStringLiteral("Manual Launch") : QStringLiteral("Run"));
        QVERIFY(listen->isEnabled());
    }
}

namespace {

bool killerAsked(const QPointer<ScriptedLSystem2Impl> &far)
{
    return far && far->calls.contains(QStringLiteral("shutdown %1").arg(int(ShutdownStep::RunKiller)));
}

} // namespace

// File > End Session, then the next session live while the launch side of
// the one before is still stopping: the far sides of both, old then live.
bool TestSessionOverlap::overlap(QList<QPointer<ScriptedLSystem2Impl>> &fars,
                                 QList<QPointer<ScriptedLaunchContextImpl>> &contexts)
{
    if (!ShellFixture::goLive(m_gui))
        return false;
    fars << ScriptedLSystem2Impl::last();
    contexts << ScriptedLaunchContextImpl::last();
    QAction *end = ShellFixture::windowAction(m_gui, QStringLiteral("&End Session"));
    if (!end || !end->isEnabled())
        return false;
    end->trigger();
    if (!waitUntil([&] { return killerAsked(fars.first()); }, 10000) || !ShellFixture::goLive(m_gui))
        return false;
    fars << ScriptedLSystem2Impl::last();
    contexts << ScriptedLaunchContextImpl::last();
    return fars.last() != fars.first() && contexts.last() != contexts.first();
}

// A switch to the profiler, and the application's shutdown as quitting
// asks for it, after sessions overlapped: the live session is asked to
// end, and once both launch sides have stopped the switch completes, or
// the shutdown reports itself finished.
void TestSessionOverlap::endingTheToolAfterAnOverlapEndsTheLiveSession()
{
    for (const bool quit : {false, true}) {
        if (!m_gui) {
            m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
            QVERIFY(m_gui);
        }
        QList<QPointer<ScriptedLSystem2Impl>> fars;
        QList<QPointer<ScriptedLaunchContextImpl>> contexts;
        QVERIFY(overlap(fars, contexts));
        const QPointer<MainGUI> debugger = m_gui;
        QShutdownGroup *group = QShutdownGroup::globalInstance();
        QSignalSpy shutDown(group, &QShutdownGroup::shutdownFinished);
        if (quit)
            group->shutdownOnce(false);
        else
            m_gui->switchToOrq();
        QVERIFY2(waitUntil([&] { return killerAsked(fars.last()); }, 10000),
                 quit ? "quitting: the live session was not asked to end" : "switching: the live session was not asked to end");
        for (const QPointer<ScriptedLaunchContextImpl> &context : contexts) {
            QVERIFY(context);
            context->finishShutdown();
        }
        if (quit) {
            QVERIFY2(waitForSignals(shutDown, 1, 20000), "the shutdown did not finish");
            QCOMPARE(shutDown.count(), 1);
        } else {
            QVERIFY(waitUntil([] { return !MorvaneToolWithLogic::isSwitchPending(); }, 20000));
            QVERIFY(!debugger);
            m_gui = nullptr;
            QVERIFY(MorvaneToolWithLogic::current() && MorvaneToolWithLogic::current()->mainGUI());
            QVERIFY(!qobject_cast<KyrMainGUI *>(MorvaneToolWithLogic::current()->mainGUI()));
            ShellFixture::stopTool();
        }
    }
}

CORVETH_TEST_MAIN(TestSessionOverlap)
#include "tst_sessionoverlap.moc"
