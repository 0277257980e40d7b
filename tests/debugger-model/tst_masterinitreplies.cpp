// The rest of what "init succeeded" replies tell the system model: express
// launch learning the job from the MPI starter (and refusing replies it
// cannot use), the launcher's own master, the debugger's features, the
// nodes' description, the carried exceptions, a missing process table and
// processes that fork after start-up.

#include "modelsession.h"

#include "config/kyrconfig.h"
#include "debugger/model/modelhooks.h"
#include "protocol/replies/exception.h"
#include "testmain.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// An "init succeeded" reply of one process on `path` with the given
// parameters ("name:type" -> text) and extra children.
QString reply(const QString &path, int rank, const QList<QPair<QString, QString>> &parameters,
              const QString &children = QString())
{
    // The rank also gives the process id and the name, so rank 1 becomes pid 1 and "n1". The
    // executable here is /bin/a in any case; a test that needs another one passes it as a
    // parameter.
    QString text = QStringLiteral("<response name=\"init succeeded\" path=\"0\"><process path=\"%1\" names=\"n%2\" "
                                  "pid=\"%2\" rank=\"%2\" executable=\"/bin/a\"/>")
                       .arg(path)
                       .arg(rank);
    for (const auto &parameter : parameters) {
        // The first colon divides name and type: "debug info:bool" gives the name "debug info" and
        // the type "bool". A name may hold blanks, but no colon.
        const int colon = parameter.first.indexOf(QLatin1Char(':'));
        // One arg() call fills the three markers together, so a percent sign in a value is not
        // taken for a marker. Nothing is escaped: a value with "<" or "&" would make the reply
        // malformed.
        text += QStringLiteral("<parameter name=\"%1\" type=\"%2\">%3</parameter>")
                    .arg(parameter.first.left(colon), parameter.first.mid(colon + 1), parameter.second);
    }
    // The children go in as ready XML after the parameters. This is how a process table or a
    // nested exception, which do not fit the name and text pairs, get into the reply.
    return text + children + QStringLiteral("</response>");
}

// One `host` element for each path, in the given order. Play it before the reply() of the same
// path, since the system model looks up the master by that path.
QString connected(const QStringList &paths)
{
    QString text = QStringLiteral("<response name=\"connection established\">");
    for (const QString &path : paths)
        text += QStringLiteral("<host path=\"%1\"/>").arg(path);
    return text + QStringLiteral("</response>");
}

// Two processes, pid 11 on n1 and pid 12 on n2, of the same program. The program's path must not
// exist on the machine running the tests, because one check expects it to be missing.
const QString twoProcessTable = QStringLiteral(
    "<parameter name=\"proctable\" type=\"pair list\"><item index=\"0\" host=\"n1\" pid=\"11\" "
    "executable=\"/no/such/solver\" name=\"solver\"/><item index=\"1\" host=\"n2\" pid=\"12\" "
    "executable=\"/no/such/solver\" name=\"solver\"/></parameter>");

// Keeps the features reported missing in the order of the reports, so a test can compare the order
// as well as the names.
class FeatureHooks : public ModelHooks
{
public:
    void debuggerFeatureMissing(const QString &feature) override { missing << feature; }
    QStringList missing;
};

} // namespace

// Most of the work is in the replies: a test plays connected() for its hosts, then reply() with
// the parameters under test, and settles before it looks at the system model. Presets, environment
// and configuration come before the session, because it may read them while it is being made.
class TestMasterInitReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }
    // Runs after each data row too, and also when a check failed and left the test early. It
    // resets what outlives a session: the static preset answers, the installed hooks, which are a
    // local object of their test and gone by now, and the environment variable.
    void cleanup()
    {
        ScriptedLSystem2Impl::presetAnswers().clear();
        ModelHooks::install(nullptr);
        qunsetenv("KYR_CONTINUE_ON_FORK");
    }

    void expressLaunchLearnsTheJobFromTheStarter_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("starter");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("executable");
        // The code of the exception expected for the row; empty means that the reply is accepted.
        QTest::addColumn<QString>("refused");
        QTest::newRow("starter with a table") << "0.1" << true << twoProcessTable << "/no/such/solver" << "";
        // The refused rows each take away one thing the accepted row has: here the process table,
        // then the executable, and last the starter flag together with a known path.
        QTest::newRow("empty proctable") << "0.1" << true << "" << "/no/such/solver" << "5093";
        QTest::newRow("missing executable") << "0.1" << true << twoProcessTable << "" << "5094";
        QTest::newRow("first process not MPI starter") << "9.9" << false << "" << "/bin/a" << "5092";
    }
    void expressLaunchLearnsTheJobFromTheStarter()
    {
        QFETCH(QString, path);
        QFETCH(bool, starter);
        QFETCH(QString, table);
        QFETCH(QString, executable);
        QFETCH(QString, refused);
        // Both configuration files lie in a temporary home, so the test neither reads nor changes
        // the user's own settings.
        TestSupport::TemporaryHome home;
        KyrConfig config(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"));
        // Express launch has to be on before the session is made.
        config.launchConfig().setExpressLaunchMode(true);
        ModelSession session(0, false, 1);
        QStringList shown;
        // Code and first message are joined, so that a refused row can check the code and still
        // print the message on failure.
        connect(session.system.get(), &VSystem2::reportException, this,
                [&](Exception *e) { shown << e->codePath() + QLatin1Char(' ') + e->messages().value(0); });
        QSignalSpy determined(session.system.get(), &VSystem2::processCountDetermined);
        QSignalSpy ready(session.system.get(), &VSystem2::processesReady);
        session.far->playText(connected({ QStringLiteral("0.1") }));
        // Only 0.1 has connected, so a reply from 9.9 finds no master. The warning must be
        // announced before the reply is played.
        if (path == QLatin1String("9.9"))
            QTest::ignoreMessage(QtWarningMsg, "VSystem2: Can't find master for path '9.9'");
        QList<QPair<QString, QString>> parameters{ { QStringLiteral("is_mpi_starter:bool"),
                                                     starter ? QStringLiteral("yes") : QStringLiteral("no") } };
        // An empty executable means no parameter at all, not a parameter with empty text.
        if (!executable.isEmpty())
            parameters << qMakePair(QStringLiteral("executable:QString"), executable);
        session.far->playText(reply(path, 0, parameters, table));
        ModelSession::settle();
        if (!refused.isEmpty()) {
            QCOMPARE(shown.size(), 1);
            // The blank belongs to the comparison: "5093 " matches the whole code and not the
            // start of a longer one.
            QVERIFY2(shown.first().startsWith(refused + QLatin1Char(' ')), qPrintable(shown.first()));
            QCOMPARE(determined.count(), 0);
            // The reply's processing ended there.
            QCOMPARE(ready.count(), 0);
            // A refused job has no count, target or configuration to look at, so the checks below
            // are for the accepted row only.
            return;
        }
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
        QCOMPARE(determined.count(), 1);
        // The number comes from the table's two items, not from the replies, of which there was
        // one. The same 2 must reach the launch parameters, the expected connections and the
        // configuration.
        QCOMPARE(determined.first().first().toInt(), 2);
        QCOMPARE(session.system->launchParams().processCount, 2);
        QCOMPARE(session.system->expectedConnections(), 2);
        // Only the starter's host has connected; the nodes n1 and n2 named in the table do not
        // count yet.
        QCOMPARE(session.system->numberOfNodes(), 1);
        QCOMPARE(session.system->targetName(), executable);
        // What was learned is written back to the configuration too, both the process count and
        // the program.
        QCOMPARE(config.numProcesses(), 2);
        QCOMPARE(config.applicationPath(), executable);
        // The far side has to be told the program as well, as the user never named one in this
        // mode.
        QVERIFY(session.far->targets.contains(executable));
        // Not on this host: the program counts as missing.
        QVERIFY(session.system->isProgramMissing());
        // The starter alone does not complete the job's start-up.
        QCOMPARE(ready.count(), 1);
        QVERIFY(!session.system->isStartupComplete());
    }

    void theStarterOfAnAttachDrivesItsOwnMaster()
    {
        // Preset before the session, so that the answer is there whenever the system model asks
        // for it.
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("debugStarterProcess"), true);
        ModelSession session(0, false, 1);
        // Attach mode is set in the launch side's configuration, after the session has made that
        // object and before the starter's reply is handled.
        ScriptedLaunchContextImpl::last()->config.setAttachModeEnabled(true);
        session.far->playText(connected({ QStringLiteral("0.1") }));
        session.far->playText(reply(QStringLiteral("0.1"), 0, { { QStringLiteral("is_mpi_starter:bool"), QStringLiteral("yes") } }));
        ModelSession::settle();
        VMaster *launcher = session.system->launcherMaster();
        // Ends the test on a null master, before the lines below use it.
        QVERIFY(launcher);
        QCOMPARE(launcher->path(), QStringLiteral("0.1"));
        // The starter's master is kept apart from the job's: it is hidden, is reached through
        // launcherMaster(), and is sent a play so that the starter can go on.
        QVERIFY(launcher->isHidden());
        QCOMPARE(launcher->getDisposition(), 1);
        QVERIFY2(session.sentNames().contains(QStringLiteral("play")), qPrintable(session.sentNames().join(QLatin1Char(','))));
        // The launcher is not the job: start-up waits for it.
        QVERIFY(!session.system->isStartupComplete());
    }

    void theDebuggersFeaturesSwitchOffWhatIsMissing_data()
    {
        QTest::addColumn<QString>("features"); // null: no parameter
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<bool>("schedulerLocking");
        // The missing features are expected in a fixed order: watches, scheduler locking, catch
        // fork/exec, signal disposition. With the first and third of them named, the second and
        // fourth remain.
        QTest::newRow("two of four") << "catch fork/exec,watches" << QStringList{ "scheduler locking", "signal disposition" }
                                     << false;
        // A null string sends no parameter. All four are then reported missing, yet scheduler
        // locking still counts as available: it is switched off only by a list that leaves it out.
        QTest::newRow("none named") << QString() << QStringList{ "watches", "scheduler locking", "catch fork/exec",
                                                                 "signal disposition" }
                                    << true;
        // The names come in another order than that of the reports; the order within the parameter
        // must not matter.
        QTest::newRow("all four") << "signal disposition,catch fork/exec,watches,scheduler locking" << QStringList()
                                  << true;
    }
    void theDebuggersFeaturesSwitchOffWhatIsMissing()
    {
        QFETCH(QString, features);
        QFETCH(QStringList, missing);
        QFETCH(bool, schedulerLocking);
        // Declared before the session and so destroyed after it: the session cannot call hooks
        // that are already gone.
        FeatureHooks hooks;
        ModelHooks::install(&hooks);
        ModelSession session(0, false, 1);
        session.far->playText(connected({ QStringLiteral("0.1") }));
        QList<QPair<QString, QString>> parameters;
        // isNull() and not isEmpty(): a list that is present but empty would be another case than
        // no list.
        if (!features.isNull())
            parameters << qMakePair(QStringLiteral("debugger features:QString"), features);
        session.far->playText(reply(QStringLiteral("0.1"), 0, parameters));
        ModelSession::settle();
        QCOMPARE(hooks.missing, missing);
        QCOMPARE(session.system->hasDebuggerFeature(QStringLiteral("scheduler locking")), schedulerLocking);
        // Holds in all three rows: two of them name watches, and the one without a list switches
        // nothing off.
        QVERIFY(session.system->hasDebuggerFeature(QStringLiteral("watches")));
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    void theNodesAreDescribed()
    {
        ModelSession session(0, false, 2);
        QSignalSpy queueLibrary(session.system.get(), &VSystem2::messageQueueDllName);
        session.far->playText(connected({ QStringLiteral("0.1"), QStringLiteral("0.2") }));
        // Only this first reply carries a subarchitecture and a queue library. The second repeats
        // the architecture and gives another address and another thread count, which shows what a
        // later reply may change.
        session.far->playText(reply(QStringLiteral("0.1"), 0,
                                    { { QStringLiteral("architecture:QString"), QStringLiteral("x86_64") },
                                      { QStringLiteral("subarchitecture:QString"), QStringLiteral("avx512") },
                                      { QStringLiteral("queue dll name:QString"), QStringLiteral("libqueue.so") },
                                      { QStringLiteral("safe return address:QString"), QStringLiteral("0x400100") },
                                      { QStringLiteral("number of openmp threads:int"), QStringLiteral("8") } }));
        session.far->playText(reply(QStringLiteral("0.2"), 1,
                                    { { QStringLiteral("architecture:QString"), QStringLiteral("x86_64") },
                                      { QStringLiteral("safe return address:QString"), QStringLiteral("0x400200") },
                                      { QStringLiteral("number of openmp threads:int"), QStringLiteral("4") } }));
        ModelSession::settle();
        // The first node's avx512 does not appear here, whereas
        // theSubarchitectureJoinsTheArchitecture() expects the sve of its single reply to be
        // appended.
        QCOMPARE(session.system->nodeArchitecture(), QStringLiteral("x86_64"));
        VMaster *first = session.system->masterForPath(QStringLiteral("0.1"));
        QVERIFY(first);
        QCOMPARE(first->architecture(), QStringLiteral("x86_64"));
        // One signal for two replies, as the second names no library.
        QCOMPARE(queueLibrary.count(), 1);
        QCOMPARE(queueLibrary.first().first().toString(), QStringLiteral("libqueue.so"));
        // The first address given stays.
        QCOMPARE(session.system->safeReturnAddress(), QStringLiteral("0x400100"));
        // The replies said 8 and then 4; the 8 stays.
        QCOMPARE(session.system->openMpThreadCount(), 8);
        QVERIFY(session.system->isStartupComplete());
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }

    void theSubarchitectureJoinsTheArchitecture()
    {
        ModelSession session(0, false, 2);
        session.far->playText(connected({ QStringLiteral("0.1") }));
        session.far->playText(reply(QStringLiteral("0.1"), 0,
                                    { { QStringLiteral("architecture:QString"), QStringLiteral("aarch64") },
                                      { QStringLiteral("subarchitecture:QString"), QStringLiteral("sve") } }));
        ModelSession::settle();
        // The system model joins the two with a comma and a blank, while the master keeps the
        // plain architecture.
        QCOMPARE(session.system->nodeArchitecture(), QStringLiteral("aarch64, sve"));
        QCOMPARE(session.system->masterForPath(QStringLiteral("0.1"))->architecture(), QStringLiteral("aarch64"));
    }

    void theRepliesExceptionsAreReported()
    {
        ModelSession session(0, false, 2);
        QStringList shown;
        connect(session.system.get(), &VSystem2::reportException, this, [&](Exception *e) { shown << e->codePath(); });
        session.far->playText(connected({ QStringLiteral("0.1") }));
        // The exception is a response nested in the reply, not a reply of its own. Its "trace"
        // text, 5016, is what codePath() gives back.
        session.far->playText(reply(QStringLiteral("0.1"), 0, { { QStringLiteral("debug info:bool"), QStringLiteral("yes") } },
                                    QStringLiteral("<response name=\"exception\" nodes=\"0\"><parameter name=\"messages\" "
                                                   "type=\"QStringList\"><item index=\"0\" type=\"QString\">Could not "
                                                   "read symbols</item></parameter><parameter name=\"trace\" "
                                                   "type=\"QString\">5016</parameter></response>")));
        ModelSession::settle();
        QCOMPARE(shown, QStringList{ QStringLiteral("5016") });
    }

    void aFirstProcessWithoutTheNeededTableStopsStartup()
    {
        // Makes the far side say that the table is needed; the reply below comes without one.
        ScriptedLSystem2Impl::presetAnswers().insert(QStringLiteral("isProcTableNeeded"), true);
        ModelSession session(0, false, 1);
        QStringList shown;
        connect(session.system.get(), &VSystem2::reportException, this,
                [&](Exception *e) { shown << e->codePath() + QLatin1Char(' ') + e->messages().value(0); });
        QSignalSpy done(session.system.get(), &VSystem2::allDone);
        session.far->playText(connected({ QStringLiteral("0.1") }));
        session.far->playText(reply(QStringLiteral("0.1"), 0, { { QStringLiteral("debug info:bool"), QStringLiteral("yes") } }));
        ModelSession::settle();
        QCOMPARE(shown, QStringList{ QStringLiteral("5044 Missing proc table.") });
        // The exception takes the place of the normal end: although the expected process has
        // answered, allDone must not be sent.
        QCOMPARE(done.count(), 0);
        QVERIFY(!session.system->isStartupComplete());
    }

    void aProcessThatForksAfterStartup_data()
    {
        QTest::addColumn<bool>("continueOnFork");
        QTest::newRow("stopped") << false;
        QTest::newRow("continued") << true;
    }
    void aProcessThatForksAfterStartup()
    {
        QFETCH(bool, continueOnFork);
        // Set before the session is made. cleanup() removes it again, so it does not stay behind
        // when a check fails.
        if (continueOnFork)
            qputenv("KYR_CONTINUE_ON_FORK", "1");
        ModelSession session(0, false, 1);
        QSignalSpy done(session.system.get(), &VSystem2::allDone);
        QList<QPair<ProcessSet, QString>> forked;
        // The lambdas keep the sets in their own types, so that the two signals' processes can be
        // compared directly below.
        connect(session.system.get(), &VSystem2::processForked, this,
                [&](ProcessSet processes, QString message) { forked << qMakePair(processes, message); });
        QList<ProcessRankSet> extra;
        connect(session.system.get(), &VSystem2::extraProcessesDone, this,
                [&](ProcessRankSet ranks) { extra << ranks; });
        session.far->playText(connected({ QStringLiteral("0.1") }));
        session.far->playText(reply(QStringLiteral("0.1"), 0, { { QStringLiteral("debug info:bool"), QStringLiteral("yes") } }));
        ModelSession::settle();
        // The first process ends the start-up by itself. This is the state in which the second
        // one, a fork, arrives.
        QCOMPARE(done.count(), 1);
        // Start-up may have sent plays of its own, so the number is taken now and only the
        // difference counts later.
        const int plays = session.sentNames().count(QStringLiteral("play"));
        session.far->playText(connected({ QStringLiteral("0.2") }));
        // The fork flag marks the second process as a child made by fork, on a host that connected
        // after start-up.
        session.far->playText(reply(QStringLiteral("0.2"), 1, { { QStringLiteral("debug info:bool"), QStringLiteral("yes") },
                                                               { QStringLiteral("fork:bool"), QStringLiteral("yes") } }));
        ModelSession::settle();
        // A late process does not end the start-up a second time; it is announced through
        // extraProcessesDone instead, in both rows.
        QCOMPARE(done.count(), 1);
        QCOMPARE(extra.count(), 1);
        // The two outcomes exclude each other: either the new process is sent one more play and
        // nothing is shown, or it stays stopped, no play goes out and the explanation is reported.
        if (continueOnFork) {
            QCOMPARE(forked.count(), 0);
            QCOMPARE(session.sentNames().count(QStringLiteral("play")), plays + 1);
        } else {
            QCOMPARE(forked.count(), 1);
            QCOMPARE(session.sentNames().count(QStringLiteral("play")), plays);
            QVERIFY(forked.first().first == extra.first());
            // Two empty sets would be equal as well, so the comparison above proves something only
            // together with this check.
            QVERIFY(!extra.first().isEmpty());
            QCOMPARE(forked.first().second, VSystem2::forkStopExplanation());
        }
        session.system->cancelOutstandingCommands(VProcess::allProcesses());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestMasterInitReplies)
#include "tst_masterinitreplies.moc"
