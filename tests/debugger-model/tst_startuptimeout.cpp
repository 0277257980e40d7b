// The start-up time-out: its length for the job's size, the diagnosis it
// composes from what has connected, and what Wait, Abort and a closed box
// do.

#include "modelsession.h"

#include "debugger/model/modelhooks.h"
#include "libs/util/qshutdown.h"
#include "modalanswers.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Covers the start-up time-out from its length to its outcome. Sessions are created with an
// expected number of processes, connections are played in, and the tests then read the composed
// message lines or invoke the timeout slot directly instead of waiting for the timer. Box answers
// are arranged before the slot is invoked, since the call does not return until the box has
// closed. The hooks below stand in for an offline run, where the start-up is cancelled without
// anybody pressing a button.
class OfflineHooks : public ModelHooks
{
public:
    bool isOffline() const override { return true; }
    bool isAutoActionEnabled(const QString &) const override { return autoQuit; }
    bool autoQuit = true;
};

// Paths and node names count from 1, and the single argument fills both places: a count of 2 gives
// 0.1 with node1 and 0.2 with node2. A count of 0 still plays the reply, with no hosts in it.
void connectMasters(ModelSession &session, int count)
{
    QString hosts;
    for (int i = 0; i < count; ++i)
        hosts += QStringLiteral("<host path=\"0.%1\" names=\"node%1\"/>").arg(i + 1);
    session.far->playText(QStringLiteral("<response name=\"connection established\">%1</response>").arg(hosts));
    ModelSession::settle();
}

// Answers the time-out box with the button once it is shown.
void answerBox(const QString &buttonText)
{
    TestSupport::whenModal<QMessageBox>([buttonText](QMessageBox *box) {
        for (QAbstractButton *button : box->buttons()) {
            // Button texts may carry a mnemonic ampersand, so "&Wait" has to compare equal to
            // "Wait". The removal works on a returned copy and leaves the button as it is.
            if (button->text().remove(QLatin1Char('&')) == buttonText) {
                button->click();
                return;
            }
        }
    });
}

} // namespace

class TestStartupTimeout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }
    // The offline test installs a hooks object from its own stack. Clearing the pointer here also
    // covers a test that returned early on a failed comparison.
    void cleanup() { ModelHooks::install(nullptr); }

    void theTimeoutGrowsWithTheJob()
    {
        ModelSession session(0, false, 100);
        // A job of 100 processes gets 122000 ms, and the timer started below must run with exactly
        // that interval.
        QCOMPARE(session.system->startupTimeoutMs(), 122000);
        session.system->restartStartupTimeout(session.system->startupTimeoutMs(), QStringLiteral("launch"));
        QVERIFY(session.system->isStartupTimerRunning());
        QCOMPARE(session.system->startupTimerInterval(), 122000);
        session.system->cancelStartupTimeout();
        QVERIFY(!session.system->isStartupTimerRunning());
    }

    void theDiagnosisNamesWhatIsMissing_data()
    {
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("connected");
        QTest::addColumn<QString>("first");
        // The wording depends on both numbers: a single expected process is called the target
        // program, while for 4 the text differs between 2, 0 and 4 connected. With all 4 connected
        // the delay is put down to starting, no longer to connecting.
        QTest::newRow("one process") << 1 << 0 << "The target program is not connecting to Tavik Corveth during startup.";
        QTest::newRow("some connected") << 4 << 2
                                        << "One or more MPI processes are taking a long time to connect to Tavik "
                                           "Corveth during startup.";
        QTest::newRow("none connected") << 4 << 0
                                        << "The MPI processes are taking a long time to connect to Tavik Corveth "
                                           "during startup.";
        QTest::newRow("all connected") << 4 << 4 << "One or more MPI processes are taking a long time to start.";
    }
    void theDiagnosisNamesWhatIsMissing()
    {
        QFETCH(int, expected);
        QFETCH(int, connected);
        QFETCH(QString, first);
        ModelSession session(0, false, expected);
        connectMasters(session, connected);
        const QStringList lines = session.system->timeoutMessageLines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), first);
        QCOMPARE(lines.last(), QStringLiteral("You can disable this timeout by setting the MORVANE_NO_TIMEOUT "
                                              "environment variable before you launch Tavik Corveth."));
        // The firewall note is required only when several processes are expected and none has
        // connected, which here is the row with 0 of 4.
        if (connected == 0 && expected > 1)
            QVERIFY(lines.contains(QStringLiteral("Note: You must allow connections to port 4242 from the nodes "
                                                  "through your firewall.")));
    }

    void failedClientsAreShownOnce()
    {
        ModelSession session(0, false, 4);
        session.far->playText(QStringLiteral("<response name=\"connection closed\"><host path=\"0.7\" "
                                             "reason=\"node3: permission denied\"/></response>"));
        ModelSession::settle();
        // Composing the message uses up the recorded failures. The first call lists the reason for
        // node3, and the second falls back to the general text for 0 of 4 connected.
        QStringList lines = session.system->timeoutMessageLines();
        QCOMPARE(lines.value(0), QStringLiteral("One or more backend debugger clients (corveth-backend) failed to "
                                                "connect:"));
        QCOMPARE(lines.value(1), QStringLiteral("node3: permission denied"));
        lines = session.system->timeoutMessageLines();
        QVERIFY(lines.value(0).startsWith(QLatin1String("The MPI processes")));
    }

    void abortCancelsTheStartupAndWaitDoesNot()
    {
        ModelSession session(0, false, 2);
        QSignalSpy cancelled(session.system.get(), &VSystem2::startupCancelled);
        answerBox(QStringLiteral("Wait"));
        // Invoked from the same thread, the slot runs at once and returns only after the box is
        // answered, so the signal count can be checked on the next line.
        QMetaObject::invokeMethod(session.system.get(), "timeout");
        QCOMPARE(cancelled.count(), 0);
        QVERIFY(!session.system->timeoutMessageBox());
        answerBox(QStringLiteral("Abort"));
        QMetaObject::invokeMethod(session.system.get(), "timeout");
        // The spy has watched both rounds, so a total of 1 means that Abort alone raised the
        // signal.
        QCOMPARE(cancelled.count(), 1);
    }

    void aBoxClosedByTheStartupIsAWait()
    {
        ModelSession session(0, false, 2);
        QSignalSpy cancelled(session.system.get(), &VSystem2::startupCancelled);
        // The zero timer cannot fire before an event loop runs, and the first one to do so is the
        // box's own. The time-out is therefore cancelled while the box is open, and that must not
        // count as an abort.
        QTimer::singleShot(0, session.system.get(), [&session] { session.system->cancelStartupTimeout(); });
        QMetaObject::invokeMethod(session.system.get(), "timeout");
        QCOMPARE(cancelled.count(), 0);
    }

    void offlineRunsAbortByThemselves_data()
    {
        QTest::addColumn<bool>("autoQuit");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("automatic quit") << true << 1;
        QTest::newRow("no automatic quit") << false << 0;
    }
    void offlineRunsAbortByThemselves()
    {
        QFETCH(bool, autoQuit);
        QFETCH(int, exitCode);
        // Declared ahead of the session so that it is destroyed after it, and the model can still
        // call the hooks while it is torn down.
        OfflineHooks hooks;
        hooks.autoQuit = autoQuit;
        ModelHooks::install(&hooks);
        qputenv("KYR_OFFLINE_CONNECT_TIMEOUT", "1");
        // The shutdown group is global, so its exit code is zeroed before the run and again at the
        // end to keep the rows independent.
        QShutdownGroup::globalInstance()->setExitCode(0);
        ModelSession session(0, false, 2);
        QSignalSpy cancelled(session.system.get(), &VSystem2::startupCancelled);
        QVERIFY(session.system->timeoutMessageLines().contains(QLatin1String("Some processes may remain after "
                                                                             "aborting and need to be manually "
                                                                             "killed.")));
        // No button press is arranged here: the call has to come back by itself, with one
        // cancellation in both rows. Only the exit code differs, 1 with automatic quit and 0
        // without.
        QMetaObject::invokeMethod(session.system.get(), "timeout");
        qunsetenv("KYR_OFFLINE_CONNECT_TIMEOUT");
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), exitCode);
        QShutdownGroup::globalInstance()->setExitCode(0);
    }
};

// The message boxes are widgets and need a full GUI application, so the variant without a GUI
// would not do here.
CORVETH_TEST_MAIN(TestStartupTimeout)
#include "tst_startuptimeout.moc"
