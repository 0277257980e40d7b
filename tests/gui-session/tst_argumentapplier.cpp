// The command line applied to the launch configuration: the MPI decision
// from the options and the program's probe, the OpenMP thread count and
// flag, MPC tasks, a profile file as the argument, the interactive tools'
// run-once, queue and silent options, the recorded node-count error, and
// the main GUI running the applier while it applies the arguments.

#include "sessiontesting.h"
#include "testmain.h"
#include "testportal.h"

#include "common/syscalls.h"
#include "gui/argumentapplier.h"
#include "gui/frontendapplicationproperties.h"
#include "launch/values/expresslaunchdetectionresult.h"
#include "portal/remotefileinfo.h"
#include "portal/sessionlaunch.h"
#include "launch/values/launchconfig.h"
#include "portal/mpiversioninfo.h"
#include "protocol/objectlooker.h"

#include <QMainWindow>
#include <QtTest>

#include <memory>

// The far launch service as the command line's parser asks it: "mpirun"
// starts an express launch, anything else is a program.
class ApplierLaunchImpl : public ObjectLooker
{
    Q_OBJECT
public slots:
    // No MPI described: the configuration's own default.
    MPIVersionInfo getMPIVersionInfo(QString, LaunchConfig) { return MPIVersionInfo(); }
    ExpressLaunchDetectionResult detectExpressLaunch(const QString &, const QString &mpirunCommand, bool,
                                                     const QString &, const QString &, const QStringList &)
    {
        // The match is on the whole string: "mpirun" gives 2, which expressLaunch() needs in order
        // to see an express launch, while "/bin/serial" or a launcher with a directory in front
        // gives 1.
        return ExpressLaunchDetectionResult(mpirunCommand == QLatin1String("mpirun") ? 2 : 1, QString());
    }
};

namespace {

// A far side that knows the programs it is told of and answers their probe.
class ProbingPortal : public TestPortal
{
public:
    ApplicationProperties probeApplicationProperties(const QString &app, ApplicationProperties::Types types) override
    {
        // Counted per call, so programProbeAndPath() can tell a probe made by the constructor from
        // one made by apply().
        ++probes;
        probedTypes = types;
        // A path without an entry yields a default-constructed answer, not an error.
        return probed.value(app);
    }
    RemoteFileInfo getFileInfo(const QString &filename) override
    {
        RemoteFileInfo info;
        // Membership in the list is the only test of existence; the disk is not looked at, so the
        // names under /bin need not be real. The path is handed back unchanged, which lets the
        // tests compare applicationPath() with the literal they passed.
        info.exists = programs.contains(filename);
        info.isFile = info.exists;
        info.absoluteFilePath = filename;
        return info;
    }

    // Filled once in initTestCase() and then shared by all tests. A new program needs an entry in
    // both containers: listed here alone, it exists but gets the default probe answer.
    QStringList programs;
    QHash<QString, ApplicationProperties> probed;
    // Runs on over the whole test run, so a test has to compare it with a value read beforehand,
    // not with a fixed number.
    int probes = 0;
    ApplicationProperties::Types probedTypes = 0;
};

// Sets isValid in both cases, so a "no" for MPI or OpenMP is a real finding and differs from the
// default answer for an unknown program.
ApplicationProperties probeAnswer(bool mpi, bool openMp = false)
{
    ApplicationProperties answer;
    answer.isValid = true;
    answer.isMpi = mpi;
    answer.isOpenMp = openMp;
    return answer;
}

// Listed in the order of precedence that environmentSwitches_data() expects. For clearing, the
// order does not matter, but the set must be complete: a variable left under one prefix would
// still be picked up by the next test.
const char *const switchPrefixes[] = {"KYR_", "ORQ_", "MORVANE_"};

void clearSwitch(const char *suffix)
{
    // The temporary QByteArray lives until the end of the full expression, so the pointer from
    // constData() stays valid for the call.
    for (const char *prefix : switchPrefixes)
        sc_unsetenv(QByteArray(prefix).append(suffix).constData());
}

} // namespace

// The portal and the tool are set up once and stay global for the run, while each test function
// and each data row gets its own KyrConfig from init(). A test may therefore change the
// configuration freely, but must not leave changes in the portal that another test could notice.
class TestArgumentApplier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The portal is given its programs, probe answers and launch class before it becomes the
        // remote portal, so nothing can ask a half-filled one. The class is registered under
        // SessionLaunch::farClassName because that is the name the launch side looks for.
        m_portal = new ProbingPortal;
        m_portal->programs = QStringList{QStringLiteral("/bin/serial"), QStringLiteral("/bin/parallel"),
                              QStringLiteral("/bin/threads")};
        m_portal->probed.insert(QStringLiteral("/bin/serial"), probeAnswer(false));
        m_portal->probed.insert(QStringLiteral("/bin/parallel"), probeAnswer(true));
        m_portal->probed.insert(QStringLiteral("/bin/threads"), probeAnswer(false, true));
        m_portal->addClass<ApplierLaunchImpl>(QString::fromLatin1(SessionLaunch::farClassName));
        m_portal->callInitObjects();
        Portal::setRemotePortal(m_portal, false);
        m_tool.asDebugger();
        MorvaneTool::setCurrent(&m_tool);
    }
    void cleanupTestCase()
    {
        // Both global pointers are cleared before the objects behind them go: the tool is a member
        // that dies with this test object, and the portal is deleted at the end of this function.
        MorvaneTool::setCurrent(nullptr);
        Portal::setRemotePortal(nullptr, false);
        m_portal->deleteObjects();
        delete m_portal;
    }
    // QtTest calls this before every test function and every data row. The environment belongs to
    // the whole process, and a failing QCOMPARE or QVERIFY returns from the test at once, so
    // clearing here, not at the end of a test, keeps one failure from spoiling the next row.
    void init()
    {
        m_config = std::make_unique<KyrConfig>(m_home.path() + QStringLiteral("/system.conf"),
                                               m_home.path() + QStringLiteral("/user.conf"));
        for (const char *suffix : {"NO_MPI_AUTODETECT", "NO_APPLICATION_PROBE", "FORCE_MPI_IMPLEMENTATION",
                                   "MPIRUN_ARGUMENTS", "NO_OPENMP_AUTODETECT"})
            clearSwitch(suffix);
        // This variable has no prefix of its own, so clearSwitch() does not cover it.
        sc_unsetenv("OMP_NUM_THREADS");
    }
    void cleanup() { m_config.reset(); }

    // Where the applier is expected to decide, "before" is the opposite of "after", so a row
    // cannot pass because nothing was written. The two rows with true on both sides check the
    // reverse: without a program or a probe, the setting is left as it was.
    void mpiDecision_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("setSwitch"); // suffix of a switch set to 1
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");

        // A count of processes asks for MPI whatever the probe says.
        QTest::addRow("processes, probe without MPI")
            << QStringList{QStringLiteral("--processes=4"), QStringLiteral("/bin/serial")} << QByteArray() << false
            << true;
        QTest::addRow("probe with MPI") << QStringList{QStringLiteral("/bin/parallel")} << QByteArray() << false
                                        << true;
        // The switch turns detection off, not the decision: a probed
        // program without a count runs without MPI.
        QTest::addRow("probe with MPI, autodetection off")
            << QStringList{QStringLiteral("/bin/parallel")} << QByteArray("NO_MPI_AUTODETECT") << true << false;
        QTest::addRow("probe without MPI") << QStringList{QStringLiteral("/bin/serial")} << QByteArray() << true
                                           << false;
        QTest::addRow("no program") << QStringList{} << QByteArray() << true << true;
        // Same command line as "probe without MPI", but here nothing is known about the program,
        // so MPI stays on instead of being turned off.
        QTest::addRow("probe switched off")
            << QStringList{QStringLiteral("/bin/serial")} << QByteArray("NO_APPLICATION_PROBE") << true << true;
        // "/bin/parallel" is probed as an MPI program, so --no-mpi has to win over both the other
        // option and the probe.
        QTest::addRow("no-mpi beats mpi")
            << QStringList{QStringLiteral("--mpi=generic"), QStringLiteral("--no-mpi"), QStringLiteral("/bin/parallel")}
            << QByteArray() << true << false;
    }
    void mpiDecision()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, setSwitch);
        QFETCH(bool, before);
        QFETCH(bool, after);
        // An empty suffix means the row sets no switch. The variable is not removed here; init()
        // does that before the next row.
        if (!setSwitch.isEmpty())
            sc_setenv(QByteArray("KYR_").append(setSwitch).constData(), "1", 1);
        m_config->setMPIEnabled(before);
        SessionTestParser parser(arguments);
        FrontendApplicationProperties properties;
        InteractiveToolArgumentApplier applier(&parser, m_config.get(), false, false, &properties);
        applier.apply();
        QCOMPARE(m_config->mpiEnabled(), after);
        QVERIFY(!applier.hasError());
    }

    // "--np 16" and the program: a process count asks for MPI, the
    // program is found and probed on the far side.
    void processesAndProgram()
    {
        // Both starting values differ from the expected ones (off against on, 3 against 16), so
        // the checks below show that the applier wrote them.
        m_config->setMPIEnabled(false);
        m_config->setNumProcesses(3);
        SessionTestParser parser({QStringLiteral("--np"), QStringLiteral("16"), QStringLiteral("/bin/parallel")});
        FrontendApplicationProperties properties;
        InteractiveToolArgumentApplier applier(&parser, m_config.get(), false, false, &properties);
        // Checked before apply() on purpose: the constructor finds and probes the program and
        // fills in the properties, and apply() then only uses the result.
        QVERIFY(applier.isProbed());
        QVERIFY(properties.usesMpi());
        applier.apply();
        QVERIFY(!applier.hasError());
        QVERIFY(m_config->mpiEnabled());
        QCOMPARE(m_config->numProcesses(), 16);
        QCOMPARE(m_config->applicationPath(), QStringLiteral("/bin/parallel"));
    }

    // The switches the applier reads, each under the three-prefix rule.
    void environmentSwitches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment"); // NAME=value
        QTest::addColumn<QString>("mpiName");
        QTest::addColumn<QStringList>("mpiArguments");
        QTest::addColumn<bool>("openMp");

        const QStringList serial{QStringLiteral("/bin/serial")};
        QTest::addRow("forced implementation")
            << serial << QStringList{"KYR_FORCE_MPI_IMPLEMENTATION=forced"} << "forced" << QStringList() << false;
        // All three variables are set, the weakest first, so the result must come from the prefix
        // order and not from the order of setting.
        QTest::addRow("KYR_ before ORQ_ and MORVANE_")
            << serial
            << QStringList{"MORVANE_FORCE_MPI_IMPLEMENTATION=third", "ORQ_FORCE_MPI_IMPLEMENTATION=second",
                           "KYR_FORCE_MPI_IMPLEMENTATION=first"}
            << "first" << QStringList() << false;
        QTest::addRow("ORQ_ before MORVANE_")
            << serial
            << QStringList{"MORVANE_FORCE_MPI_IMPLEMENTATION=third", "ORQ_FORCE_MPI_IMPLEMENTATION=second"}
            << "second" << QStringList() << false;
        // The switch carries the weakest prefix and still wins, so any prefix is enough to
        // override the option.
        QTest::addRow("the switch before the option")
            << QStringList{QStringLiteral("--mpi=option"), QStringLiteral("/bin/serial")}
            << QStringList{"MORVANE_FORCE_MPI_IMPLEMENTATION=switch"} << "switch" << QStringList() << false;
        // Both strings are split like a shell line: "-x A" gives two arguments, and the quotes in
        // "--bind 'a b'" keep "a b" as one. The option's part comes first, giving four entries in
        // all.
        QTest::addRow("launcher arguments after the option's")
            << QStringList{QStringLiteral("--mpiargs=-x A"), QStringLiteral("/bin/serial")}
            << QStringList{"ORQ_MPIRUN_ARGUMENTS=--bind 'a b'"} << "auto"
            << QStringList{"-x", "A", "--bind", "a b"} << false;
        QTest::addRow("OpenMP detected") << QStringList{QStringLiteral("/bin/threads")} << QStringList() << "auto"
                                         << QStringList() << true;
        // The test starts such a row with OpenMP on, so the expected false means that apply()
        // turns the flag off when detection is off, not that it leaves it alone. The value "yes"
        // also shows that the switch need not be 1.
        QTest::addRow("OpenMP detection off")
            << QStringList{QStringLiteral("/bin/threads")} << QStringList{"MORVANE_NO_OPENMP_AUTODETECT=yes"}
            << "auto" << QStringList() << false;
    }
    void environmentSwitches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, mpiName);
        QFETCH(QStringList, mpiArguments);
        QFETCH(bool, openMp);
        for (const QString &entry : environment) {
            // Split at the first equals sign only, so a value may contain more of them. For
            // "ORQ_MPIRUN_ARGUMENTS=--bind 'a b'" the index is 20: the name is the first 20
            // characters and the value starts at 21.
            const int equals = entry.indexOf(QLatin1Char('='));
            sc_setenv(entry.left(equals).toLatin1().constData(), entry.mid(equals + 1).toLocal8Bit().constData(), 1);
        }
        m_config->setMPIName(QStringLiteral("auto"));
        // Starts from the opposite of the expected flag, so each row needs a real write by apply()
        // to pass.
        m_config->setOpenMPEnabled(!openMp);
        SessionTestParser parser(arguments);
        FrontendApplicationProperties properties;
        InteractiveToolArgumentApplier applier(&parser, m_config.get(), false, false, &properties);
        applier.apply();
        // Removed before the comparisons, because a failing QCOMPARE leaves the function and would
        // skip anything after it.
        for (const QString &entry : environment)
            sc_unsetenv(entry.left(entry.indexOf(QLatin1Char('='))).toLatin1().constData());
        QCOMPARE(m_config->mpiName(), mpiName);
        QCOMPARE(m_config->mpiArguments(KyrConfig::CurrentRunMode), mpiArguments);
        QCOMPARE(m_config->openMPEnabled(), openMp);
    }

    // A no-run launch is not a queue launch even with the queue on: the
    // node count then needs an implementation that takes one.
    void noRunIsNotQueueMode()
    {
        m_config->setQueueUsed(true);
        m_config->setNoRunModeEnabled(true);
        SessionTestParser parser({QStringLiteral("--nodes=2"), QStringLiteral("--queue")});
        InteractiveToolArgumentApplier applier(&parser, m_config.get(), false, false, nullptr);
        applier.apply();
        // The queue setting itself survives; only the check of the node count treats the run as
        // one without a queue, which is why the message asks for --queue although it was given.
        QVERIFY(m_config->queueUsed());
        QVERIFY(applier.hasError());
        QCOMPARE(applier.errorText(), QStringLiteral("--nodes can only be specified with --queue"));

        // The parser and the configuration are the same as before, so the no-run flag alone
        // accounts for the different outcome. A second applier is used because the first one
        // already holds its error.
        m_config->setNoRunModeEnabled(false);
        InteractiveToolArgumentApplier queued(&parser, m_config.get(), false, false, nullptr);
        queued.apply();
        QVERIFY(!queued.hasError());
    }

    void programProbeAndPath()
    {
        // Other tests have already raised the counter, so only the difference is meaningful.
        const int probesBefore = m_portal->probes;
        SessionTestParser parser({QStringLiteral("/bin/threads"), QStringLiteral("a"), QStringLiteral("b")});
        FrontendApplicationProperties properties;
        InteractiveToolArgumentApplier applier(&parser, m_config.get(), false, false, &properties);
        // Probed once, when the applier is made.
        QCOMPARE(m_portal->probes, probesBefore + 1);
        // Pins the complete set of kinds requested in the one probe, so a change to what the
        // applier asks for must be matched here.
        QCOMPARE(m_portal->probedTypes, ApplicationProperties::Types(97));
        QVERIFY(applier.isProbed());
        // Turned off after the probe and before apply(), so the true checked below can only come
        // from apply() acting on the stored answer.
        m_config->setOpenMPEnabled(false);
        applier.apply();
        QCOMPARE(m_config->applicationPath(), QStringLiteral("/bin/threads"));
        // Everything after the program is joined with a blank into one string.
        QCOMPARE(m_config->arguments(), QStringLiteral("a b"));
        QVERIFY(m_config->openMPEnabled());
        QCOMPARE(m_portal->probes, probesBefore + 1);
    }

    // An express launch takes the launcher's own arguments only.
    void expressLaunch()
    {
        // Set so that the check further down means something: these arguments would be added to a
        // normal launch, as environmentSwitches() shows, but must not appear here. init() removes
        // the variable before the next test.
        sc_setenv("KYR_MPIRUN_ARGUMENTS", "--from-switch", 1);
        m_config->setMPIEnabled(false);
        SessionTestParser parser({QStringLiteral("mpirun"), QStringLiteral("-n"), QStringLiteral("2"),
                                  QStringLiteral("/bin/serial")});
        // A precondition for the rest: it holds because detectExpressLaunch() answers 2 for
        // "mpirun". Without it, "mpirun" would be handled as an ordinary program.
        QVERIFY2(parser.isExpressLaunch(), qPrintable(parser.errorText()));
        InteractiveToolArgumentApplier applier(&parser, m_config.get(), false, false, nullptr);
        applier.apply();
        QVERIFY(m_config->expressLaunchMode());
        QVERIFY(m_config->mpiEnabled());
        QCOMPARE(m_config->mpiName(), QStringLiteral("auto"));
        QCOMPARE(m_config->mpiRun(KyrConfig::CurrentRunMode), QStringLiteral("mpirun"));
        QVERIFY(!m_config->mpiArguments(KyrConfig::CurrentRunMode).contains(QStringLiteral("--from-switch")));
        // The "-n 2" belongs to the launcher and is not read into the configuration, so the count
        // is -1 and not 2.
        QCOMPARE(m_config->numProcesses(), -1);
        QCOMPARE(m_config->numNodes(), 1);
    }

    // A profile file as the only argument leaves the program alone.
    void profileFileKeepsTheProgram()
    {
        m_config->setApplicationPath(QStringLiteral("/bin/serial"));
        SessionTestParser parser({QStringLiteral("/tmp/run.orq")});
        // Checked first, because an unchanged path proves nothing unless the argument was really
        // taken for a profile file.
        QVERIFY(parser.isProfileFileGiven());
        InteractiveToolArgumentApplier applier(&parser, m_config.get(), false, false, nullptr);
        applier.apply();
        QCOMPARE(m_config->applicationPath(), QStringLiteral("/bin/serial"));
    }

    void openMpThreads_data()
    {
        QTest::addColumn<QByteArray>("environment"); // OMP_NUM_THREADS; null: unset
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("threads");

        QTest::addRow("option beats the environment")
            << QByteArray("8") << QStringList{QStringLiteral("--openmp-threads=2")} << 2;
        QTest::addRow("environment") << QByteArray("8") << QStringList{} << 8;
        // OMP_NUM_THREADS may be a list with one count per nesting level; only the first number,
        // 6, is used.
        QTest::addRow("leading digits") << QByteArray("6,2") << QStringList{} << 6;
        QTest::addRow("neither: unchanged") << QByteArray() << QStringList{} << 3;
    }
    void openMpThreads()
    {
        QFETCH(QByteArray, environment);
        QFETCH(QStringList, arguments);
        QFETCH(int, threads);
        // Tests for null, not for empty, so a row could also set the variable to an empty value.
        // The starting count of 3 below appears in no row that expects a change.
        if (!environment.isNull())
            sc_setenv("OMP_NUM_THREADS", environment.constData(), 1);
        m_config->setNumOpenMPThreads(3);
        SessionTestParser parser(arguments);
        InteractiveToolArgumentApplier applier(&parser, m_config.get(), false, false, nullptr);
        applier.apply();
        QCOMPARE(m_config->numOpenMPThreads(), threads);
    }

    // Fewer tasks than processes changes nothing.
    void mpcTasks()
    {
        // Two tasks cannot fill four processes, so the pair is ignored as a whole and the 7 stays,
        // not 4. With 8 tasks on 4 processes further down, both numbers are taken.
        m_config->setNumProcesses(7);
        SessionTestParser parser({QStringLiteral("--mpc-task-nb=2"), QStringLiteral("--mpc-process-nb=4")});
        InteractiveToolArgumentApplier applier(&parser, m_config.get(), false, false, nullptr);
        applier.apply();
        QCOMPARE(m_config->numProcesses(), 7);

        SessionTestParser more({QStringLiteral("--mpc-task-nb=8"), QStringLiteral("--mpc-process-nb=4")});
        InteractiveToolArgumentApplier second(&more, m_config.get(), false, false, nullptr);
        second.apply();
        QCOMPARE(m_config->numMpcTasks(), 8);
        QCOMPARE(m_config->numProcesses(), 4);
    }

    void interactiveOptions()
    {
        // Switched on first, so that --no-queue has something to turn off.
        m_config->setQueueUsed(true);
        SessionTestParser parser({QStringLiteral("--once"), QStringLiteral("--no-queue"), QStringLiteral("--silent")});
        InteractiveToolArgumentApplier applier(&parser, m_config.get(), false, false, nullptr);
        applier.apply();
        QVERIFY(m_config->runOnce());
        QVERIFY(!m_config->queueUsed());
        QVERIFY(m_config->isSilent());

        // Without the options (and without reset) the queue stays as set.
        m_config->setQueueUsed(true);
        SessionTestParser plain({});
        InteractiveToolArgumentApplier again(&plain, m_config.get(), false, false, nullptr);
        again.apply();
        // The three settings behave differently when their options are missing: run-once and
        // silent fall back to off, although the first applier turned them on in this same
        // configuration, while the queue is kept.
        QVERIFY(!m_config->runOnce());
        QVERIFY(m_config->queueUsed());
        QVERIFY(!m_config->isSilent());
    }

    // An interactive run records the error and applies the rest.
    void nodesWithoutQueueIsRecorded()
    {
        SessionTestParser parser({QStringLiteral("--nodes=2"), QStringLiteral("--no-queue")});
        InteractiveToolArgumentApplier applier(&parser, m_config.get(), false, false, nullptr);
        applier.apply();
        QVERIFY(applier.hasError());
        QCOMPARE(applier.errorText(), QStringLiteral("--nodes can not be specified with --no-queue"));
        // The node count is stored in spite of the error, so a caller has to ask hasError() and
        // cannot judge by the configuration.
        QCOMPARE(m_config->numNodes(), 2);
    }

    // A run without a user that brings nothing of its own starts from the
    // defaults: what the command line does not give is reset.
    void theMainGuiAppliesTheCommandLine()
    {
        // Neither value is a default, so the empty directory and the single process checked below
        // must come from the reset.
        m_config->setWorkingDirectory(QStringLiteral("/old"));
        m_config->setNumProcesses(9);
        SessionTestParser parser({QStringLiteral("--once")}, false);
        QMainWindow window;
        // The GUI keeps to the window and parser it is given, so both are declared before it and
        // outlive it. It is not handed m_config; the checks expect it to work on the configuration
        // made in init().
        SessionTestMainGUI gui(&window, &parser);
        QVERIFY(gui.applyArguments());
        QVERIFY(m_config->runOnce());
        QCOMPARE(m_config->workingDirectory(), QString());
        QCOMPARE(m_config->numProcesses(), 1);
    }

private:
    // Owned by this class through a plain pointer: created in initTestCase() and deleted in
    // cleanupTestCase(), after it has been taken out of Portal.
    ProbingPortal *m_portal = nullptr;
    // Declared before m_config, so the directory outlives the configuration whose files are placed
    // in it.
    TestSupport::TemporaryHome m_home;
    std::unique_ptr<KyrConfig> m_config;
    SampleTool m_tool{QStringLiteral("kyr")};
};

CORVETH_TEST_MAIN(TestArgumentApplier)
#include "tst_argumentapplier.moc"
