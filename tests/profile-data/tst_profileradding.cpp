// Growing a profile: the summaries kept while samples are added (nodes,
// cores per process, source positions, the flags of what the data holds),
// whole-run metrics, Torsamp tables and the metric errors of the metrics a
// live run did not enable.

#include "profiledatatesting.h"
#include "profiler/data/profile/profilerdata.h"
#include "testmain.h"

#include <QTest>

#include <cmath>

using namespace ProfileDataTesting;

namespace {

// Gives a run that starts at two nodes and, by default, with regions Unknown, so that tests can
// watch both values change as samples arrive.
ProfilerData::GatheredRun runOf(int processes, ProfilerData::HasRegions regions = ProfilerData::HasRegions::Unknown)
{
    ProfilerData::GatheredRun run;
    run.targetProcs = processes;
    run.nodes = 2;
    run.hasRegions = regions;
    return run;
}

// The three nodes differ in what they switch on: the first carries a power metric, the second a
// metric that is not power, the third marks an OpenMP region through its "special" attribute and
// has no metric at all.
const QString raplNode = QStringLiteral("<node function=\"f\" active_cores=\"1\" ac_rapl_power=\"5\"/>");
const QString cyclesNode = QStringLiteral("<node function=\"f\" active_cores=\"1\" ac_cycles=\"5\"/>");
const QString ompNode = QStringLiteral("<node function=\"f._omp_fn.0\" special=\"omp\" active_cores=\"1\"/>");

} // namespace

// Each slot builds its own ProfilerData, adds samples and then reads the summaries. Samples are
// passed with release(), so the test gives up the pointer at the call and must not use it
// afterwards.
class TestProfilerAdding : public QObject
{
    Q_OBJECT

private slots:
    void coresPerProcessAndNodes();
    void profileWithoutProcessesStaysFinite();
    void sourcePositionsOfAllThreeTrees();
    void nodeMetricFlags();
    void regionsOnlyFromUnknown_data();
    void regionsOnlyFromUnknown();
    void threadActivityNeverResets();
    void entryFunctionsFromTheSamples();
    void wholeRunMetricsReplaceWhole();
    void torsampTablesMergeByName();
    void disabledMetricErrors();
    void deepStackTree();
};

// Active and sleeping cores are added up and divided by the profiled ranks, not by the 16
// processes. With ranks 0-3 the windows give (8 + 8) / 4 = 4 and (4 + 0) / 4 = 1, so the sum is 5
// and the mean over two windows 2.5.
void TestProfilerAdding::coresPerProcessAndNodes()
{
    ProfilerData profile(runOf(16));
    // The ranks are set before the first sample because each window's share is divided by the rank
    // count known when it is added.
    profile.setProfiledRanks(QStringLiteral("0-3"));
    QCOMPARE(profile.meanCoresPerProcess(), 0.0); // no windows yet
    profile.addSample(countedSample(8, 8, 8, QString(), QStringLiteral("num_hosts=\"3\"")).release());
    profile.addSample(countedSample(4, 0, 4, QString(), QStringLiteral("num_hosts=\"1\"")).release());
    QCOMPARE(profile.totalCoresPerProcessSum(), 5.0);
    // The run starts at 2 nodes, the first sample raises that to 3, and the second, with one host,
    // leaves it there.
    QCOMPARE(profile.meanCoresPerProcess(), 2.5);
    // The node count rises to the largest host count and never falls.
    QCOMPARE(profile.numNodes(), 3);
}

void TestProfilerAdding::profileWithoutProcessesStaysFinite()
{
    // A profile file without targetProcs: the loading constructor leaves 0
    // processes, and the per-process values still divide by at least one.
    ProfilerData profile;
    profile.addSample(countedSample(8, 0, 2).release());
    profile.addSample(countedSample(6, 2, 2).release());
    // A division by zero processes would give infinity here, and the mean would carry it on.
    QVERIFY(std::isfinite(profile.totalCoresPerProcessSum()));
    // Both windows hold 8 cores, 8 + 0 and 6 + 2, and the divisor is 1, hence 16 in all and a mean
    // of 8.
    QCOMPARE(profile.totalCoresPerProcessSum(), 16.0);
    QCOMPARE(profile.meanCoresPerProcess(), 8.0);
    QVERIFY(profile.hasThreadActivity());
    // The smaller of the two windows covers 95% of two windows.
    QCOMPARE(profile.estimatedCoresPerProcess(), 6);

    // Profiled ranks naming no rank divide by one as well.
    ProfilerData none(runOf(4));
    none.setProfiledRanks(QStringLiteral(","));
    QCOMPARE(none.profiledRankCount(), 0);
    none.addSample(countedSample(3, 0, 1).release());
    // The divisor is 1 and not the 4 processes of the run, which would give 0.75.
    QCOMPARE(none.totalCoresPerProcessSum(), 3.0);
}

// Positions are gathered from the CPU nodes, the "gpu-profile" nodes and the "gpu_mem_psv" nodes
// into one map from file to lines. A walk that skipped one of the trees would lose /src/k.cu or
// /src/c.c.
void TestProfilerAdding::sourcePositionsOfAllThreeTrees()
{
    ProfilerData profile(runOf(4));
    profile.addSample(countedSample(1, 0, 1,
                                    "<node function=\"main\" file=\"/src/m.c\" line=\"10\" active_cores=\"1\">"
                                    "<node function=\"g\" file=\"/src/m.c\" line=\"12\" active_cores=\"1\"/></node>"
                                    "<gpu-profile><node function=\"k\" file=\"/src/k.cu\" line=\"5\"/></gpu-profile>"
                                    "<gpu_mem_psv><node function=\"copy\" file=\"/src/c.c\" line=\"7\"/></gpu_mem_psv>")
                          .release());
    profile.addSample(countedSample(1, 0, 1,
                                    "<node function=\"main\" file=\"/src/m.c\" line=\"12\" active_cores=\"1\"/>")
                          .release());
    QCOMPARE(profile.sourceFiles(),
             (QSet<QString>{QString(), "/src/m.c", "/src/k.cu", "/src/c.c"}));
    QCOMPARE(profile.sourceLinesByFile().value("/src/m.c"), (QSet<int>{10, 12}));
    QCOMPARE(profile.sourceLinesByFile().value("/src/k.cu"), QSet<int>{5});
    QCOMPARE(profile.sourceLinesByFile().value("/src/c.c"), QSet<int>{7});
    // The roots have no frame: the empty text with the line -1.
    QCOMPARE(profile.sourceLinesByFile().value(QString()), QSet<int>{-1});

    // The workflow replaces the set with the backend's file list.
    profile.setSourceFiles({QStringLiteral("/src/only.c")});
    QCOMPARE(profile.sourceFiles(), QSet<QString>{"/src/only.c"});
}

// The flags are raised by the first sample that holds such a metric and stay raised. A cycles
// metric sets the general flag but not the power flag, while a RAPL metric sets the general, RAPL
// and CPU power flags.
void TestProfilerAdding::nodeMetricFlags()
{
    ProfilerData profile(runOf(4));
    profile.addSample(countedSample(1, 0, 1, cyclesNode).release());
    QVERIFY(profile.hasNodeMetrics());
    QVERIFY(!profile.hasRaplPower());
    profile.addSample(countedSample(1, 0, 1, raplNode).release());
    QVERIFY(profile.hasRaplPower());
    QVERIFY(profile.hasCpuPower());
    // A sample without nodes must not clear what earlier samples have set.
    profile.addSample(countedSample(1, 0, 1).release());
    QVERIFY(profile.hasNodeMetrics());
    QVERIFY(profile.hasRaplPower());

    ProfilerData plain(runOf(4));
    // The attribute active_cores is a core count and does not count as a node metric.
    plain.addSample(countedSample(1, 0, 1, "<node function=\"f\" active_cores=\"1\"/>").release());
    QVERIFY(!plain.hasNodeMetrics());
    // A metric at a deep node is found as well.
    plain.addSample(countedSample(1, 0, 1, "<node function=\"f\" active_cores=\"1\">"
                                           "<node function=\"g\" active_cores=\"1\" mt_rapl_power=\"2\"/></node>")
                        .release());
    QVERIFY(plain.hasNodeMetrics());
    QVERIFY(plain.hasRaplPower());
}

void TestProfilerAdding::regionsOnlyFromUnknown_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("after");

    QTest::newRow("unknown becomes yes") << int(ProfilerData::HasRegions::Unknown) << int(ProfilerData::HasRegions::Yes);
    QTest::newRow("no stays no") << int(ProfilerData::HasRegions::No) << int(ProfilerData::HasRegions::No);
    QTest::newRow("yes stays yes") << int(ProfilerData::HasRegions::Yes) << int(ProfilerData::HasRegions::Yes);
}

// The sample without a region comes first to show that the lack of regions proves nothing: Unknown
// stays Unknown and does not become No. The OpenMP node then turns Unknown into Yes, while a given
// No or Yes is kept.
void TestProfilerAdding::regionsOnlyFromUnknown()
{
    QFETCH(int, given);
    // The enum travels through the data table as an int, because QFETCH and QTEST need the exact
    // type of the column; it is cast back here.
    ProfilerData profile(runOf(4, ProfilerData::HasRegions(given)));
    profile.addSample(countedSample(1, 0, 1).release());
    QCOMPARE(int(profile.hasRegions()), given);
    profile.addSample(countedSample(1, 0, 1, ompNode).release());
    QTEST(int(profile.hasRegions()), "after");
    QTEST(int(profile.declaresRegions()), "after");
}

// Thread activity means that some node has more active cores than active main threads. In the
// first sample root and node both stand at 4 of 4, so the flag stays down; in the second, node w
// has 2 against 1 and raises it.
void TestProfilerAdding::threadActivityNeverResets()
{
    ProfilerData profile(runOf(4));
    profile.addSample(countedSample(4, 0, 4, "<node function=\"f\" active_cores=\"4\" active_main_threads=\"4\"/>")
                          .release());
    QVERIFY(!profile.hasThreadActivity());
    // A node below the root with more core samples than main-thread ones.
    profile.addSample(countedSample(4, 0, 4, "<node function=\"f\" active_cores=\"4\" active_main_threads=\"4\">"
                                             "<node function=\"w\" active_cores=\"2\" active_main_threads=\"1\"/>"
                                             "</node>")
                          .release());
    QVERIFY(profile.hasThreadActivity());
    // One core on one main thread shows no threads, yet the flag must survive it.
    profile.addSample(countedSample(1, 0, 1).release());
    QVERIFY(profile.hasThreadActivity());
}

// Both samples contain the same main frame, and the list must hold it once. The node is marked by
// its "special" attribute.
void TestProfilerAdding::entryFunctionsFromTheSamples()
{
    const QString mainAt10 = QStringLiteral("<node function=\"main\" file=\"/src/m.c\" line=\"10\" special=\"main\" "
                                            "active_cores=\"1\"/>");
    ProfilerData profile(runOf(4));
    profile.addSample(countedSample(1, 0, 1, mainAt10).release());
    profile.addSample(countedSample(1, 0, 1, mainAt10).release());
    QCOMPARE(profile.entryFunctions().size(), 1);
    QCOMPARE(profile.entryFunctions().first().function, QStringLiteral("main"));
    QCOMPARE(profile.entryFunctions().first().line, 10);
}

// A second metric of the same name takes the place of the first and is not merged into it. Merging
// would leave a count of 3 here; replacing leaves the single value 5.
void TestProfilerAdding::wholeRunMetricsReplaceWhole()
{
    ProfilerData profile(runOf(4));
    profile.addWholeRunMetric(metricOf(QStringLiteral("runtime_ms"), {10, 20}));
    profile.addWholeRunMetric(metricOf(QStringLiteral("runtime_ms"), {5}));
    QCOMPARE(profile.wholeRunMetric("runtime_ms").count(), quint64(1));
    QCOMPARE(profile.runtimeMs(), quint64(5));

    // A metric without values, or without a name, is dropped.
    ScalarMetric empty;
    // This metric has a valid name but no value. Storing it would wipe out the runtime of 5 ms
    // added before.
    empty.init(0, QStringLiteral("runtime_ms"));
    profile.addWholeRunMetric(empty);
    profile.addWholeRunMetric(ScalarMetric());
    QCOMPARE(profile.wholeRunMetrics().keys(), QStringList{"runtime_ms"});
    QCOMPARE(profile.runtimeMs(), quint64(5));
}

// Tables of one name are merged entry by entry and other names start a table of their own. The
// send position occurs in both late_sender tables, so three incoming entries become two.
void TestProfilerAdding::torsampTablesMergeByName()
{
    ProfilerData profile(runOf(4));
    profile.addTorsampTable(tableOf(QStringLiteral("late_sender"), {"send:/src/p.c:30"}));
    profile.addTorsampTable(tableOf(QStringLiteral("late_sender"), {"recv:/src/p.c:41", "send:/src/p.c:30"}));
    profile.addTorsampTable(tableOf(QStringLiteral("wait"), {"w:/src/w.c:2"}));
    QVERIFY(profile.hasTorsampTables());
    const PositionMetricTables tables = profile.torsampTables();
    QCOMPARE(tables.bundleName(), QStringLiteral("torsamp_position_metric_tables"));
    QCOMPARE(tables.sortedTableNames(), (QStringList{"late_sender", "wait"}));
    QCOMPARE(tables.table("late_sender").entryCount(), 2);
    // Torsamp entries feed the same map of source lines as the samples do, although no sample is
    // added here.
    QCOMPARE(profile.sourceLinesByFile().value("/src/p.c"), (QSet<int>{30, 41}));
    QCOMPARE(profile.sourceLinesByFile().value("/src/w.c"), QSet<int>{2});
}

// Errors are recorded for the metrics that are not enabled, with a reason that depends on who
// turned them off. The metric a.on has no "enabled" element, counts as enabled and gets no record.
void TestProfilerAdding::disabledMetricErrors()
{
    ProfilerData::GatheredRun run = runOf(6);
    run.metricDefinitions = definitionsOf(QStringLiteral("<metric id=\"a.on\"/>"
                                                         "<metric id=\"b.never\"><enabled>never</enabled></metric>"
                                                         "<metric id=\"c.user\"><enabled>default_yes</enabled></metric>"));
    QString error;
    // The user's choice is applied to the definitions before the profile is built from the run, so
    // that c.user is already off when the errors are written.
    QVERIFY2(run.metricDefinitions.disableMetricsByName({QStringLiteral("c.user")}, error), qPrintable(error));
    ProfilerData profile(run);
    profile.addDisabledMetricErrors();
    // A repeated call writes to the same place: each metric still has one error type with the
    // single key 0.
    profile.addDisabledMetricErrors(); // again: the same records

    const ProfileMetricErrors errors = profile.metricErrors();
    QCOMPARE(errors.keys(), (QStringList{"b.never", "c.user"}));
    const struct
    {
        const char *id;
        const char *reason;
    } expected[] = {{"b.never", "Disabled by the configuration"}, {"c.user", "Disabled by the user"}};
    for (const auto &row : expected) {
        const auto &byType = errors.value(QLatin1String(row.id));
        QCOMPARE(byType.keys(), QList<MetricError::ErrorType>{MetricError::METRIC_ERROR});
        QCOMPARE(byType.value(MetricError::METRIC_ERROR).keys(), QList<int>{0});
        const MetricError record = byType.value(MetricError::METRIC_ERROR).value(0);
        QCOMPARE(record.metricId(), QLatin1String(row.id));
        QCOMPARE(record.message(), QLatin1String(row.reason));
        // The error covers the whole run of 6 processes, ranks 0 to 5.
        QCOMPARE(record.rankList().toString(), QStringLiteral("0-5"));
        QCOMPARE(profile.metricErrorText(QLatin1String(row.id)), QLatin1String(row.reason));
    }
}

// The facts to be found sit at the very end of the chain, so a walk that stops early fails the
// checks at the bottom. Reading and freeing the tree have to cope with the same depth.
void TestProfilerAdding::deepStackTree()
{
    // A runaway recursion 10^5 frames deep, main frame at the bottom: the
    // walks of adding a sample keep their place on the heap, not on the
    // call stack.
    const int depth = 100000;
    QString tree;
    // Reserving 8,000,000 characters up front saves most of the regrowth while 100,000 tags are
    // appended.
    tree.reserve(depth * 80);
    // The lines run from 1 to 50 and start again, which is why 50 distinct lines are expected
    // later. Just the last f, at i = 99999, has one main thread for its two cores; all those above
    // have two, so thread activity shows at that depth alone.
    for (int i = 0; i < depth; ++i)
        tree += QStringLiteral("<node function=\"f\" file=\"/src/r.c\" line=\"%1\" active_cores=\"2\" "
                               "active_main_threads=\"%2\">")
                    .arg(i % 50 + 1)
                    .arg(i + 1 < depth ? 2 : 1);
    // The bottom frame alone carries the region mark and the power metric.
    tree += QStringLiteral("<node function=\"main\" file=\"/src/m.c\" line=\"4\" special=\"omp\" "
                           "active_cores=\"1\" ac_rapl_power=\"3\"/>");
    for (int i = 0; i < depth; ++i)
        tree += QStringLiteral("</node>");
    std::unique_ptr<Sample> sample = countedSample(2, 0, 2, tree);
    // countedSample() returns null when the text does not read, and the pointer is handed on
    // below.
    QVERIFY(sample);

    ProfilerData profile(runOf(1));
    profile.addSample(sample.release());
    QCOMPARE(profile.sourceLinesByFile().value("/src/r.c").size(), 50);
    QVERIFY(profile.sourceFiles().contains("/src/m.c"));
    QVERIFY(profile.hasThreadActivity());
    QVERIFY(profile.hasRaplPower());
    // The run began with Unknown, so the mark on the deepest node decides.
    QCOMPARE(profile.hasRegions(), ProfilerData::HasRegions::Yes);
}

CORVETH_TEST_GUILESS_MAIN(TestProfilerAdding)
#include "tst_profileradding.moc"
