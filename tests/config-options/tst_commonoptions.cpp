// The options of both tools and of the interactive tools against tables of
// command lines: values, "no-" forms, conflicts and errors with their
// messages, express launches recognised through a far launch service played
// by a test portal.
#include <QPointer>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

#include "common/argumentsplit.h"
#include "common/productinfo.h"
#include "config/argparser.h"
#include "config/expresslaunchargparser.h"
#include "config/interactivetoolargparser.h"
#include "config/morvanetool.h"
#include "portal/portalservices.h"
#include "portal/sessionlaunch.h"
#include "protocol/objectlooker.h"
#include "sampletool.h"
#include "testmain.h"
#include "testportal.h"

namespace {

// The far launch service: mpirun, mpiexec and srun are launchers,
// "refuse-me" is refused with a message, anything else is a program.
class FakeLaunchImpl : public ObjectLooker
{
    Q_OBJECT
public:
    static QStringList asked; // "mpi|command|force|args" per call

public slots:
    ExpressLaunchDetectionResult detectExpressLaunch(const QString &mpiNameFromArgs, const QString &mpirunCommand,
                                                     bool forceMpiexec, const QString &,
                                                     const QString &, const QStringList &mpirunArguments)
    {
        asked << QStringList{mpiNameFromArgs, mpirunCommand, forceMpiexec ? "force" : "-",
                             mpirunArguments.join(' ')}
                     .join('|');
        if (mpirunCommand == "mpirun" || mpirunCommand == "mpiexec" || mpirunCommand == "srun")
            return ExpressLaunchDetectionResult(2, QString());
        if (mpirunCommand == "refuse-me")
            return ExpressLaunchDetectionResult(0, "far side says no");
        return ExpressLaunchDetectionResult(1, QString());
    }
};
QStringList FakeLaunchImpl::asked;

class CommonParser : public ArgParser
{
    Q_OBJECT
public:
    explicit CommonParser(const QStringList &arguments, const QString &path = "/inst/libexec/corveth.bin")
        : ArgParser(QStringList{path} + arguments, 0)
    {
    }
    bool isInteractive() const override { return true; }
};

// The tool parsers register list-metrics; so does this one.
class InteractiveParser : public InteractiveToolArgParser
{
    Q_OBJECT
public:
    explicit InteractiveParser(const QStringList &arguments)
        : InteractiveToolArgParser(QStringList{"corveth.bin"} + arguments, 0)
    {
        addFlag(1, "list-metrics", "list the metrics", 1, 0);
    }
    bool isInteractive() const override { return true; }
};

// One fact of a processed parser, named by key.
QString fact(const ArgParser &parser, const QString &key)
{
    const auto *interactive = qobject_cast<const InteractiveToolArgParser *>(&parser);
    if (key == "program")
        return parser.programName();
    if (key == "args")
        return parser.programArguments();
    if (key == "host")
        return parser.remoteHost();
    if (key == "path")
        return parser.remoteInstallPath();
    if (key == "script")
        return parser.remoteScript();
    if (key == "express")
        return QString::number(parser.expressState());
    if (key == "launcher")
        return parser.expressLauncher();
    if (key == "mpirun")
        return parser.mpirunArguments().join('|');
    if (key == "profile")
        return parser.isProfileFileGiven() ? "yes" : "no";
    if (key == "mpi")
        return parser.mpiName();
    if (key == "asked")
        return FakeLaunchImpl::asked.join(';');
    if (key == "processes")
        return QString::number(parser.numProcessesOption());
    if (key == "plugins" && interactive)
        return interactive->plugins().join('|');
    if (key == "sourcedirs" && interactive)
        return interactive->sourceDirectories().join('|');
    if (key.startsWith("value:"))
        return parser.value(key.mid(6));
    if (key.startsWith("set:"))
        return parser.isSet(key.mid(4)) ? "yes" : "no";
    return "<unknown key " + key + ">";
}

void checkFacts(const ArgParser &parser, const QStringList &facts)
{
    for (const QString &item : facts) {
        const int equals = item.indexOf('=');
        const QString key = item.left(equals);
        QCOMPARE(key + "=" + fact(parser, key), item);
    }
}

// What the function writes to standard error.
QString captureStandardError(const std::function<void()> &function)
{
    QTemporaryFile file;
    if (!file.open())
        return "<no temporary file>";
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file.handle(), 2);
    function();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    file.seek(0);
    return QString::fromLocal8Bit(file.readAll());
}

void addCommandLineColumns()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("facts");
}

} // namespace

class TestCommonOptions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void optionTable_data();
    void optionTable();
    void interactiveOptionTable_data();
    void interactiveOptionTable();
    void usageText();
    void commonCommandLines_data();
    void commonCommandLines();
    void interactiveCommandLines_data();
    void interactiveCommandLines();
    void programArgumentsRoundTrip_data();
    void programArgumentsRoundTrip();
    void slotWarning_data();
    void slotWarning();
    void nodesMessages();
    void toolName_data();
    void toolName();
    void launcherPathsAndFiles();
    void metricLists();
    void failedFarCall();
    void processWideParser();

private:
    TestPortal *m_portal = nullptr;
    SampleTool m_tool = SampleTool("sample")
                            .withProduct("Sample Tool", "Sample")
                            .withCommand("sampletool")
                            .withWork("sample", "sampling")
                            .withOfflineHelp("print extra information before and after an offline job");
};

void TestCommonOptions::initTestCase()
{
    m_portal = new TestPortal;
    m_portal->addClass<FakeLaunchImpl>(QString::fromLatin1(SessionLaunch::farClassName));
    m_portal->callInitObjects();
    QVERIFY(m_portal->sessionLaunch());
    Portal::setRemotePortal(m_portal, false);
    MorvaneTool::registerTool(&m_tool);
    MorvaneTool::setCurrent(&m_tool);
}

void TestCommonOptions::cleanupTestCase()
{
    Portal::setRemotePortal(nullptr, false);
    m_portal->deleteObjects();
    delete m_portal;
}

void TestCommonOptions::init()
{
    FakeLaunchImpl::asked.clear();
    m_portal->failingSlots.clear();
    for (const char *prefix : {"KYR_", "ORQ_", "MORVANE_"})
        qunsetenv(QByteArray(prefix).append("_SHOW_INVISIBLE_ARGUMENTS").constData());
}

namespace {

void addOptionColumns()
{
    QTest::addColumn<QStringList>("aliases");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("integer");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("help");
}

void checkOption(const BaseArgParser &parser)
{
    const ArgParserOption *option = parser.findOption(QTest::currentDataTag());
    QVERIFY(option);
    QCOMPARE(option->name, QString(QTest::currentDataTag()));
    QTEST(option->aliases, "aliases");
    QTEST(option->placeholder, "placeholder");
    QTEST(option->kind, "kind");
    QTEST(option->integer, "integer");
    QTEST(option->shown != 0 ? 1 : 0, "shown");
    QTEST(option->help, "help");
    const QStringList aliases = option->aliases;
    for (const QString &alias : aliases)
        QCOMPARE(parser.findOption(alias), option);
}

} // namespace

void TestCommonOptions::optionTable_data()
{
    addOptionColumns();
    auto row = [](const char *name, const QStringList &aliases, const QString &placeholder, int kind, int integer,
                  int shown, const QString &help) {
        QTest::newRow(name) << aliases << placeholder << kind << integer << shown << help;
    };
    const QStringList none;
    row("help", {"h"}, "", 1, 0, 1, "display this help and exit");
    row("debug", none, "", 1, 0, 1, "include extra debug information in log file");
    row("version", {"v", "V"}, "", 1, 0, 1, "display version information then exit");
    row("log", none, "FILE", 2, 0, 1, "writes a log to FILE");
    row("system-config", {"systemconfig"}, "FILE", 2, 0, 1, "use system configuration from FILE");
    row("user-config", {"userconfig"}, "FILE", 2, 0, 1, "use user configuration from FILE");
    row("input", none, "FILE", 2, 0, 1, "pass the contents of FILE to the target's stdin");
    row("console", none, "", 2, 1, 0, "");
    row("script", none, "FILE", 2, 0, 0, "control the gui using the script FILE");
    row("commands", none, "", 2, 0, 0, "");
    row("manual", none, "", 1, 0, 1, "listen for a connection from a manually launched job");
    row("mpc-process-nb", none, "NUMPROCS", 2, 1, 1, "specify the number of MPC processes");
    row("mpc-task-nb", none, "NUMTASKS", 2, 1, 1, "specify the number of MPC tasks");
    row("mpiargs", none, "ARGUMENTS", 2, 0, 1, "command line arguments to pass to mpirun");
    row("clean-config", {"cleanconfig"}, "", 1, 0, 1,
        "remove user-specific settings and make a shared system.config file. Primarily for system administrators");
    row("autoconfig", none, "", 1, 0, 0, "");
    row("single", none, "", 1, 0, 0, "");
    row("gui", none, "", 1, 0, 0,
        "a flag used by the desktop launch icons to indicate that the user does not have an underlying terminal "
        "and that error messages should be shown in dialogs instead of on the command line");
    row("show-the-gui", none, "", 1, 0, 0,
        "Don't use xvfb. Added for debugging purposes. This argument should not be used in corveth.bin but in the "
        "scripts in the bin directory only.");
    row("tool", none, "NAME", 2, 0, 0, "select the tool to run. NAME can be one of {debugger, profiler}");
    row("name", none, "NAME", 2, 0, 0, "provide the cannonical name of the tool");
    row("screenshots", none, "NAME", 2, 0, 0, "generate screenshots");
    row("remote", none, "HOST:PATH", 2, 0, 0, "connect to HOST with Tavik Corveth installed at PATH");
    row("sleep", none, "", 1, 0, 0, "cause Sample to sleep in main()");
    row("processes", {"n", "np"}, "NUMPROCS", 2, 1, 1, "specify the number of MPI processes");
    row("nodes", none, "NUMNODES", 2, 1, 1, "configure the number of nodes for MPI jobs");
    row("procs-per-node", none, "PROCS", 2, 1, 1, "configure the number of processes per node for MPI jobs");
    row("cwd", none, "DIRECTORY", 2, 0, 1, "configure the current working directory for the target");
    row("mpi", none, "NAME", 4, 0, 1,
        "run with MPI support. Use implementation NAME if specified. List of available MPI's available with "
        "--list-mpis option.");
    row("list-mpis", none, "", 1, 0, 1, "display available MPIs.");
    row("mpiexec", none, "", 4, 0, 0,
        "don't check mpiexec command against valid mpiexec commands for each MPI version when using Express "
        "Launch syntax");
    row("no-mpi", {"nompi"}, "", 1, 0, 1, "run without MPI support");
    row("openmp-threads", none, "NUMTHREADS", 2, 1, 1, "configure the number of OpenMP threads for the target");
    row("jump-to", none, "FUNCTION|FILE:LINE[:COLUMN]", 2, 0, 0, "");
    row("verbose", none, "", 1, 0, 1, "print extra information before and after an offline job");
}

void TestCommonOptions::optionTable()
{
    CommonParser parser({});
    checkOption(parser);
}

void TestCommonOptions::interactiveOptionTable_data()
{
    addOptionColumns();
    auto row = [](const char *name, const QStringList &aliases, const QString &placeholder, int kind,
                  const QString &help) {
        QTest::newRow(name) << aliases << placeholder << kind << 0 << 1 << help;
    };
    const QStringList none;
    row("config", none, "", 2, "Deprecated. See --system-config and --user-config");
    row("connect", none, "", 1, "Reverse Connect (launch as a server and wait for the GUI to connect)");
    row("once", none, "", 1, "disable new sessions (implies --start)");
    row("plugins", none, "NAME1[,NAME2,...]", 2, "enable the named plugins");
    row("no-queue", {"noqueue"}, "", 1, "disable the queue for this run of Sample");
    row("queue", none, "", 1, "force Sample to use the queue for this run");
    row("silent", {"s"}, "", 1, "don't write unnecessary output to the command line");
    row("source-dirs", none, "PATH1[:PATH2]...", 2, "search for source files in these directories");
    row("start", none, "", 1, "run program immediately");
}

void TestCommonOptions::interactiveOptionTable()
{
    InteractiveParser parser({});
    checkOption(parser);
    // The common options are there as well.
    QVERIFY(parser.findOption("np"));
}

void TestCommonOptions::usageText()
{
    CommonParser parser({});
    const QString text = parser.helpText();
    QVERIFY(text.endsWith(QString("\nPlease report bugs and suggestions to <%1>\n")
                              .arg(QString::fromLatin1(ProductInfo::supportContact))));
    QVERIFY(text.contains("\n  --log=FILE          writes a log to FILE\n"));
    QVERIFY(text.contains("\n  -n, --np, --processes=NUMPROCS\n                      specify the number of MPI "
                          "processes\n"));
    QVERIFY(text.contains("\n  --mpi[=NAME]        run with MPI support. Use implementation NAME if\n"
                          "                      specified. List of available MPI's available with\n"
                          "                      --list-mpis option.\n"));
    QVERIFY(text.contains("  --nompi, --no-mpi   run without MPI support\n"));
    // no-mpi directly follows mpi's entry (three lines), hidden options are left out.
    const int mpi = text.indexOf("  --mpi[=NAME]");
    const int noMpi = text.indexOf("  --nompi, --no-mpi");
    QCOMPARE(text.mid(mpi, noMpi - mpi).count('\n'), 3);
    QVERIFY(!text.contains("--jump-to"));
    QVERIFY(!text.contains("--remote"));

    qputenv("MORVANE__SHOW_INVISIBLE_ARGUMENTS", "1");
    const QString all = parser.helpText();
    qunsetenv("MORVANE__SHOW_INVISIBLE_ARGUMENTS");
    QVERIFY(all.contains("\n  --jump-to=FUNCTION|FILE:LINE[:COLUMN]\n"));
    QVERIFY(all.contains("\n  --remote=HOST:PATH  connect to HOST with Tavik Corveth installed at PATH\n"));

    InteractiveParser interactive({});
    const QString itext = interactive.helpText();
    const int queue = itext.indexOf("\n  --queue ");
    QVERIFY(queue > 0);
    QVERIFY(itext.mid(queue).startsWith("\n  --queue             force Sample to use the queue for this run\n"
                                        "  --noqueue, --no-queue\n"
                                        "                      disable the queue for this run of Sample\n"));
}

void TestCommonOptions::commonCommandLines_data()
{
    addCommandLineColumns();
    using L = QStringList;
    auto ok = [](const char *tag, const L &arguments, const L &facts) {
        QTest::newRow(tag) << arguments << QString() << facts;
    };
    auto bad = [](const char *tag, const L &arguments, const QString &error) {
        QTest::newRow(tag) << arguments << error << L();
    };

    // Values and the program.
    ok("nothing", {}, {"program=", "args=", "express=2", "asked=", "profile=no"});
    ok("program and arguments", {"--np=4", "prog", "a b", "c"},
       {"processes=4", "program=prog", "args='a b' c", "express=2", "asked=|prog|-|a b c"});
    ok("program options belong to the program", {"prog", "--help", "-np", "2"},
       {"program=prog", "args=--help -np 2", "set:help=no", "set:processes=no"});
    ok("double dash hands over option-like words", {"--", "--help"}, {"program=--help", "set:help=no"});
    ok("final double dash still asks nothing of the far side", {"--debug", "--"},
       {"program=", "express=2", "asked=", "set:debug=yes"});
    ok("aliases", {"-V", "--systemconfig", "/s", "--userconfig=/u", "-cleanconfig"},
       {"set:version=yes", "value:system-config=/s", "value:user-config=/u", "set:clean-config=yes"});
    ok("version short form", {"-v"}, {"set:version=yes"});
    ok("mpi without a name", {"--mpi"}, {"mpi=", "set:mpi=yes"});
    ok("mpi with a name", {"--mpi=openmpi"}, {"mpi=openmpi"});
    ok("mpi never takes the next word", {"--mpi", "prog"}, {"mpi=", "program=prog"});
    ok("mpiargs are split", {"--mpiargs=-x 'A B' \"C\\\"D\""}, {"mpirun=-x|A B|C\"D", "express=2"});
    ok("remote host and path", {"--remote=host:/opt/tool"}, {"host=host", "path=/opt/tool", "script="});
    ok("remote with script, empty parts dropped", {"--remote", "host::/opt/tool:/s.sh:extra"},
       {"host=host", "path=/opt/tool", "script=/s.sh"});
    ok("remote host alone", {"--remote=host"}, {"host=host", "path=", "script="});
    ok("single process without mpi", {"--no-mpi", "-n", "1"}, {"processes=1"});
    ok("mpc counts", {"--mpc-task-nb=4", "--mpc-process-nb=2"}, {"value:mpc-task-nb=4"});
    ok("nodes and procs per node", {"--nodes=2", "--procs-per-node", "8", "-np", "16"}, {"processes=16"});
    ok("hidden integer console", {"--console=3"}, {"value:console=3"});

    // Express launch.
    ok("express launch", {"--mpi=impi", "mpirun", "-n", "4", "./a.out", "x y"},
       {"express=1", "launcher=mpirun", "mpirun=-n|4|./a.out|x y", "program=", "args=",
        "asked=impi|mpirun|-|-n 4 ./a.out x y"});
    ok("express launch with forced mpiexec", {"--mpiexec", "mpiexec", "prog"},
       {"express=1", "asked=|mpiexec|force|prog"});
    ok("no-mpi takes the launcher as the program", {"--no-mpi", "mpirun", "-n", "4", "./a.out"},
       {"express=2", "program=mpirun", "args=-n 4 ./a.out", "asked=", "launcher=", "mpirun="});
    ok("older no-mpi spelling", {"-nompi", "srun", "x"}, {"express=2", "program=srun", "asked="});
    ok("profile file", {"run-3.orq"}, {"profile=yes", "program=run-3.orq", "asked=", "express=2"});
    bad("far side refuses", {"refuse-me", "x"}, "far side says no");
    bad("processes with express launch", {"-np", "4", "mpirun", "-n", "4", "a.out"},
        "-np cannot be specified when using Express Launch syntax");
    bad("input before cwd with express launch", {"--cwd=/tmp", "--input=f", "mpirun", "a.out"},
        "--input cannot be specified when using Express Launch syntax");
    bad("manual with express launch", {"--manual", "srun", "a.out"},
        "--manual cannot be specified when using Express Launch syntax");
    bad("mpiargs with express launch", {"--mpiargs=-x", "mpirun", "a.out"},
        "--mpiargs cannot be specified when using Express Launch syntax");

    // Parse errors.
    bad("unknown option", {"--bogus=1"}, "'--bogus=1' is not recognised");
    bad("flag with a value", {"--help=1"}, "--help does not expect a value, received '1'");
    bad("missing value", {"--log"}, "--log is missing a required value");
    bad("integer value", {"--processes=x"}, "--processes requires an integer value");
    bad("remote twice", {"--remote=a:/b", "-remote", "c:/d"}, "incorrect number of arguments to --remote");

    // Ranges.
    bad("no processes", {"-np", "0"}, "-np given a number less than 1");
    // "--n" is neither spelling of the alias n, so the canonical name is echoed.
    bad("negative processes", {"--n=-2"}, "--processes given a number less than 1");
    bad("no nodes", {"--nodes=0"}, "--nodes given a number less than 1");
    bad("negative procs per node", {"--procs-per-node=-3"}, "--procs-per-node given a number less than 1");
    bad("nodes before procs per node", {"--procs-per-node=0", "--nodes=0"}, "--nodes given a number less than 1");
    bad("no threads", {"--openmp-threads=0"}, "--openmp-threads given a number less than 1");

    // Conflicts.
    bad("mpi and no-mpi", {"--mpi", "--no-mpi"}, "both --mpi and --no-mpi are specified");
    bad("mpi and nompi as typed", {"-mpi=x", "-nompi"}, "both -mpi and -nompi are specified");
    bad("mpi and single", {"--mpi=x", "--single"}, "both --mpi and --single are specified");
    bad("single with processes", {"--single", "-n", "4"}, "both --single and -n are specified");
    bad("no-mpi with processes", {"-nompi", "--np=2"}, "both -nompi and --np are specified");
    bad("nodes checked before conflicts", {"--mpi", "--no-mpi", "--nodes=0"}, "--nodes given a number less than 1");

    // MPC counts.
    bad("processes with mpc", {"-n", "2", "--mpc-task-nb=2"},
        "The processes argument should not be used in conjunction with mpc-task-nb or mpc-process-nb");
    bad("zero mpc tasks", {"--mpc-task-nb=0"}, "The number of MPC tasks must be greater than zero");
    bad("negative mpc tasks", {"--mpc-task-nb=-1", "--mpc-process-nb=-1"},
        "The number of MPC tasks must be greater than zero");
    bad("zero mpc processes", {"--mpc-process-nb=0", "--mpc-task-nb=2"},
        "The number of MPC processes must be greater than zero");
    bad("fewer tasks than processes", {"--mpc-task-nb=2", "--mpc-process-nb=3"},
        "The number of MPC tasks can not be less than the number of processes");
    bad("mpc processes alone", {"--mpc-process-nb=3"},
        "The number of MPC tasks can not be less than the number of processes");
}

void TestCommonOptions::commonCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QStringList, facts);

    CommonParser parser(arguments);
    parser.postProcess();
    QCOMPARE(parser.errorText(), error);
    QCOMPARE(parser.hasError(), !error.isEmpty());
    QCOMPARE(parser.validate(), !error.isEmpty());
    checkFacts(parser, facts);
}

void TestCommonOptions::interactiveCommandLines_data()
{
    addCommandLineColumns();
    using L = QStringList;
    auto ok = [](const char *tag, const L &arguments, const L &facts) {
        QTest::newRow(tag) << arguments << QString() << facts;
    };
    auto bad = [](const char *tag, const L &arguments, const QString &error) {
        QTest::newRow(tag) << arguments << error << L();
    };

    ok("plugins collected", {"--plugins=a,,b", "--plugins=c"}, {"plugins=a|b|c", "value:plugins=a,,b"});
    ok("source directories split", {"--source-dirs=/a:/b::/c"}, {"sourcedirs=/a|/b|/c"});
    ok("source directories of several values", {"--source-dirs", "/a:/b", "--source-dirs=/c"},
       {"sourcedirs=/a|/b|/c"});
    ok("remote source directories stay as typed", {"--remote=h:/p", "--source-dirs=/a:/b"}, {"sourcedirs=/a:/b"});
    ok("silent short form", {"-s"}, {"set:silent=yes"});
    ok("older no-queue spelling", {"--noqueue", "--start", "--once"},
       {"set:no-queue=yes", "set:start=yes", "set:once=yes"});
    ok("deprecated config takes a value", {"--config", "old.cfg"}, {"value:config=old.cfg"});
    ok("connect alone", {"--connect", "prog"}, {"set:connect=yes", "program=prog"});
    ok("empty plugin list with express launch", {"--plugins=,", "mpirun", "a.out"}, {"plugins=", "express=1"});

    bad("common checks come first", {"--connect", "--queue", "--np=0"}, "--np given a number less than 1");
    bad("connect with user-config", {"--connect", "--user-config=FILE"},
        "--user-config cannot be specified when using --connect (Reverse Connect)");
    bad("connect with queue", {"--queue", "-connect"}, "--queue cannot be specified when using -connect (Reverse Connect)");
    bad("connect: queue before no-queue", {"--connect", "--no-queue", "--queue"},
        "--queue cannot be specified when using --connect (Reverse Connect)");
    bad("connect with noqueue as typed", {"--connect", "--noqueue"},
        "--noqueue cannot be specified when using --connect (Reverse Connect)");
    bad("connect with cleanconfig", {"--connect", "-cleanconfig"},
        "-cleanconfig cannot be specified when using --connect (Reverse Connect)");
    bad("connect with autoconfig", {"--connect", "--autoconfig"},
        "--autoconfig cannot be specified when using --connect (Reverse Connect)");
    bad("connect with list-metrics", {"--connect", "--list-metrics"},
        "--list-metrics cannot be specified when using --connect (Reverse Connect)");
    bad("connect with list-mpis", {"--connect", "--list-mpis"},
        "--list-mpis cannot be specified when using --connect (Reverse Connect)");
    bad("empty user-config refused while parsing", {"--connect", "--user-config="},
        "--user-config is missing a required value");
    bad("queue and no-queue", {"--queue", "--noqueue"}, "both --queue and --noqueue are specified");
    bad("once with express launch", {"--once", "mpirun", "a.out"},
        "--once cannot be specified when using Express Launch syntax");
    bad("plugins with express launch", {"--plugins=x", "--queue", "mpirun", "a.out"},
        "--plugins cannot be specified when using Express Launch syntax");
    bad("queue with express launch", {"--queue", "mpirun", "a.out"},
        "--queue cannot be specified when using Express Launch syntax");
}

void TestCommonOptions::interactiveCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QStringList, facts);

    InteractiveParser parser(arguments);
    parser.postProcess();
    QCOMPARE(parser.errorText(), error);
    QCOMPARE(parser.validate(), !error.isEmpty());
    checkFacts(parser, facts);
}

void TestCommonOptions::programArgumentsRoundTrip_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain words") << QStringList{"-x", "1", "a=b", "$HOME"} << "-x 1 a=b $HOME";
    QTest::newRow("blank in single quotes") << QStringList{"a b", "c"} << "'a b' c";
    QTest::newRow("tab copied") << QStringList{"a\tb"} << "a\tb";
    QTest::newRow("double quote") << QStringList{"say \"hi\"", "x\"y"} << "'say \"hi\"' 'x\"y'";
    QTest::newRow("single quote") << QStringList{"it's", "don't stop"} << "\"it's\" \"don't stop\"";
    QTest::newRow("both quotes and a dollar") << QStringList{"a'b\"c $d"} << "\"a'b\\\"c \\$d\"";
    QTest::newRow("backslash") << QStringList{"C:\\dir\\", "a\\'b"} << "'C:\\dir\\' \"a\\\\'b\"";
    QTest::newRow("empty word") << QStringList{"", "x"} << "'' x";
    QTest::newRow("line feed") << QStringList{"one\ntwo"} << "'one\ntwo'";
    QTest::newRow("nothing") << QStringList{} << "";
}

void TestCommonOptions::programArgumentsRoundTrip()
{
    QFETCH(QStringList, words);
    CommonParser parser(QStringList{"prog"} + words);
    parser.postProcess();
    QVERIFY(!parser.hasError());
    QTEST(parser.programArguments(), "text");
    QCOMPARE(splitArguments(parser.programArguments()), words);
}

void TestCommonOptions::slotWarning_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("warning");

    QTest::newRow("too few slots") << QStringList{"--nodes=2", "--procs-per-node=2", "--processes=5"}
                                   << "warning: The number of processes (5) doesn't match the number of processes per "
                                      "node (2) and nodes requested (2).\n";
    QTest::newRow("enough slots") << QStringList{"--nodes=2", "--procs-per-node=2", "--processes=4"} << "";
    QTest::newRow("processes not given") << QStringList{"--nodes=1", "--procs-per-node=1"} << "";
    QTest::newRow("large counts do not wrap") << QStringList{"--nodes=65536", "--procs-per-node=65536", "-n", "8"}
                                              << "";
}

void TestCommonOptions::slotWarning()
{
    QFETCH(QStringList, arguments);
    CommonParser parser(arguments);
    const QString written = captureStandardError([&] { parser.postProcess(); });
    QVERIFY(!parser.hasError());
    QTEST(written, "warning");
}

void TestCommonOptions::nodesMessages()
{
    CommonParser common({"--nodes=2"});
    common.postProcess();
    QCOMPARE(common.nodesOptionMessage("Intel MPI"), QString("--nodes is not supported with 'Intel MPI'"));

    InteractiveParser queued({"-nodes=2"});
    queued.postProcess();
    QCOMPARE(queued.nodesOptionMessage("x"), QString("-nodes can only be specified with --queue"));
    InteractiveParser unqueued({"--nodes=2", "-noqueue"});
    unqueued.postProcess();
    QCOMPARE(unqueued.nodesOptionMessage("x"), QString("--nodes can not be specified with -noqueue"));

    // The other checks offered to the tool parsers.
    CommonParser checks({"-np", "2"});
    checks.postProcess();
    checks.checkTargetGiven("processes");
    QCOMPARE(checks.errorText(), QString("-np requested but no target specified"));
    InteractiveParser echo({});
    echo.checkReverseConnectConflict("attach", false);
    QCOMPARE(echo.errorText(), QString("attach cannot be specified when using --connect (Reverse Connect)"));
}

void TestCommonOptions::toolName_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("left");

    const QStringList bin{"corveth.bin"};
    QTest::newRow("separate value") << QStringList() << bin + QStringList{"--tool", "profiler", "prog"} << "profiler"
                                    << bin + QStringList{"prog"};
    QTest::newRow("single dash") << QStringList() << bin + QStringList{"-tool", "debugger"} << "debugger" << bin;
    QTest::newRow("equals form") << QStringList() << bin + QStringList{"x", "-tool=a=b"} << "a=b"
                                 << bin + QStringList{"x"};
    QTest::newRow("last word has no value") << QStringList() << bin + QStringList{"--tool=p", "--tool"} << "p"
                                            << bin + QStringList{"--tool"};
    QTest::newRow("none") << QStringList() << bin + QStringList{"--tools=x"} << "" << bin + QStringList{"--tools=x"};
    QTest::newRow("program arguments are searched too") << QStringList() << QStringList{"prog", "--tool", "t"} << "t"
                                                        << QStringList{"prog"};
    QTest::newRow("list already holding words") << QStringList{"keep", "me"} << QStringList{"--tool", "t", "z"} << "t"
                                                << QStringList{"keep", "me", "z"};
}

void TestCommonOptions::toolName()
{
    QFETCH(QStringList, list);
    QFETCH(QStringList, arguments);
    QTEST(ArgParser::toolNameFromArguments(arguments, &list), "tool");
    QTEST(list, "left");
    QTEST(ArgParser::toolNameFromArguments(arguments), "tool");
}

void TestCommonOptions::launcherPathsAndFiles()
{
    CommonParser parser({"--debug", "results.orq"});
    parser.postProcess();
    QCOMPARE(parser.applicationArguments(&m_tool),
             (QStringList{"/inst/bin/sampletool", "--debug", "results.orq"}));
    QCOMPARE(parser.arguments().first(), QString("/inst/libexec/corveth.bin"));
    QVERIFY(parser.positionalFileName().isEmpty());
    parser.addOpenableExtension("txt");
    parser.addOpenableExtension("orq");
    QCOMPARE(parser.positionalFileName(), QString("results.orq"));

    CommonParser other({"results.ORQ"}, "/opt/LIBEXEC/corveth.bin");
    other.addOpenableExtension("orq");
    other.postProcess();
    QVERIFY(other.positionalFileName().isEmpty());
    QCOMPARE(other.applicationArguments(&m_tool).first(), QString("/opt/LIBEXEC/corveth.bin"));
}

void TestCommonOptions::metricLists()
{
    CommonParser parser({});
    QVERIFY(parser.enabledMetrics().isEmpty());
    QStringList enabled{"cpu"};
    QStringList disabled{"io", "mem"};
    parser.setEnabledMetricsList(&enabled);
    parser.setDisabledMetricsList(&disabled);
    enabled << "gpu";
    QCOMPARE(parser.enabledMetrics(), (QStringList{"cpu", "gpu"}));
    QCOMPARE(parser.disabledMetrics(), (QStringList{"io", "mem"}));
    QVERIFY(!parser.isListMetrics());
    QVERIFY(parser.outputFile().isEmpty());
}

void TestCommonOptions::failedFarCall()
{
    m_portal->failingSlots << "detectExpressLaunch";
    CommonParser parser({"mpirun", "a.out"});
    parser.postProcess();
    QCOMPARE(parser.errorText(), QString("detectExpressLaunch RPC call failed"));
    QVERIFY(parser.programName().isEmpty());
}

void TestCommonOptions::processWideParser()
{
    QVERIFY(!ArgParser::instance());

    QPointer<CommonParser> first = new CommonParser({"--debug"});
    QPointer<ExpressLaunchArgParser> express = first->expressParser();
    QCOMPARE(express->parentParser(), static_cast<ArgParser *>(first.data()));
    ArgParser::setInstance(first);
    QCOMPARE(ArgParser::instance(), static_cast<ArgParser *>(first.data()));
    QVERIFY(qobject_cast<CommonParser *>(ArgParser::instance()));
    QVERIFY(!qobject_cast<InteractiveToolArgParser *>(ArgParser::instance()));

    // Installing the same parser again keeps it alive.
    ArgParser::setInstance(first);
    QVERIFY(first);

    QPointer<InteractiveParser> second = new InteractiveParser({});
    ArgParser::setInstance(second);
    QVERIFY(!first);
    QVERIFY(!express);
    QVERIFY(qobject_cast<InteractiveToolArgParser *>(ArgParser::instance()));

    ArgParser::setInstance(nullptr);
    QVERIFY(!second);
    QVERIFY(!ArgParser::instance());
}

CORVETH_TEST_SERVICES(TestCommonOptions, registerPortalServices();)
CORVETH_TEST_GUILESS_MAIN(TestCommonOptions)
#include "tst_commonoptions.moc"
