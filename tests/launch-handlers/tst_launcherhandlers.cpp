// The launcher-process handlers against a recording stand-in for the
// launcher and the backend: the command lines and environments they start,
// their log entries (secret values masked), and the report of the
// launcher's end.

#include "handlertesting.h"

#include "common/hostnames.h"
#include "launch/spawnlaunchhandler.h"
#include "testmain.h"

#include <QHostInfo>
#include <QRegularExpression>
#include <QtTest>

using namespace HandlerTesting;
using namespace launch::internal;

namespace {

// Four names that mark their value as secret, and PLAIN as the control that must stay readable.
// The values are unusual strings because the log test searches the whole logged text for them.
const QStringList secretEnvironment = { QStringLiteral("API_TOKEN=t0ps3cret"), QStringLiteral("DB_PASSWORD=hunter2"),
                                        QStringLiteral("MORVANE_SESSION_COOKIE=c00kie"),
                                        QStringLiteral("SSH_PRIVATE_KEY=k3y"), QStringLiteral("PLAIN=visible") };

// Also sets the shared handler traits, so it has to run before the Session is built, as it does
// when passed to the constructor. procTable matters: express mode with a direct launch but without
// it would choose DebugMpiRunLaunchHandler.
LaunchConfig expressConfig()
{
    LaunchConfig config = handlerConfig();
    config.setExpressLaunchMode(true);
    handlerTraits().directLaunch = true;
    handlerTraits().procTable = true;
    return config;
}

// Returns the text of the first entry whose header starts as given. Only the start is compared,
// because the header can end in a time that differs on each run. Without a match the result is a
// null string, so a comparison with expected text fails normally.
QString loggedMessage(const QSignalSpy &log, const QString &headerStart)
{
    for (const auto &entry : loggedEntries(log)) {
        if (entry.first.startsWith(headerStart))
            return entry.second;
    }
    return QString();
}

// The same search, but it returns the whole header, for checking the form of the time in it.
QString loggedHeader(const QSignalSpy &log, const QString &headerStart)
{
    for (const auto &entry : loggedEntries(log)) {
        if (entry.first.startsWith(headerStart))
            return entry.first;
    }
    return QString();
}

} // namespace

class TestLauncherHandlers : public QObject
{
    Q_OBJECT

private slots:
    void expressLaunchRunsTheLauncherWithItsArguments()
    {
        Stage stage;
        Session session(expressConfig());
        auto *handler = session.handlerAs<ExpressMpiRunLaunchHandler>();
        QVERIFY(handler);
        QSignalSpy log(session.context(), &LaunchContextImpl::logMsg);
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        // The last argument contains a blank, so the test can tell an argument list passed on as
        // it is from one joined and split again.
        const QStringList launcherArgs = { QStringLiteral("-n"), QStringLiteral("4"), QStringLiteral("my prog") };
        QVERIFY(handler->startExecution(handlerParams(stage.jobEnvironment(secretEnvironment)), launcherArgs,
                                        QString(), QStringList(), QStringLiteral("/bin/echo"), QStringList()));
        QCOMPARE(handler->launcherProcess()->objectName(), QStringLiteral("mpirun_process"));
        QVERIFY(TestSupport::waitForSignals(errors));
        QCOMPARE(stage.recordedArguments(QStringLiteral("fake-mpirun")), launcherArgs);
        // The launcher itself gets the real values.
        QVERIFY(stage.recordedEnvironment(QStringLiteral("fake-mpirun")).contains(QStringLiteral("API_TOKEN=t0ps3cret")));

        const QString launcher = stage.file(QStringLiteral("fake-mpirun"));
        const QString header = loggedHeader(log, QStringLiteral("ExpressMpiRunLaunchHandler.startExecution"));
        QVERIFY2(QRegularExpression(QStringLiteral("^ExpressMpiRunLaunchHandler\\.startExecution "
                                                   "time=\"\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\"$"))
                     .match(header)
                     .hasMatch(),
                 qPrintable(header));
        // The log puts each word in single quotes, so "my prog" is visibly one argument here.
        QCOMPARE(loggedMessage(log, QStringLiteral("ExpressMpiRunLaunchHandler")),
                 QStringLiteral("'%1' '-n' '4' 'my prog'").arg(launcher));

        // A normal end is reported through reportException too. The message holds the exit code,
        // the kind of end and the command, separated by semicolons; here the command's words are
        // joined with blanks and without quotes, so "my prog" can no longer be told from two
        // words.
        const QList<ExceptionBase> reported = reportedErrors(errors);
        QCOMPARE(reported.first().codePath(), QStringLiteral("5016, 5802"));
        QCOMPARE(reported.first().messages().first(), QStringLiteral("0;normal;%1 -n 4 my prog").arg(launcher));
    }

    // Every name is shown, but no secret value.
    void launchEnvironmentLogMasksSecrets()
    {
        Stage stage;
        Session session(expressConfig());
        QSignalSpy log(session.context(), &LaunchContextImpl::logMsg);
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        QVERIFY(session.handler()->startExecution(handlerParams(stage.jobEnvironment(secretEnvironment)), {},
                                                  QString(), {}, QStringLiteral("/bin/echo"), {}));
        QVERIFY(TestSupport::waitForSignals(errors));
        // The logged environment has one variable per line. After the split, contains() compares
        // whole lines, so NAME=**** must be the complete line and nothing of the value may follow.
        const QStringList logged =
            loggedMessage(log, QStringLiteral("launch_environment")).split(QLatin1Char('\n'));
        for (const char *name : {"API_TOKEN", "DB_PASSWORD", "MORVANE_SESSION_COOKIE", "SSH_PRIVATE_KEY"})
            QVERIFY2(logged.contains(QLatin1String(name) + QStringLiteral("=****")), name);
        QVERIFY(logged.contains(QStringLiteral("PLAIN=visible")));
        // A variable with an ordinary name keeps its value, so the masking is not simply applied
        // to everything.
        QVERIFY(logged.contains(QStringLiteral("HANDLER_TEST_RECORD_DIR=") + stage.directory()));
        // Searches the joined text, not the list: contains() on a string finds a secret anywhere,
        // even inside the line of another variable, where a comparison of whole lines would miss
        // it.
        for (const char *secret : {"t0ps3cret", "hunter2", "c00kie", "k3y"})
            QVERIFY2(!logged.join(QLatin1Char('\n')).contains(QLatin1String(secret)), secret);
    }

    // Without arguments the text still ends in one empty quoted word. This is the form for the
    // log; the launcher itself receives the argument list, as the express test shows.
    void expressCommandText()
    {
        QCOMPARE(ExpressMpiRunLaunchHandler::quotedCommandText(QStringLiteral("mpirun"), {}),
                 QStringLiteral("'mpirun' ''"));
        QCOMPARE(ExpressMpiRunLaunchHandler::quotedCommandText(QStringLiteral("mpirun"), { "-np", "4" }),
                 QStringLiteral("'mpirun' '-np' '4'"));
    }

    // Exit code 0 gives 5802, while a failing exit code and a crash both give 5803. The crash row
    // expects no number before ";crash;", since the exit code means nothing after a crash, and so
    // the test looks for the text with contains().
    void launcherEndIsReported_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("codePath");
        QTest::addColumn<QString>("start");
        QTest::newRow("clean exit") << "HANDLER_TEST_EXIT=0" << "5016, 5802" << "0;normal;";
        QTest::newRow("exit code 1") << "HANDLER_TEST_EXIT=1" << "5016, 5803" << "1;normal;";
        QTest::newRow("crash") << "HANDLER_TEST_CRASH=1" << "5016, 5803" << ";crash;";
    }

    // The plain handler lets the implementation start its launcher.
    void launcherEndIsReported()
    {
        QFETCH(QString, variable);
        QFETCH(QString, codePath);
        QFETCH(QString, start);
        Stage stage;
        Session session(handlerConfig());
        auto *handler = session.handlerAs<MpiRunLaunchHandler>();
        QVERIFY(handler);
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        // The program's arguments come as one string and are split with their quotes respected: a
        // 'b c' becomes the two words a and "b c".
        QVERIFY(handler->startExecution(handlerParams(stage.jobEnvironment({ variable })), { QStringLiteral("-v") },
                                        QStringLiteral("a 'b c'"), {}, QStringLiteral("/bin/echo"), {}));
        QVERIFY(TestSupport::waitForSignals(errors));
        // The launcher runs the backend in the program's place (the backend
        // arguments name the program), then the program's arguments.
        const QString backend = stage.file(QStringLiteral("corveth-backend"));
        // The order is the launcher's own arguments, the process count, the backend, then the
        // program's arguments. /bin/echo itself does not appear.
        QCOMPARE(stage.recordedArguments(QStringLiteral("fake-mpirun")),
                 (QStringList{ "-v", "-np", "4", backend, "a", "b c" }));
        const ExceptionBase reported = reportedErrors(errors).first();
        QCOMPARE(reported.codePath(), codePath);
        QVERIFY2(reported.messages().first().contains(start), qPrintable(reported.messages().first()));
        // In the report the words are joined without quotes, so the two arguments read as a b c.
        QVERIFY(reported.messages().first().endsWith(QStringLiteral("-v -np 4 %1 a b c").arg(backend)));
    }

    void killedLauncherIsNotReported()
    {
        Stage stage;
        Session session(expressConfig());
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        auto *handler = session.handlerAs<SpawnLaunchHandler>();
        // The long sleep keeps the launcher alive until the kill, so the test cannot pass because
        // the process had already ended by itself.
        QVERIFY(handler->startExecution(handlerParams(stage.jobEnvironment({ "HANDLER_TEST_SLEEP=600" })), {},
                                        QString(), {}, QString(), {}));
        QSignalSpy ended(handler->launcherProcess(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
        handler->kill();
        QVERIFY(handler->isStopping());
        QVERIFY(TestSupport::waitForSignals(ended));
        // Gives a report still waiting in the event queue the chance to arrive before the count is
        // checked; without it the zero could just mean too early.
        QCoreApplication::processEvents();
        QCOMPARE(errors.count(), 0);
    }

    void debuggedLauncherStartsTheRootBackend_data()
    {
        QTest::addColumn<bool>("findArch");
        QTest::newRow("backend") << false;
        QTest::newRow("through findarch") << true;
    }

    void debuggedLauncherStartsTheRootBackend()
    {
        QFETCH(bool, findArch);
        Stage stage;
        stage.addProgram(QStringLiteral("corveth-backend"));
        stage.addProgram(QStringLiteral("findarch"));
        handlerTraits().directLaunch = true;
        LaunchConfig config = handlerConfig();
        config.setUseFindArch(findArch);
        Session session(config);
        auto *handler = session.handlerAs<DebugMpiRunLaunchHandler>();
        QVERIFY(handler);
        QVERIFY(!handler->terminatesLauncherOnShutdown());
        QSignalSpy log(session.context(), &LaunchContextImpl::logMsg);
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        const QStringList backendArgs = { QStringLiteral("--kyrhost"), QStringLiteral("node1,node2") };
        QVERIFY(handler->startExecution(handlerParams(stage.jobEnvironment(secretEnvironment)), {}, QString(), {},
                                        QStringLiteral("/bin/echo"), backendArgs));
        QVERIFY(TestSupport::waitForSignals(errors));
        // The handler puts --kyrroot before the given arguments. With findarch the same words
        // follow the backend's path, which is then relative to the installation.
        const QStringList expected = QStringList(QStringLiteral("--kyrroot")) + backendArgs;
        if (findArch)
            QCOMPARE(stage.recordedArguments(QStringLiteral("findarch")),
                     QStringList(QStringLiteral("libexec/corveth-backend")) + expected);
        else
            QCOMPARE(stage.recordedArguments(QStringLiteral("corveth-backend")), expected);
        // The log names the backend, also when findarch starts it.
        QCOMPARE(loggedMessage(log, QStringLiteral("DebugMpiRunLaunchHandler.startExecution time=\"")),
                 stage.file(QStringLiteral("corveth-backend")) + QStringLiteral(" --kyrhost node1,node2"));
        QVERIFY(loggedMessage(log, QStringLiteral("launch_environment")).contains(QStringLiteral("API_TOKEN=****")));
    }

    // memcheck around callgrind around strace around the backend.
    void rootBackendWrappers()
    {
        // Needed only because the backend's path is taken from the staged installation. No program
        // is added, since the test builds the command and starts nothing.
        Stage stage;
        for (const char *name : { "KYR_ROOT_DEBUGGER_STRACE", "KYR_ROOT_DEBUGGER_PROFILE", "KYR_ROOT_DEBUGGER_MEMCHECK" })
            qputenv(name, "1");
        QString program;
        QStringList arguments;
        DebugMpiRunLaunchHandler::rootBackendCommand(false, { QStringLiteral("--kyrport"), QStringLiteral("9") },
                                                     program, arguments);
        // The variables are removed before the comparisons, since a failing comparison returns at
        // once and would leave the wrappers on for later tests.
        for (const char *name : { "KYR_ROOT_DEBUGGER_STRACE", "KYR_ROOT_DEBUGGER_PROFILE", "KYR_ROOT_DEBUGGER_MEMCHECK" })
            qunsetenv(name);
        const QString host = QHostInfo::localHostName();
        QCOMPARE(program, QStringLiteral("valgrind"));
        // Each tool gets the rest of the line as the command it runs, so the outermost comes
        // first. valgrind replaces %p with the process id in its file names; strace needs no such
        // mark, because -ff adds the process id to the name given with -o.
        const QStringList expected = {
            "--tool=memcheck", "--log-file=corveth-backend.memcheck-" + host + "-%p", "valgrind", "--tool=callgrind",
            "--callgrind-out-file=corveth-backend.callgrind-" + host + "-%p", "strace", "-T", "-ff", "-o",
            "corveth-backend.strace-root-" + host, stage.file(QStringLiteral("corveth-backend")), "--kyrroot",
            "--kyrport", "9"
        };
        QCOMPARE(arguments, expected);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestLauncherHandlers)
#include "tst_launcherhandlers.moc"
