// What the views ask of a profile: whole-run metrics (an unknown name is
// reported with code 22002 and answered with an empty metric), metric
// error texts, the cores-per-process guess and its cache, the OpenMP
// thread-count text and the entry functions found in a stack tree.

#include "profiledatatesting.h"
#include "profiler/data/profile/profilerdata.h"
#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QTest>

using namespace ProfileDataTesting;

namespace {

// Only the process count is set; each other field keeps the default of a fresh GatheredRun, so a
// test depends on nothing but the number it passes.
ProfilerData::GatheredRun queriedRun(int processes)
{
    ProfilerData::GatheredRun run;
    run.targetProcs = processes;
    return run;
}

// Windows whose CPU roots count these active cores, all on other threads
// than the main one (so the profile has thread activity).
void addWindows(ProfilerData &profile, const QList<int> &activeCores)
{
    // release() gives up the unique_ptr's hold on the window, so nothing in this helper frees it
    // after the call.
    for (int active : activeCores)
        profile.addSample(countedSample(active, 0, 0).release());
}

QList<int> repeated(int value, int times)
{
    QList<int> values;
    for (int i = 0; i < times; ++i)
        values << value;
    return values;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only supplies the
// rows for the slot of the same name. Each test builds its own ProfilerData, so none depends on
// what another left behind.
class TestProfilerQueries : public QObject
{
    Q_OBJECT

private slots:
    void unknownMetricIsReported();
    void metricLookUps();
    void metricErrorText();
    void estimatedCoresPerProcess_data();
    void estimatedCoresPerProcess();
    void estimateIsCachedUntilASampleIsAdded();
    void ompNumThreadsText_data();
    void ompNumThreadsText();
    void entryFunctions_data();
    void entryFunctions();
};

void TestProfilerQueries::unknownMetricIsReported()
{
    ProfilerData profile(queriedRun(4));
    profile.addWholeRunMetric(metricOf(QStringLiteral("memory"), {3}));
    profile.addWholeRunMetric(metricOf(QStringLiteral("cpu"), {7}));
    QList<QPair<int, QString>> reports;
    // Connected before the first query, since a report emitted earlier would be lost. Sender and
    // receiver share one thread, so the lambda runs during the emit and the list can be checked as
    // soon as the query returns.
    connect(&profile, &ProfilerData::reportException, this, [&reports](Exception *ex) {
        reports.append({ex->firstCode(), ex->messages().value(0)});
    });

    // The answer is a reference even for an unknown name, so a caller gets an object it can read
    // and has to ask isValid() to tell that the metric is missing.
    const ScalarMetric &missing = profile.scalarMetric(QStringLiteral("disk"));
    QVERIFY(!missing.isValid());
    QCOMPARE(missing.count(), quint64(0));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().first, 22002);
    // The names are listed alphabetically, not as added: "memory" went in first but "cpu" leads.
    QCOMPARE(reports.first().second, QStringLiteral("The metric 'disk' is not contained within the profiler data. "
                                                     "Available metrics are: cpu, memory"));

    // A known name reports nothing; the copy query never reports.
    QCOMPARE(profile.scalarMetric(QStringLiteral("cpu")).max().toString(), QStringLiteral("7"));
    QVERIFY(!profile.wholeRunMetric(QStringLiteral("disk")).isValid());
    QCOMPARE(reports.size(), 1);

    // With no metrics at all the text still ends in the colon and one blank. The list already
    // holds the report from above, hence last() rather than first() below.
    ProfilerData empty;
    connect(&empty, &ProfilerData::reportException, this, [&reports](Exception *ex) {
        reports.append({ex->firstCode(), ex->messages().value(0)});
    });
    empty.scalarMetric(QStringLiteral("cpu"));
    QCOMPARE(reports.last().second,
             QStringLiteral("The metric 'cpu' is not contained within the profiler data. Available metrics are: "));
}

void TestProfilerQueries::metricLookUps()
{
    ProfilerData profile(queriedRun(4));
    QCOMPARE(profile.runtimeMs(), quint64(0));
    QVERIFY(!profile.hasMetric(QStringLiteral("runtime_ms")));
    // The run time is the largest of the metric's values: 1500 and 2500 give 2500, not their sum
    // of 4000 or their mean of 2000. Before the metric exists it reads as 0.
    profile.addWholeRunMetric(metricOf(QStringLiteral("runtime_ms"), {1500, 2500}));
    QVERIFY(profile.hasMetric(QStringLiteral("runtime_ms")));
    QVERIFY(profile.hasValidMetric(QStringLiteral("runtime_ms")));
    QVERIFY(!profile.hasValidMetric(QStringLiteral("cpu")));
    QCOMPARE(profile.runtimeMs(), quint64(2500));

    // A window's metric of a name it lacks reads as an empty one, and the
    // window stays without it: a profile looked at is saved as it was.
    profile.addSample(countedSample(1, 0, 1).release());
    QVERIFY(!profile.samples().first()->hasMetric(QStringLiteral("cycles")));
    const ScalarMetric &missing = profile.sampleScalarMetric(0, QStringLiteral("cycles"));
    QVERIFY(!missing.isValid());
    QCOMPARE(missing.count(), quint64(0));
    QVERIFY(missing.min().isUndefined() && missing.mean().isUndefined());
    QVERIFY(!profile.samples().first()->hasMetric(QStringLiteral("cycles")));
}

void TestProfilerQueries::metricErrorText()
{
    ProfilerData profile(queriedRun(4));
    ProfileMetricErrors errors;
    const ProcessSet ranks(0, 4);
    // Errors are keyed by metric name, then type, then id. One text is picked per metric: the
    // MORVANE_METRIC_ERROR entries go before the METRIC_ERROR one, and among them id 3 goes before
    // id 7 although it is inserted later.
    errors["m"][MetricError::METRIC_ERROR][0] = MetricError("m", 0, "type one", ranks, MetricError::METRIC_ERROR);
    errors["m"][MetricError::MORVANE_METRIC_ERROR][7] =
        MetricError("m", 7, "type zero, id seven", ranks, MetricError::MORVANE_METRIC_ERROR);
    errors["m"][MetricError::MORVANE_METRIC_ERROR][3] =
        MetricError("m", 3, "type zero, id three", ranks, MetricError::MORVANE_METRIC_ERROR);
    // The bare operator[] inserts an entry that holds no errors. Its text must be null, just as
    // for a name that was never entered.
    errors["empty"];
    profile.setMetricErrors(errors);
    QCOMPARE(profile.metricErrorText("m"), QStringLiteral("type zero, id three"));
    QVERIFY(profile.metricErrorText("empty").isNull());
    QVERIFY(profile.metricErrorText("other").isNull());
}

void TestProfilerQueries::estimatedCoresPerProcess_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<QList<int>>("activeCores");
    QTest::addColumn<int>("estimate");

    // The parentheses keep the 16 in the list; without them it would be streamed as the value of
    // the next column. Nineteen windows give 4 / 4 = 1 core per process, and the single window of
    // 16, which alone would give 4, must not raise the guess.
    QTest::newRow("19 of 20 windows at one core") << 4 << (repeated(4, 19) << 16) << 1;
    QTest::newRow("19 of 20 windows at two cores") << 4 << (repeated(8, 19) << 16) << 2;
    // 9 cores over 4 processes are 2.25, and the guess goes up to 3 so that no active core is left
    // uncounted.
    QTest::newRow("rounded up") << 4 << repeated(9, 20) << 3;
    // A lone window is not dropped as an outlier: 20 / 4 = 5.
    QTest::newRow("one window") << 4 << QList<int>{20} << 5;
    // A process count of 0 must not end in a division by zero; the 6 cores are answered as if
    // there were one process.
    QTest::newRow("no processes") << 0 << QList<int>{6} << 6;
}

void TestProfilerQueries::estimatedCoresPerProcess()
{
    QFETCH(int, processes);
    QFETCH(QList<int>, activeCores);
    ProfilerData profile(queriedRun(processes));
    addWindows(profile, activeCores);
    // Checked first because a profile without thread activity answers 1 for any windows, which
    // would make the rows meaningless.
    QVERIFY(profile.hasThreadActivity());
    QTEST(profile.estimatedCoresPerProcess(), "estimate");
}

void TestProfilerQueries::estimateIsCachedUntilASampleIsAdded()
{
    // Without thread activity the guess is 1 whatever the windows count.
    ProfilerData mainOnly(queriedRun(1));
    // Here the last argument equals the first, so all 16 cores are on the main thread, in contrast
    // to the windows of addWindows.
    mainOnly.addSample(countedSample(16, 0, 16).release());
    QVERIFY(!mainOnly.hasThreadActivity());
    QCOMPARE(mainOnly.estimatedCoresPerProcess(), 1);

    ProfilerData profile(queriedRun(2));
    // 8 cores over 2 processes give 4, and asking twice must give the same answer. The 40 windows
    // added next count 2 cores each, so 2 / 2 = 1 is right for 40 of 41 windows and the first one
    // becomes the outlier. An estimate kept past addSample would still say 4.
    addWindows(profile, {8});
    QCOMPARE(profile.estimatedCoresPerProcess(), 4);
    QCOMPARE(profile.estimatedCoresPerProcess(), 4);
    addWindows(profile, repeated(2, 40));
    QCOMPARE(profile.estimatedCoresPerProcess(), 1);
}

void TestProfilerQueries::ompNumThreadsText_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("texts"); // any of them

    QTest::newRow("none") << QStringList() << QStringList{"0"};
    QTest::newRow("one") << QStringList{"16"} << QStringList{"16"};
    // The values are held in a set, which has no fixed order, so either order is accepted.
    // Brackets appear only with several values; a single one is shown bare, and none reads as "0".
    QTest::newRow("two") << QStringList{"4", "8"} << QStringList{"[[4], [8]]", "[[8], [4]]"};
}

void TestProfilerQueries::ompNumThreadsText()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, texts);
    ProfilerData::GatheredRun run = queriedRun(1);
    for (const QString &value : values)
        run.ompNumThreadsValues.insert(value);
    const ProfilerData profile(run);
    QVERIFY2(texts.contains(profile.ompNumThreadsText()), qPrintable(profile.ompNumThreadsText()));
}

void TestProfilerQueries::entryFunctions_data()
{
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QStringList>("found");

    // Shared by several rows so that the same function, file and line turn up at different places
    // in a tree.
    const QString mainA = QStringLiteral("<node function=\"main\" file=\"/s/a.c\" line=\"3\" special=\"main\"/>");
    // Both branches reach the same position, which must be listed once.
    QTest::newRow("one position in two branches")
        << "<node function=\"prog\" special=\"program\"><node function=\"x\">" + mainA + "</node>"
               "<node function=\"y\">" + mainA + "</node></node>"
        << QStringList{"main (a.c:3)"};
    QTest::newRow("two positions in order met")
        << mainA + "<node function=\"main\" file=\"/s/b.c\" line=\"9\" special=\"main\"/>"
        << QStringList{"main (a.c:3)", "main (b.c:9)"};
    QTest::newRow("not below a thread root")
        << "<node function=\"t\" special=\"thread\">" + mainA + "</node>" << QStringList();
    QTest::newRow("not below a partial stack")
        << "<node function=\"p\" special=\"partial\">" + mainA + "</node>" << QStringList();
    // The search stops at the first main frame of a branch, so "inner" is not found although it is
    // marked as main too.
    QTest::newRow("not below a main frame")
        << "<node function=\"main\" file=\"/s/a.c\" line=\"3\" special=\"main\">"
               "<node function=\"inner\" file=\"/s/i.c\" line=\"1\" special=\"main\"/></node>"
        << QStringList{"main (a.c:3)"};
    QTest::newRow("a main frame without function or file")
        << "<node special=\"main\"/>" << QStringList();
    // A file alone is enough to be listed. The text shows the file name without its directory, and
    // without a line when none is given.
    QTest::newRow("a main frame with a file only")
        << "<node file=\"/s/c.c\" special=\"main\"/>" << QStringList{"(c.c)"};
}

void TestProfilerQueries::entryFunctions()
{
    QFETCH(QString, tree);
    QFETCH(QStringList, found);
    std::unique_ptr<Sample> sample = countedSample(0, 0, 0, tree);
    QVERIFY(sample);
    ProfilerData profile(queriedRun(1));
    // The same tree is collected twice on purpose: the second pass meets only known positions and
    // must add nothing. The comparison below checks the order as well as the content.
    profile.collectEntryFunctions(sample->cpuTree());
    profile.collectEntryFunctions(sample->cpuTree());
    QStringList texts;
    for (const Position &position : profile.entryFunctions())
        texts << position.toString();
    QCOMPARE(texts, found);
}

// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included after
// it, at the end.
CORVETH_TEST_GUILESS_MAIN(TestProfilerQueries)
#include "tst_profilerqueries.moc"
