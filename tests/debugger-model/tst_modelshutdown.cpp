// The system model's shutdown: the launch side's steps in order, the quit
// command, the support information, the end reported once the launch side
// is done, and a launch side that never finishes.

#include "modelsession.h"

#include "debugger/model/shutdownprogress.h"
#include "testmain.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

QStringList shutdownSteps(const ScriptedLSystem2Impl &far)
{
    QStringList steps;
    for (const QString &call : far.calls) {
        if (call.startsWith(QLatin1String("shutdown ")))
            steps << call.mid(9);
    }
    return steps;
}

} // namespace

class TestShutdown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void stagesRunInOrderAndEndWithTheLaunchSide()
    {
        ModelSession session(2, true);
        session.far->answers.insert(QStringLiteral("hasTreeServerStream"), true);
        session.far->answers.insert(QStringLiteral("getMpiRunProcessCommandName"), QStringLiteral("mpirun"));
        ShutdownProgress *progress = nullptr;
        connect(session.system.get(), &VSystem2::jobShuttingDown, this, [&](ShutdownProgress *p) { progress = p; });
        session.system->shutdownOnce(false);
        QVERIFY(progress);
        QCOMPARE(progress->launcherName(), QStringLiteral("mpirun"));
        QSignalSpy done(progress, &ShutdownProgress::done);
        QSignalSpy steps(progress, &ShutdownProgress::stepsCompleted);

        // Stage 0 ran at once: the backend was told to quit, the model is gone.
        QCOMPARE(shutdownSteps(*session.far), QString("0 1 2 3 4 5 6 7 8").split(QLatin1Char(' ')));
        QCOMPARE(session.describeLast(), QStringLiteral("quit zozaz * -: "));
        QCOMPARE(session.lastSent().uid, -1);
        QVERIFY(!VSystem2::instance());
        QCOMPARE(VProcess::tableCount(), 0);
        QCOMPARE(VProcessGroup::count(), 0);
        QVERIFY(session.system->isQuiescing());

        QTRY_COMPARE(shutdownSteps(*session.far).size(), 11);
        QCOMPARE(shutdownSteps(*session.far).mid(9), (QStringList{"9", "10"}));
        QCOMPARE(session.far->log.last(), qMakePair(QStringLiteral("support_info"), QStringLiteral("\n")));
        QCOMPARE(done.count(), 0);

        ScriptedLaunchContextImpl::last()->finishShutdown();
        QCOMPARE(done.count(), 1);
        QCOMPARE(steps.last().first().toInt(), 3);
        QVERIFY(!session.system->launchSystem());
        session.far = nullptr; // destroyed with the proxy
    }

    // A launch side that never reports its end does not keep the program
    // alive: the shutdown ends after the time-out and says why.
    void aSilentLaunchSideEndsAfterTheTimeout()
    {
        qputenv("KYR_SHUTDOWN_TIMEOUT", "50");
        ModelSession session(1);
        ShutdownProgress *progress = nullptr;
        connect(session.system.get(), &VSystem2::jobShuttingDown, this, [&](ShutdownProgress *p) { progress = p; });
        session.system->shutdownOnce(false);
        QSignalSpy done(progress, &ShutdownProgress::done);
        QSignalSpy timedOut(progress, &ShutdownProgress::timedOut);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The launch side did not report the end of its "
                                                              "shutdown within 0.05 seconds"));
        QVERIFY(TestSupport::waitForSignals(done));
        qunsetenv("KYR_SHUTDOWN_TIMEOUT");
        QCOMPARE(timedOut.count(), 1);
        QVERIFY(timedOut.first().first().toString().contains(QLatin1String("may still be running")));
        session.far = nullptr;
    }

    void supportInformation()
    {
        QCOMPARE(VSystem2::supportInformation(QString(), QString(), QString(), QString()), QStringLiteral("\n"));
        QCOMPARE(VSystem2::supportInformation(QStringLiteral("x86_64"), QString(), QStringLiteral("C"), QStringLiteral("E")),
                 QStringLiteral("\nCompute node hardware: x86_64\nCompute node OS: \n"
                                "Programming Language (entry point): C\nLast exception\nE\n"));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestShutdown)
#include "tst_modelshutdown.moc"
