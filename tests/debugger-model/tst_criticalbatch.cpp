// Critical errors are judged as one batch: at most one fatal report, the
// per-process errors for the processes no earlier one named, and batches
// that are not shown still end their processes. Ordinary errors go out at
// once. The batch's two seconds are not waited for: the test runs the
// batch's report itself once it has seen the batch start.

#include "modelsession.h"

#include "common/errors/stringexceptionhandleraccess.h"
#include "debugger/model/modelhooks.h"
#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives the model access to the handler that Batch sets. The last test of this class runs without
// hook and handler, and there the error is shown at once instead of being queued.
class HandlerHooks : public ModelHooks
{
public:
    std::shared_ptr<SessionExceptionHandler> stringExceptionHandler(QObject *handler) override
    {
        return StringExceptionHandlerAccess::forHandler(handler);
    }
};

// Values copied while reportException is being delivered, so the checks do not depend on how long
// the Exception lives.
struct Shown
{
    QString codePath;
    QString processes;
    QString runOutput;
};

// A session with hook and handler in place that records each reported exception. Tests call
// raise() one or more times, then report(), and compare the entries in shown.
class Batch
{
public:
    explicit Batch(int processes) : session(processes)
    {
        ModelHooks::install(&hooks);
        session.system->setStringExceptionHandler(&handler);
        QObject::connect(session.system.get(), &VSystem2::reportException, session.system.get(), [this](Exception *e) {
            shown.append({e->codePath(), e->processes().toString(), e->runOutput()});
        });
    }
    // A destructor's body runs before the members are destroyed, so the installed pointer is
    // cleared while hooks still exists.
    ~Batch() { ModelHooks::install(nullptr); }

    // Hands an error straight to the system without a reply from the backend. Empty processes or
    // an empty path are not set on the exception at all, which is how a test raises an error that
    // names no process.
    void raise(int code, const QString &processes, const QString &path = QString())
    {
        Exception error(code, QStringLiteral("error %1").arg(code));
        if (!processes.isEmpty())
            error.setProcesses(ProcessSet(processes));
        if (!path.isEmpty())
            error.setPath(path);
        session.system->internalException(&error, nullptr, false);
    }
    // What the batch's timer would run.
    void report() { QMetaObject::invokeMethod(session.system.get(), "reportCriticalExceptions"); }
    // Looks for a log entry whose text equals the whole line. It says nothing about order or
    // repetition.
    bool logged(const QString &line) const
    {
        for (const auto &entry : session.far->log) {
            if (entry.second == line)
                return true;
        }
        return false;
    }

    // Members are destroyed in reverse order, so the session goes before the handler and the hooks
    // it uses. Keep both declared ahead of it.
    HandlerHooks hooks;
    StringExceptionHandler handler{false};
    ModelSession session;
    QList<Shown> shown;
};

} // namespace

class TestCriticalBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void perProcessErrorsAreShownForTheirProcesses()
    {
        Batch batch(8);
        batch.raise(4031, QStringLiteral("0-3"));
        batch.raise(16003, QStringLiteral("5"));
        // Both errors wait in the queue until report() runs. They name different processes, so
        // both are then shown, in the order raised, and criticalErrorRaised() stays false.
        QVERIFY(batch.shown.isEmpty());
        QVERIFY(batch.session.system->isCriticalBatchRunning());
        QCOMPARE(batch.session.system->queuedCriticalExceptionCount(), 2);
        batch.report();
        QCOMPARE(batch.shown.size(), 2);
        QCOMPARE(batch.shown.at(0).codePath, QStringLiteral("4031"));
        QCOMPARE(batch.shown.at(0).processes, QStringLiteral("0-3"));
        QCOMPARE(batch.shown.at(1).processes, QStringLiteral("5"));
        QVERIFY(!batch.session.system->criticalErrorRaised());
        QVERIFY(batch.logged(QStringLiteral("(reporting exception 4031 from 0-3)")));
    }

    // The first error covers 0-3. The second names 2-5, of which 2 and 3 are already covered, so
    // it is shown for 4-5. The third names 1, has nothing left and is dropped. That makes two
    // reports from three errors, and the queue is empty afterwards.
    void overlappingErrorsAreShownOncePerProcess()
    {
        Batch batch(8);
        batch.raise(4026, QStringLiteral("0-3"));
        batch.raise(4026, QStringLiteral("2-5"));
        batch.raise(4026, QStringLiteral("1"));
        batch.report();
        QCOMPARE(batch.shown.size(), 2);
        QCOMPARE(batch.shown.at(1).processes, QStringLiteral("4-5"));
        QCOMPARE(batch.session.system->queuedCriticalExceptionCount(), 0);
    }

    // The error raised second wins: 1035 is shown and 5016, which was queued before it, is
    // discarded. The report also sets criticalErrorRaised(), after which a further critical error
    // is logged but neither queued nor shown.
    void aSessionErrorIsTheOnlyOneShown()
    {
        Batch batch(4);
        batch.raise(5016, QString());
        batch.raise(1035, QStringLiteral("2"));
        batch.report();
        QCOMPARE(batch.shown.size(), 1);
        QCOMPARE(batch.shown.first().codePath, QStringLiteral("1035"));
        QVERIFY(batch.session.system->criticalErrorRaised());
        QCOMPARE(batch.session.system->queuedCriticalExceptionCount(), 0);
        QVERIFY(batch.logged(QStringLiteral("(reporting exception 1035 from 2)")));

        batch.raise(4031, QStringLiteral("1"));
        QCOMPARE(batch.shown.size(), 1);
        QVERIFY(batch.logged(QStringLiteral("(not queuing exception - a critical exception was already reported)")));
    }

    void theLaunchersEndCarriesTheProgramsOutput()
    {
        Batch batch(2);
        batch.session.system->setProgramOutputLines({{1, QStringLiteral("first")}, {3, QStringLiteral("prompt")}},
                                                    {{2, QStringLiteral("last")}});
        batch.raise(5016, QString());
        batch.report();
        QCOMPARE(batch.shown.size(), 1);
        QCOMPARE(batch.shown.first().runOutput, QStringLiteral("first\nlast"));
    }

    void aLauncherError16019IsShownAs16020()
    {
        Batch batch(2);
        VMaster launcher(QStringLiteral("0.9"));
        launcher.setRank(-1, false);
        batch.session.system->setLauncherMaster(&launcher);
        // The error names no process, just path 0.9, which is the path of the launcher master set
        // above. With that match, 16019 is reported as 16020 and counts as a critical error for
        // the session.
        batch.raise(16019, QString(), QStringLiteral("0.9"));
        batch.report();
        QCOMPARE(batch.shown.size(), 1);
        QCOMPARE(batch.shown.first().codePath, QStringLiteral("16020"));
        QVERIFY(batch.session.system->criticalErrorRaised());
        // launcher is destroyed before batch, because it was declared after it, so the system must
        // let go of the pointer first.
        batch.session.system->setLauncherMaster(nullptr);
    }

    void aBatchAfterExitsIsNotShownButEndsItsProcesses_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("ended");
        // Both rows raise their error for rank 2 in a session of four where rank 0 has already
        // exited. Code 4031 ends just rank 2, while 5086 ends the session and so fails all that is
        // left, 1-3.
        QTest::newRow("per process") << 4031 << "2";
        QTest::newRow("session ending") << 5086 << "1-3";
    }
    void aBatchAfterExitsIsNotShownButEndsItsProcesses()
    {
        QFETCH(int, code);
        QFETCH(QString, ended);
        Batch batch(4);
        // The exit has to be processed before the error is raised, since a rank that finished
        // without error is what keeps the batch from being shown.
        batch.session.far->play(QStringLiteral("stop-exited.xml"), -1, QStringLiteral("0"));
        ModelSession::settle();
        QCOMPARE(VProcess::exitedProcesses(), ProcessSet(0));
        QSignalSpy finished(batch.session.system.get(), &VSystem2::finishedDueToCriticalError);
        batch.raise(code, QStringLiteral("2"));
        batch.report();
        QVERIFY(batch.shown.isEmpty());
        QVERIFY(batch.logged(QStringLiteral("(not reporting queued exceptions - ranks 0 finished without error)")));
        // Nothing reaches the user, yet the system still announces the end and marks the processes
        // as failed. Rank 0 is not among them.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(VProcess::failedProcesses(), ProcessSet(ended));
    }

    // There is no report() call here: 9001 is shown from within raise() and starts no batch.
    void anOrdinaryErrorIsShownAtOnceAndKeptForTheLog()
    {
        Batch batch(2);
        batch.raise(9001, QStringLiteral("1"));
        QCOMPARE(batch.shown.size(), 1);
        QVERIFY(!batch.session.system->isCriticalBatchRunning());
        const QString text = batch.session.system->lastExceptionText();
        QVERIFY2(text.contains(QLatin1String("Message: ")), qPrintable(text));
    }

    void aBackendOutOfMemoryBecomesOneNewBatch()
    {
        Batch batch(2);
        batch.raise(4031, QStringLiteral("0"));
        batch.session.far->answers.insert(QStringLiteral("wasBackendOutOfMemory"), true);
        // The first report finds the backend out of memory. It shows nothing and replaces the
        // queued 4031 with one new error. The second report shows that error as 5100, although the
        // test leaves the answer set to true, so the replacement does not repeat.
        batch.report();
        QVERIFY(batch.shown.isEmpty());
        QCOMPARE(batch.session.system->queuedCriticalExceptionCount(), 1);
        batch.report();
        QCOMPARE(batch.shown.size(), 1);
        QCOMPARE(batch.shown.first().codePath, QStringLiteral("5100"));
    }

    void withoutAHandlerNothingIsQueued()
    {
        // Uses a plain ModelSession because Batch would set a handler. The error has to be shown
        // before internalException() returns, as the test neither settles nor runs a report.
        ModelSession session(2);
        QStringList shown;
        connect(session.system.get(), &VSystem2::reportException, this, [&](Exception *e) { shown << e->codePath(); });
        Exception lost(5034, QStringLiteral("lost"));
        session.system->internalException(&lost, nullptr, false);
        QCOMPARE(shown, QStringList{QStringLiteral("5034")});
    }
};

CORVETH_TEST_GUILESS_MAIN(TestCriticalBatch)
#include "tst_criticalbatch.moc"
