// A profile's sample: its XML form read and written back (defaults, trees,
// live threads, unwind errors, metrics, thread backtraces), readers that
// fail, copies, thread metrics beyond the signed range and the histogram
// bin count.

#include "common/envswitches.h"
#include "common/syscalls.h"
#include "sampletesting.h"
#include "testmain.h"

#include <QTest>

using namespace SampleTesting;

namespace {

// What a sample holds, in one line.
QString summary(const Sample &sample)
{
    QStringList parts;
    parts << QStringLiteral("new=%1 hosts=%2 ignore=%3")
                 .arg(sample.newCount())
                 .arg(sample.numHosts())
                 .arg(sample.ignoreSample() ? "yes" : "no");
    QStringList live;
    for (int tid : sample.liveThreads())
        live << QString::number(tid);
    if (!live.isEmpty())
        parts << QStringLiteral("live=") + live.join(QLatin1Char(','));
    const QMap<int, int> errors = sample.unwindErrors();
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        parts << QStringLiteral("unw%1=%2").arg(it.key()).arg(it.value());
    for (const ScalarMetric &metric : sample.metrics())
        parts << QStringLiteral("%1:%2x%3").arg(metric.name(), metric.value().toString()).arg(metric.count());
    for (const auto &[tid, thread] : sample.threadBacktraces()) {
        QStringList metrics;
        for (auto it = thread.metrics().cbegin(); it != thread.metrics().cend(); ++it)
            metrics << QStringLiteral("'%1'=%2").arg(it.key(), it.value().name());
        const ThreadHostInfo host = thread.hostInfo();
        parts << QStringLiteral("t%1:%2@%3/%4/%5/%6/%7 cpu=%8 sleep=%9 fp=%10 %11 %12")
                     .arg(tid)
                     .arg(threadKindToString(thread.kind()), host.host)
                     .arg(host.pid)
                     .arg(host.rank)
                     .arg(host.lcores)
                     .arg(host.rcores)
                     .arg(thread.cputime())
                     .arg(thread.isSleeping() ? "y" : "n")
                     .arg(thread.footprint())
                     .arg(countsText(*thread.tree()), metrics.join(QLatin1Char(',')));
    }
    parts << QStringLiteral("cpu=") + countsText(*sample.cpuTree());
    parts << QStringLiteral("gpu=%1 mem=%2").arg(sample.gpuTree()->childCount()).arg(sample.gpuMemoryTransferTree()->childCount());
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestSample : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void defaultSampleWritesNoChildren();
    void readFailures_data();
    void readFailures();
    void copies();
    void threadMetricRange();
    void histograms();
    void histogramBins_data();
    void histogramBins();
};

void TestSample::roundTrip_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no attributes") << "<sample/>" << "new=0 hosts=0 ignore=no cpu=[0,0/0,0] gpu=0 mem=0";
    QTest::newRow("attributes, root counts and CPU nodes")
        << "<sample new=\"3\" num_hosts=\"2\" ignore_sample=\"true\" active_cores=\"4\">"
           "<footprint hash=\"2\" sleeping_cores=\"1\"/>"
           "<node function=\"main\" file=\"m.c\" line=\"1\" active_cores=\"4\" ac_cycles=\"7\">"
           "<footprint hash=\"1f\" active_cores=\"1\"/></node></sample>"
        << "new=3 hosts=2 ignore=yes cpu=[4,0/0,0]#2=active=0(0) sleeping=1(0)(main[4,0/0,0]{ac:cycles=7}#31=active=1(0) "
           "sleeping=0(0)) gpu=0 mem=0";
    QTest::newRow("ignore_sample is case-sensitive") << "<sample ignore_sample=\"True\"/>"
                                                     << "new=0 hosts=0 ignore=no cpu=[0,0/0,0] gpu=0 mem=0";
    QTest::newRow("GPU trees")
        << "<sample><gpu-profile process-hits=\"1\" kernel-hits=\"1\"><node function=\"k\" process-hits=\"1\" "
           "kernel-hits=\"1\"/></gpu-profile><gpu_mem_psv><node function=\"copy\">" + metricElement("bytes", "8")
               + "</node></gpu_mem_psv></sample>"
        << "new=0 hosts=0 ignore=no cpu=[0,0/0,0] gpu=1 mem=1";
    QTest::newRow("live threads with an empty part")
        << "<sample><live_threads><![CDATA[5,,7]]></live_threads></sample>"
        << "new=0 hosts=0 ignore=no live=0,5,7 cpu=[0,0/0,0] gpu=0 mem=0";
    QTest::newRow("unwind errors: the later count wins, a zero count is not written")
        << "<sample><unw_err code=\"3\" count=\"2\"/><unw_err code=\"3\" count=\"5\"/>"
           "<unw_err code=\"9\" count=\"0\"/></sample>"
        << "new=0 hosts=0 ignore=no unw3=5 unw9=0 cpu=[0,0/0,0] gpu=0 mem=0";
    QTest::newRow("metric names with spaces")
        << "<sample>" + metricElement("L1 misses", "40") + metricElement("cycles", "9") + "</sample>"
        << "new=0 hosts=0 ignore=no L1_misses:40x1 cycles:9x1 cpu=[0,0/0,0] gpu=0 mem=0";
    QTest::newRow("threads: a later tid replaces, unknown kinds are pthreads, metric keys keep spaces")
        << "<sample><thread type=\"main\" tid=\"7\" host=\"a\" cputime=\"1\"/>"
           "<thread type=\"gpu\" tid=\"7\" host=\"n1\" pid=\"99\" rank=\"3\" lcores=\"8\" rcores=\"4\" "
           "cputime=\"250\" sleep=\"yes\" footprint=\"18446744073709551615\">"
           "<node function=\"main\" file=\"m.c\" line=\"1\"><node function=\"poll\" file=\"m.c\" line=\"9\"/></node>"
           + metricElement("L1 misses", "3") + "</thread>"
           "<thread tid=\"2\"/></sample>"
        << "new=0 hosts=0 ignore=no t2:pthread@/0/0/0/0 cpu=0 sleep=n fp=0 [0,0/0,0]  "
           "t7:pthread@n1/99/3/8/4 cpu=250 sleep=y fp=18446744073709551615 [0,0/0,0](main[0,0/0,0](poll[0,0/0,0])) "
           "'L1 misses'=L1_misses cpu=[0,0/0,0] gpu=0 mem=0";
    QTest::newRow("unexpected elements are skipped")
        << "<sample new=\"1\"><future a=\"b\"><inner/></future>" + metricElement("cycles", "2") + "</sample>"
        << "new=1 hosts=0 ignore=no cycles:2x1 cpu=[0,0/0,0] gpu=0 mem=0";
}

void TestSample::roundTrip()
{
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    Sample sample;
    QString error;
    QVERIFY2(readSample(sample, xml, &error), qPrintable(error));
    QCOMPARE(summary(sample), expected);

    const QString written = sample.toXmlString();
    Sample again;
    QVERIFY2(readSample(again, written, &error), qPrintable(error));
    // A count of 0 is not written, so that error is gone after the trip;
    // a thread metric is written under its own name, which has no spaces.
    QCOMPARE(summary(again),
             QString(expected).remove(QStringLiteral(" unw9=0")).replace(QStringLiteral("'L1 misses'"), QStringLiteral("'L1_misses'")));
    QCOMPARE(again.toXmlString(), written);
}

void TestSample::defaultSampleWritesNoChildren()
{
    const Sample sample;
    QCOMPARE(sample.newCount(), -1);
    QCOMPARE(sample.rank(), -1);
    QCOMPARE(sample.toXmlString(), QStringLiteral("<sample new=\"-1\" num_hosts=\"0\" ignore_sample=\"false\"/>"));
}

void TestSample::readFailures_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");

    QTest::newRow("a CPU node whose footprint does not end")
        << "<sample><node function=\"f\"><footprint hash=\"1\">" << "failed to read 'footprint' end element";
    QTest::newRow("a thread whose node fails")
        << "<sample><thread tid=\"4\"><node function=\"f\"><footprint hash=\"1\">"
        << "failed to read 'footprint' end element";
    QTest::newRow("live threads holding an element") << "<sample><live_threads>1<b/></live_threads></sample>" << "";
    QTest::newRow("text that breaks off inside a node")
        << "<sample new=\"1\"><node function=\"main\" active_cores=\"1\"><node function=\"f\"" << "";
    QTest::newRow("text that breaks off between children")
        << "<sample new=\"1\"><node function=\"main\" active_cores=\"1\"/>" << "";
}

void TestSample::readFailures()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);
    Sample sample;
    QString text;
    QVERIFY(!readSample(sample, xml, &text));
    QVERIFY(!text.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(text, error);
}

void TestSample::copies()
{
    Sample sample;
    QVERIFY(readSample(sample, QStringLiteral("<sample new=\"2\" num_hosts=\"1\"><node function=\"main\" "
                                              "active_cores=\"1\"/></sample>")));
    sample.setTag(42);
    sample.addThreadBacktrace(chain({QStringLiteral("main"), QStringLiteral("work")}), 5,
                              ThreadHostInfo{2, 77, 4, 2, QStringLiteral("n1")}, ThreadLabel{QStringLiteral("w"), true},
                              ThreadKind::OpenMP, 300, true);
    sample.setThreadMetric(5, QStringLiteral("cycles"), qint64(12));
    sample.setThreadFootprint(5, 99);

    // The deep copy clones the trees; its backtraces keep all but their
    // metrics and footprints.
    const Sample copy(sample);
    QVERIFY(copy.cpuTree() != sample.cpuTree());
    QCOMPARE(countsText(*copy.cpuTree()), countsText(*sample.cpuTree()));
    QCOMPARE(copy.tag(), qint64(42));
    QVERIFY(copy.threadTree(5) != sample.threadTree(5));
    QCOMPARE(countsText(*copy.threadTree(5)), countsText(*sample.threadTree(5)));
    const ThreadBacktrace &thread = copy.threadBacktraces().at(5);
    QCOMPARE(thread.hostInfo().host, QStringLiteral("n1"));
    QCOMPARE(thread.hostInfo().pid, 77);
    QCOMPARE(thread.kind(), ThreadKind::OpenMP);
    QCOMPARE(thread.cputime(), quint64(300));
    QVERIFY(thread.isSleeping());
    QCOMPARE(thread.label().text, QStringLiteral("w"));
    QVERIFY(thread.metrics().isEmpty());
    QCOMPARE(thread.footprint(), quint64(0));
    QCOMPARE(sample.threadBacktraces().at(5).footprint(), quint64(99));

    // The flag copy shares the trees.
    const Sample shallow(sample, true);
    QCOMPARE(shallow.cpuTree(), sample.cpuTree());
    QCOMPARE(shallow.newCount(), 0);
    QCOMPARE(Sample(sample, false).newCount(), 1);

    // Assignment copies deeply, as the copy constructor does.
    Sample assigned;
    assigned = sample;
    QVERIFY(assigned.cpuTree() != sample.cpuTree());
    QCOMPARE(summary(assigned), summary(copy));
}

void TestSample::threadMetricRange()
{
    Sample sample;
    const quint64 largest = quint64(std::numeric_limits<qint64>::max());
    QCOMPARE(raisedCode([&] { sample.setThreadMetric(1, QStringLiteral("m"), largest); }), 0);
    QCOMPARE(sample.threadBacktraces().at(1).metrics().value(QStringLiteral("m")).value().toString(),
             QString::number(largest));
    QString message;
    QCOMPARE(raisedCode([&] { sample.setThreadMetric(1, QStringLiteral("m"), largest + 1); }, &message), 21006);
    QCOMPARE(message, QStringLiteral("Sample thread metric 'm' value '9223372036854775808' does not fit within qint64"));
}

void TestSample::histograms()
{
    Sample sample;
    QVERIFY(readSample(sample, QStringLiteral("<sample ignore_sample=\"true\">%1%2</sample>")
                                   .arg(metricElement(QStringLiteral("a"), QStringLiteral("5")),
                                        metricElement(QStringLiteral("b"), QStringLiteral("7")))));
    // "a" over the range given, "b" (whose given range is undefined) over
    // its own minimum and maximum.
    sample.initHistograms(4, {{QStringLiteral("a"), {MetricValue(0), MetricValue(8)}},
                              {QStringLiteral("b"), {MetricValue(), MetricValue(9)}}});
    const SampleHistogram histograms = sample.histograms();
    QVERIFY(histograms.ignoreSample());
    QCOMPARE(histograms.histograms().keys(), (QStringList{"a", "b"}));
    const MetricHistogram a = histograms.histograms().value(QStringLiteral("a"));
    QCOMPARE(a.bins().size(), 4);
    QCOMPARE(a.bins().at(2).count, 1);
    QCOMPARE(a.max().toString(), QStringLiteral("8"));
    QCOMPARE(histograms.histograms().value(QStringLiteral("b")).max().toString(), QStringLiteral("7"));

    // Set back: a name the map lacks gets an empty histogram.
    sample.setHistograms({{QStringLiteral("a"), a}});
    QCOMPARE(sample.metrics().value(QStringLiteral("a")).histogram(), a);
    QVERIFY(sample.metrics().value(QStringLiteral("b")).histogram().isEmpty());
}

void TestSample::histogramBins_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("bins");

    QTest::newRow("unset") << QByteArray() << 20;
    QTest::newRow("0") << QByteArray("0") << 20;
    QTest::newRow("-3") << QByteArray("-3") << 20;
    QTest::newRow("not a number") << QByteArray("many") << 20;
    QTest::newRow("64") << QByteArray("64") << 64;
}

void TestSample::histogramBins()
{
    QFETCH(QByteArray, value);
    QFETCH(int, bins);
    const QByteArray name = envSwitchName("SAMPLER_NUM_HISTOGRAM_BINS");
    if (value.isNull())
        sc_unsetenv(name.constData());
    else
        sc_setenv(name.constData(), value.constData(), 1);
    QCOMPARE(numHistogramBins(), bins);
    sc_unsetenv(name.constData());
}

CORVETH_TEST_GUILESS_MAIN(TestSample)
#include "tst_sample.moc"
