// A job submitted to a queue: the system model makes its progress object
// when the launch side says the queue took the job, passes the job's id
// on, relays the user's cancel, and ends the progress when the debuggers
// start or the session shuts down.

#include "modelsession.h"

#include "debugger/model/jobsubmittedprogress.h"
#include "testmain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

class TestQueueJobProgress : public QObject
{
    Q_OBJECT

private slots:
    void aQueuedJobShowsItsProgressUntilTheDebuggersStart()
    {
        ModelSession session;
        ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last();
        QVERIFY(context);
        QPointer<JobSubmittedProgress> progress;
        connect(session.system.get(), &VSystem2::jobSubmitted, this,
                [&](JobSubmittedProgress *submitted) { progress = submitted; });

        // An id before any submission goes nowhere.
        context->emitQueueSetJobId(QStringLiteral("early"));
        ModelSession::settle();
        context->emitQueueJobSubmitted();
        ModelSession::settle();
        QVERIFY(progress);
        QCOMPARE(progress->parent(), session.system.get());
        QCOMPARE(progress->context(), session.system->launchContext());

        QSignalSpy ids(progress.data(), &JobSubmittedProgress::jobIdSet);
        QSignalSpy done(progress.data(), &JobSubmittedProgress::done);
        context->emitQueueSetJobId(QStringLiteral("4711.queue"));
        ModelSession::settle();
        QCOMPARE(ids.count(), 1);
        QCOMPARE(ids.first().first().toString(), QStringLiteral("4711.queue"));

        emit progress->requestCancel();
        ModelSession::settle();
        QCOMPARE(context->queueJobCancels, 1);

        emit session.system->debuggersStarting();
        QCOMPARE(done.count(), 1);
        QVERIFY(!progress);
        // Once gone, a late id is dropped.
        context->emitQueueSetJobId(QStringLiteral("late"));
        ModelSession::settle();
    }

    void aSecondSubmissionReplacesTheFirstProgress()
    {
        ModelSession session;
        ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last();
        QList<QPointer<JobSubmittedProgress>> made;
        connect(session.system.get(), &VSystem2::jobSubmitted, this,
                [&](JobSubmittedProgress *submitted) { made << submitted; });
        context->emitQueueJobSubmitted();
        ModelSession::settle();
        QCOMPARE(made.size(), 1);
        QSignalSpy firstDone(made.first().data(), &JobSubmittedProgress::done);
        context->emitQueueJobSubmitted();
        ModelSession::settle();
        QCOMPARE(made.size(), 2);
        QCOMPARE(firstDone.count(), 1);
        QVERIFY(!made.first());
        QVERIFY(made.last());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestQueueJobProgress)
#include "tst_queuejobprogress.moc"
