// The queue, dry-run and manual handlers against recording stand-ins for
// the submit and cancel commands: the job id read from the submit
// command's output (and refused when it is not a job id), the cancel
// command with the id as one argument, the script path as one argument,
// failures of the commands, quick restarts and the dry run's output.

#include "handlertesting.h"

#include "launch/queuelaunchhandler.h"
#include "launch/templatefiller.h"
#include "remote/sshprocess.h"
#include "testmain.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace HandlerTesting;
using namespace launch::internal;

namespace {

// JOB_ID_TAG marks the place where the job id goes into the cancel command. The expression's one
// group captures the id: "Your job 77 has been submitted" gives 77. A null cancelProgram selects
// the staged qdel.
LaunchConfig queueConfig(const Stage &stage, const QString &cancelProgram = QString())
{
    LaunchConfig config = handlerConfig();
    config.setQueueUsed(true);
    config.setQueueSubmitCommand(stage.file(QStringLiteral("qsub")) + QStringLiteral(" -N job1"));
    config.setQueueCancelCommand((cancelProgram.isNull() ? stage.file(QStringLiteral("qdel")) : cancelProgram)
                                 + QStringLiteral(" JOB_ID_TAG"));
    config.setQueueJobRegExp(QStringLiteral("Your job (.+) has been submitted"));
    return config;
}

// Submits with the submit command's output and waits for its end.
bool submitQueueJob(const Stage &stage, Session &session, const QStringList &variables)
{
    // Attached before the start, because the count is read before any waiting: queueJobSubmitted
    // has to come exactly once while startExecution() is still running.
    QSignalSpy submitted(session.context(), &LaunchContextImpl::queueJobSubmitted);
    auto *handler = session.handlerAs<QueueLaunchHandler>();
    if (!handler || !handler->startExecution(handlerParams(stage.jobEnvironment(variables)), {}, QString(), {},
                                             QStringLiteral("/bin/echo"), {}))
        return false;
    // Can be attached after the start, since the process's end is noticed only once the event loop
    // runs. A true result means that the command ran and ended, not that it succeeded or gave a
    // usable id.
    QSignalSpy ended(handler->launcherProcess(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    return submitted.count() == 1 && TestSupport::waitForSignals(ended);
}

} // namespace

class TestQueueHandler : public QObject
{
    Q_OBJECT

private slots:
    void jobIdReachesTheCancelCommandAsOneArgument()
    {
        Stage stage;
        stage.addProgram(QStringLiteral("qsub"));
        stage.addProgram(QStringLiteral("qdel"));
        Session session(queueConfig(stage));
        auto *handler = session.handlerAs<QueueLaunchHandler>();
        QSignalSpy jobIds(session.context(), &LaunchContextImpl::queueSetJobId);
        QSignalSpy output(session.context(), &LaunchContextImpl::receiveOutput);
        // The id has two blanks on each side and contains a dot and brackets. The blanks fall
        // inside the captured group, so they have to be trimmed, while the other characters must
        // survive.
        QVERIFY(submitQueueJob(stage, session,
                               { QStringLiteral("HANDLER_TEST_OUTPUT=Your job  123.server[4]  has been submitted") }));
        QCOMPARE(stage.recordedArguments(QStringLiteral("qsub")), (QStringList{ "-N", "job1" }));
        // After a submission the hold file exists in the session's restart files.
        QVERIFY(QFile::exists(session.context()->restartFilePath(QStringLiteral("hold"))));
        QCOMPARE(output.count(), 1);
        QCOMPARE(output.first().at(0).toString(), QStringLiteral("queue"));
        // The expression's capture, trimmed.
        QCOMPARE(jobIds.count(), 1);
        QCOMPARE(jobIds.first().at(0).toString(), QStringLiteral("123.server[4]"));
        // The id is one quoted word of the cancel command line.
        QCOMPARE(handler->filler()->cancelCommand(), stage.file(QStringLiteral("qdel")) + QStringLiteral(" \"123.server[4]\""));
        handler->cancelJob();
        // The test has no process object for the cancel command to wait on, so it polls for the
        // file the command writes. The file can exist before anything is in it, hence the second
        // wait for content.
        QVERIFY(TestSupport::waitUntil([&] { return QFile::exists(stage.file(QStringLiteral("qdel.argv"))); }));
        QVERIFY(TestSupport::waitUntil(
            [&] { return !stage.recordedArguments(QStringLiteral("qdel")).isEmpty(); }));
        QCOMPARE(stage.recordedArguments(QStringLiteral("qdel")), QStringList(QStringLiteral("123.server[4]")));
    }

    // A code of 0 marks an accepted id. In the first row standard output does not match but
    // standard error does, so both are searched. The last three rows match the expression, yet the
    // captured text is refused for its characters.
    void jobIdOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("code");
        QTest::newRow("on standard error only") << "queued" << "Your job 77 has been submitted" << "77" << 0;
        QTest::newRow("no match") << "queued" << "busy" << "" << 5054;
        QTest::newRow("command substitution") << "Your job 1$(reboot) has been submitted" << "" << "" << 5054;
        QTest::newRow("command separator") << "Your job 1;reboot has been submitted" << "" << "" << 5054;
        QTest::newRow("quote") << "Your job 1\"x has been submitted" << "" << "" << 5054;
    }

    // An id the cancel command could not take as one plain argument is an
    // error of the session; the cancel command keeps its tag.
    void jobIdOutput()
    {
        QFETCH(QString, output);
        QFETCH(QString, error);
        QFETCH(QString, id);
        QFETCH(int, code);
        Stage stage;
        stage.addProgram(QStringLiteral("qsub"));
        Session session(queueConfig(stage));
        QSignalSpy jobIds(session.context(), &LaunchContextImpl::queueSetJobId);
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        // Even for a refused id this succeeds, because the submit command itself ran and ended.
        // The refusal shows only in the signals checked below.
        QVERIFY(submitQueueJob(stage, session,
                               { QStringLiteral("HANDLER_TEST_OUTPUT=") + output,
                                 QStringLiteral("HANDLER_TEST_ERROR=") + error }));
        if (code == 0) {
            QCOMPARE(errors.count(), 0);
            QCOMPARE(jobIds.first().at(0).toString(), id);
            return;
        }
        QCOMPARE(jobIds.count(), 0);
        QCOMPARE(reportedErrors(errors).first().codePath(), QStringLiteral("5054, 5801"));
        // A null command tells the caller that no id was filled in, so the line with the bare tag
        // is not handed out for running.
        QVERIFY(session.handlerAs<QueueLaunchHandler>()->filler()->cancelCommand().isNull());
    }

    // Digits, letters, dots, hyphens and square brackets pass, which covers array jobs such as
    // 12.sched-01[3]. Empty text, a blank, a dollar sign or a slash makes the id unusable.
    void usableJobIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("usable");
        QTest::newRow("number") << "4711" << true;
        QTest::newRow("array job") << "12.sched-01[3]" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "1 2" << false;
        QTest::newRow("leading option") << "-rf" << true;
        QTest::newRow("dollar") << "1$x" << false;
        QTest::newRow("slash") << "../x" << false;
    }

    void usableJobIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, usable);
        QCOMPARE(QueueLaunchHandler::isUsableJobId(id), usable);
    }

    // Without an expression there is nothing to look for, and the submission is still complete:
    // queueSetJobId comes once with an empty id, although isUsableJobId() refuses empty text.
    void emptyExpressionGivesAnEmptyJobId()
    {
        Stage stage;
        stage.addProgram(QStringLiteral("qsub"));
        LaunchConfig config = queueConfig(stage);
        config.setQueueJobRegExp(QString());
        Session session(config);
        QSignalSpy jobIds(session.context(), &LaunchContextImpl::queueSetJobId);
        QVERIFY(submitQueueJob(stage, session, {}));
        QCOMPARE(jobIds.count(), 1);
        QCOMPARE(jobIds.first().at(0).toString(), QString());
    }

    // The path stays one word for the submit command run here, and for the
    // far shell when the command runs through the remote shell.
    void scriptPathIsOneArgument()
    {
        Stage stage;
        stage.addProgram(QStringLiteral("qsub"));
        // The name holds a blank, double quotes, a command substitution and backquotes, each of
        // which a shell would change if the quoting had a gap. It is used only as text, so no such
        // file is created.
        const QString path = stage.file(QStringLiteral("my job \"1\" $(date) `x`.sh"));
        Session session(queueConfig(stage));
        SshProcess process(QString(), "qsub");
        // Calls the implementation directly with the bare submit command, so the path is the only
        // argument expected in the record and -N job1 is absent.
        QVERIFY(session.context()->mpiVersion()->queueExecution(&process, session.context(),
                                                                stage.file(QStringLiteral("qsub")),
                                                                QueueLaunchHandler::scriptArgument(path, false),
                                                                stage.jobEnvironment()));
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(stage.recordedArguments(QStringLiteral("qsub")), QStringList(path));

        // The far form is quoted twice. Splitting the command here removes the outer layer and
        // must leave one word, which still carries the quoting meant for the far shell.
        const QStringList farWords = QProcess::splitCommand(QueueLaunchHandler::scriptArgument(path, true));
        QCOMPARE(farWords.size(), 1);
        QProcess shell;
        // A real shell removes the inner layer. printf '%s' adds no newline, so the output has to
        // equal the path exactly; had $(date) been expanded, it would differ.
        shell.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("printf '%s' ") + farWords.first() });
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(QString::fromLocal8Bit(shell.readAllStandardOutput()), path);
        // No script path gives no argument at all, not a pair of quotes that the submit command
        // would take as an empty file name.
        QVERIFY(QueueLaunchHandler::scriptArgument(QString(), false).isEmpty());
    }

    void failedSubmissionIsReported()
    {
        Stage stage;
        stage.addProgram(QStringLiteral("qsub"));
        Session session(queueConfig(stage));
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        // The helper returns true although the command exits with code 2, because it only waits
        // for the end; the failure has to come through reportException.
        QVERIFY(submitQueueJob(stage, session,
                               { "HANDLER_TEST_EXIT=2", "HANDLER_TEST_OUTPUT=out", "HANDLER_TEST_ERROR=queue full" }));
        const ExceptionBase reported = reportedErrors(errors).first();
        QCOMPARE(reported.codePath(), QStringLiteral("5059, 5803"));
        // The message quotes the full command with its options, then the exit code, then standard
        // output and standard error with an empty line between them.
        QCOMPARE(reported.messages().first(),
                 QStringLiteral("The command that exited unexpectedly was:\n\"%1 -N job1\"\nThe error code was: 2\n"
                                "Output (click Show Details to see full output):\nout\n\nqueue full")
                     .arg(stage.file(QStringLiteral("qsub"))));
        // After a failed submission the filled template is kept instead of being removed.
        QVERIFY(session.handlerAs<QueueLaunchHandler>()->filler()->keepFilledTemplate());
    }

    void stoppedSubmissionIsNotReported()
    {
        Stage stage;
        stage.addProgram(QStringLiteral("qsub"));
        Session session(queueConfig(stage));
        auto *handler = session.handlerAs<QueueLaunchHandler>();
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        QVERIFY(handler->startExecution(handlerParams(stage.jobEnvironment({ "HANDLER_TEST_SLEEP=600" })), {},
                                        QString(), {}, QStringLiteral("/bin/echo"), {}));
        QSignalSpy ended(handler->launcherProcess(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
        handler->kill();
        QVERIFY(TestSupport::waitForSignals(ended));
        QCOMPARE(errors.count(), 0);
    }

    void cancelCommandThatCannotStart()
    {
        Stage stage;
        stage.addProgram(QStringLiteral("qsub"));
        // This program is never added to the stage, so starting the cancel command is bound to
        // fail.
        Session session(queueConfig(stage, stage.file(QStringLiteral("missing-qdel"))));
        auto *handler = session.handlerAs<QueueLaunchHandler>();
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        // Before the job id is known nothing runs.
        handler->jobCancelled();
        QCOMPARE(reportedErrors(errors).last().codePath(), QStringLiteral("5018, 5801"));
        QVERIFY(submitQueueJob(stage, session, { "HANDLER_TEST_OUTPUT=Your job 9 has been submitted" }));
        // The submission adds no report, so the one counted here is still that of the early
        // cancel.
        QCOMPARE(errors.count(), 1);
        handler->jobCancelled();
        const QList<ExceptionBase> reported = reportedErrors(errors);
        // The second cancel adds two reports to the first one: that the command could not be run,
        // then that the user cancelled. Both are there when jobCancelled() returns, as the event
        // loop does not run in between.
        QCOMPARE(reported.size(), 3);
        QCOMPARE(reported.at(1).codePath(), QStringLiteral("5017, 5801"));
        QCOMPARE(reported.at(1).messages().first(),
                 QStringLiteral("Couldn't execute the command \"%1 9\".").arg(stage.file(QStringLiteral("missing-qdel"))));
        QCOMPARE(reported.at(2).messages().first(), QStringLiteral("User cancelled job from submitted dialog."));
        // The cancel command runs at most once.
        handler->cancelJob();
        // The failed attempt counts as the one run, so a further cancelJob() neither tries again
        // nor reports anything.
        QCOMPARE(errors.count(), 3);
    }

    // The state of a quick restart is kept in files: one marks the request and another,
    // "supported", marks that it can be done. The steps build on each other, so their order
    // matters.
    void quickRestart()
    {
        Stage stage;
        Session session(queueConfig(stage));
        auto *handler = session.handlerAs<QueueLaunchHandler>();
        QVERIFY(handler->isQuickRestartSupported());
        QVERIFY(!handler->isQuickRestartRequested());
        QVERIFY(handler->requestQuickRestart());
        QVERIFY(QFile::exists(session.context()->restartFilePath(QString())));
        QVERIFY(handler->isQuickRestartRequested());
        // A queue launch is not immediate by itself; the request makes it so.
        QVERIFY(handler->isImmediateLaunch());
        QVERIFY(!handler->canQuickRestart());
        QVERIFY(!handler->isQuickRestartAvailable());
        // The test writes this file itself, in place of a running job. It is empty, so its
        // presence alone turns the two answers below from false to true.
        QVERIFY(TestSupport::writeFile(session.context()->restartFilePath(QStringLiteral("supported")), QByteArray()));
        QVERIFY(handler->canQuickRestart());
        QVERIFY(handler->isQuickRestartAvailable());
        QVERIFY(handler->releaseHold());
        // Removes both files, so a later launch does not mistake the old request for a new one.
        handler->resetRestartFiles();
        QVERIFY(!handler->isQuickRestartRequested());
        QVERIFY(!QFile::exists(session.context()->restartFilePath(QString())));
        QVERIFY(!QFile::exists(session.context()->restartFilePath(QStringLiteral("supported"))));
    }

    void dryRunShowsTheLaunchLineAndEndsTheSession()
    {
        Stage stage;
        LaunchConfig config = handlerConfig();
        config.setDryRun(true);
        // The queue is switched on as well, to show that the dry run takes precedence over it.
        config.setQueueUsed(true);
        Session session(config);
        auto *handler = session.handlerAs<DryRunLaunchHandler>();
        QVERIFY(handler);
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        QVERIFY(handler->startExecution(handlerParams({}), { QStringLiteral("-v") }, QStringLiteral("a b"), {},
                                        QStringLiteral("/bin/echo"), { QStringLiteral("--kyrport"), "9" }));
        // No report may be there yet when startExecution() returns; the text is ready at once, but
        // the session ends later, from the event loop.
        QCOMPARE(errors.count(), 0);
        // The backend's arguments stand unquoted after the launch program. Every later word is
        // quoted and followed by a blank, which is why the text ends in one; "a b" has become two
        // words.
        const QString expected = stage.file(QStringLiteral("corveth-mpirun"))
            + QStringLiteral(" --kyrport 9 \"-v\" \"-np\" \"4\" \"/bin/echo\" \"a\" \"b\" ");
        QCOMPARE(handler->scriptText(), expected);
        // Has to be announced before the event loop runs below, because that is when the line is
        // printed. The match is exact, including the blank at the end.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(expected));
        QVERIFY(TestSupport::waitForSignals(errors));
        const ExceptionBase reported = reportedErrors(errors).first();
        QCOMPARE(reported.codePath(), QStringLiteral("5016, 5803"));
        // The code path is that of a launcher that failed, but the messages are empty: the report
        // serves to end the session and has nothing to show.
        QVERIFY(reported.messages().join(QString()).isEmpty());
    }

    // The start succeeds with empty parameters and leaves the process pointer null, so code that
    // uses launcherProcess() has to allow for that in a manual launch.
    void manualLaunchStartsNothing()
    {
        Stage stage;
        LaunchConfig config = handlerConfig();
        config.setManualLaunchModeEnabled(true);
        Session session(config);
        QVERIFY(session.handlerAs<ManualLaunchHandler>());
        QVERIFY(session.handler()->startExecution(LaunchParams(), {}, QString(), {}, QString(), {}));
        QVERIFY(!session.handler()->launcherProcess());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestQueueHandler)
#include "tst_queuehandler.moc"
