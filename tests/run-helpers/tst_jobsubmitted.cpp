// The wait for a job in the batch queue: the dialog over the session's
// launch context and the repeated display command behind the front end's
// local portal, with the queue's commands played by test scripts and the
// schedule shortened; and the job's line picked out of the queue listing.

#include "testmain.h"
#include "testsupport.h"

#include "config/launchcontext.h"
#include "config/templateparser.h"
#include "debugger/model/jobsubmittedprogress.h"
#include "gui/jobsubmitteddialog.h"
#include "launch/launchcontextimpl.h"
#include "launch/launchservices.h"
#include "launch/values/launchconfig.h"
#include "portal/localportal.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "portal/repeatcommandimpl.h"
#include "protocol/exceptionbase.h"
#include "remote/frontendlocalportal.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace JobSubmittedTesting {

// A script of the test: sh with the given body, executable.
QString writeScript(const QTemporaryDir &dir, const QString &name, const QString &body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\n" + body.toLocal8Bit() + "\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

bool writeText(const QString &path, const QString &text)
{
    QFile file(path + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toLocal8Bit()) != text.toLocal8Bit().size())
        return false;
    file.close();
    QFile::remove(path);
    return file.rename(path);
}

} // namespace JobSubmittedTesting

using namespace JobSubmittedTesting;

class TestJobSubmitted : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Portal::registerValueTypes();
        QVERIFY(FrontendLocalPortal::install());
        // A run every 20 ms for the first 200 ms, and no slower after.
        RepeatCommandImpl::Schedule fast;
        fast.first = 20;
        fast.firstFor = 200;
        fast.second = 40;
        fast.secondFor = 200;
        fast.third = 60;
        RepeatCommandImpl::setSchedule(fast);
    }

    // The display command's listing shows the job "123.a.b" by its short
    // form; the line is picked out, and when it vanishes for longer than
    // the vanish time the launch context reports once that the job failed
    // to start. Cancel reaches the far launch context once.
    void queueModeWithScriptedCommands()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString listing = dir.filePath(QStringLiteral("queue.txt"));
        QVERIFY(writeText(listing, QStringLiteral("Job id  User  State\n")));
        // The queue's commands come from the template's header, as the
        // job-submission settings take them.
        const QString templateFile = dir.filePath(QStringLiteral("job.qtf"));
        QVERIFY(writeText(templateFile,
                          QStringLiteral("#!/bin/sh\n# submit: %1\n# display: %2\n# cancel: %3 JOB_ID_TAG\n"
                                         "mpirun -np NUM_PROCS_TAG PROGRAM_TAG\n")
                              .arg(writeScript(dir, QStringLiteral("qsub"), QStringLiteral("echo 123.a.b")),
                                   writeScript(dir, QStringLiteral("qstat"), QStringLiteral("cat '%1'").arg(listing)),
                                   writeScript(dir, QStringLiteral("qdel"), QStringLiteral("exit 0")))));
        TemplateParser parser;
        QVERIFY(parser.parseFile(templateFile));
        LaunchConfig config;
        config.setQueueUsed(true);
        config.setQueueTemplateFile(templateFile);
        config.setQueueSubmitCommand(parser.headerValue(QStringLiteral("submit")));
        config.setQueueDisplayCommand(parser.headerValue(QStringLiteral("display")));
        config.setQueueCancelCommand(parser.headerValue(QStringLiteral("cancel")));
        QVERIFY(config.queueDisplayCommand().endsWith(QStringLiteral("/qstat")));

        LaunchContext context(Portal::instance());
        QVERIFY(context.init(config));
        auto *far = qobject_cast<launch::internal::LaunchContextImpl *>(
            static_cast<LocalPortal *>(Portal::instance())->getObjectLookup()->object(context.objectId()));
        QVERIFY(far);
        QSignalSpy reports(&context, &LaunchContext::reportException);
        QSignalSpy cancels(far, &launch::internal::LaunchContextImpl::queueJobCancelled);

        JobSubmittedProgress progress(&context);
        connect(&progress, &JobSubmittedProgress::requestCancel, &context, &LaunchContext::emitQueueJobCancelled);
        JobSubmittedDialog dialog;
        dialog.setVanishTimeout(300);
        connect(&dialog, &JobSubmittedDialog::cancelled, &progress, &JobSubmittedProgress::requestCancel);
        connect(&progress, &JobSubmittedProgress::jobIdSet, &dialog, &JobSubmittedDialog::setJobId);
        dialog.displayQueue(progress.context());
        QVERIFY(TestSupport::waitUntil([&] { return dialog.queueText() == QStringLiteral("Job id  User  State\n"); }));

        progress.setJobId(QStringLiteral("123.a.b"));
        QCOMPARE(dialog.statusText(), QStringLiteral("Waiting for job '123.a.b' to start..."));
        QVERIFY(writeText(listing, QStringLiteral("Job id  User  State\n122.b   ann   R\n123.b   bob   Q\n")));
        QVERIFY(TestSupport::waitUntil([&] { return dialog.selectedLine() == QStringLiteral("123.b   bob   Q"); }));
        QVERIFY(!dialog.isVanishTimerActive());

        // Gone from the queue without having started.
        QVERIFY(writeText(listing, QStringLiteral("Job id  User  State\n122.b   ann   R\n")));
        QVERIFY(TestSupport::waitUntil([&] { return !reports.isEmpty(); }, 10000));
        const ExceptionBase reported = reports.first().at(0).value<ExceptionBase>();
        QCOMPARE(reported.codePath(), QStringLiteral("5055, 5801"));
        QCOMPARE(reported.messages().first(), QStringLiteral("job failed to start"));
        // Reported once: later listings without the job start no new timer.
        const QString before = dialog.queueText();
        QVERIFY(writeText(listing, QStringLiteral("Job id  User  State\n")));
        QVERIFY(TestSupport::waitUntil([&] { return dialog.queueText() != before; }));
        QVERIFY(!dialog.isVanishTimerActive());
        QCOMPARE(reports.count(), 1);
        // A job that was seen did not fail to submit.
        dialog.jobFailedToSubmit();
        QCoreApplication::processEvents();
        QCOMPARE(reports.count(), 1);

        dialog.reject();
        QVERIFY(TestSupport::waitUntil([&] { return !cancels.isEmpty(); }));
        QCOMPARE(cancels.count(), 1);
    }

    // While an error is being reported the schedule's ticks start no run.
    void noRunsWhileAnErrorIsReported()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        LaunchConfig config;
        config.setQueueUsed(true);
        config.setQueueDisplayCommand(writeScript(dir, QStringLiteral("qstat"), QStringLiteral("echo listing")));
        LaunchContext context(Portal::instance());
        QVERIFY(context.init(config));
        static int busyAsked = 0;
        static bool busy = true;
        busyAsked = 0;
        JobSubmittedDialog::setErrorReportingBusyCheck([] {
            ++busyAsked;
            return busy;
        });
        JobSubmittedDialog dialog;
        dialog.displayQueue(&context);
        QVERIFY(TestSupport::waitUntil([] { return busyAsked >= 5; }));
        QCOMPARE(dialog.queueText(), QString());
        busy = false;
        QVERIFY(TestSupport::waitUntil([&] { return dialog.queueText() == QStringLiteral("listing\n"); }));
        JobSubmittedDialog::setErrorReportingBusyCheck(nullptr);
    }

    // A job seen and back before the vanish time is up keeps waiting.
    void aJobBackInTimeIsNotReported()
    {
        JobSubmittedDialog dialog;
        dialog.setVanishTimeout(60000);
        dialog.setJobId(QStringLiteral("77"));
        dialog.setText(QStringLiteral("77 Q\n"));
        dialog.setText(QStringLiteral("other\n"));
        QVERIFY(dialog.isVanishTimerActive());
        dialog.setText(QStringLiteral("77 R\n"));
        QVERIFY(!dialog.isVanishTimerActive());
    }

    void jobLine_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("selected");
        QTest::addRow("short form") << "123.a.b" << "head\n123.b  Q\n" << "123.b  Q";
        QTest::addRow("full form") << "123.a.b" << "123.a.b Q\n123.b R\n" << "123.a.b Q";
        QTest::addRow("middle parts dropped") << "9.x.y.z" << "9.z R\n" << "9.z R";
        QTest::addRow("one dot: no short form") << "123.a" << "123 Q\n" << "";
        QTest::addRow("whole words only") << "1234" << "12345 Q\n1234 R\n" << "1234 R";
        QTest::addRow("dots are literal") << "1.2" << "1x2 Q\n" << "";
    }

    void jobLine()
    {
        QFETCH(QString, id);
        QFETCH(QString, listing);
        QFETCH(QString, selected);
        JobSubmittedDialog dialog;
        dialog.setText(listing);
        QCOMPARE(dialog.selectedLine(), QString()); // no id, no line
        dialog.setJobId(id);
        dialog.setText(listing);
        QCOMPARE(dialog.selectedLine(), selected);
    }

    // The schedule: runs at the first interval, then the second, then the
    // third (shortened here), each tick asking for a run.
    void repeatScheduleSlowsDown()
    {
        RepeatCommandImpl repeat;
        QSignalSpy requests(&repeat, &RepeatCommandImpl::requestProcessStart);
        repeat.init(QStringLiteral("true"), false);
        QCOMPARE(repeat.interval(), 20);
        QCOMPARE(requests.count(), 1);
        QVERIFY(TestSupport::waitUntil([&] { return repeat.interval() == 40; }, 10000));
        QVERIFY(requests.count() > 2);
        QVERIFY(TestSupport::waitUntil([&] { return repeat.interval() == 60; }, 10000));
    }
};

CORVETH_TEST_SERVICES(TestJobSubmitted, registerPortalServices(); registerLaunchServices();)
CORVETH_TEST_MAIN(TestJobSubmitted)

#include "tst_jobsubmitted.moc"
