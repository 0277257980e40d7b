// The per-core conversion of one host's raw sample (with seeded random
// sources: the cores' threads, the rank filter, a thread of another host,
// the core counts and the switches) and the merge of the converted samples
// of one window from two hosts.

#include "common/envswitches.h"
#include "common/processset.h"
#include "common/syscalls.h"
#include "sampletesting.h"
#include "testmain.h"

#include <QRandomGenerator>
#include <QTest>
#include <QXmlStreamWriter>

#include <memory>

using namespace SampleTesting;

namespace {

// Each row of convert is repeated with the seeds 1 to 16, so its expectations have to hold
// whichever of the two awake threads is drawn first.
constexpr int Seeds = 16;

// Sets a switch (under its first prefix) for one scope; a null value
// unsets it.
class ScopedSwitch
{
public:
    ScopedSwitch(const char *suffix, const QByteArray &value) : m_name(QByteArray("KYR_") + suffix)
    {
        // Null and empty differ here: QByteArray() removes the variable, QByteArray("") sets it to
        // an empty text. coreCount depends on this, as its unset row expects 3 maps and its empty
        // row 2.
        if (value.isNull())
            sc_unsetenv(m_name.constData());
        else
            sc_setenv(m_name.constData(), value.constData(), 1);
    }
    // Unsets the switch instead of bringing back an earlier value. init has cleared the switches
    // before the test, so unset is the state to return to. This also runs when a failed QCOMPARE
    // leaves the test early.
    ~ScopedSwitch() { sc_unsetenv(m_name.constData()); }
    // A copy would unset the variable at its own end, while the scope of the first object still
    // counts on it.
    ScopedSwitch(const ScopedSwitch &) = delete;
    ScopedSwitch &operator=(const ScopedSwitch &) = delete;

private:
    QByteArray m_name;
};

// One line of the table in rawSample. cputime is the weight by which awake threads are drawn for
// cores and by which power is shared among them. cycles differs from thread to thread, so the
// value found on a core tells which thread it got.
struct RawThread
{
    int tid;
    ThreadKind kind;
    int rank;
    QString host;
    quint64 cputime;
    bool sleeping;
    QString leaf;
    qint64 cycles;
};

// One host's raw sample: the main thread and a worker awake, an OpenMP
// thread asleep, four logical and two real cores.
Sample rawSample(const QString &workerHost = QStringLiteral("n1"), quint32 lcores = 4)
{
    // The sleeper has the largest CPU time, 90, so a conversion that weighed sleepers by it, or
    // gave them a part of the power, would not match the expected values. The worker's host is a
    // parameter because hostMismatch has to move that thread to n2.
    const RawThread threads[] = {
        {100, ThreadKind::Main, 0, QStringLiteral("n1"), 50, false, QStringLiteral("compute"), 500},
        {101, ThreadKind::Pthread, 1, workerHost, 30, false, QStringLiteral("worker"), 300},
        {102, ThreadKind::OpenMP, 0, QStringLiteral("n1"), 90, true, QStringLiteral("idle"), 7},
    };
    Sample sample;
    for (const RawThread &t : threads) {
        // Each chain is main with one leaf below it, so after the conversion the threads share the
        // main node and part at their leaves.
        sample.addThreadBacktrace(chain({QStringLiteral("main"), t.leaf}), t.tid,
                                  ThreadHostInfo{t.rank, 4000 + t.rank, lcores, 2, t.host}, ThreadLabel(), t.kind,
                                  t.cputime, t.sleeping);
        sample.setThreadMetric(t.tid, QStringLiteral("cycles"), t.cycles);
    }
    // The footprint belongs to the main thread and appears as #16 on its leaf, compute.
    sample.setThreadFootprint(100, 16);
    // Set so that convert can see the conversion empty this set.
    sample.setLiveThreads({100, 101, 102});
    return sample;
}

// Keeps the order of the maps, which follows the cores: convert takes the last text for the
// sleeper's core.
QStringList cycleValues(const QList<ScalarMetricMap> &maps)
{
    QStringList values;
    for (const ScalarMetricMap &map : maps)
        values << map.value(QStringLiteral("cycles")).value().toString();
    return values;
}

// Joins the metric's mean and the count of merged values. The cycles 500, 300 and 7 give 807 / 3 =
// 269 and so "269x3".
QString metricText(const Sample &sample, const QString &name)
{
    const ScalarMetric metric = sample.metrics().value(name);
    return QStringLiteral("%1x%2").arg(metric.value().toString()).arg(metric.count());
}

// A random host's sample: up to four levels of frames from a few positions
// (siblings at the same position and OpenMP regions beside frames of no
// kind among them), libraries, counts and a footprint here and there.
QString randomSampleText(QRandomGenerator &random)
{
    // The index also sets the line, 1 + index, and the file stays the same, so a function name
    // stands for one position. With four names to draw from, siblings and the two samples of a
    // round meet at equal positions often.
    const char *const functions[] = {"main", "solve", "read", "omp_region"};
    QString text = QStringLiteral("<sample new=\"1\" num_hosts=\"1\" ignore_sample=\"false\" active_cores=\"1\">");
    // The lambda gets itself as its first argument because it cannot name itself while it is being
    // defined. Depths 0 to 3 may have children, depth 4 ends the recursion.
    const auto nodes = [&](const auto &self, int depth) -> QString {
        QString out;
        const int children = depth >= 4 ? 0 : int(random.bounded(4));
        for (int i = 0; i < children; ++i) {
            const int function = int(random.bounded(4));
            // The kind is drawn apart from the function, so "omp_region" may lack it and "main"
            // may have it. About half of the nodes name one of two libraries, which lets the merge
            // meet equal, different and absent ones.
            out += QStringLiteral("<node function=\"%1\" file=\"m.c\" line=\"%2\"%3%4 active_cores=\"%5\" "
                                  "sleeping_main_threads=\"%6\">")
                       .arg(QLatin1String(functions[function]))
                       .arg(1 + function)
                       .arg(random.bounded(3) == 0 ? QStringLiteral(" special=\"omp\"") : QString())
                       .arg(random.bounded(2) ? QStringLiteral(" library=\"lib%1.so\"").arg(random.bounded(2))
                                              : QString())
                       .arg(1 + random.bounded(5))
                       .arg(random.bounded(2));
            // Three possible hashes make it likely that merged nodes share one, so their counts
            // must be added and not just copied.
            if (random.bounded(4) == 0)
                out += QStringLiteral("<footprint hash=\"%1\" active_cores=\"1\"/>").arg(1 + random.bounded(3), 0, 16);
            out += self(self, depth + 1) + QStringLiteral("</node>");
        }
        return out;
    };
    // The outermost draw can give no child at all, so some rounds merge a sample without frames.
    return text + nodes(nodes, 0) + QStringLiteral("</sample>");
}

// The item writes its attributes into the element that is open, so the element has to be started
// here first. Comparing such texts covers whatever the item writes, the order of the children
// included.
QString treeXml(const OrqPSVModelItem &tree)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("tree"));
    tree.writeXml(writer);
    writer.writeEndElement();
    return text;
}

} // namespace

class TestSampleMerge : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void convert_data();
    void convert();
    void choiceIsFairOverSeeds_data();
    void choiceIsFairOverSeeds();
    void hostMismatch_data();
    void hostMismatch();
    void coreCount_data();
    void coreCount();
    void energy_data();
    void energy();
    void mergeTwoHosts();
    void mergeIgnored();
    void mergeAsTheTreesMerge();
};

// Qt Test calls this before each test function and each of its data rows. Switches set in the
// environment of the run, under one of the three prefixes, would otherwise change the core counts
// and the energy metrics that the tests expect.
void TestSampleMerge::init()
{
    for (const char *name : {"KYR_NO_HYPERTHREADING_SUPPORT", "ORQ_NO_HYPERTHREADING_SUPPORT",
                             "MORVANE_NO_HYPERTHREADING_SUPPORT", "KYR_ENERGY_METRIC_LEVEL",
                             "ORQ_ENERGY_METRIC_LEVEL", "MORVANE_ENERGY_METRIC_LEVEL"})
        sc_unsetenv(name);
}

void TestSampleMerge::convert_data()
{
    QTest::addColumn<QString>("ranks");
    // Must be listed in sorted order, as convert sorts the values it finds before comparing.
    QTest::addColumn<QStringList>("awakeValues");
    QTest::addColumn<QString>("sleeperValue");
    // In this notation the brackets hold active cores, sleeping cores / active main threads,
    // sleeping main threads; children follow in parentheses.
    QTest::addColumn<QString>("tree");
    // With all ranks the mean is (500 + 300 + 7) / 3 = 269 over three values. Without the worker
    // it is (500 + 7) / 2 = 253.5 over two.
    QTest::addColumn<QString>("cycles");

    // The two awake threads take the first two cores in either order, the
    // sleeping one the third; the fourth core gets nothing. The main
    // thread counts once more as a main thread.
    QTest::newRow("all ranks")
        << QString() << QStringList{"300", "500"} << "7"
        << "[2,1/1,0](main[2,1/1,0](compute[1,0/1,0]#16=active=1(1) sleeping=0(0) worker[1,0/0,0] idle[0,1/0,0]))"
        << "269x3";
    // The worker of rank 1 uses up its core but counts nowhere.
    QTest::newRow("rank filter")
        << "0" << QStringList{"500"} << "7"
        << "[1,1/1,0](main[1,1/1,0](compute[1,0/1,0]#16=active=1(1) sleeping=0(0) idle[0,1/0,0]))" << "253.5x2";
}

void TestSampleMerge::convert()
{
    QFETCH(QString, ranks);
    QFETCH(QStringList, awakeValues);
    QFETCH(QString, sleeperValue);
    QFETCH(QString, tree);
    QFETCH(QString, cycles);
    for (int seed = 1; seed <= Seeds; ++seed) {
        // Conversion uses up the backtraces, so each seed needs a fresh sample.
        Sample sample = rawSample();
        QRandomGenerator random{quint32(seed)};
        const QList<ScalarMetricMap> maps = sample.convertThreadsToCores(QStringLiteral("n1"), ProcessSet(ranks), random);
        QStringList values = cycleValues(maps);
        QCOMPARE(values.size(), awakeValues.size() + 1);
        // The awake threads get their cores before the sleeper, so its value stands last. It has
        // to be taken off before the sort mixes the positions.
        QCOMPARE(values.takeLast(), sleeperValue);
        // Which awake thread comes first depends on the seed; sorting leaves just the set of
        // chosen threads to compare.
        values.sort();
        QCOMPARE(values, awakeValues);
        QCOMPARE(countsText(*sample.cpuTree()), tree);
        QCOMPARE(metricText(sample, QStringLiteral("cycles")), cycles);
        QVERIFY(!sample.hasThreadBacktraces());
        QVERIFY(sample.liveThreads().empty());
        QCOMPARE(sample.numHosts(), 1);
    }
}

void TestSampleMerge::choiceIsFairOverSeeds_data()
{
    QTest::addColumn<bool>("sleeping");
    QTest::addColumn<QList<quint64>>("cputimes");
    QTest::addColumn<QList<double>>("shares");

    const double third = 1.0 / 3.0;
    // A sleeper weighs 1 whatever its CPU time.
    QTest::newRow("three sleepers") << true << QList<quint64>{90, 5, 0} << QList<double>{third, third, third};
    QTest::newRow("three equal awake threads") << false << QList<quint64>{1, 1, 1}
                                               << QList<double>{third, third, third};
    // The shares are 1/4 and 3/4, so of 600 draws about 150 and 450 are expected, each give or
    // take 60.
    QTest::newRow("weights 1 and 3") << false << QList<quint64>{1, 3} << QList<double>{0.25, 0.75};
    // The idle thread's weight is 0 and leaves the two others with 2/4 each.
    QTest::newRow("a thread without CPU time beside busy ones")
        << false << QList<quint64>{0, 2, 2} << QList<double>{0, 0.5, 0.5};
    // With weights that sum to 0 the first thread is expected to win: it must be chosen at least
    // 540 times out of 600.
    QTest::newRow("no thread has CPU time") << false << QList<quint64>{0, 0} << QList<double>{1, 0};
}

// One core, chosen over many fixed seeds: each thread's count stays within
// a tenth of the seeds of its weight's share (about five standard
// deviations for a fair choice).
void TestSampleMerge::choiceIsFairOverSeeds()
{
    QFETCH(bool, sleeping);
    QFETCH(QList<quint64>, cputimes);
    QFETCH(QList<double>, shares);
    // The seeds are fixed, so the counts are the same in each run and the test cannot fail by
    // chance on one run and pass on the next.
    constexpr int Draws = 600;
    QVector<int> chosen(cputimes.size());
    for (int seed = 1; seed <= Draws; ++seed) {
        Sample sample;
        for (int i = 0; i < cputimes.size(); ++i) {
            sample.addThreadBacktrace(chain({QStringLiteral("main"), QStringLiteral("work")}), 200 + i,
                                      ThreadHostInfo{0, 4000, 1, 1, QStringLiteral("n1")}, ThreadLabel(),
                                      ThreadKind::Pthread, cputimes.at(i), sleeping);
            // The metric is the thread's index, so the value found on the core names the thread
            // that was chosen and can index the counters below.
            sample.setThreadMetric(200 + i, QStringLiteral("cycles"), qint64(i));
        }
        QRandomGenerator random{quint32(seed)};
        const QStringList values =
            cycleValues(sample.convertThreadsToCores(QStringLiteral("n1"), ProcessSet(), random));
        // One logical and one real core leave room for one map, however many threads compete.
        QCOMPARE(values.size(), 1);
        ++chosen[values.first().toInt()];
    }
    for (int i = 0; i < shares.size(); ++i) {
        QVERIFY2(qAbs(chosen.at(i) - shares.at(i) * Draws) <= Draws / 10,
                 qPrintable(QStringLiteral("thread %1 chosen %2 times of %3").arg(i).arg(chosen.at(i)).arg(Draws)));
    }
}

void TestSampleMerge::hostMismatch_data()
{
    // Both rows expect the same error: filtering out rank 1 must not hide that its thread comes
    // from another host.
    QTest::addColumn<QString>("ranks");
    QTest::newRow("all ranks") << QString();
    QTest::newRow("the stranger's rank filtered out") << "0";
}

void TestSampleMerge::hostMismatch()
{
    QFETCH(QString, ranks);
    // The main and the OpenMP thread stay on n1 and the worker moves to n2. The message must name
    // n2, although thread 100 comes first.
    Sample sample = rawSample(QStringLiteral("n2"));
    QRandomGenerator random(7);
    QString message;
    QCOMPARE(raisedCode([&] { sample.convertThreadsToCores(QStringLiteral("server"), ProcessSet(ranks), random); },
                        &message),
             21008);
    QCOMPARE(message, QStringLiteral("Hostname mismatch when converting per-thread data into per-core data.Treeserver "
                                     "running on host 'server'' but thread samples are from 'n2'."));
    // Nothing was consumed.
    QVERIFY(sample.hasThreadBacktraces());
    // A successful conversion sets this to 1, so 0 shows that the failed one stopped before that.
    QCOMPARE(sample.numHosts(), 0);
}

void TestSampleMerge::coreCount_data()
{
    QTest::addColumn<QByteArray>("hyperthreading");
    QTest::addColumn<quint32>("lcores");
    // Three threads on four logical cores fill three maps. On the two real cores the awake threads
    // take both and the sleeper gets none.
    QTest::addColumn<int>("maps");

    QTest::newRow("logical cores") << QByteArray() << 4u << 3;
    for (const char *off : {"0", "no", "OFF", "disable", "Disabled"})
        QTest::addRow("switch %s: logical cores", off) << QByteArray(off) << 4u << 3;
    QTest::newRow("switch 1: real cores") << QByteArray("1") << 4u << 2;
    QTest::newRow("switch empty: real cores") << QByteArray("") << 4u << 2;
    // Zero logical cores give no map, although the sample still reports two real ones.
    QTest::newRow("no logical cores") << QByteArray() << 0u << 0;
}

void TestSampleMerge::coreCount()
{
    QFETCH(QByteArray, hyperthreading);
    QFETCH(quint32, lcores);
    QFETCH(int, maps);
    // Lives until the end of the row, so both conversions below run under the same switch.
    const ScopedSwitch noHyperthreading("NO_HYPERTHREADING_SUPPORT", hyperthreading);
    Sample sample = rawSample(QStringLiteral("n1"), lcores);
    QRandomGenerator random(3);
    QCOMPARE(sample.convertThreadsToCores(QStringLiteral("n1"), ProcessSet(), random).size(), maps);
    QCOMPARE(sample.numHosts(), 1);
    QVERIFY(!sample.hasThreadBacktraces());
    if (maps == 0) {
        // Main threads count even when no core is filled.
        QCOMPARE(countsText(*sample.cpuTree()),
                 QStringLiteral("[0,0/1,0](main[0,0/1,0](compute[0,0/1,0]#16=active=0(1) sleeping=0(0)))"));
    }

    // A sample without backtraces is left alone.
    QVERIFY(sample.convertThreadsToCores(QStringLiteral("n1"), ProcessSet(), random).isEmpty());
    // The second call must not count the host again.
    QCOMPARE(sample.numHosts(), 1);
}

void TestSampleMerge::energy_data()
{
    QTest::addColumn<QByteArray>("level");
    QTest::addColumn<bool>("spread");

    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("function") << QByteArray("function") << true;
    // The level is split at "|", and the empty part between the two bars does no harm. The rows
    // below show that a part must equal "function" exactly, case included.
    QTest::newRow("one part of several") << QByteArray("line||function") << true;
    QTest::newRow("Function") << QByteArray("Function") << false;
    QTest::newRow("functions") << QByteArray("functions") << false;
}

void TestSampleMerge::energy()
{
    QFETCH(QByteArray, level);
    QFETCH(bool, spread);
    const ScopedSwitch energyLevel("ENERGY_METRIC_LEVEL", level);
    Sample sample = rawSample();
    // 80 is the sum of the awake CPU times 50 and 30, so each share equals the thread's own time:
    // 80 * 50 / (50 + 30) = 50. It must be set before the conversion that divides it.
    sample.setMetricValue(QStringLiteral("rapl_power"), MetricValue(80.0));
    QRandomGenerator random(11);
    sample.convertThreadsToCores(QStringLiteral("n1"), ProcessSet(), random);
    // The power divides among the awake threads by CPU time (50 and 30),
    // at their leaves; the main thread's share also counts as main thread.
    const QString tree = spread ? QStringLiteral("[2,1/1,0](main[2,1/1,0](compute[1,0/1,0]{ac:rapl_power=50}"
                                                 "{mt:rapl_power=50}#16=active=1(1) sleeping=0(0) "
                                                 "worker[1,0/0,0]{ac:rapl_power=30} idle[0,1/0,0]))")
                                : QStringLiteral("[2,1/1,0](main[2,1/1,0](compute[1,0/1,0]#16=active=1(1) "
                                                 "sleeping=0(0) worker[1,0/0,0] idle[0,1/0,0]))");
    QCOMPARE(countsText(*sample.cpuTree()), tree);
}

void TestSampleMerge::mergeTwoHosts()
{
    Sample first;
    QVERIFY(readSample(first, QStringLiteral(
        "<sample new=\"1\" num_hosts=\"1\" ignore_sample=\"false\" active_cores=\"2\">"
        "<node function=\"main\" file=\"m.c\" line=\"1\" active_cores=\"2\">"
        "<node function=\"solve\" file=\"m.c\" line=\"5\" active_cores=\"2\"/></node>"
        "<live_threads><![CDATA[1,2]]></live_threads>"
        "<unw_err code=\"3\" count=\"2\"/>%1</sample>").arg(metricElement(QStringLiteral("cycles"), QStringLiteral("10")))));
    Sample second;
    QVERIFY(readSample(second, QStringLiteral(
        "<sample new=\"2\" num_hosts=\"1\" ignore_sample=\"false\" active_cores=\"3\" sleeping_cores=\"1\">"
        "<node function=\"main\" file=\"m.c\" line=\"1\" active_cores=\"3\" sleeping_cores=\"1\">"
        "<node function=\"solve\" file=\"m.c\" line=\"5\" active_cores=\"1\"/>"
        "<node function=\"read\" file=\"io.c\" line=\"8\" sleeping_cores=\"1\"/></node>"
        "<gpu-profile process-hits=\"1\" kernel-hits=\"1\"><node function=\"kern\" process-hits=\"1\" kernel-hits=\"1\"/>"
        "</gpu-profile>"
        "<unw_err code=\"3\" count=\"1\"/><unw_err code=\"5\" count=\"4\"/>%1%2</sample>")
                                  .arg(metricElement(QStringLiteral("cycles"), QStringLiteral("30")),
                                       metricElement(QStringLiteral("flops"), QStringLiteral("4")))));
    // Taken before the merge, to show at the end that the other sample did not change.
    const QString secondBefore = second.toXmlString();

    first.merge(second);
    // main gets 2 + 3 = 5 active cores and solve 2 + 1 = 3. read is new to the first tree and
    // arrives with its one sleeping core.
    QCOMPARE(countsText(*first.cpuTree()),
             QStringLiteral("[5,1/0,0](main[5,1/0,0](solve[3,0/0,0] read[0,1/0,0]))"));
    QCOMPARE(first.gpuTree()->childCount(), 1);
    // Code 3 occurs in both samples, 2 + 1 = 3; code 5 is taken over from the second with its
    // count of 4.
    QCOMPARE(first.unwindErrors(), (QMap<int, int>{{3, 3}, {5, 4}}));
    // The mean of 10 and 30 over two hosts. flops exists in one sample and keeps its count of 1.
    QCOMPARE(metricText(first, QStringLiteral("cycles")), QStringLiteral("20x2"));
    QCOMPARE(metricText(first, QStringLiteral("flops")), QStringLiteral("4x1"));
    QCOMPARE(first.numHosts(), 2);
    // The new counts are added, 1 + 2.
    QCOMPARE(first.newCount(), 3);
    QCOMPARE(first.liveThreads(), (std::set<int>{1, 2}));
    // The other host's sample is read, not changed.
    QCOMPARE(second.toXmlString(), secondBefore);
}

void TestSampleMerge::mergeIgnored()
{
    const QString host = QStringLiteral("<sample new=\"1\" num_hosts=\"1\" ignore_sample=\"%1\" active_cores=\"%2\">"
                                        "<node function=\"main\" active_cores=\"%2\"/>%3</sample>");
    Sample kept;
    QVERIFY(readSample(kept, host.arg("false", "2", metricElement(QStringLiteral("cycles"), QStringLiteral("10")))));
    Sample ignored;
    QVERIFY(readSample(ignored, host.arg("true", "5", QStringLiteral("<thread tid=\"9\" host=\"n3\"/>"))));

    // An ignored other gives only its backtraces.
    Sample target(kept);
    // The five active cores of the ignored sample must not reach the tree, and its host is not
    // counted; thread 9 does come across.
    target.merge(ignored);
    QCOMPARE(countsText(*target.cpuTree()), QStringLiteral("[2,0/0,0](main[2,0/0,0])"));
    QCOMPARE(target.numHosts(), 1);
    QVERIFY(target.hasThread(9));

    // An ignored sample takes over the other's data, and merging into the
    // tree it now shares leaves the other's tree as it was.
    Sample taker(ignored);
    taker.merge(kept);
    QVERIFY(!taker.ignoreSample());
    QCOMPARE(countsText(*taker.cpuTree()), QStringLiteral("[2,0/0,0](main[2,0/0,0])"));
    QCOMPARE(metricText(taker, QStringLiteral("cycles")), QStringLiteral("10x1"));
    // The first merge handed over kept's data, so this one adds 2 + 2 = 4. The taker has to part
    // from the shared tree before it adds, or kept would show 4 as well.
    taker.merge(kept);
    QCOMPARE(countsText(*taker.cpuTree()), QStringLiteral("[4,0/0,0](main[4,0/0,0])"));
    QCOMPARE(countsText(*kept.cpuTree()), QStringLiteral("[2,0/0,0](main[2,0/0,0])"));
}

// The samples' merge copies only what it cannot match; the trees it gives
// are those of the stack trees' own merge of a copy of the other tree.
void TestSampleMerge::mergeAsTheTreesMerge()
{
    // A fixed seed gives the same 300 pairs in each run, so a failing round can be repeated.
    QRandomGenerator random(47);
    for (int round = 0; round < 300; ++round) {
        Sample mine;
        Sample theirs;
        QVERIFY(readSample(mine, randomSampleText(random)));
        QVERIFY(readSample(theirs, randomSampleText(random)));
        const QString theirsBefore = treeXml(*theirs.cpuTree());

        // Has to be copied before mine is merged, so that both ways start from the same tree.
        Sample reference(mine);
        // The tree's merge works on a clone owned here, which keeps theirs whole for the sample
        // merge that follows.
        std::unique_ptr<PSVModelItem> copy(theirs.cpuTree()->clone());
        reference.cpuTree()->merge(copy.get(), nullptr);

        mine.merge(theirs);
        QCOMPARE(treeXml(*mine.cpuTree()), treeXml(*reference.cpuTree()));
        QCOMPARE(treeXml(*theirs.cpuTree()), theirsBefore);
    }
}

CORVETH_TEST_GUILESS_MAIN(TestSampleMerge)
#include "tst_samplemerge.moc"
