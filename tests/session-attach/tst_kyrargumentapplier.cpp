// The debugger's own command-line options applied to the configuration,
// over a far side that answers the program's probe: break and trace points,
// expressions, CUDA and ROCm from the options or the probe, memory
// debugging, the run flags, the meta session, the snapshot interval and
// offline mode.

#include "testmain.h"
#include "testportal.h"
#include "testsupport.h"
#include "sampletool.h"

#include "app/kyrargparser.h"
#include "common/syscalls.h"
#include "config/kyrconfig.h"
#include "debugger/gui/sessiondialogs/kyrargumentapplier.h"
#include "gui/frontendapplicationproperties.h"
#include "launch/values/expresslaunchdetectionresult.h"
#include "portal/remotefileinfo.h"
#include "portal/sessionlaunch.h"
#include "launch/values/launchconfig.h"
#include "portal/mpiversioninfo.h"
#include "protocol/objectlooker.h"

#include <QDir>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

// Stands in for the launch object of the far side. initTestCase adds it to the portal under
// SessionLaunch::farClassName, so the name used there has to stay the same as the one the launch
// code asks for.
class ApplierLaunchImpl : public ObjectLooker
{
    Q_OBJECT
public slots:
    // No MPI described: the configuration's own default.
    MPIVersionInfo getMPIVersionInfo(QString, LaunchConfig) { return MPIVersionInfo(); }
    // The answer is the same whatever program and arguments are given, so no row's outcome depends
    // on the detection.
    ExpressLaunchDetectionResult detectExpressLaunch(const QString &, const QString &, bool, const QString &,
                                                     const QString &, const QStringList &)
    {
        return ExpressLaunchDetectionResult(1, QString());
    }
};

namespace {

// Programs by what their probe finds: /bin/cuda, /bin/rocm, /bin/both
// (CUDA and ROCm), /bin/memlinked, /bin/plain.
class ProbingPortal : public TestPortal
{
public:
    // The answer depends on the path alone; the requested types are ignored. It is valid for any
    // path, so /bin/plain stands for a probe that succeeded and found nothing, not for a probe
    // that failed.
    ApplicationProperties probeApplicationProperties(const QString &app, ApplicationProperties::Types) override
    {
        ApplicationProperties answer;
        answer.isValid = true;
        answer.isCuda = app == QLatin1String("/bin/cuda") || app == QLatin1String("/bin/both");
        answer.isRocm = app == QLatin1String("/bin/rocm") || app == QLatin1String("/bin/both");
        answer.memoryDebuggingLinked = app == QLatin1String("/bin/memlinked");
        return answer;
    }
    // Whatever starts with /bin/ exists as a file and its path counts as absolute already. The
    // disk is not consulted, so the rows give the same result on any machine.
    RemoteFileInfo getFileInfo(const QString &filename) override
    {
        RemoteFileInfo info;
        info.exists = filename.startsWith(QLatin1String("/bin/"));
        info.isFile = info.exists;
        info.absoluteFilePath = filename;
        return info;
    }
};

// Joined with each of the three prefixes KYR_, ORQ_ and MORVANE_ these give the nine variables
// that the tests clear before they build a configuration.
const char *const switchSuffixes[] = {"NO_CUDA_AUTODETECT", "NO_ROCM_AUTODETECT", "NO_MEMDEBUG_AUTODETECT"};

QString yesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// What a case checks of the configuration, by key.
QString fact(KyrConfig &c, const QString &key)
{
    // Lists are joined with a bar, not a comma, because a tracepoint such as "a.c:3,x" holds
    // commas of its own.
    if (key == "trace")
        return c.commandLineBreakpoints(2).join('|');
    if (key == "break")
        return c.commandLineBreakpoints(0).join('|');
    if (key == "tracechanges")
        return yesNo(c.needsTraceChanges());
    if (key == "expressions")
        return c.startupExpressions().join('|');
    if (key == "cuda")
        return yesNo(c.cudaEnabled());
    if (key == "rocm")
        return yesNo(c.rocmEnabled());
    // The two flags are separate: yes/no is on for this run, no/yes is off for this run, and no/no
    // leaves the user's stored setting in force.
    if (key == "memtemp") // temporarily enabled / disabled
        return yesNo(c.memoryDebuggingTemporarilyEnabled()) + '/' + yesNo(c.memoryDebuggingTemporarilyDisabled());
    if (key == "level")
        return c.memoryDebuggingSetting();
    if (key == "guard")
        return c.memoryDebuggingGuardPageOptions();
    if (key == "memsubset")
        return c.memoryDebuggingSubset().toString();
    if (key == "threshold")
        return yesNo(c.memoryDebuggingThresholdEnabled()) + '/' + QString::number(c.memoryDebuggingThreshold());
    if (key == "leaks")
        return QStringLiteral("%1/%2/%3").arg(c.leakReportTopRanks()).arg(c.leakReportTopLocations())
            .arg(c.leakReportTopCallPaths());
    if (key == "dryrun")
        return yesNo(c.dryRun());
    if (key == "norun")
        return yesNo(c.noRunModeEnabled());
    if (key == "meta")
        return yesNo(c.metaSession());
    if (key == "snapshot")
        return QString::number(c.snapshotInterval());
    if (key == "offline")
        return yesNo(c.isOffline()) + '/' + c.offlineOutputFile();
    if (key == "frames")
        return QString::number(c.offlineFrames());
    // No row expects this text, so a misspelt key in a row fails instead of passing unnoticed.
    return QStringLiteral("<unknown key>");
}

} // namespace

class TestKyrArgumentApplier : public QObject
{
    Q_OBJECT

private slots:
    // The far class is added before the portal's objects are initialised, and the portal is made
    // the remote one only after that, when it can answer. Portal and tool are then shared by all
    // the rows.
    void initTestCase()
    {
        m_portal = new ProbingPortal;
        m_portal->addClass<ApplierLaunchImpl>(QString::fromLatin1(SessionLaunch::farClassName));
        m_portal->callInitObjects();
        Portal::setRemotePortal(m_portal, false);
        MorvaneTool::registerTool(&m_tool);
        MorvaneTool::setCurrent(&m_tool);
    }
    void cleanupTestCase()
    {
        // The global pointers to the tool and the portal are cleared before the portal is deleted,
        // so neither is left pointing at a dead object. The portal is deleted here by hand, after
        // its own objects.
        MorvaneTool::setCurrent(nullptr);
        Portal::setRemotePortal(nullptr, false);
        m_portal->deleteObjects();
        delete m_portal;
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("setSwitch"); // suffix of a KYR_ switch set to 1
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("facts");

        // The defaults let most rows give only arguments and facts. The values are streamed in the
        // order of the columns above, which is not the order of the parameters. The name goes
        // through "%s" so that a percent sign in it would not be read as a format.
        auto row = [](const char *name, const QStringList &arguments, const QStringList &facts,
                      const QString &error = QString(), const QByteArray &setSwitch = QByteArray(),
                      bool reset = false) { QTest::addRow("%s", name) << arguments << setSwitch << reset << error << facts; };

        row("points in order", {"--trace-at=a.c:3,x", "--trace-at=f,y", "--break-at=main", "--trace-changes"},
            {"trace=a.c:3,x|f,y", "break=main", "tracechanges=yes"});
        // A bad tracepoint stops both lists; trace-changes still applies.
        row("bad tracepoint", {"--trace-at=g,x", "--trace-at=main if ,x", "--break-at=main", "--trace-changes"},
            {"trace=g,x", "break=", "tracechanges=yes"}, "--trace-at: if clause requires a condition");
        // Splitting " x ; y;" at the semicolons gives x, y and an empty piece after the last one.
        // The empty piece is kept, hence the double bar before z.
        row("expressions split and trimmed", {"--evaluate= x ; y;", "--evaluate=z"}, {"expressions=x|y||z"});

        row("cuda option", {"--cuda", "/bin/plain"}, {"cuda=yes", "rocm=no"});
        // options() starts with CUDA enabled, so cuda=no shows that the option switched it off,
        // not that it was left alone.
        row("no-cuda beats the probe", {"--no-cuda", "/bin/cuda"}, {"cuda=no"});
        row("probe finds cuda", {"/bin/cuda"}, {"cuda=yes", "rocm=no"});
        row("probe finds rocm", {"/bin/rocm"}, {"cuda=no", "rocm=yes"});
        // When the probe reports both kinds, neither is chosen. CUDA, on beforehand, is switched
        // off as well.
        row("probe finds both", {"/bin/both"}, {"cuda=no", "rocm=no"});
        // The probe would say CUDA, but with the switch set its answer is not used. The stored
        // setting does not survive either: CUDA ends up off.
        row("cuda autodetection off", {"/bin/cuda"}, {"cuda=no"}, QString(), "NO_CUDA_AUTODETECT");

        // A bounds option by itself turns memory debugging on for the run, even when its value is
        // off.
        row("bounds off alone", {"--check-bounds=off"}, {"memtemp=yes/no", "guard=off"});
        // With memory debugging off for the run the bounds option is not applied, and the guard
        // page options stay as the user left them.
        row("mem-debug off beats bounds", {"--mem-debug=off", "--check-bounds=after"},
            {"memtemp=no/yes", "guard=check-guard-bottom,guard-pages=4"});
        // The stored options are guard-bottom with 4 pages. The option changes the side to top and
        // leaves the 4.
        row("bounds after keeps the page count", {"--check-bounds=after"},
            {"memtemp=yes/no", "guard=check-guard-top,guard-pages=4"});
        // With a reset the stored 4 pages are given up first, so the same option ends with 1 page.
        row("bounds after, reset", {"--check-bounds=after"}, {"guard=check-guard-top,guard-pages=1", "level=none"},
            QString(), QByteArray(), true);
        row("fast without bounds", {"--mem-debug"}, {"memtemp=yes/no", "level=none", "guard=off"});
        // The word on the command line is not the word in the configuration: balanced is stored as
        // low.
        row("balanced", {"--mem-debug=balanced", "--mem-subset=2-4"}, {"level=low", "memsubset=2-4"});
        row("threshold", {"--mem-debug", "--mem-debug-threshold=40"}, {"threshold=yes/40"});
        row("leak limits", {"--mem-debug", "--leak-report-top-ranks=3", "--leak-report-top-call-paths=5"},
            {"leaks=3/8/5"}); // the locations keep their default
        // A reset with no memory debugging option turns memory debugging off for this run through
        // the temporary flag.
        row("reset without options", {}, {"memtemp=no/yes"}, QString(), QByteArray(), true);
        // These three rows name a program and no memory option, so the probe decides: a linked
        // library turns memory debugging on and a missing one turns it off. With the switch set
        // neither flag is touched.
        row("probe finds the library", {"/bin/memlinked"}, {"memtemp=yes/no"});
        row("probe without the library", {"/bin/plain"}, {"memtemp=no/yes"});
        row("memory autodetection off", {"/bin/memlinked"}, {"memtemp=no/no"}, QString(), "NO_MEMDEBUG_AUTODETECT");

        row("run flags", {"--dryrun", "--norun", "--meta-session"}, {"dryrun=yes", "norun=yes", "meta=yes"});
        // All three flags are on beforehand. Without options the dry run keeps its stored value,
        // while the no-run mode and the meta session are cleared; only a reset, in the next row,
        // clears the dry run too.
        row("run flags absent", {}, {"dryrun=yes", "norun=no", "meta=no"});
        row("run flags absent, reset", {}, {"dryrun=no"}, QString(), QByteArray(), true);
        row("offline without output", {"--offline", "/bin/plain"}, {"offline=yes/"});
        // The expected path is worked out from the current directory when the rows are built, so
        // the directory must not change before the row runs.
        row("offline output made absolute", {"--offline", "--output=run.html", "--snapshot-interval=5", "/bin/plain"},
            {"offline=yes/" + QDir::current().absoluteFilePath("run.html"), "snapshot=5"});
    }
    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, setSwitch);
        QFETCH(bool, reset);
        QFETCH(QString, error);
        QFETCH(QStringList, facts);

        // Clears what the caller's environment may hold and also what an earlier row set, as no
        // row unsets its own switch at the end.
        for (const char *suffix : switchSuffixes)
            for (const char *prefix : {"KYR_", "ORQ_", "MORVANE_"})
                sc_unsetenv(QByteArray(prefix).append(suffix).constData());
        if (!setSwitch.isEmpty())
            sc_setenv(QByteArray("KYR_").append(setSwitch).constData(), "1", 1);

        // The configuration lives in the temporary home and is not read from its files here, so
        // the values set below are the whole starting state.
        KyrConfig config(m_home.path() + QStringLiteral("/system.conf"), m_home.path() + QStringLiteral("/user.conf"));
        // What a user's earlier sessions left.
        config.setMemoryDebuggingGuardPageOptions(QStringLiteral("check-guard-bottom,guard-pages=4"));
        config.setMemoryDebuggingTemporarilyEnabled(false);
        config.setMemoryDebuggingTemporarilyDisabled(false);
        // These four are set to true so that a flag the applier clears can be told from one it
        // leaves alone.
        config.setDryRun(true);
        config.setNoRunModeEnabled(true);
        config.setMetaSession(true);
        config.setCudaEnabled(true);
        // No preload that could stand in for a library the program lacks.
        config.setMemoryDebuggingPreload(QString());

        // The first element takes the place of the program's own path, as in argv; the row's
        // arguments follow it.
        KyrArgParser parser(QStringList{QStringLiteral("/inst/libexec/corveth.bin")} + arguments, 0);
        parser.postProcess();
        // An error at this point would come from the parser. Ruling it out first means that the
        // error compared below is the applier's own.
        QVERIFY2(!parser.hasError(), qPrintable(parser.errorText()));
        FrontendApplicationProperties properties;
        // The applier gets plain pointers to the parser, the configuration and the properties. All
        // three are declared before it and so outlive it.
        KyrArgumentApplier applier(&parser, &config, parser.isOffline(), reset, &properties);
        applier.apply();
        QCOMPARE(applier.errorText(), error);
        QCOMPARE(applier.hasError(), !error.isEmpty());
        // The facts are checked for rows with an error too, which shows how far the applier got
        // before it stopped.
        for (const QString &item : facts) {
            // The key ends at the first equals sign, as a value may hold more of them:
            // "guard=check-guard-top,guard-pages=4" has the key guard, and the rest is its value.
            const QString key = item.left(item.indexOf('='));
            // The key is put back in front of the value so that a failure shows which fact
            // differs.
            QCOMPARE(key + '=' + fact(config, key), item);
        }
    }

    // A program the probe finds without the memory debugging library keeps
    // the user's memory debugging when the job takes the stored preload in
    // its place: a job without MPI does, as it starts the program itself,
    // and so does one under an MPI whose launch takes it. With preloading
    // switched off no job takes it, with MPI or without, as the launch has
    // it, and memory debugging is off for the run; a program linked with
    // the library keeps memory debugging whatever the preload.
    void aPreloadKeepsMemoryDebuggingByTheJobsMpi_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("skipPreloads");
        QTest::addColumn<QString>("memtemp");
        // no/no means that neither temporary flag was set, so the memory debugging enabled in the
        // configuration stays in force.
        QTest::addRow("no MPI") << QStringList{"/bin/plain"} << false << "no/no";
        QTest::addRow("--no-mpi") << QStringList{"--no-mpi", "/bin/plain"} << false << "no/no";
        QTest::addRow("MPI") << QStringList{"-n", "4", "/bin/plain"} << false << "no/no";
        QTest::addRow("no MPI, preloads skipped") << QStringList{"/bin/plain"} << true << "no/yes";
        QTest::addRow("--no-mpi, preloads skipped") << QStringList{"--no-mpi", "/bin/plain"} << true << "no/yes";
        QTest::addRow("MPI, preloads skipped") << QStringList{"-n", "4", "/bin/plain"} << true << "no/yes";
        // The program has the library itself and needs no preload, so skipping preloads does not
        // turn memory debugging off.
        QTest::addRow("--no-mpi, preloads skipped, linked") << QStringList{"--no-mpi", "/bin/memlinked"} << true
                                                            << "yes/no";
    }
    void aPreloadKeepsMemoryDebuggingByTheJobsMpi()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, skipPreloads);
        QFETCH(QString, memtemp);
        // An autodetection switch left over from an earlier test would keep the probe's answer
        // from being used, and every row would then give no/no.
        for (const char *suffix : switchSuffixes)
            for (const char *prefix : {"KYR_", "ORQ_", "MORVANE_"})
                sc_unsetenv(QByteArray(prefix).append(suffix).constData());
        if (skipPreloads)
            sc_setenv("KYR_SKIP_PRELOADS", "1", 1);
        // QVERIFY2 and QCOMPARE return from the function when they fail. The guard removes the
        // variable on those paths as well, so that the next row does not run with preloads
        // skipped.
        const auto restore = qScopeGuard([] { sc_unsetenv("KYR_SKIP_PRELOADS"); });

        // Memory debugging is on and the preload is set, the reverse of options(), where an empty
        // preload keeps it out of the result.
        KyrConfig config(m_home.path() + QStringLiteral("/system.conf"), m_home.path() + QStringLiteral("/user.conf"));
        config.setMPIName(QStringLiteral("openmpi"));
        config.setMPIEnabled(true);
        config.setMemoryDebuggingEnabled(true);
        config.setMemoryDebuggingPreload(QStringLiteral("dmalloc"));
        config.setMemoryDebuggingTemporarilyEnabled(false);
        config.setMemoryDebuggingTemporarilyDisabled(false);

        KyrArgParser parser(QStringList{QStringLiteral("/inst/libexec/corveth.bin")} + arguments, 0);
        parser.postProcess();
        QVERIFY2(!parser.hasError(), qPrintable(parser.errorText()));
        FrontendApplicationProperties properties;
        KyrArgumentApplier applier(&parser, &config, false, false, &properties);
        applier.apply();
        QVERIFY2(!applier.hasError(), qPrintable(applier.errorText()));
        QCOMPARE(fact(config, QStringLiteral("memtemp")), memtemp);
    }

    void attachMakesTheRunInteractive()
    {
        KyrConfig config(m_home.path() + QStringLiteral("/system.conf"), m_home.path() + QStringLiteral("/user.conf"));
        KyrArgParser parser({QStringLiteral("/inst/libexec/corveth.bin"), QStringLiteral("--attach=node1:4")}, 0);
        parser.postProcess();
        // The offline argument is true, yet the parsed attach option alone makes the answer
        // interactive. apply() is not called, and no properties are given.
        KyrArgumentApplier applier(&parser, &config, true, false, nullptr);
        QVERIFY(applier.isInteractiveOrManual());
    }

private:
    TestSupport::TemporaryHome m_home;
    ProbingPortal *m_portal = nullptr;
    // The tool is registered by address, so it is a member that lives as long as the test object.
    // cleanupTestCase stops it being the current tool before that.
    SampleTool m_tool = SampleTool("debugger").withProduct("Tavik Kyr", "Kyr").withCommand("kyr");
};

CORVETH_TEST_MAIN(TestKyrArgumentApplier)
#include "tst_kyrargumentapplier.moc"
