// A session from configured to launched: the tree server with the support
// information, the initial data, the init broadcast and its attach list,
// the backend archive that holds connections, the launch, cancelling.

#include "modelsession.h"

#include "common/tasks/taskprogress.h"
#include "config/kyrconfig.h"
#include "debugger/model/modelhooks.h"
#include "protocol/replies/exception.h"
#include "testmain.h"
#include "testsupport.h"

#include <QHostAddress>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// An MPI description with a family, the direct-launch and the preload flag;
// every other field as in a default description.
MPIVersionInfo mpiDescription(const QString &family, bool directLaunch, bool supportsPreload)
{
    const bool no = false;
    // The flags are passed by position, so a change to the constructor's parameters must be
    // followed here with care. Only the family, directLaunch and supportsPreload vary between
    // tests.
    return MPIVersionInfo(QStringLiteral("test-mpi"), family, QStringLiteral("Test MPI"), QStringLiteral("mpirun"),
                          QStringLiteral("mpirun"), QStringList(), QString(), QString(), QStringList(), QStringList(),
                          2, /*isMpi*/ true, no, no, no, directLaunch, no, no, no, no, no, /*allowsNumProcs*/ true, no,
                          no, no, no, no, supportsPreload, no, no, /*supportsExpressLaunch*/ no, QSet<int>(), QString());
}

// A background task's progress that can be cancelled, as the task
// manager's is.
class CancellableProgress : public TaskProgress
{
    Q_OBJECT

public:
    using TaskProgress::TaskProgress;
    // Static, because the model deletes the progress object when it shuts down and a member could
    // not be read afterwards. The value carries over between tests, so a test resets it before
    // use.
    static bool &cancelCalled()
    {
        static bool called = false;
        return called;
    }

public slots:
    void cancel() override { cancelCalled() = true; }
    void showPleaseWait() override { pleaseWaitShown = true; }

public:
    bool pleaseWaitShown = false;
};

// Hands the start-up a progress object for the backend archive that the
// test finishes itself.
class ArchiveHooks : public ModelHooks
{
public:
    // Records the request as "kind name slot" and returns a progress object without a parent. The
    // model deletes it when done with it, and the QPointer below then turns null, which tests use
    // to see the deletion.
    TaskProgress *startBackgroundTask(int kind, const QString &taskName, const QVariantMap &properties,
                                        const QString &, const QString &, QObject *, const char *slot) override
    {
        started << QStringLiteral("%1 %2 %3").arg(kind).arg(taskName, QLatin1String(slot));
        this->properties = properties;
        progress = new CancellableProgress(taskName, QString());
        return progress;
    }
    QStringList started;
    QVariantMap properties;
    QPointer<CancellableProgress> progress;
};

// The answers of a launch side that starts the tree server and launches at
// once; set before the model is made.
void presetLaunchSide(bool immediate)
{
    QHash<QString, QVariant> &preset = ScriptedLSystem2Impl::presetAnswers();
    // The answers are static and are emptied here, so a test must insert its own after this call.
    // An answer inserted earlier would be lost.
    preset.clear();
    preset.insert(QStringLiteral("startTreeServer"), true);
    preset.insert(QStringLiteral("initFileNames"), true);
    preset.insert(QStringLiteral("isImmediateLaunch"), immediate);
    preset.insert(QStringLiteral("isBulkLaunch"), true);
    preset.insert(QStringLiteral("getSession"), 7);
    // Only the file name of this path, "7.session", becomes the local session id.
    preset.insert(QStringLiteral("getSessionFileName"), QStringLiteral("/home/user/.morvane/session/7.session"));
    // What the far side returns here is merged into the initial data: {far: 1} shows up there as
    // "far=1".
    preset.insert(QStringLiteral("getBroadcastInitialDataParameters"), QVariantMap{{QStringLiteral("far"), 1}});
}

// Gives the first text sent under that name, in described form. If none was sent the result is
// empty, so a search for an argument in it fails.
QString argumentsOf(const ModelSession &session, const QString &name)
{
    for (const SentText &entry : session.far->sent) {
        if (entry.name == name)
            return ModelSession::describe(entry.text);
    }
    return QString();
}

ProcTableEntry attachEntry(const QString &host, int pid, int index)
{
    ProcTableEntry entry(pid, 1, QStringLiteral("solver"), QStringLiteral("/bin/solver"), host, QString(), index);
    entry.setAddresses({QHostAddress(QStringLiteral("10.0.0.1")), QHostAddress(QStringLiteral("10.0.0.2"))});
    return entry;
}

} // namespace

class TestSessionLaunch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installScriptedLaunchSide();
        // Qt must know the type by name to copy a list into a queued signal.
        qRegisterMetaType<AttachList>("AttachList");
    }
    // Gives every test a new configuration whose files lie in the temporary home, with session
    // cookies on. Tests about missing cookies switch them off themselves.
    void init()
    {
        config.reset(new KyrConfig(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf")));
        config->launchConfig().setUseSessionCookies(true);
    }
    // The preset answers and the installed hooks are global. The hooks are local variables of the
    // test that installed them, so the pointer must be cleared before another test makes a
    // session.
    void cleanup()
    {
        ScriptedLSystem2Impl::presetAnswers().clear();
        ModelHooks::install(nullptr);
        config.reset();
    }

    void anImmediateLaunchRunsInOrder()
    {
        presetLaunchSide(true);
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("letVSystemBroadcastInit"), true);
        // Given unsorted on purpose. The model sorts the list, and the initial data then carries
        // it joined with commas as "A=2,Z=1".
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("getEnvironment"),
                                                     QStringList{QStringLiteral("Z=1"), QStringLiteral("A=2")});
        config->launchConfig().setUseSessionCookies(false);
        // The session starts without processes but with a job size of two, the process count that
        // the launch is later checked for.
        ModelSession session(0, false, 2);
        QSignalSpy starting(session.system.get(), &VSystem2::debuggersStarting);
        QSignalSpy messages(session.system.get(), &VSystem2::startupMessage);
        session.system->startSession(QStringLiteral("/tmp/session.log"), false, false);

        QCOMPARE(starting.count(), 1);
        // The order matters: the initial data goes first, then the init, and the word on holding
        // connections comes last.
        QCOMPARE(session.sentNames(), (QStringList{QStringLiteral("initial_data"), QStringLiteral("init"),
                                                   QStringLiteral("hold connections")}));
        QVERIFY(session.far->calls.contains(QStringLiteral("launch")));
        QCOMPARE(session.far->launchedParams.processCount, 2);
        QCOMPARE(session.system->sessionId(), 7);
        QCOMPARE(session.system->localSessionId(), QStringLiteral("7.session"));
        // The launch environment is the far side's answer, sorted.
        QCOMPARE(session.system->launchEnvironment(), (QStringList{QStringLiteral("A=2"), QStringLiteral("Z=1")}));
        // No cookies: the far side is told so, and so is the user.
        QVERIFY(session.far->environmentAsked.contains(QStringLiteral("MORVANE_NO_SESSION_COOKIE=yes")));
        QVERIFY(!messages.isEmpty());
        QVERIFY(messages.first().first().toString().contains(QLatin1String("not authenticated")));

        // The tree server got the support information as the first child.
        QDomDocument info;
        // The support information must be the first child of the root, so the child is taken by
        // position and its tag checked afterwards.
        QVERIFY(info.setContent(session.far->extendedLogInfo));
        const QDomElement support = info.documentElement().firstChildElement();
        QCOMPARE(support.tagName(), QStringLiteral("support_info"));
        QVERIFY(support.text().contains(QLatin1String("MPI version: ")));
        QVERIFY(support.text().contains(QLatin1String("Search for <support_info> for further details")));

        // Fragments are compared rather than the whole text, since the text contains the current
        // date. A closing semicolon in a fragment pins the value: "; far=1;" would not match
        // "far=10".
        const QString initial = argumentsOf(session, QStringLiteral("initial_data"));
        for (const char *argument : {"initial_data zozaz * -: ", "; debug_mode=off;", "; use_process_target=yes",
                                     "; far=1;", "; initial quota=262144;", "; use cuda software preemption=no",
                                     "; redirect_input=yes;", "; launch_environment=A=2,Z=1;",
                                     "; max debuggers per node=128;", "; zozaz multiplex enabled=auto"})
            QVERIFY2(initial.contains(QLatin1String(argument)), qPrintable(initial));
        QVERIFY(!initial.contains(QLatin1String("quantum")));
        QVERIFY(!initial.contains(QLatin1String("working directory")));
        // The backend's date and the one in its logs are in Qt's text form
        // with the C locale's names, whatever the user's locale (this test
        // runs in German).
        QCOMPARE(QLocale::system().language(), QLocale::German);
        // The day and month names in this format depend on the locale. A date written with German
        // names would not parse with the C locale below and would come out invalid.
        const QString textDate = QStringLiteral("ddd MMM d HH:mm:ss yyyy");
        // Captures up to the next semicolon, which ends an argument. The date itself contains
        // spaces and colons but no semicolon.
        const QRegularExpression sentDate(QStringLiteral("current_date_time=([^;]*);"));
        const QString sent = sentDate.match(initial).captured(1);
        QVERIFY2(QLocale::c().toDateTime(sent, textDate).isValid(), qPrintable(initial));
        const QString logged = info.documentElement().firstChildElement(QStringLiteral("time")).attribute(
            QStringLiteral("value"));
        QVERIFY2(QLocale::c().toDateTime(logged, textDate).isValid(), qPrintable(logged));
        QCOMPARE(session.describeLast(),
                 QStringLiteral("hold connections treeserver * -: "));
        // No archive has to be built here, so connections need not wait. The flag does not appear
        // in the described form above and is looked up in the raw text.
        QVERIFY(session.lastSent().text.contains(QLatin1String("hold=\"no\"")));

        // The immediate launch started the time-out for the job's size.
        QVERIFY(session.system->isStartupTimerRunning());
        QCOMPARE(session.system->startupTimerInterval(), session.system->startupTimeoutMs());
        QCOMPARE(session.far->log.last().first, QStringLiteral("launch"));
        QCOMPARE(session.far->log.last().second, QStringLiteral("Restart startup timeout 120040 ms (NO_TIMEOUT=0)"));
    }

    // The tree server is made to fail, which keeps the rest of the start-up out of the log. The
    // one entry left shows that the missing cookies are logged even for a session that gets no
    // further.
    void runningWithoutCookiesIsLogged()
    {
        presetLaunchSide(false);
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("startTreeServer"), false);
        qputenv("KYR_NO_SESSION_COOKIE", "1");
        // The warning is printed by the constructor, so it has to be announced before the session
        // is made.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("session cookies are switched off")));
        ModelSession session(0, false, 1);
        session.system->startSession(QString(), false, false);
        qunsetenv("KYR_NO_SESSION_COOKIE");
        QCOMPARE(session.far->log.size(), 1);
        QCOMPARE(session.far->log.first().first, QStringLiteral("startSession"));
        QVERIFY(session.far->log.first().second.contains(QLatin1String("not authenticated")));
    }

    // startSession() stops at the failed server: neither the initial data nor an init goes out,
    // and the launch side is never asked to launch.
    void aFailedTreeServerSendsNothing()
    {
        presetLaunchSide(false);
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("startTreeServer"), false);
        ModelSession session(0, false, 2);
        session.system->startSession(QString(), false, false);
        QVERIFY(session.far->sent.isEmpty());
        QVERIFY(!session.far->calls.contains(QStringLiteral("launch")));
        QVERIFY(!session.system->isLaunched());
    }

    void thePreloadCheck_data()
    {
        QTest::addColumn<QStringList>("preloads");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("directLaunch");
        QTest::addColumn<bool>("supportsPreload");
        QTest::addColumn<QString>("codePath");
        // A directly launched job that cannot preload; Cray's preloads need a
        // switch of their own.
        QTest::newRow("path around the name") << QStringList{"libc.so", "/opt/lib/libdmallocth.so"} << "generic"
                                              << true << false << "5088";
        // For this family the check applies without a direct launch too. The preload flag only
        // decides which error is given: 5089 with it, 5088 without it in the next row.
        QTest::newRow("cray with preloading") << QStringList{"libdmalloc.so"} << "craycnl" << false << true << "5089";
        QTest::newRow("cray without preloading") << QStringList{"libdmalloc.so"} << "craycnl" << false << false
                                                 << "5088";
        // The library name is compared with case, so this one is not recognised and no error is
        // expected. An empty code path stands for that.
        QTest::newRow("capitals do not count") << QStringList{"libDMALLOC.so"} << "generic" << true << false << "";
        // Neither launched directly nor of the Cray family, so the same library is accepted.
        QTest::newRow("the job preloads") << QStringList{"libdmalloc.so"} << "generic" << false << false << "";
    }
    void thePreloadCheck()
    {
        QFETCH(QStringList, preloads);
        QFETCH(QString, family);
        QFETCH(bool, directLaunch);
        QFETCH(bool, supportsPreload);
        QFETCH(QString, codePath);
        presetLaunchSide(false);
        // Rows that pass the check end at the failed tree server, so no row goes on to a launch.
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("startTreeServer"), false);
        config->launchConfig().setPreloadLibraries(preloads);
        ModelSession session(0, false, 1);
        session.system->setMpiVersionInfo(mpiDescription(family, directLaunch, supportsPreload));
        QString thrown;
        // Errors are thrown as pointers, so the handler owns the exception and deletes it after
        // copying the code and the first message.
        try {
            session.system->startSession(QString(), false, false);
        } catch (Exception *e) {
            thrown = e->codePath() + QLatin1Char(' ') + e->messages().value(0);
            delete e;
        }
        // The first message is the display name of the MPI, so a refused row reads, for example,
        // "5088 Test MPI". An accepted row leaves the text empty.
        QCOMPARE(thrown, codePath.isEmpty() ? QString() : codePath + QStringLiteral(" Test MPI"));
        // The refusal must come before the launch side is asked about mpirun.
        if (!codePath.isEmpty())
            QVERIFY(!session.far->calls.contains(QStringLiteral("checkMpiRunExists")));
    }

    // The archive fails: its abort and its end reach the model in either
    // order, and either way the model launches and then tells the failure
    // as its own.
    void theArchiveHoldsConnectionsUntilItIsBuilt_data()
    {
        QTest::addColumn<bool>("abortFirst");
        QTest::newRow("the abort, then the end") << true;
        QTest::newRow("the end, then the abort") << false;
    }

    void theArchiveHoldsConnectionsUntilItIsBuilt()
    {
        QFETCH(bool, abortFirst);
        ArchiveHooks hooks;
        ModelHooks::install(&hooks);
        presetLaunchSide(true);
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("needsBackendTarball"), true);
        ModelSession session(0, false, 2);
        QList<QString> reported;
        // Notes with each report whether the launch had happened by then. A report that came too
        // early gets a suffix and fails the comparison at the end.
        connect(session.system.get(), &VSystem2::reportException, this, [&](Exception *e) {
            reported << e->codePath() + QLatin1Char(' ') + e->messages().value(0)
                            + (session.system->isLaunched() ? QString() : QStringLiteral(" before the launch"));
        });
        session.system->startSession(QString(), false, false);
        // The slot is handed over as a bare method name, without the prefix that Qt's SLOT() macro
        // adds. The test later calls tarballFinished() itself in place of the task.
        QCOMPARE(hooks.started, QStringList{QStringLiteral("5 BuildTarballTask tarballFinished")});
        QCOMPARE(hooks.properties.value(QStringLiteral("needsBackendTarball")).toBool(), true);
        QVERIFY(hooks.properties.contains(QStringLiteral("KYRPath")));
        // Connections are held and the launch waits as long as the archive is being built.
        QVERIFY(session.lastSent().text.contains(QLatin1String("hold=\"yes\"")));
        QVERIFY(!session.system->isLaunched());

        // A guarded copy, so that the test can tell whether the model has deleted the object or
        // still keeps it.
        const QPointer<CancellableProgress> progress = hooks.progress;
        const auto abort = [&progress] {
            progress->receiveAborted(QStringLiteral("tar failed"), QStringLiteral("disk full"));
        };
        // An abort that comes first is not reported at once: the model keeps it until
        // tarballFinished() has released the connections and launched.
        if (abortFirst)
            abort();
        session.system->tarballFinished(QVariant(), false);
        QVERIFY(session.lastSent().text.contains(QLatin1String("hold=\"no\"")));
        QVERIFY(session.system->isLaunched());
        // The end came with a failure but without its reason. The model has launched, reports
        // nothing yet and keeps the progress object, since the reason can only come through it.
        if (!abortFirst) {
            QVERIFY(reported.isEmpty());
            QVERIFY(progress); // kept for its abort
            abort();
        }
        // Exactly one report in either order. Its message joins the abort's title and detail with
        // an empty line.
        QCOMPARE(reported, QList<QString>{QStringLiteral("5060 tar failed\n\ndisk full")});
        if (abortFirst)
            QVERIFY(!progress); // deleted by the model
    }

    // Here the launch is not immediate, so the model asks the progress object to show itself right
    // away. The launch still waits for tarballFinished().
    void aLaterLaunchShowsTheArchivesProgressAtOnce()
    {
        ArchiveHooks hooks;
        ModelHooks::install(&hooks);
        presetLaunchSide(false);
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("needsBackendTarball"), true);
        ModelSession session(0, false, 2);
        session.system->startSession(QString(), false, false);
        QVERIFY(hooks.progress);
        QVERIFY(hooks.progress->pleaseWaitShown);
        QVERIFY(!session.system->isLaunched());
        // The progress is told of the end before the model is, and the model then launches on the
        // success flag it receives.
        hooks.progress->receiveFinished();
        session.system->tarballFinished(QVariant(), true);
        QVERIFY(session.system->isLaunched());
        // Not an immediate launch: the time-out waits for the launch side.
        QVERIFY(!session.system->isStartupTimerRunning());
    }

    // tarballFinished() gets false here just as after a failure. What sets the cases apart is the
    // cancel received by the progress before it: the start-up is cancelled and there is no launch.
    void aCancelledArchiveCancelsTheStartup()
    {
        ArchiveHooks hooks;
        ModelHooks::install(&hooks);
        presetLaunchSide(true);
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("needsBackendTarball"), true);
        ModelSession session(0, false, 2);
        QSignalSpy cancelled(session.system.get(), &VSystem2::startupCancelled);
        session.system->startSession(QString(), false, false);
        hooks.progress->receiveCancelled();
        session.system->tarballFinished(QVariant(), false);
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!session.system->isLaunched());
    }

    void aShutdownCancelsTheArchive()
    {
        ArchiveHooks hooks;
        ModelHooks::install(&hooks);
        presetLaunchSide(true);
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("needsBackendTarball"), true);
        ModelSession session(0, false, 2);
        session.system->startSession(QString(), false, false);
        QVERIFY(hooks.progress);
        // The flag is static and may still be set from an earlier test, so it is cleared just
        // before the shutdown under test.
        CancellableProgress::cancelCalled() = false;
        session.system->shutdownOnce(false);
        // Read through the static flag because the object itself is gone by now, as the next check
        // confirms.
        QVERIFY(CancellableProgress::cancelCalled());
        QVERIFY(!hooks.progress);
    }

    void cancellingActsOnceAndOnlyBeforeTheProcessesExist()
    {
        ModelSession session(0, false, 2);
        // The far side reports a stream to the tree server, so the cancel can also send a pause to
        // the debuggers.
        session.far->answers.insert(QStringLiteral("hasTreeServerStream"), true);
        QSignalSpy cancelled(session.system.get(), &VSystem2::startupCancelled);
        session.system->cancelStartup();
        // The second call must neither emit the signal nor send anything more.
        session.system->cancelStartup();
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(session.describeLast(), QStringLiteral("pause debugger * -: "));

        ModelSession created(0, false, 2);
        QSignalSpy notCancelled(created.system.get(), &VSystem2::startupCancelled);
        // Once the processes exist, cancelStartup() has nothing left to cancel and must not emit
        // the signal.
        created.system->setProcessesCreated(true);
        created.system->cancelStartup();
        QCOMPARE(notCancelled.count(), 0);
    }

    // A table rank of -100 means that the row sets no rank table. An index of -6 stands for no
    // rank, and the attach text then ends after the pid.
    void theInitBroadcast_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("tableRank");
        QTest::addColumn<QString>("attach");
        QTest::newRow("index") << 7 << -100 << "h,10.0.0.1,10.0.0.2 4321 7";
        QTest::newRow("no rank") << -6 << -100 << "h,10.0.0.1,10.0.0.2 4321";
        // The table gives rank 3 for this host and pid, which replaces the entry's own index 7.
        QTest::newRow("rank table wins") << 7 << 3 << "h,10.0.0.1,10.0.0.2 4321 3";
    }
    void theInitBroadcast()
    {
        QFETCH(int, index);
        QFETCH(int, tableRank);
        QFETCH(QString, attach);
        ModelSession session(0, false, 2);
        session.system->setAttachList(AttachList{attachEntry(QStringLiteral("h"), 4321, index)}, false);
        if (tableRank != -100)
            session.system->setAttachRanks({{qMakePair(QStringLiteral("h"), 4321), tableRank}});
        // The table is keyed by host and pid together, so it must name both exactly as the attach
        // entry does. The target set here reappears as "target" in the init.
        session.system->setTarget(QStringLiteral("/bin/solver"));
        session.system->broadcastInit(false, false);
        // The arguments are written in name order.
        QCOMPARE(session.describeLast(),
                 QStringLiteral("init treeserver * -: MPI_COMM_WORLD=MPI_COMM_WORLD; attach=%1; can get rank=yes; "
                                "hidden=0; job size=2; openmp=no; silent=false; target=/bin/solver; "
                                "use findarch=false; use pseudo tty=yes")
                     .arg(attach));
        QCOMPARE(session.lastSent().uid, -1);
    }

    // Sends the init twice from the same state, first in full and then as a manual one. What is
    // missing from the second text is therefore due to the flag alone, not to the setup.
    void aManualInitLeavesOutWhatTheDebuggerIsToDebug()
    {
        config->launchConfig().setCoreModeEnabled(true);
        // Colons in the core file's name are sent as commas, one for one: "a::b" becomes "a,,b".
        config->setCoreFile(QStringLiteral("a::b"));
        ModelSession session(0, false, 2);
        session.system->setAttachList(AttachList{attachEntry(QStringLiteral("h"), 4321, 0)}, false);
        session.system->setTarget(QStringLiteral("/bin/solver"));
        session.system->setSafeReturnAddress(QStringLiteral("0x400000"));
        session.system->broadcastInit(false, false);
        const QString full = session.describeLast();
        QVERIFY2(full.contains(QLatin1String("; core=a,,b;")) && full.contains(QLatin1String("; attach="))
                     && full.contains(QLatin1String("; safe return address=0x400000;")),
                 qPrintable(full));
        // The second argument makes the init manual. The attach list, core file, target and safe
        // return address are left out, and the pseudo tty is "auto" where the ordinary init of
        // theInitBroadcast() says "yes".
        session.system->broadcastInit(false, true);
        QCOMPARE(session.describeLast(),
                 QStringLiteral("init treeserver * -: MPI_COMM_WORLD=MPI_COMM_WORLD; can get rank=yes; hidden=0; "
                                "job size=2; openmp=no; silent=false; use findarch=false; use pseudo tty=auto"));
        // The flags are recorded in pairs, one pair per broadcast. Skipping two entries leaves
        // those of the manual one.
        QCOMPARE(session.far->initParameterFlags.mid(2), (QList<bool>{false, true}));
    }

    // An attach entry counts as debugged when a master with the same host name and pid exists, so
    // the master must have both set before it is compared.
    void theDebuggerStarterSkipsDebuggedProcesses()
    {
        ModelSession session(0, false, 2);
        auto *debugged = new VMaster(QStringLiteral("0.1"));
        debugged->setParent(session.system.get());
        debugged->setNames({QStringLiteral("h")});
        debugged->setPid(4321);
        session.system->addMaster(debugged);
        // The only entry is already debugged. With nothing left to start, neither the init nor the
        // starter goes out.
        session.system->beginDebuggerStarter(AttachList{attachEntry(QStringLiteral("h"), 4321, 0)});
        QVERIFY(session.far->sent.isEmpty());
        QVERIFY(!session.far->calls.contains(QStringLiteral("startDebuggerStarter")));

        // Only the entry on "g" survives the filter, so the init is sent and the starter gets a
        // list of one.
        session.system->beginDebuggerStarter(
            AttachList{attachEntry(QStringLiteral("h"), 4321, 0), attachEntry(QStringLiteral("g"), 99, 1)});
        QCOMPARE(session.sentNames(), QStringList{QStringLiteral("init")});
        QCOMPARE(session.far->starterList.size(), 1);
        QCOMPARE(session.far->starterList.first().host(), QStringLiteral("g"));
    }

    void theLaunchContextsListsArrive()
    {
        // Inserted before the session is made, as with the other presets. It makes the model store
        // resolved host names, so "h" is found later as "h.resolved".
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("needToResolveHostNames"), true);
        ModelSession session(0, false, 0);
        // The list comes from the launch context and is handled through the event loop, so the
        // check after it waits for the init instead of expecting it at once.
        ScriptedLaunchContextImpl::last()->emitAttachList(AttachList{attachEntry(QStringLiteral("h"), 1, 0)}, true);
        QTRY_COMPARE(session.sentNames(), QStringList{QStringLiteral("init")});
        // An empty job grows to the one process of the list.
        QCOMPARE(session.system->launchParams().processCount, 1);
        QCOMPARE(session.system->expectedConnectionCount(), 1);
        QCOMPARE(session.system->attachList().first().host(), QStringLiteral("h.resolved"));
    }

private:
    // Declared before the configuration, whose files lie in it, so that it is destroyed after it.
    TestSupport::TemporaryHome home;
    std::unique_ptr<KyrConfig> config;
};

// In German, so that a date the backend reads shows whether it follows the
// user's locale: Qt's own locale data, so no system locale need be
// installed. Set before anything asks for the system locale.
CORVETH_TEST_REGISTER(TestSessionLaunch, qputenv("LC_ALL", "de_DE.UTF-8");
                      QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestSessionLaunch>();
                      QCoreApplication app(argc, argv); app.setAttribute(Qt::AA_Use96Dpi, true);
                      TestSessionLaunch tc; QTEST_SET_MAIN_SOURCE_PATH
                      return TestSupport::execTest(&tc, argc, argv);)
#include "tst_sessionlaunch.moc"
