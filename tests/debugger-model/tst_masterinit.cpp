// What the system model learns from its masters' "init started" and "init
// succeeded" replies: the backend's version, the nodes' byte orders, the
// processes without debug information, and the init broadcast that tells
// later debuggers the job once start-up is over.

#include "modelsession.h"

#include "common/productversion.h"
#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds the reply of a single process. The rank also serves as process id and name: rank 1 gives
// pid 1 and "n1". Chained arg() calls fill the lowest marker left, in all its places, so path,
// rank, debug info and architecture must be given in this order.
QString initSucceeded(const QString &path, int rank, const QString &architecture, bool debugInfo)
{
    return QStringLiteral("<response name=\"init succeeded\" path=\"0\"><process path=\"%1\" names=\"n%2\" "
                          "pid=\"%2\" rank=\"%2\" executable=\"/bin/a\"/><parameter name=\"debug info\" "
                          "type=\"bool\">%3</parameter><parameter name=\"architecture\" type=\"QString\">%4"
                          "</parameter></response>")
        .arg(path)
        .arg(rank)
        .arg(debugInfo ? QStringLiteral("yes") : QStringLiteral("no"), architecture);
}

// Announces the hosts 0.1 to 0.3 in one reply. It has to be played before the "init succeeded"
// replies, which refer to these paths.
void connectThree(ModelSession &session)
{
    session.far->playText(QStringLiteral("<response name=\"connection established\"><host path=\"0.1\"/>"
                                         "<host path=\"0.2\"/><host path=\"0.3\"/></response>"));
}

// Counts the log entries whose text equals `text` as a whole; an entry that merely contains it
// does not count.
int logged(const ModelSession &session, const QString &text)
{
    int count = 0;
    for (const auto &entry : session.far->log)
        count += entry.second == text ? 1 : 0;
    return count;
}

} // namespace

// The tests play the masters' replies as XML through session.far, let ModelSession::settle()
// deliver them, and then ask the system model what it made of them. Answers that the far side must
// give from its creation on are set through presetAnswers() before the session is made.
class TestMasterInit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }
    // The preset answers are static and outlive a session. Cleared here, which also runs after a
    // failed test, they cannot reach the next one.
    void cleanup() { ScriptedLSystem2Impl::presetAnswers().clear(); }

    void aBackendOfAnotherVersion_data()
    {
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<QString>("reported");
        // The expected text is the exception's code, a blank and its first message. The reply
        // played below names no version at all, and that alone counts as another version.
        QTest::newRow("reported") << false << "4025 " + versionWithProtocol(BackendProtocol) + ",<3.0";
        QTest::newRow("switched off") << true << "";
    }
    void aBackendOfAnotherVersion()
    {
        QFETCH(bool, ignore);
        QFETCH(QString, reported);
        // Set before the session exists, and removed again before the first comparison, since a
        // failing QCOMPARE would leave the function with the variable still set.
        if (ignore)
            qputenv("KYR_IGNORE_VERSION_MISMATCH", "1");
        ModelSession session(0, false, 1);
        // Stays empty if no exception is reported, which is what the "switched off" row expects.
        // value(0) gives an empty string for an exception without messages, where an index would
        // go out of range.
        QString shown;
        connect(session.system.get(), &VSystem2::reportException, this,
                [&](Exception *e) { shown = e->codePath() + QLatin1Char(' ') + e->messages().value(0); });
        QSignalSpy started(session.system.get(), &VSystem2::initStarted);
        session.far->playText(QStringLiteral("<response name=\"init started\" path=\"0.1\"/>"));
        ModelSession::settle();
        qunsetenv("KYR_IGNORE_VERSION_MISMATCH");
        // Holds for both rows: a backend of another version is reported, but its start is still
        // announced.
        QCOMPARE(started.count(), 1);
        QCOMPARE(shown, reported);
    }

    void nodesOfBothByteOrdersAreLoggedOnce()
    {
        ModelSession session(0, false, 3);
        QVERIFY(!session.system->needsByteSwap());
        connectThree(session);
        session.far->playText(initSucceeded(QStringLiteral("0.1"), 0, QStringLiteral("ppc64"), true));
        ModelSession::settle();
        // The value gathers the byte orders seen so far: 1 after the ppc64 node alone, 3 once
        // x86_64 nodes have answered as well.
        QCOMPARE(session.system->nodeByteOrder(), 1);
        QVERIFY(session.system->nodesByteOrderDiffers());
        // Big-endian nodes against this little-endian front end.
        QCOMPARE(session.system->needsByteSwap(), Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
        QVERIFY(session.system->byteOrderWarning().isEmpty());
        // Two x86_64 nodes answer after the ppc64 one, so the mixture is met twice while the log
        // may hold the warning only once.
        session.far->playText(initSucceeded(QStringLiteral("0.2"), 1, QStringLiteral("x86_64"), true));
        session.far->playText(initSucceeded(QStringLiteral("0.3"), 2, QStringLiteral("x86_64"), true));
        ModelSession::settle();
        QCOMPARE(session.system->nodeByteOrder(), 3);
        QCOMPARE(logged(session, QStringLiteral("Heterogeneous clusters using nodes with different byte-orders are "
                                                "not fully supported.")),
                 1);
        // Mixed nodes are not swapped; the warning stays for the array graph.
        QVERIFY(!session.system->needsByteSwap());
        QCOMPARE(session.system->byteOrderWarning(),
                 QStringLiteral("Heterogeneous clusters using nodes with different byte-orders are not fully supported."));
        QVERIFY(session.system->isStartupComplete());
        QCOMPARE(session.system->numberOfNodes(), 3);
        // Commands that still wait for a reply are given up before the session ends.
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    void aProcessWithoutDebugInformationIsReportedAtTheEnd()
    {
        ModelSession session(0, false, 3);
        QStringList shown;
        connect(session.system.get(), &VSystem2::reportException, this, [&](Exception *e) { shown << e->codePath(); });
        connectThree(session);
        // Only the first of the three processes lacks debug information. Its reply alone must not
        // bring up the report.
        session.far->playText(initSucceeded(QStringLiteral("0.1"), 0, QStringLiteral("x86_64"), false));
        ModelSession::settle();
        QVERIFY(shown.isEmpty());
        session.far->playText(initSucceeded(QStringLiteral("0.2"), 1, QStringLiteral("x86_64"), true));
        session.far->playText(initSucceeded(QStringLiteral("0.3"), 2, QStringLiteral("x86_64"), true));
        ModelSession::settle();
        // One exception after the third reply, for a lack that was known since the first.
        QCOMPARE(shown, QStringList{QStringLiteral("5019")});
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    void aStartedSessionTellsLaterDebuggersTheJob()
    {
        // These answers are in place from the far object's first call on. Those in
        // session.far->answers can be added only after the session, and with it the far object,
        // has been made.
        QHash<QString, QVariant> &preset = ScriptedLSystem2Impl::presetAnswers();
        preset.insert(QStringLiteral("startTreeServer"), true);
        preset.insert(QStringLiteral("initFileNames"), true);
        ModelSession session(0, false, 1);
        session.system->startSession(QString(), false, false);
        session.far->playText(QStringLiteral("<response name=\"connection established\"><host path=\"0.1\"/>"
                                             "</response>"));
        session.far->playText(initSucceeded(QStringLiteral("0.1"), 0, QStringLiteral("x86_64"), true));
        ModelSession::settle();
        QVERIFY(session.system->isStartupComplete());
        int inits = 0;
        QString last;
        // The list holds whatever the session sent, so the broadcast is picked out by name. With
        // exactly one found, `last` is that one.
        for (const SentText &entry : session.far->sent) {
            if (entry.name == QLatin1String("init")) {
                ++inits;
                last = ModelSession::describe(entry.text);
            }
        }
        QCOMPARE(inits, 1);
        // Only the end of the description is fixed. On failure the whole of it is printed, as the
        // comparison alone would not show what was sent.
        QVERIFY2(last.endsWith(QLatin1String("use pseudo tty=auto")), qPrintable(last));
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    void aCancelledStartupIgnoresLateReplies()
    {
        ModelSession session(0, false, 1);
        QSignalSpy ready(session.system.get(), &VSystem2::processesReady);
        // Cancelled before any reply is played, so both the connection and the init reply come too
        // late. Neither may announce ready processes or enter one in the process table.
        session.system->cancelStartup();
        session.far->playText(QStringLiteral("<response name=\"connection established\"><host path=\"0.1\"/>"
                                             "</response>"));
        session.far->playText(initSucceeded(QStringLiteral("0.1"), 0, QStringLiteral("x86_64"), true));
        ModelSession::settle();
        QCOMPARE(ready.count(), 0);
        QCOMPARE(VProcess::tableCount(), 0);
    }

    void theForkExplanation()
    {
        // The words between "To prevent " and " stopping your program" are left open; only the
        // text around them is fixed.
        QVERIFY(VSystem2::forkStopExplanation().startsWith(QLatin1String("Process forked.\n\nTo prevent ")));
        QVERIFY(VSystem2::forkStopExplanation().endsWith(
            QLatin1String(" stopping your program when it forks, uncheck Control->Default Breakpoints->Stop on fork.")));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestMasterInit)
#include "tst_masterinit.moc"
