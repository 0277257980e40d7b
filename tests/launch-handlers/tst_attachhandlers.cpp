// The attach handlers: the attach list handed on, the PMIx and CTI
// launchers' command lines (through recording stand-ins), the failed
// backend archive, and the checks of a launcher attach list.

#include "handlertesting.h"

#include "common/hostnames.h"
#include "launch/attachlaunchhandler.h"
#include "testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

using namespace HandlerTesting;
using namespace launch::internal;

namespace {

// Only the address and the process id vary. The host field is node1 whatever the address says, so
// a test that expects another host, such as node9 in the PMIx test, shows that the handler read it
// from the address.
ProcTableEntry attachEntry(const QString &address, int pid = 100)
{
    return ProcTableEntry(pid, -1, QStringLiteral("prog"), QStringLiteral("/bin/prog"), QStringLiteral("node1"),
                          address, 0);
}

// Turns attach mode on for the given list. The address prefix and handlerTraits() then decide
// which attach handler the session gets, so the tests set the traits before they build the
// Session.
LaunchConfig attachConfig(const AttachList &list)
{
    LaunchConfig config = handlerConfig();
    config.setAttachModeEnabled(true);
    config.setAttachList(list);
    return config;
}

// Two words that must come through unchanged and in this order at the end of a recorded command
// line; only the launcher attach adds words after them.
const QStringList attachBackendArgs = { QStringLiteral("--kyrport"), QStringLiteral("4242") };

} // namespace

// Each test builds its Stage before its Session, so the session and its handler are destroyed
// first, while the staged files still exist. Signal spies are attached before startExecution(),
// because a signal emitted during the start would otherwise be missed.
class TestAttachHandlers : public QObject
{
    Q_OBJECT

private slots:
    // Without a PMIx or PALS prefix and with no trait set, the plain handler is chosen. It needs
    // nothing from LaunchParams: it emits beginDebuggerStarter once, and both entries must be in
    // that one list.
    void plainAttachHandsTheListToTheDebuggerStarter()
    {
        Stage stage;
        const AttachList list = { attachEntry(QStringLiteral("node1:100")), attachEntry(QStringLiteral("node1:101")) };
        Session session(attachConfig(list));
        QVERIFY(session.handlerAs<AttachLaunchHandler>());
        QSignalSpy starter(session.context(), &LaunchContextImpl::beginDebuggerStarter);
        QVERIFY(session.handler()->startExecution(LaunchParams(), {}, QString(), {}, QString(), attachBackendArgs));
        QCOMPARE(starter.count(), 1);
        QCOMPARE(starter.first().at(0).value<AttachList>().size(), 2);
    }

    // The server's host runs pspawnd through the remote shell.
    void pmixAttachStartsPspawndOnTheServersHost()
    {
        Stage stage;
        stage.addProgram(QStringLiteral("remote-exec"));
        // The address splits into the host node9, which the remote shell gets, and the server
        // srv1, which follows --server. It has no third field, so the namespace is empty.
        const AttachList list = { attachEntry(QStringLiteral("[pmix]node9:srv1")) };
        Session session(attachConfig(list));
        auto *handler = session.handlerAs<PMIxAttachLaunchHandler>();
        QVERIFY(handler);
        QSignalSpy attachLists(session.context(), &LaunchContextImpl::setAttachList);
        QVERIFY(handler->startExecution(handlerParams(stage.jobEnvironment()), {}, QString(), {}, QString(),
                                        attachBackendArgs));
        // waitForFinished() returns false for a process that QProcess already knows has ended, so
        // nothing that runs the event loop may come between the start and this call. The recorded
        // arguments are complete only after it.
        QVERIFY(handler->launcherProcess()->waitForFinished(60000));
        QCOMPARE(attachLists.count(), 1);
        QCOMPARE(attachLists.first().at(1).toBool(), true);
        // The empty namespace is passed as two quote characters, because a remote shell parses its
        // words again and would drop a really empty one, shifting the words after it. The "--"
        // keeps the host from being read as an option.
        QCOMPARE(stage.recordedArguments(QStringLiteral("remote-exec")),
                 (QStringList{ "--", "node9", stage.file(QStringLiteral("pspawnd")), "--server", "srv1", "--nspace",
                               "\"\"", stage.file(QStringLiteral("corveth-backend")), "--kyrport", "4242" }));
    }

    // The two address forms that yield a job id: the text after the [pals] prefix, and the last of
    // three colon-separated fields, so node1:2:4567 gives 4567 and neither node1 nor 2.
    void ctiAttachWithTheWrapperScript_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("jobId");
        QTest::newRow("PALS job") << "[pals]job-77" << "job-77";
        QTest::newRow("host and number") << "node1:2:4567" << "4567";
    }

    void ctiAttachWithTheWrapperScript()
    {
        QFETCH(QString, address);
        QFETCH(QString, jobId);
        Stage stage;
        stage.addProgram(QStringLiteral("corveth-cti"));
        handlerTraits().ctiAttach = true;
        // With this set to off the handler writes a small wrapper script for the nodes. With the
        // variable unset, as in failedArchiveFailsTheStart(), it tries to pack a backend archive
        // instead.
        qputenv("KYR_ENABLE_CTI_SCALABLE_SHIPOUT", "off");
        // Declared outside the inner block so that the path outlives the session, whose end must
        // delete the file.
        QString wrapper;
        {
            Session session(attachConfig({ attachEntry(address) }));
            auto *handler = session.handlerAs<CtiAttachLaunchHandler>();
            QVERIFY(handler);
            // The result is stored and checked only after the variable is unset: a failing QVERIFY
            // returns from the function at once and would leave the variable set for the tests
            // that follow.
            const bool started = handler->startExecution(handlerParams(stage.jobEnvironment()), {}, QString(), {},
                                                         QString(), attachBackendArgs);
            qunsetenv("KYR_ENABLE_CTI_SCALABLE_SHIPOUT");
            QVERIFY(started);
            QVERIFY(handler->launcherProcess()->waitForFinished(60000));
            wrapper = handler->temporaryFileName();
            QVERIFY(QFileInfo(wrapper).fileName().startsWith(QLatin1String("morvane-wrapper")));
            QCOMPARE(stage.recordedArguments(QStringLiteral("corveth-cti")),
                     (QStringList{ "--attach", jobId, "--", wrapper, "--kyrport", "4242" }));
            QFile file(wrapper);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The comparison is byte for byte, with no newline at the end. MORVANE_TOOLS_PATH
            // stays unexpanded in the file and is resolved where the script runs; exec replaces
            // the shell with the backend, and the quoted "$@" keeps arguments with blanks whole.
            QCOMPARE(file.readAll(),
                     QByteArray("#!/bin/sh\nexec \"$MORVANE_TOOLS_PATH/libexec/corveth-backend\" \"$@\""));
            // The launcher is given the script itself as the program to run, not a shell with the
            // script as argument, so the file needs its execute bit.
            QVERIFY(file.permissions() & QFileDevice::ExeOwner);
        }
        QVERIFY(!QFile::exists(wrapper));
    }

    // The staged installation has no backend to pack: the attach fails at
    // once instead of shipping a broken archive.
    void failedArchiveFailsTheStart()
    {
        Stage stage;
        stage.addProgram(QStringLiteral("corveth-cti"));
        handlerTraits().ctiAttach = true;
        QString archive;
        {
            Session session(attachConfig({ attachEntry(QStringLiteral("[pals]j1")) }));
            auto *handler = session.handlerAs<CtiAttachLaunchHandler>();
            QVERIFY(handler);
            // The warning is required, not just tolerated: Qt Test fails the test if a message
            // announced here never comes. The pattern leaves the text after the colon open.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not build the backend archive .*morvane.*\\.tar: ")));
            QVERIFY(!handler->startExecution(handlerParams(stage.jobEnvironment()), {}, QString(), {}, QString(),
                                             attachBackendArgs));
            QCOMPARE(handler->launcherProcess()->state(), QProcess::NotRunning);
            QVERIFY(!QFile::exists(stage.file(QStringLiteral("corveth-cti.argv"))));
            archive = handler->temporaryFileName();
            // An empty name would make the last check pass without proving anything, since
            // QFile::exists() is false for it.
            QVERIFY(!archive.isEmpty());
        }
        QVERIFY(!QFile::exists(archive));
    }

    // In the first row the bad entry follows a good one, so checking only the head of the list is
    // not enough. The second row differs in the whole address, which makes two jobs. In the third
    // the field after the host has to be a number, and abc is not.
    void launcherAttachListErrors_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("codePath");
        QTest::addColumn<QString>("message");
        QTest::newRow("no job id") << QStringList{ "node1:55", "" } << "5097" << "attach list entry has no job id";
        QTest::newRow("two jobs") << QStringList{ "node1:55", "node2:56" } << "5098"
                                  << "Multiple job attaching is not supported";
        QTest::newRow("launcher pid not a number")
            << QStringList{ "node1:abc:3" } << "5054"
            << "The attach list entry \"node1:abc:3\" does not name the launcher's process id (host:pid).";
    }

    // Nothing is published or started for a list that names no launcher.
    void launcherAttachListErrors()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, codePath);
        QFETCH(QString, message);
        Stage stage;
        handlerTraits().attachesThroughLauncher = true;
        AttachList list;
        for (const QString &address : addresses)
            list << attachEntry(address);
        Session session(attachConfig(list));
        auto *handler = session.handlerAs<DebugMpiRunAttachLaunchHandler>();
        QVERIFY(handler);
        QSignalSpy attachLists(session.context(), &LaunchContextImpl::setAttachList);
        // startExecution() throws a pointer, so the catcher has to delete it. The pointer is kept
        // outside the try block; if nothing was thrown it stays null and the QVERIFY below fails.
        ExceptionBase *thrown = nullptr;
        try {
            handler->startExecution(handlerParams({}), {}, QString(), {}, QString(), attachBackendArgs);
        } catch (ExceptionBase *exception) {
            thrown = exception;
        }
        QVERIFY(thrown);
        // Takes ownership before the comparisons, because a failing QCOMPARE returns from the
        // function and would otherwise leak the exception.
        const std::unique_ptr<ExceptionBase> owned(thrown);
        QCOMPARE(thrown->codePath(), codePath);
        QCOMPARE(thrown->messages().first(), message);
        QCOMPARE(attachLists.count(), 0);
        // Here not even a process object exists, unlike after a failed archive: the list is
        // checked before anything is set up.
        QVERIFY(!handler->launcherProcess());
    }

    // Qt Test calls this after every test function and every data row, also after a failed one, so
    // a host name set by one row cannot leak into the next.
    void cleanup() { setLocalHostNameForTests(QString()); }

    void launcherAttachStartsABackendForTheLauncher_data()
    {
        QTest::addColumn<QString>("machineName");
        QTest::newRow("the machine's name") << QString();
        // The .invalid domain is reserved and never resolves, so this row does not depend on the
        // network the test runs in.
        QTest::newRow("a machine name that resolves to nothing") << "corveth-unnamed-machine.invalid";
    }

    // One job id, given twice: the launcher on the local host goes first in
    // the list and a backend is started for it on this machine, under the
    // machine's name, whether or not that name resolves.
    void launcherAttachStartsABackendForTheLauncher()
    {
        QFETCH(QString, machineName);
        setLocalHostNameForTests(machineName);
        Stage stage;
        stage.addProgram(QStringLiteral("corveth-backend"));
        handlerTraits().attachesThroughLauncher = true;
        // The entries differ in process id, 100 and 101, but share one address, so they count as
        // one job and pass the check that refuses two.
        Session session(attachConfig({ attachEntry(QStringLiteral("localhost:3141")),
                                       attachEntry(QStringLiteral("localhost:3141"), 101) }));
        auto *handler = session.handlerAs<DebugMpiRunAttachLaunchHandler>();
        QSignalSpy attachLists(session.context(), &LaunchContextImpl::setAttachList);
        QSignalSpy log(session.context(), &LaunchContextImpl::logMsg);
        QVERIFY(handler->startExecution(handlerParams(stage.jobEnvironment()), {}, QString(), {}, QString(),
                                        attachBackendArgs));
        QVERIFY(handler->launcherProcess()->waitForFinished(60000));
        const AttachList published = attachLists.first().at(0).value<AttachList>();
        // Two given entries plus the one added for the launcher. Its process id 3141 comes from
        // the address, not from the entry's own 100, and its host is the machine's name, not the
        // word localhost.
        QCOMPARE(published.size(), 3);
        QCOMPARE(published.first().pid(), 3141);
        QCOMPARE(published.first().name(), QStringLiteral("<mpiexec.hydra>"));
        QCOMPARE(published.first().executable(), QStringLiteral("<mpiexec.hydra>"));
        QCOMPARE(published.first().host(), localHostName());
        QCOMPARE(published.first().index(), -6);
        // The backend is told its name after the given arguments. It is the same name as in the
        // published entry, also in the row where that name cannot be resolved.
        QCOMPARE(stage.recordedArguments(QStringLiteral("corveth-backend")),
                 attachBackendArgs + QStringList({ QStringLiteral("--kyryourname"), localHostName() }));
        QVERIFY(loggedEntries(log).first().first.startsWith(
            QLatin1String("DebugMpiRunAttachLaunchHandler_startExecution time=\"")));
    }

    void launcherAttachReportsAnUnexpectedEnd()
    {
        Stage stage;
        stage.addProgram(QStringLiteral("corveth-backend"));
        handlerTraits().attachesThroughLauncher = true;
        Session session(attachConfig({ attachEntry(QStringLiteral("localhost:3141")) }));
        auto *handler = session.handlerAs<DebugMpiRunAttachLaunchHandler>();
        QSignalSpy errors(session.context(), &LaunchContextImpl::reportException);
        QVERIFY(handler->startExecution(handlerParams(stage.jobEnvironment({ "HANDLER_TEST_EXIT=4" })), {},
                                        QString(), {}, QString(), attachBackendArgs));
        // The report arrives through the event loop some time after the start, so the test polls.
        // Reports with another code path are skipped; the first one with this path decides the
        // result of that poll.
        QVERIFY(TestSupport::waitUntil([&] {
            for (const ExceptionBase &error : reportedErrors(errors)) {
                if (error.codePath() == QLatin1String("5059, 5803"))
                    return error.messages().first().contains(QLatin1String("The error code was: 4"));
            }
            return false;
        }));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestAttachHandlers)
#include "tst_attachhandlers.moc"
