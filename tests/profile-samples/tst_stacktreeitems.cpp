// The profiler's stack-tree items: the CPU item's counts, footprints and
// metric attributes in XML, its merge by frame and kind, the adding of
// thread backtraces; the GPU kernel item's hits and stall weights; the
// memory-transfer item's metric elements.

#include "profiler/data/gpuprofilepsvmodelitem.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/scalarmetricspsvmodelitem.h"
#include "sampletesting.h"
#include "testmain.h"

#include <QTest>

using namespace SampleTesting;

class TestStackTreeItems : public QObject
{
    Q_OBJECT

private slots:
    void orqReadWrite_data();
    void orqReadWrite();
    void orqMerge();
    void addThreadBacktrace();
    void addThreadBacktraceErrors_data();
    void addThreadBacktraceErrors();
    void gpuReadWrite_data();
    void gpuReadWrite();
    void scalarMetricsItem();
};

void TestStackTreeItems::orqReadWrite_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("counts");

    const QString frame = QStringLiteral("function=\"f\" file=\"f.c\" line=\"3\" ");
    QTest::newRow("processes stand for active cores and main threads")
        << QStringLiteral("<node %1processes=\"0-3\"/>").arg(frame) << "f[4,0/4,0]";
    QTest::newRow("counts win over processes, missing ones read 0")
        << QStringLiteral("<node %1processes=\"0-3\" active_cores=\"2\"/>").arg(frame) << "f[2,0/0,0]";
    QTest::newRow("all four counts")
        << QStringLiteral("<node %1active_cores=\"5\" sleeping_cores=\"1\" active_main_threads=\"2\" "
                          "sleeping_main_threads=\"3\"/>")
               .arg(frame)
        << "f[5,1/2,3]";
    QTest::newRow("footprints: hexadecimal hash, the later of two wins")
        << QStringLiteral("<node %1active_cores=\"1\"><footprint hash=\"ff\" active_cores=\"9\"/>"
                          "<footprint hash=\"ff\" sleeping_cores=\"2\"/></node>")
               .arg(frame)
        << "f[1,0/0,0]#255=active=0(0) sleeping=2(0)";
    QTest::newRow("metric attributes of both maps")
        << QStringLiteral("<node %1active_cores=\"1\" ac_cycles=\"12\" mt_cycles=\"2.5\" ac_x=\"-3\"/>").arg(frame)
        << "f[1,0/0,0]{ac:cycles=12}{ac:x=-3}{mt:cycles=2.5}";
    QTest::newRow("unknown child skipped, children still read")
        << QStringLiteral("<node %1active_cores=\"2\"><junk><deep/></junk>"
                          "<node function=\"g\" file=\"f.c\" line=\"4\" active_cores=\"1\"/></node>")
               .arg(frame)
        << "f[2,0/0,0](g[1,0/0,0])";
}

void TestStackTreeItems::orqReadWrite()
{
    QFETCH(QString, node);
    QFETCH(QString, counts);
    OrqPSVModelItem root;
    QString error;
    QVERIFY2(readItem(root, QStringLiteral("<tree>%1</tree>").arg(node), &error), qPrintable(error));
    QCOMPARE(root.childCount(), 1);
    QCOMPARE(countsText(*static_cast<OrqPSVModelItem *>(root.child(0))), counts);

    // Written and read back, the tree is the same.
    const QString text = writtenItem(root);
    OrqPSVModelItem again;
    QVERIFY(readItem(again, text));
    QCOMPARE(countsText(again), countsText(root));
    QCOMPARE(writtenItem(again), text);
    if (counts.contains(QLatin1Char('#')))
        QVERIFY(text.contains(QLatin1String("hash=\"ff\"")));
}

void TestStackTreeItems::orqMerge()
{
    // An OpenMP region finds the frame of no kind; a thread kind does not.
    OrqPSVModelItem mine;
    QVERIFY(readItem(mine, QStringLiteral(
        "<tree><node function=\"f\" file=\"f.c\" line=\"3\" special=\"omp\" library=\"liba.so\" active_cores=\"1\" "
        "ac_t=\"18446744073709551615\"/></tree>")));
    OrqPSVModelItem theirs;
    QVERIFY(readItem(theirs, QStringLiteral(
        "<tree><node function=\"f\" file=\"f.c\" line=\"3\" library=\"libb.so\" active_cores=\"2\" ac_t=\"1\">"
        "<footprint hash=\"10\" active_cores=\"1\"/></node>"
        "<node function=\"f\" file=\"f.c\" line=\"3\" special=\"thread\" active_cores=\"4\"/></tree>")));
    mine.merge(&theirs, nullptr);
    QCOMPARE(mine.childCount(), 2);
    auto *merged = static_cast<OrqPSVModelItem *>(mine.child(0));
    QCOMPARE(merged->specialKind(), quint32(OrqSpecialOmp));
    QCOMPARE(merged->library(), QStringLiteral("[multiple libraries]"));
    // The sum of the two unsigned values leaves the unsigned range, so it
    // is taken in double.
    QCOMPARE(countsText(*merged), QStringLiteral("f[3,0/0,0]{ac:t=1.84467440737096e+19}#16=active=1(0) sleeping=0(0)"));
    QCOMPARE(static_cast<OrqPSVModelItem *>(mine.child(1))->specialKind(), quint32(OrqSpecialThread));
}

void TestStackTreeItems::addThreadBacktrace()
{
    OrqPSVModelItem tree;
    const auto a = chain({QStringLiteral("main"), QStringLiteral("work")});
    const auto b = chain({QStringLiteral("main"), QStringLiteral("wait")});
    tree.addThreadBacktrace(a.get(), false, false, 0x20);
    tree.addThreadBacktrace(b.get(), true, false, 0);
    tree.addThreadBacktrace(a.get(), false, true, 0x20);
    QCOMPARE(countsText(tree), QStringLiteral("[1,1/1,0](main[1,1/1,0](work[1,0/1,0]#32=active=1(1) sleeping=0(0) "
                                              "wait[0,1/0,0]))"));
}

void TestStackTreeItems::addThreadBacktraceErrors_data()
{
    QTest::addColumn<QString>("backtrace");
    QTest::addColumn<int>("code");

    QTest::newRow("a chain item with two children")
        << "<tree><node function=\"a\" file=\"f.c\" line=\"1\"/><node function=\"b\" file=\"f.c\" line=\"2\"/></tree>"
        << 21013;
    QTest::newRow("a first frame that is not the target's")
        << "<tree function=\"other\" file=\"g.c\" line=\"7\"/>" << 21015;
    QTest::newRow("a frame without file matches any") << "<tree function=\"other\" line=\"7\"/>" << 0;
}

void TestStackTreeItems::addThreadBacktraceErrors()
{
    QFETCH(QString, backtrace);
    QFETCH(int, code);
    OrqPSVModelItem target(Position(QStringLiteral("main"), QStringLiteral("m.c"), 1, -1, 0), QString());
    OrqPSVModelItem chainRoot;
    QVERIFY(readItem(chainRoot, backtrace));
    // The root of a tree read from an element takes that element's frame.
    QCOMPARE(raisedCode([&] { target.addThreadBacktrace(&chainRoot, false, false, 0); }), code);
    QCOMPARE(target.sampleCounts().activeCores, quint64(code == 0 ? 1 : 0));
}

void TestStackTreeItems::gpuReadWrite_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("written");

    QTest::newRow("without process hits nothing else is read")
        << "<node function=\"k\" kernel-hits=\"3\" special=\"cuda\" sync=\"2\"/>"
        << "<node function=\"k\" process-hits=\"0\" kernel-hits=\"0\"/>";
    QTest::newRow("weights with six significant digits")
        << "<node function=\"k\" process-hits=\"1\" kernel-hits=\"2\" special=\"cuda\" unknown=\"0.125\" "
           "inst_fetch=\"1500000\" dropped=\"0.00001\" invalid_last=\"4\"/>"
        << "<node function=\"k\" process-hits=\"1\" kernel-hits=\"2\" special=\"cuda\" unknown=\"0.125\" "
           "inst_fetch=\"1.5e+06\" dropped=\"1e-05\"/>";
}

void TestStackTreeItems::gpuReadWrite()
{
    QFETCH(QString, node);
    QFETCH(QString, written);
    GpuProfilePSVModelItem root;
    QVERIFY(readItem(root, QStringLiteral("<tree process-hits=\"1\" kernel-hits=\"1\">%1</tree>").arg(node)));
    QCOMPARE(writtenItem(root), QStringLiteral("<tree process-hits=\"1\" kernel-hits=\"1\">%1</tree>").arg(written));

    // Merged with itself, hits and weights double and the kernel stays one node.
    std::unique_ptr<PSVModelItem> copy(root.clone());
    root.merge(copy.get(), nullptr);
    QCOMPARE(root.childCount(), 1);
    auto *kernel = static_cast<GpuProfilePSVModelItem *>(root.child(0));
    GpuProfilePSVModelItem single;
    QVERIFY(readItem(single, QStringLiteral("<tree process-hits=\"1\" kernel-hits=\"1\">%1</tree>").arg(node)));
    auto *one = static_cast<GpuProfilePSVModelItem *>(single.child(0));
    QCOMPARE(kernel->kernelHits(), 2 * one->kernelHits());
    QCOMPARE(kernel->stallReasonCounts().total(), 2 * one->stallReasonCounts().total());
}

void TestStackTreeItems::scalarMetricsItem()
{
    const QString metric = QStringLiteral("<metric name=\"%1\" num=\"1\" min=\"%2\" max=\"%2\" minRank=\"0\" "
                                          "maxRank=\"0\" sum=\"%2\" exact=\"yes\" mean=\"%2\" var=\"0\" M2=\"0\"/>");
    ScalarMetricsPSVModelItem root;
    QString error;
    QVERIFY2(readItem(root, QStringLiteral("<gpu_mem_psv><node function=\"copy\" file=\"c.cu\" line=\"5\">%1<junk/>%2"
                                           "</node></gpu_mem_psv>")
                                .arg(metric.arg(QStringLiteral("bytes"), QStringLiteral("10")),
                                     metric.arg(QStringLiteral("bytes"), QStringLiteral("30"))),
                            &error),
             qPrintable(error));
    QCOMPARE(root.childCount(), 1);
    auto *node = static_cast<ScalarMetricsPSVModelItem *>(root.child(0));
    QCOMPARE(node->scalarMetrics().size(), 1);
    QCOMPARE(node->scalarMetrics().first().max().toString(), QStringLiteral("30"));

    ScalarMetricsPSVModelItem other;
    QVERIFY(readItem(other, QStringLiteral("<gpu_mem_psv><node function=\"copy\" file=\"c.cu\" line=\"5\">%1%2</node>"
                                           "</gpu_mem_psv>")
                                .arg(metric.arg(QStringLiteral("bytes"), QStringLiteral("50")),
                                     metric.arg(QStringLiteral("calls"), QStringLiteral("2")))));
    root.merge(&other, nullptr);
    QCOMPARE(node->scalarMetrics().size(), 2);
    QCOMPARE(node->scalarMetricMap().value(QStringLiteral("bytes")).count(), quint64(2));
    QCOMPARE(node->scalarMetricMap().value(QStringLiteral("bytes")).max().toString(), QStringLiteral("50"));

    // Written and read back, the same metrics stand before the children.
    ScalarMetricsPSVModelItem again;
    QVERIFY(readItem(again, writtenItem(root)));
    QCOMPARE(writtenItem(again), writtenItem(root));
}

CORVETH_TEST_GUILESS_MAIN(TestStackTreeItems)
#include "tst_stacktreeitems.moc"
