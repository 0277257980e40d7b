// The debugger's options against tables of command lines: typed results,
// combinations, errors with their messages and warnings, and the usage
// text. Express launches are recognised through a far launch service
// played by a test portal.
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

#include "app/kyrargparser.h"
#include "common/productversion.h"
#include "common/tasks/taskservices.h"
#include "config/morvanetool.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "portal/sessionlaunch.h"
#include "protocol/objectlooker.h"
#include "remote/remoteservices.h"
#include "sampletool.h"
#include "testmain.h"
#include "testportal.h"

namespace {

// mpirun is a launcher; anything else is a program.
class FakeLaunchImpl : public ObjectLooker
{
    Q_OBJECT
public slots:
    ExpressLaunchDetectionResult detectExpressLaunch(const QString &, const QString &mpirunCommand, bool,
                                                     const QString &, const QString &, const QStringList &)
    {
        return ExpressLaunchDetectionResult(mpirunCommand == "mpirun" ? 2 : 1, QString());
    }
};

const QString ProgramPath = "/inst/libexec/corveth.bin";

QString entries(const QList<ProcTableEntry> &list)
{
    QStringList parts;
    for (const ProcTableEntry &e : list)
        parts << QString("%1@%2:%3:%4:%5:%6")
                     .arg(e.host())
                     .arg(e.pid())
                     .arg(e.parentPid())
                     .arg(e.name())
                     .arg(e.executable().isEmpty() ? "-" : e.executable())
                     .arg(e.index());
    return parts.join(' ');
}

QString ranks(const ProcessSet &set)
{
    QStringList r;
    for (int i : set)
        r << QString::number(i);
    return r.join(',');
}

QString yes(bool b)
{
    return b ? "yes" : "no";
}

// One fact of a processed parser, named by key.
QString fact(const KyrArgParser &p, const QString &key)
{
    if (key == "attach")
        return entries(p.attachProcesses());
    if (key == "attachfile")
        return p.attachFile();
    if (key == "starter")
        return QString::number(p.mpiStarterPid());
    if (key == "job")
        return p.wlmJobId();
    if (key == "allranks")
        return yes(p.attachAllRanks());
    if (key == "ranks")
        return ranks(p.attachRanks());
    if (key == "level")
        return p.memoryDebuggingLevel();
    if (key == "guard")
        return p.guardPages();
    if (key == "memsubset")
        return ranks(p.memorySubset());
    if (key == "threshold")
        return QString::number(p.memoryThreshold());
    if (key == "frames")
        return QString::number(p.offlineFrames());
    if (key == "offline")
        return yes(p.isOffline());
    if (key == "interactive")
        return yes(p.isInteractive());
    if (key == "memdebug")
        return yes(p.isMemoryDebugging());
    if (key == "program")
        return p.programName();
    if (key == "args")
        return p.programArguments();
    if (key == "express")
        return yes(p.isExpressLaunch());
    if (key == "gpuauto")
        return yes(p.isGpuAutoDetect());
    if (key == "attachreq")
        return yes(p.isAttach());
    if (key == "session")
        return p.sessionFile();
    if (key == "breaks")
        return p.breakpointLocations().join('|');
    if (key == "traces")
        return p.tracepointLocations().join('|');
    if (key == "evals")
        return p.evaluateExpressions().join('|');
    if (key == "leaks")
        return QString("%1/%2/%3")
            .arg(p.leakReportTopRanks())
            .arg(p.leakReportTopLocations())
            .arg(p.leakReportTopCallPaths());
    if (key == "snapshot")
        return QString::number(p.snapshotInterval());
    if (key == "flags") {
        QStringList f;
        if (p.isCuda()) f << "cuda";
        if (p.isNoCuda()) f << "no-cuda";
        if (p.isRocm()) f << "rocm";
        if (p.isNoRocm()) f << "no-rocm";
        if (p.isTraceChanges()) f << "trace-changes";
        if (p.isDryRun()) f << "dryrun";
        if (p.isMetaSession()) f << "meta-session";
        if (p.isNoRun()) f << "norun";
        if (p.isSelfDebug()) f << "selfdebug";
        if (p.isSelfAttach()) f << "selfattach";
        if (p.isStart()) f << "start";
        if (p.isNoMpi()) f << "no-mpi";
        return f.join(',');
    }
    return "<unknown key " + key + ">";
}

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

} // namespace

class TestKyrArgParser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void commandLines_data();
    void commandLines();
    void memoryWarning();
    void offlineSyntaxReplacesEarlierError();
    void helpText();
    void hiddenOptionsShownBySwitch();

private:
    TestPortal *m_portal = nullptr;
    SampleTool m_tool = SampleTool("debugger")
                            .withProduct("Tavik Kyr", "Kyr")
                            .withCommand("kyr")
                            .withWork("debug", "debugging")
                            .withOfflineHelp("run offline");
};

void TestKyrArgParser::initTestCase()
{
    m_portal = new TestPortal;
    m_portal->addClass<FakeLaunchImpl>(QString::fromLatin1(SessionLaunch::farClassName));
    m_portal->callInitObjects();
    QVERIFY(m_portal->sessionLaunch());
    Portal::setRemotePortal(m_portal, false);
    MorvaneTool::registerTool(&m_tool);
    MorvaneTool::setCurrent(&m_tool);
}

void TestKyrArgParser::cleanupTestCase()
{
    Portal::setRemotePortal(nullptr, false);
    m_portal->deleteObjects();
    delete m_portal;
}

void TestKyrArgParser::init()
{
    for (const char *prefix : {"KYR_", "ORQ_", "MORVANE_"})
        qunsetenv(QByteArray(prefix).append("_SHOW_INVISIBLE_ARGUMENTS").constData());
}

void TestKyrArgParser::commandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // empty: no error
    QTest::addColumn<QStringList>("facts");

    auto ok = [](const char *name, const QStringList &args, const QStringList &facts) {
        QTest::newRow(name) << args << QString() << facts;
    };
    auto bad = [](const char *name, const QStringList &args, const QString &error,
                  const QStringList &facts = {}) { QTest::newRow(name) << args << error << facts; };

    // Defaults.
    ok("nothing", {},
       {"attach=", "starter=-1", "job=", "allranks=no", "level=", "guard=", "memsubset=", "threshold=0",
        "frames=2147483647", "offline=no", "interactive=yes", "memdebug=no", "flags=", "leaks=0/0/0",
        "snapshot=0", "session=", "attachreq=no", "gpuauto=no"});

    // Attaching.
    ok("attach pairs", {"--attach=node1:1201,1202", "./a.out"},
       {"attach=node1@1201:0:?:-:-6 localhost@1202:0:?:-:-6", "attachreq=yes", "program=./a.out"});
    ok("attach empty host", {"--attach", ":77"}, {"attach=@77:0:?:-:-6"});
    bad("attach three pieces", {"--attach=a:b:1,node2:5"}, "'a:b:1' isn't in the format hostname:pid ",
        {"attach=node2@5:0:?:-:-6"});
    bad("attach bad pid", {"--attach=n:x1"}, "'n:x1' isn't in the format hostname:pid ");
    bad("attach empty part", {"--attach=1,,2"}, "'' isn't in the format hostname:pid ");
    bad("attach twice", {"--attach=1", "-attach=2"}, "'--attach' specified more than once");
    ok("attach file", {"--attach-file", "pids.txt"}, {"attachfile=pids.txt", "attachreq=yes"});
    bad("attach file twice", {"--attach-file=a", "--attach-file=b"}, "attach file specified more than once");
    ok("attach mpi pid", {"--attach-mpi=4711"}, {"starter=4711", "job=", "allranks=yes", "ranks=", "attachreq=yes"});
    ok("attach mpi job with subset", {"--attach-mpi=job.3", "--subset=0-3,8"},
       {"starter=-1", "job=job.3", "allranks=no", "ranks=0,1,2,3,8"});
    ok("subset empty elements skipped", {"--attach-mpi=9", "--subset=,1,,3,"}, {"ranks=1,3", "allranks=no"});
    bad("subset bad range", {"--attach-mpi=9", "--subset=5-3"},
        "\"5-3\" is not an integer MPI rank or range of ranks. Use a list of ranks or ranges with -subset, e.g. "
        "2-8,14,99-1024",
        {"starter=-1", "allranks=no"});
    bad("subset empty", {"--attach-mpi=9", "--subset", ""}, "there's a missing rank list after -subset",
        {"starter=-1"});
    bad("attach mpi empty", {"--attach-mpi", ""}, "there's a missing id after -attach-mpi");
    bad("subset alone", {"--subset=1"}, "--subset cannot be specified without --attach-mpi");
    ok("attach wins over attach mpi", {"--attach=3", "--attach-mpi=4"}, {"attach=localhost@3:0:?:-:-6",
                                                                       "starter=-1"});

    // Memory debugging.
    ok("mem-debug alone", {"--mem-debug"}, {"level=none", "memdebug=yes"});
    ok("mem-debug balanced", {"--mem-debug=balanced"}, {"level=low", "memdebug=yes"});
    ok("mem-debug thorough", {"--mem-debug=thorough"}, {"level=high"});
    ok("mem-debug off beats check-bounds", {"--mem-debug=off", "--check-bounds=before"},
       {"level=off", "guard=check-guard-bottom", "memdebug=no"});
    bad("mem-debug case", {"--mem-debug=Fast"},
        "value 'Fast' for --mem-debug not recognised, expects one of: fast, balanced, thorough, off");
    bad("mem-debug twice", {"--mem-debug=fast", "--mem-debug=low"}, "--mem-debug expects 1 argument, received 2");
    ok("check-bounds before", {"--check-bounds=before"}, {"guard=check-guard-bottom", "memdebug=yes"});
    ok("check-bounds after", {"--check-bounds", "after"}, {"guard=check-guard-top", "memdebug=yes"});
    ok("check-bounds off", {"--check-bounds=off"}, {"guard=off", "memdebug=no"});
    bad("check-bounds bad", {"--check-bounds=middle"},
        "value 'middle' for --check-bounds not recognised, expects one of: before, after, off");
    ok("mem-subset", {"--mem-subset=0-2,7"}, {"memsubset=0,1,2,7", "memdebug=yes"});
    bad("mem-subset empty", {"--mem-subset", ""}, "there's a missing rank list after -mem-subset");
    bad("mem-subset bad", {"--mem-subset=1,x"},
        "\"x\" is not an integer MPI rank or range of ranks. Use a list of ranks or ranges with -mem-subset, e.g. "
        "2-8,14,99-1024",
        {"memsubset="});
    ok("threshold 99", {"--mem-debug-threshold=99"}, {"threshold=99", "memdebug=yes"});
    bad("threshold 0", {"--mem-debug-threshold=0"},
        "invalid --mem-debug-threshold argument '0'; the valid values are integers between 1 and 99 (inclusive)");
    bad("threshold 100", {"--mem-debug-threshold=100"}, "value '100' is too large, the maximum allowed value is 99");
    ok("leak limits", {"--leak-report-top-ranks=3", "--leak-report-top-locations=4",
                       "--leak-report-top-call-paths=5"},
       {"leaks=3/4/5", "memdebug=yes"});
    bad("leak limit zero", {"--leak-report-top-locations=0"},
        "--leak-report-top-locations given a number less than 1");
    ok("memory flag", {"--memory"}, {"memdebug=yes", "level="});

    // Offline.
    ok("offline with program", {"--offline", "./a.out", "x"},
       {"offline=yes", "interactive=no", "program=./a.out", "args=x"});
    ok("offline frames default", {"--offline=yes", "./a.out"}, {"frames=2147483647"});
    ok("offline frames zero", {"--offline-frames=0"}, {"frames=0"});
    ok("offline frames none", {"--offline-frames=none"}, {"frames=0"});
    ok("offline frames all", {"--offline-frames=all"}, {"frames=2147483647"});
    bad("offline frames negative", {"--offline-frames=-1"},
        "invalid --offline-frames argument '-1'; the valid values are 'none', 'all' or a positive integer");
    bad("offline frames text", {"--offline-frames=All"},
        "invalid --offline-frames argument 'All'; the valid values are 'none', 'all' or a positive integer");
    bad("offline frames too large", {"--offline-frames=2147483648"},
        "value '2147483648' for --offline-frames is too large, the maximum allowed value is 2147483647");
    bad("offline old output form", {"--offline", "report.html", "./a.out"},
        "Syntax of --offline has changed, use --output=report.html instead to specify output file");
    bad("offline without target", {"--offline"}, "--offline requested but no target specified");
    ok("output with offline", {"--offline", "-o", "out.txt", "./a.out"}, {"offline=yes"});
    bad("output without offline", {"-o", "out.txt"}, "--output cannot be specified without --offline");
    bad("offline with autoconfig", {"--offline", "--autoconfig", "./a.out"},
        "both --offline and --autoconfig are specified");
    bad("offline with connect", {"--connect", "--offline", "./a.out"},
        "--offline cannot be specified when using --connect (Reverse Connect)");
    ok("snapshot max", {"--offline", "--snapshot-interval=35791", "./a.out"}, {"snapshot=35791"});
    bad("snapshot too large", {"--offline", "--snapshot-interval=35792", "./a.out"},
        "--snapshot-interval given a number greater than 35791");
    ok("snapshot zero without offline", {"--snapshot-interval=0"}, {"snapshot=0"});
    bad("snapshot without offline", {"-snapshot-interval=5"}, "-snapshot-interval can only be used with --offline");

    // GPUs and flags.
    bad("cuda and no-cuda", {"--cuda", "--no-cuda"}, "both --cuda and --no-cuda are specified");
    bad("rocm and no-rocm", {"--rocm", "--no-rocm"}, "both --rocm and --no-rocm are specified");
    bad("cuda and rocm", {"-rocm", "-cuda"}, "cannot use --cuda with --rocm as hybrid GPU debugging not supported");
    ok("flags", {"--cuda", "--no-rocm", "--trace-changes", "--dryrun", "--meta-session", "--norun",
                 "--kyrselfattach"},
       {"flags=cuda,no-rocm,trace-changes,dryrun,meta-session,norun,selfattach"});
    bad("flag with value", {"--norun=1"}, "--norun does not expect a value, received '1'");
    ok("session alias", {"--session", "s1.ses", "--kyrsession=s2.ses"}, {"session=s1.ses"});
    ok("breakpoints and expressions", {"--break-at=main", "--break-at", "a.c:3", "--trace-at=b.c:1,x",
                                       "--evaluate=i; j"},
       {"breaks=main|a.c:3", "traces=b.c:1,x", "evals=i; j"});

    // Self debugging.
    ok("self debug", {"--kyrselfdebug"}, {"flags=selfdebug,start,no-mpi", "program=" + ProgramPath});
    ok("self debug beside attach", {"--kyrselfdebug", "--attach=5"}, {"flags=selfdebug", "program="});

    // Express launch.
    ok("express launch", {"mpirun", "-n", "2", "./a.out"}, {"express=yes", "gpuauto=no"});
    ok("express offline detects gpu", {"--offline", "mpirun", "./a.out"}, {"express=yes", "gpuauto=yes"});
    ok("express offline with cuda", {"--offline", "--cuda", "mpirun", "./a.out"}, {"gpuauto=no"});
    bad("express with attach mpi", {"-attach-mpi=5", "mpirun", "./a.out"},
        "-attach-mpi cannot be specified when using Express Launch syntax");
    bad("express with meta-session", {"--meta-session", "mpirun", "./a.out"},
        "--meta-session cannot be specified when using Express Launch syntax");
}

void TestKyrArgParser::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QStringList, facts);

    KyrArgParser parser(QStringList{ProgramPath} + arguments, 0);
    captureStandardError([&] { parser.postProcess(); });
    QCOMPARE(parser.errorText(), error);
    QCOMPARE(parser.hasError(), !error.isEmpty());
    for (const QString &item : facts) {
        const int equals = item.indexOf('=');
        const QString key = item.left(equals);
        QCOMPARE(key + "=" + fact(parser, key), item);
    }
}

void TestKyrArgParser::memoryWarning()
{
    KyrArgParser parser({ProgramPath, "-memory"}, 0);
    const QString text = captureStandardError([&] { parser.postProcess(); });
    QCOMPARE(text, QString("warning: argument '-memory' is deprecated, use --mem-debug instead\n"));
    QVERIFY(!parser.hasError());
    QVERIFY(parser.isMemoryDebugging());

    KyrArgParser quiet({ProgramPath, "--mem-debug"}, 0);
    QCOMPARE(captureStandardError([&] { quiet.postProcess(); }), QString());
}

void TestKyrArgParser::offlineSyntaxReplacesEarlierError()
{
    KyrArgParser parser({ProgramPath, "--mem-debug=wrong", "--offline", "log.txt", "./a.out"}, 0);
    parser.postProcess();
    QCOMPARE(parser.errorText(),
             QString("Syntax of --offline has changed, use --output=log.txt instead to specify output file"));

    // Only the endings of an output file count, and only for a non-option.
    KyrArgParser other({ProgramPath, "--offline=report.HTML", "./a.out"}, 0);
    other.postProcess();
    QVERIFY2(!other.hasError(), qPrintable(other.errorText()));
}

void TestKyrArgParser::helpText()
{
    KyrArgParser parser({ProgramPath}, 0);
    const QString help = parser.helpText();
    const QString header = KyrArgParser::helpHeaderText();
    // The help shows the header wrapped to the usage width.
    QVERIFY(help.startsWith("\nVersion Information: " + productVersion() + "\n"));
    QVERIFY(help.contains("Start Kyr and use it to select and start an MPI program for debugging.\n"));
    QVERIFY(header.startsWith("\nVersion Information: " + productVersion() + "\nThe build date is "));
    QVERIFY(header.contains("\nUsage: kyr [OPTION...] [PROGRAM [PROGRAM_ARGS]]\n"
                            "       kyr [OPTION...] (mpirun|mpiexec|aprun|...) [MPI_ARGS] PROGRAM [PROGRAM_ARGS]\n"
                            "Start Kyr and use it to select and start an MPI program for debugging.\n\n"));
    // __DATE__ and __TIME__: "Mmm dd yyyy hh:mm:ss".
    const QRegularExpression date("The build date is [A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d\n");
    QVERIFY(date.match(header).hasMatch());

    for (const char *entry : {"-o, --output=FILE", "--session, --kyrsession=FILE",
                              "--mem-debug[=(fast|balanced|thorough|off)]", "--check-bounds=(after|before|off)",
                              "--attach-mpi=(MPI_PID|WLM_ID)",
                              "--attach=[host1:]pid1,[host2:]pid2... [PROGRAM]", "--no-rocm"})
        QVERIFY2(help.contains(entry), entry);
    QVERIFY(help.contains(QRegularExpression("\n *--subset +see --attach-mpi\n")));
    // Within 80 columns, and nothing wraps back to the left: the second
    // usage form continues under its arguments (under "kyr" it would read
    // as a third form), an example under its text.
    const QStringList lines = help.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 80, qPrintable(line));
    const int usage = lines.indexOf(QRegularExpression("^ {7}kyr \\[OPTION\\.\\.\\.\\] \\(mpirun.*"));
    QVERIFY(usage > 0);
    QCOMPARE(lines.value(usage + 1), QStringLiteral("           [PROGRAM_ARGS]"));
    const int example = lines.indexOf(QRegularExpression("^ +main.c:22,5:2:10 +\\.\\.\\. which is first.*"));
    QVERIFY(example > 0);
    const int text = lines.at(example).indexOf(QLatin1String("..."));
    QCOMPARE(lines.at(example + 1).indexOf(QRegularExpression("[^ ]")), text);
    for (const char *hidden : {"--memory ", "--dryrun", "--meta-session", "--kyrselfdebug", "--kyrselfattach"})
        QVERIFY2(!help.contains(hidden), hidden);
    // Sorted by name among the base options.
    QVERIFY(help.indexOf("--attach=") < help.indexOf("--cuda"));
    QVERIFY(help.indexOf("--cuda") < help.indexOf("--debug"));
}

void TestKyrArgParser::hiddenOptionsShownBySwitch()
{
    qputenv("MORVANE__SHOW_INVISIBLE_ARGUMENTS", "1");
    KyrArgParser parser({ProgramPath}, 0);
    const QString help = parser.helpText();
    qunsetenv("MORVANE__SHOW_INVISIBLE_ARGUMENTS");
    for (const char *hidden : {"--memory", "--dryrun", "--meta-session", "--kyrselfdebug", "--kyrselfattach"})
        QVERIFY2(help.contains(hidden), hidden);
}

CORVETH_TEST_SERVICES(TestKyrArgParser, registerPortalServices(); registerRemoteServices(); registerLaunchServices(); registerTaskServices(); registerGuiServices();)
CORVETH_TEST_MAIN(TestKyrArgParser)
#include "tst_kyrargparser.moc"
