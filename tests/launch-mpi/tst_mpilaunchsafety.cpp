// What the launch side logs when it starts a launcher or a queue command
// (secret values masked), and which queue job ids reach a cancel command.

#include "launch/launchcontextimpl.h"
#include "common/environmentlist.h"
#include "launch/launchsafety.h"
#include "launch/mpiversion.h"
#include "launch/templatefiller.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"
#include "remote/sshprocess.h"
#include "testmain.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

using launch::internal::LaunchContextImpl;

// Log entries are caught with a signal spy on the launch context, while the started program is the
// harmless "true", so no MPI installation or queue system is needed. Masking and the job id check
// are also tested directly, without a process.
class TestMpiLaunchSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // An inherited launcher setting could take the place of the one startExecutionLog()
        // chooses.
        for (const char *name : { "MORVANE_MPIRUN", "ORQ_MPIRUN", "KYRMPIRUN", "KYR_MPI_RUN", "KYR_MPIRUN" })
            qunsetenv(name);
        // That test expects '-np' '4' on the command line, so a switch that leaves the process
        // count out must not be set.
        TestSupport::unsetSwitch("MPIRUN_OMIT_NUMBER_OF_PROCESSES");
    }

    void masking()
    {
        // The variable's name decides, not its value. "db_password" shows that case does not
        // matter, and "SSH_AUTH_KEYS" and "MY_CREDENTIALS" that plurals count. "EMPTY_KEY=" is
        // masked as well, so the log does not tell that it is empty, while an entry without "="
        // passes through as it is.
        const QStringList environment{ "PATH=/bin",          "GITHUB_TOKEN=abc", "db_password=x",   "SSH_AUTH_KEYS=k",
                                       "MORVANE_COOKIE=c1", "AWS_SECRET=s",     "MY_CREDENTIALS=q", "EMPTY_KEY=",
                                       "NOVALUE" };
        QCOMPARE(maskSecretEnvironment(environment),
                 (QStringList{ "PATH=/bin", "GITHUB_TOKEN=****", "db_password=****", "SSH_AUTH_KEYS=****",
                               "MORVANE_COOKIE=****", "AWS_SECRET=****", "MY_CREDENTIALS=****", "EMPTY_KEY=****",
                               "NOVALUE" }));
    }

    // The accepted rows cover digits, letters, brackets, dot, hyphen and underscore. Each rejected
    // row but the empty one holds a character that would split the word or mean something to a
    // shell.
    void jobIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("number") << "12345" << true;
        QTest::newRow("array job") << "4711[3].sched-1_a" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "12 34" << false;
        QTest::newRow("command") << "1;rm -rf ~" << false;
        QTest::newRow("substitution") << "$(id)" << false;
        QTest::newRow("line feed") << "1\n2" << false;
        QTest::newRow("quote") << "1'" << false;
    }

    void jobIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(launch::internal::isValidQueueJobId(id), valid);
    }

    // A job id from the queue's output reaches the cancel command as one
    // word, or not at all.
    void cancelCommandTakesCheckedIds()
    {
        LaunchConfig config;
        config.setQueueCancelCommand(QStringLiteral("qdel JOB_ID_TAG"));
        LaunchContextImpl context;
        context.init(config);
        LaunchParams params;
        launch::internal::TemplateFiller array(&context, QStringLiteral("/bin/app"), QString(), params, 1, {}, QString(),
                                               {}, {});
        array.setJobId(QStringLiteral("4711[3]"));
        // JOB_ID_TAG is replaced by the id in double quotes, so the shell does not treat the
        // brackets of an array job as a file name pattern.
        QCOMPARE(array.cancelCommand(), QStringLiteral("qdel \"4711[3]\""));
        launch::internal::TemplateFiller hostile(&context, QStringLiteral("/bin/app"), QString(), params, 1, {},
                                                 QString(), {}, {});
        QTest::ignoreMessage(QtWarningMsg,
                             "Ignoring the queue job id \"1;reboot\": it holds characters a job id cannot have.");
        hostile.setJobId(QStringLiteral("1;reboot"));
        // A refused id yields a null command, not a template with a gap or an unreplaced tag, so
        // the caller can tell that there is nothing to run.
        QVERIFY(hostile.cancelCommand().isNull());
    }

    // The launcher's start is logged with the environment (secrets masked)
    // and the command line word by word in single quotes.
    void startExecutionLog()
    {
        // "true" ignores its arguments and ends at once, which is enough because the log, not the
        // launch, is being tested.
        qputenv("MORVANE_MPIRUN", "true");
        LaunchConfig config;
        config.setMpiEnabled(true);
        config.setMpiName(QStringLiteral("generic"));
        config.setSpecifyNumProcs(true);
        LaunchContextImpl context;
        context.init(config);
        // Connected before the start, since both entries are expected from that call.
        QSignalSpy logs(&context, &LaunchContextImpl::logMsg);
        LaunchParams params;
        params.processCount = 4;
        params.environment = QStringList{ "HOME=/h", "API_TOKEN=t0ps3cret" };
        SshProcess process(QString(), "mpirun_process");
        QVERIFY(context.mpiVersion()->startExecution(&process, &context, params, {}, {}, {}, QStringLiteral("./a.out"),
                                                     { QStringLiteral("--be") }));
        process.waitForFinished(30000);
        // Two entries in a fixed order: first the environment, then the command line.
        QCOMPARE(logs.size(), 2);
        QCOMPARE(logs.at(0).at(0).toString(), QStringLiteral("launch_environment"));
        const QString environment = logs.at(0).at(1).toString();
        QVERIFY(environment.contains(QLatin1String("API_TOKEN=****")));
        QVERIFY(!environment.contains(QLatin1String("t0ps3cret")));
        QVERIFY(environment.contains(QLatin1String("HOME=/h")));
        QVERIFY(logs.at(1).at(0).toString().startsWith(QLatin1String("MPIVersion.startExecution time=\"")));
        // The prefix ends with an opening quote: another word must follow the process count, but
        // its text is not laid down here.
        QVERIFY2(logs.at(1).at(1).toString().startsWith(QLatin1String("'true' '-np' '4' '")),
                 qPrintable(logs.at(1).at(1).toString()));
        qunsetenv("MORVANE_MPIRUN");
    }

    void queueExecutionLog()
    {
        LaunchConfig config;
        LaunchContextImpl context;
        context.init(config);
        QSignalSpy logs(&context, &LaunchContextImpl::logMsg);
        SshProcess process(QString(), "queue_process");
        QVERIFY(context.mpiVersion()->queueExecution(&process, &context, QStringLiteral("true"), QStringLiteral("job.sh"),
                                                     { "SESSION_PASSWORD=hunter2" }));
        process.waitForFinished(30000);
        QCOMPARE(logs.size(), 2);
        QCOMPARE(logs.at(0).at(1).toString(), QStringLiteral("SESSION_PASSWORD=****"));
        // The queue's command line is logged as plain text, without the quotes around each word
        // that a launcher start gets.
        QCOMPARE(logs.at(1).at(1).toString(), QStringLiteral("true job.sh"));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestMpiLaunchSafety)
#include "tst_mpilaunchsafety.moc"
