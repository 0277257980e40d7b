// The profiler's configuration summary as a table: each case sets up the
// configuration, the command line and the main GUI, and the expected lines
// follow. The sampling-window sentences are a second table.
#include "app/services.h"
#include "common/syscalls.h"
#include "common/texthelpers.h"
#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/orqpreloads.h"
#include "profiler/gui/profilerconfigsummary.h"
#include "profiler/gui/profilertool.h"
#include "profiler/orqargparser.h"
#include "testmain.h"
#include "testsupport.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// Renders the summary as one string so that a failed comparison shows the full text. A second part
// with line breaks spreads over several rows: the perf events come out as "* events = cycles" with
// "instructions" and "branch-misses" on rows of their own. A label that ends in a colon keeps it,
// giving "events: = enabled".
QString linesText(const QList<SummaryLine> &lines)
{
    QStringList rows;
    for (const SummaryLine &line : lines)
        rows << line.first + QStringLiteral(" = ") + line.second;
    return rows.join(QLatin1Char('\n'));
}

} // namespace

// The fixture has two lifetimes. The home folder, the current tool and the emptied PATH hold for
// the whole run, while the configuration and its folder are rebuilt for each data row, so a
// setting made in one row can't reach the next.
class TestProfilerConfigSummary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void lines_data();
    void lines();
    void samplingRange_data();
    void samplingRange();

private:
    // Created in initTestCase and not reset afterwards, so it lasts as long as the test object.
    std::unique_ptr<TemporaryHome> m_home;
    // Stays empty. It replaces PATH, so a search for programs there has nothing to find.
    QTemporaryDir m_noLaunchers;
    // The PATH of the process before initTestCase replaced it; cleanupTestCase writes it back.
    QByteArray m_path;
    // Declared before m_config so that it is destroyed after it: the configuration's file paths
    // point into this folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KyrConfig> m_config;
};

void TestProfilerConfigSummary::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    MorvaneTool::setCurrent(ProfilerTool::instance());
    // The automatic MPI detection finds no launcher, whatever this machine
    // has installed and whoever runs the test.
    QVERIFY(m_noLaunchers.isValid());
    // Must be read before the next statement overwrites the variable.
    m_path = qgetenv("PATH");
    // The environment takes bytes, so the path is converted to the encoding used for file names.
    qputenv("PATH", QFile::encodeName(m_noLaunchers.path()));
}

void TestProfilerConfigSummary::cleanupTestCase()
{
    qputenv("PATH", m_path);
}

// Qt Test runs this before every data row, not once for each test function, so a row starts from a
// new configuration in a new folder.
void TestProfilerConfigSummary::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Neither file exists in the new folder, so there are no stored settings from an earlier row
    // or from the user to read.
    m_config = std::make_unique<KyrConfig>(m_dir->filePath(QStringLiteral("system.conf")),
                                           m_dir->filePath(QStringLiteral("user.conf")));
    // These two values make up the "Profiling = /work/a.out -x 1" line that the rows without
    // express launch expect.
    m_config->setApplicationPath(QStringLiteral("/work/a.out"));
    m_config->setArguments(QStringLiteral("-x 1"));
    // A wrapper variable inherited from the caller's shell would change the MPI wrapper line. The
    // concatenated name is a temporary that lives until the end of the statement, long enough for
    // the call to read its bytes.
    for (const char *prefix : {"KYR_", "ORQ_", "MORVANE_"})
        sc_unsetenv((QByteArray(prefix) + "MPI_WRAPPER").constData());
}

// Runs after a failed row as well, so the environment changes made in lines() are undone even when
// a check there returned early.
void TestProfilerConfigSummary::cleanup()
{
    // Released while its folder still exists; the next init() replaces m_dir.
    m_config.reset();
    for (const char *prefix : {"KYR_", "ORQ_", "MORVANE_"})
        sc_unsetenv((QByteArray(prefix) + "MPI_WRAPPER").constData());
    // Set by the "skip" word. Left in place, it would make the following rows report "not
    // preloading".
    sc_unsetenv("KYR_SKIP_PRELOADS");
}

// The setting column holds words separated by spaces, and lines() has one branch for each:
// openmpi, express, skip, wrapper, window and perf. A word without a branch is silently ignored,
// so a new one has to be added there too.
void TestProfilerConfigSummary::lines_data()
{
    QTest::addColumn<QStringList>("arguments");  // of the command line
    // Plain literals in this column are stored as QString by the stream operator of QTestData, so
    // they match the type that QFETCH asks for.
    QTest::addColumn<QString>("setting");        // what the case sets up
    QTest::addColumn<bool>("withMainGui");
    QTest::addColumn<QString>("expected");

    QTest::newRow("MPI detected automatically") << QStringList{} << QString() << true
                            << "Profiling = /work/a.out -x 1\n"
                               "Morvane sampler = preload\n"
                               "MPI implementation = Auto-Detect (None)";
    // Perf events are set up here on purpose. With the GUI destroyed, both the sampler line and
    // the whole perf block are missing, and what remains comes without it.
    QTest::newRow("main GUI gone") << QStringList{} << "perf" << false
                                   << "Profiling = /work/a.out -x 1\n"
                                      "MPI implementation = Auto-Detect (None)";
    // Each window value prints as it was set, without comparing the two: a start of 5 and a stop
    // of 1 give 5 and 1. The rank list is also repeated as typed.
    QTest::newRow("sampling window, ranks and CUDA")
        << QStringList{} << "window" << true
        << "Profiling = /work/a.out -x 1\n"
           "Morvane sampler = preload\n"
           "Sampler starts after = 5 second(s)\n"
           "Sampler stops after = 1 second(s)\n"
           "Profile selected processes = 0-3,7\n"
           "MPI implementation = Auto-Detect (None)\n"
           "CUDA kernel analysis = Enabled (kernels may be serialized)\n"
           "CUDA transfer analysis = Enabled";
    // The 4 processes come from lines(), while the single node is what the summary reports when no
    // node count has been set. With no wrapper variable in the environment the wrapper is
    // described as JIT compiled.
    QTest::newRow("MPI preloads") << QStringList{} << "openmpi" << true
                                  << "Profiling = /work/a.out -x 1\n"
                                     "Morvane sampler = preload\n"
                                     "MPI enabled = Yes\n"
                                     "* MPI implementation = Open MPI\n"
                                     "* number of processes = 4\n"
                                     "* number of nodes = 1\n"
                                     "* Morvane MPI wrapper = preload (JIT compiled)";
    // The variable that lines() sets has the ORQ_ prefix, yet the expected text names
    // MORVANE_MPI_WRAPPER.
    QTest::newRow("MPI wrapper switch on the far side")
        << QStringList{} << "openmpi wrapper" << true
        << "Profiling = /work/a.out -x 1\n"
           "Morvane sampler = preload\n"
           "MPI enabled = Yes\n"
           "* MPI implementation = Open MPI\n"
           "* number of processes = 4\n"
           "* number of nodes = 1\n"
           "* Morvane MPI wrapper = preload (MORVANE_MPI_WRAPPER set)";
    // One switch has to change two lines, the sampler's and the MPI wrapper's. The second exists
    // only with MPI enabled, hence the openmpi word.
    QTest::newRow("preloads skipped") << QStringList{} << "openmpi skip" << true
                                      << "Profiling = /work/a.out -x 1\n"
                                         "Morvane sampler = not preloading\n"
                                         "MPI enabled = Yes\n"
                                         "* MPI implementation = Open MPI\n"
                                         "* number of processes = 4\n"
                                         "* number of nodes = 1\n"
                                         "* Morvane MPI wrapper = not preloading";
    // The application path and arguments from init() are still set, but the launch command
    // replaces them in the first line. Both preload lines gain the express suffix.
    QTest::newRow("express launch") << QStringList{} << "openmpi express" << true
                                    << "Profiling = mpirun -n 4 a.out\n"
                                       "Morvane sampler = preload (Express Launch)\n"
                                       "MPI enabled = Yes\n"
                                       "* MPI implementation = Open MPI\n"
                                       "* number of processes = 4\n"
                                       "* number of nodes = 1\n"
                                       "* Morvane MPI wrapper = preload (JIT compiled) (Express Launch)";
    // The source string is "cycles; instructions;branch-misses", with a space after only one of
    // the semicolons. The expected rows have no leading space, so this covers both the splitting
    // and the trimming.
    QTest::newRow("perf events") << QStringList{} << "perf" << true
                                 << "Profiling = /work/a.out -x 1\n"
                                    "Morvane sampler = preload\n"
                                    "MPI implementation = Auto-Detect (None)\n"
                                    "Configured Linux perf events: = enabled\n"
                                    "* target host cpu = GenuineIntel-6-55-4\n"
                                    "* configuration flags = optional, nopinned\n"
                                    "* events = cycles\ninstructions\nbranch-misses\n"
                                    "* from file = /work/events.txt";
    // Same setup as the row before, with one more line at the end. It comes from the full
    // specification, which is split at its semicolons in the same way.
    QTest::newRow("perf events with --debug") << QStringList{"--debug"} << "perf" << true
                                              << "Profiling = /work/a.out -x 1\n"
                                                 "Morvane sampler = preload\n"
                                                 "MPI implementation = Auto-Detect (None)\n"
                                                 "Configured Linux perf events: = enabled\n"
                                                 "* target host cpu = GenuineIntel-6-55-4\n"
                                                 "* configuration flags = optional, nopinned\n"
                                                 "* events = cycles\ninstructions\nbranch-misses\n"
                                                 "* from file = /work/events.txt\n"
                                                 "* events (full details) = cycles{0x0}\ninstructions{0x1}";
}

// Builds the inputs in dependency order: configuration and environment first, then the parser,
// then the GUI that takes the parser, and last the summary that takes them all.
void TestProfilerConfigSummary::lines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, setting);
    QFETCH(bool, withMainGui);
    QFETCH(QString, expected);

    // An empty setting gives an empty list, because empty parts are dropped. The checks below
    // compare whole words, so "openmpi wrapper" matches two branches.
    const QStringList settings = setting.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    OrqConfig *orq = m_config->orqConfig();
    QVERIFY(orq);
    // States the starting point openly: rows without the openmpi word expect the "Auto-Detect
    // (None)" line, not the MPI block.
    m_config->setMPIEnabled(false);
    if (settings.contains(QLatin1String("openmpi"))) {
        m_config->setMpiName(QStringLiteral("openmpi"));
        m_config->setMPIEnabled(true);
        m_config->setNumProcesses(4);
    }
    if (settings.contains(QLatin1String("express"))) {
        m_config->setExpressLaunchMode(true);
        // Command and arguments are stored apart and expected joined by spaces, as "mpirun -n 4
        // a.out".
        m_config->launchConfig().setExpressMpiRun(QStringLiteral("mpirun"));
        m_config->launchConfig().setExpressMpiArguments({QStringLiteral("-n"), QStringLiteral("4"), QStringLiteral("a.out")});
    }
    if (settings.contains(QLatin1String("skip")))
        sc_setenv("KYR_SKIP_PRELOADS", "1", 1);
    if (settings.contains(QLatin1String("wrapper")))
        sc_setenv("ORQ_MPI_WRAPPER", "/opt/wrapper.so", 1);
    if (settings.contains(QLatin1String("window"))) {
        orq->setDelayStartSamplingSeconds(5);
        orq->setStopSamplingSeconds(1);
        orq->setSelectedRanks(QStringLiteral("0-3,7"));
        orq->setCudaPcSamplingEnabled(true);
        orq->setCudaMemcpyAnalysisEnabled(true);
    }
    // Left as constructed in rows without the perf word, which expect no perf lines.
    CpuMetricsSummary perf;
    if (settings.contains(QLatin1String("perf"))) {
        perf.fromFile = true;
        perf.source = QStringLiteral("/work/events.txt");
        perf.events = QStringLiteral("cycles; instructions;branch-misses");
        perf.modifiers = QStringLiteral("optional, nopinned");
        perf.fullSpecification = QStringLiteral("cycles{0x0}; instructions{0x1}");
        orq->setTargetHostCpuId(QStringLiteral("GenuineIntel-6-55-4"));
    }

    // The caller owns the parser that the tool returns. The list starts with the program name, so
    // the row's own arguments come second.
    std::unique_ptr<ArgParser> parser(
        ProfilerTool::instance()->createArgParser(QStringList{QStringLiteral("corveth")} + arguments, 0));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorText()));
    QMainWindow window;
    // Declared after the window and the parser it was given, so that it is destroyed before both
    // of them.
    auto gui = std::make_unique<OrqMainGUI>(&window, parser.get());
    // The preloads object has to be a child of the GUI: that is how the lookup below finds it and
    // how it gets deleted. One that already exists is used as it is.
    if (!gui->findChild<OrqPreloads *>())
        new OrqPreloads(gui.get());
    // The facts of a program that is not there: nothing is linked.
    gui->findChild<OrqPreloads *>()->prepare();
    // Built while the GUI still exists, even in the row that goes on without it.
    ProfilerConfigSummary summary(m_config.get(), parser.get(), ProfilerTool::instance(), perf, gui.get(), false);
    // Destroying the GUI between the constructor and lines() checks that the summary notices the
    // loss when it is asked for its lines, not only when it is built.
    if (!withMainGui)
        gui.reset();
    QCOMPARE(linesText(summary.lines()), expected);
}

// The rows vary the flags only; samplingRange() fixes the start at 5 and the stop at 30. A stop
// without a start is worded "first 30s" instead of "from ... to".
void TestProfilerConfigSummary::samplingRange_data()
{
    QTest::addColumn<bool>("hasStart");
    QTest::addColumn<bool>("hasStop");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("running");

    QTest::newRow("window") << true << true << false << "Sampled from 5s to 30s" << "Sampling from 5s to 30s";
    QTest::newRow("start only") << true << false << false << "Sampled from 5s" << "Sampling from 5s";
    QTest::newRow("stop only") << false << true << false << "Sampled first 30s" << "Sampling first 30s";
    // Only the number is bold; the unit stays outside the markup.
    QTest::newRow("stop only, bold") << false << true << true << "Sampled first " + htmlBold("30") + "s"
                                     << "Sampling first " + htmlBold("30") + "s";
    QTest::newRow("window, bold") << true << true << true
                                  << "Sampled from " + htmlBold("5") + "s to " + htmlBold("30") + "s"
                                  << "Sampling from " + htmlBold("5") + "s to " + htmlBold("30") + "s";
    // Bold is requested, but there is no number to apply it to, so the text stays plain.
    QTest::newRow("entire program") << false << false << true << "Sampled entire program"
                                    << "Sampling entire program";
}

void TestProfilerConfigSummary::samplingRange()
{
    QFETCH(bool, hasStart);
    QFETCH(bool, hasStop);
    QFETCH(bool, bold);
    QFETCH(QString, done);
    QFETCH(QString, running);
    // Both numbers are passed whatever the flags say, so the rows with a false flag also check
    // that its number is left out of the sentence.
    QCOMPARE(samplingRangeText(hasStart, 5, hasStop, 30, bold), done);
    QCOMPARE(samplingRangeTextRunning(hasStart, 5, hasStop, 30, bold), running);
}

CORVETH_TEST_SERVICES(TestProfilerConfigSummary, registerProgramServices();)
CORVETH_TEST_MAIN(TestProfilerConfigSummary)
#include "tst_profilerconfigsummary.moc"
