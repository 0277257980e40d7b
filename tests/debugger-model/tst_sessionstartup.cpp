// A session's start-up as the backend reports it: connections, "init
// started", then "init succeeded" with the processes, after which the
// process model exists with its ranks and the first requests go out.

#include "modelsession.h"

#include "protocol/replies/initsucceededresponse.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

class TestSessionStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void connectionsThenInitialisationMakeTheProcesses()
    {
        ModelSession session(0, false, 2);
        QSignalSpy started(session.system.get(), &VSystem2::initStarted);
        QSignalSpy ready(session.system.get(), &VSystem2::processesReady);
        QSignalSpy done(session.system.get(), &VSystem2::allDone);
        session.far->playText(QStringLiteral("<response name=\"connection established\"><host path=\"0.1\" "
                                             "names=\"node1\"/><host path=\"0.2\" names=\"node2\"/></response>"));
        session.far->playText(QStringLiteral("<response name=\"init started\" path=\"0.1\" backend_version=\"1.0\"/>"));
        ModelSession::settle();
        QCOMPARE(started.count(), 1);
        QCOMPARE(VProcess::tableCount(), 0);

        session.far->play(QStringLiteral("init-succeeded-two.xml"), -1, QString());
        ModelSession::settle();
        QCOMPARE(ready.first().first().toInt(), 2);
        QCOMPARE(done.count(), 1);
        QVERIFY(session.system->isStartupComplete());
        QCOMPARE(VProcess::allProcesses(), ProcessSet(QStringLiteral("0-1")));
        VProcess *second = VProcess::fromRank(1);
        QVERIFY(second);
        QCOMPARE(second->pid(), 101);
        QCOMPARE(second->hostName(), QStringLiteral("node2"));
        QCOMPARE(second->mainThread(), QStringLiteral("main thread"));
        QCOMPARE(VProcess::indexBracket(), QLatin1Char('('));
        QVERIFY(session.system->hasDebuggerFeature(QStringLiteral("watches")));
        QVERIFY(!session.system->hasDebuggerFeature(QStringLiteral("scheduler locking")));
        QCOMPARE(session.system->representativeProcesses().size(), 1);

        // The reply named no processes: the numbering goes to the backend,
        // then the first process is asked for its debugger's version and
        // the target's signals, and then (queued) for the entry point and
        // the source files of the one executable.
        const QStringList names = session.sentNames();
        QCOMPARE(names, (QStringList{QStringLiteral("set node ids"), QStringLiteral("check version"),
                                     QStringLiteral("get signal list"), QStringLiteral("get main position"),
                                     QStringLiteral("get files")}));
        QCOMPARE(session.far->sent.at(1).nodes, QStringLiteral("0"));
        QCOMPARE(session.far->sent.at(2).nodes, QStringLiteral("0"));
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    void aProcessWithoutMasterIsWaitedFor()
    {
        ModelSession session(0, false, 2);
        QSignalSpy done(session.system.get(), &VSystem2::allDone);
        session.far->playText(QStringLiteral("<response name=\"connection established\"><host path=\"0.1\"/>"
                                             "</response>"));
        QTest::ignoreMessage(QtWarningMsg, "VSystem2: Can't find master for path '0.2'");
        session.far->play(QStringLiteral("init-succeeded-two.xml"), -1, QString());
        ModelSession::settle();
        QCOMPARE(session.system->connectedProcessCount(), 1);
        QCOMPARE(done.count(), 0);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestSessionStartup)
#include "tst_sessionstartup.moc"
