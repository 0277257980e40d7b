// Errors entering the system model: the master they concern, the
// launcher's exit, the end of the tree server, and critical errors that
// end processes.

#include "modelsession.h"

#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

// Holds copies of what an Exception said while the slot ran. The tests raise exceptions that are
// local objects, so the values are kept and not the pointers.
struct Reported
{
    QString codePath;
    QString message;
    QString processes;
    int count;
};

} // namespace

class TestModelErrors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void theMasterOfAnError()
    {
        ModelSession session(8);
        QList<Reported> reported;
        connect(session.system.get(), &VSystem2::reportException, this, [&](Exception *e) {
            reported.append({e->codePath(), e->messages().value(0), e->processes().toString(), e->count()});
        });
        Exception timeout(5024, QString());
        // The error comes with the master of rank 7 and names no ranks itself; the report must
        // then carry "7". The last argument is true in this call and false in the two below, which
        // matches the single log line expected at the end.
        session.system->internalException(&timeout, VMaster::fromRank(7), true);
        VMaster launcher(QStringLiteral("0.99"));
        // Rank -1 marks a master that is no process of the job, as for the launcher in the other
        // tests here.
        launcher.setRank(-1, false);
        Exception lost(5034, QStringLiteral("lost"));
        session.system->internalException(&lost, &launcher, false);
        // A count the reply itself gave grows as far as a count holds.
        Exception counted(5034, QStringLiteral("lost"));
        // An exception raised without a count is reported with 1, as the second entry shows. This
        // one starts at the largest int, where one more would overflow, so it must stay there.
        counted.setCount(std::numeric_limits<int>::max());
        session.system->internalException(&counted, &launcher, false);
        QCOMPARE(reported.size(), 3);
        QCOMPARE(reported.at(0).processes, QStringLiteral("7"));
        QCOMPARE(reported.at(1).count, 1);
        QCOMPARE(reported.at(2).count, std::numeric_limits<int>::max());
        // Internal errors are written to the communications log.
        QCOMPARE(session.far->log.size(), 1);
        QVERIFY(session.far->log.first().second.contains(QLatin1String("5024")));
    }

    void theLauncherExits_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<QString>("codePath");
        QTest::addColumn<QString>("text");
        // The text is built as exit code, kind of exit and message. A crash with code 3 gives
        // "3;crash;mpirun" under 5016, a normal exit goes under 5086.
        QTest::newRow("crash") << "mpirun" << 3 << true << "5016" << "3;crash;mpirun";
        // A message that already has semicolons is taken as the finished text, so the exit code -1
        // does not appear in it.
        QTest::newRow("with a semicolon") << "1;normal;mpirun" << -1 << false << "5086" << "1;normal;mpirun";
        // Here the text has to be built, and an exit code of -1 is written as 0.
        QTest::newRow("exit code -1") << "mpirun" << -1 << false << "5086" << "0;normal;mpirun";
    }
    void theLauncherExits()
    {
        QFETCH(QString, message);
        QFETCH(int, exitCode);
        QFETCH(bool, crashed);
        QFETCH(QString, codePath);
        QFETCH(QString, text);
        ModelSession session;
        QStringList reported;
        connect(session.system.get(), &VSystem2::reportException, this,
                [&](Exception *e) { reported << e->codePath() << e->messages().value(0); });
        session.system->mpirunExited(message, exitCode, crashed ? QProcess::CrashExit : QProcess::NormalExit);
        QCOMPARE(reported, (QStringList{codePath, text}));
        // With reporting off, a second exit must add nothing: the list keeps the two strings, code
        // path and text, of the first.
        session.system->setReportWhenMpirunExits(false);
        session.system->mpirunExited(message, exitCode);
        QCOMPARE(reported.size(), 2);
    }

    void aHiddenLauncherThatExitsIsReported()
    {
        ModelSession session;
        VMaster launcher(QStringLiteral("0.9"));
        launcher.setRank(-1, false);
        launcher.setExecutable(QStringLiteral("/usr/bin/mpirun"));
        // The master has to be known before the stop is played, because the stop has no nodes
        // attribute and can be tied to the launcher only by its path, 0.9.
        session.system->addMaster(&launcher);
        QStringList reported;
        connect(session.system.get(), &VSystem2::reportException, this,
                [&](Exception *e) { reported << e->codePath() << e->messages().value(0); });
        session.far->playText(QStringLiteral("<response name=\"stop\" path=\"0.9\"><response name=\"status\">"
                                             "<parameter name=\"state\" type=\"int\">1</parameter></response>"
                                             "</response>"));
        ModelSession::settle();
        // The third part of the text is the executable set on the master, since the stop itself
        // carries no message.
        QCOMPARE(reported, (QStringList{QStringLiteral("5016"), QStringLiteral("0;normal;/usr/bin/mpirun")}));
    }

    void criticalErrorsEndProcesses()
    {
        ModelSession session(4);
        QSignalSpy encountered(session.system.get(), &VSystem2::processCriticalExceptionEncountered);
        QSignalSpy finished(session.system.get(), &VSystem2::finishedDueToCriticalError);
        // Rank -1 alone stands for no process, so the error is announced but no process is ended
        // by it.
        session.system->criticalError(ProcessSet(-1));
        QCOMPARE(encountered.count(), 1);
        QCOMPARE(finished.count(), 0);
        session.system->criticalError(ProcessSet(QStringLiteral("-1,2-3")));
        QCOMPARE(finished.count(), 1);
        // The -1 is dropped from "-1,2-3", leaving 2-3 both in the signal and among the failed
        // processes. The spy still counts one, as the first call did not raise it.
        QCOMPARE(finished.first().first().value<ProcessRankSet>(), ProcessSet(QStringLiteral("2-3")));
        QCOMPARE(VProcess::failedProcesses(), ProcessSet(QStringLiteral("2-3")));
        QVERIFY(session.system->criticalErrorRaised());
    }

    void theTreeServerEnds()
    {
        ModelSession session;
        QStringList reported;
        connect(session.system.get(), &VSystem2::reportException, this,
                [&](Exception *e) { reported << e->codePath() << e->messages().value(0); });
        // The signal is handled within this call, so the report can be checked at once. The reason
        // given by the tree server becomes the message unchanged.
        session.far->emitTreeServerFinished(QStringLiteral("exited with code 1"));
        QCOMPARE(reported, (QStringList{QStringLiteral("16004"), QStringLiteral("exited with code 1")}));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestModelErrors)
#include "tst_modelerrors.moc"
