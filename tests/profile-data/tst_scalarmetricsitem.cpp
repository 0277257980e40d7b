// The stack-tree item of GPU memory transfers: its XML form inside a
// sample's "gpu_mem_psv" element written and read back, the reads that
// skip, replace or fail (with the failing child dropped and the first
// message kept), merging and combining metric maps, clones, the largest
// metric count and the debugging text; and a tree nested 10^5 levels deep
// read and counted on a thread with a small stack.

#include "profiler/data/scalarmetricspsvmodelitem.h"
#include "testmain.h"

#include <QTest>
#include <QThread>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>

namespace {

ScalarMetric metric(const QString &name, qint64 value, int rank = 0)
{
    return ScalarMetric(rank, name, MetricValue(value));
}

QString metricXml(const ScalarMetric &metric)
{
    // Written inside "<w>", which closes the empty element the writer leaves
    // open, and cut out again.
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("w"));
    metric.writeXml(writer);
    writer.writeEndElement();
    return text.mid(3, text.size() - 7);
}

// The tree written inside a "gpu_mem_psv" element.
QString written(const ScalarMetricsPSVModelItem &root)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("gpu_mem_psv"));
    root.writeXml(writer);
    writer.writeEndElement();
    return text;
}

bool read(ScalarMetricsPSVModelItem &root, const QString &text, QString *error = nullptr)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    return root.readXml(reader, error);
}

// "function{name:count,...}(children)" of a subtree.
QString shape(const PSVModelItem *item)
{
    QStringList metrics;
    if (const auto *scalar = dynamic_cast<const ScalarMetricsPSVModelItem *>(item)) {
        for (const ScalarMetric &m : scalar->scalarMetrics())
            metrics << QStringLiteral("%1:%2").arg(m.name()).arg(m.count());
    }
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << shape(item->child(i));
    QString text = item->position().function + QLatin1Char('{') + metrics.join(QLatin1Char(',')) + QLatin1Char('}');
    if (!children.isEmpty())
        text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    return text;
}

void runWithSmallStack(const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(512 * 1024);
    thread->start();
    QVERIFY(thread->wait(120000));
}

} // namespace

class TestScalarMetricsItem : public QObject
{
    Q_OBJECT

private slots:
    void writesAndReadsBack();
    void reading_data();
    void reading();
    void mergeCombineAndClone();
    void maxMetricCountAndDump();
    void deepTreeIsReadWithoutRecursion();
};

void TestScalarMetricsItem::writesAndReadsBack()
{
    // The root writes no frame attributes; metrics come in name order before
    // the children; a node without metrics or children keeps its attributes.
    ScalarMetricsPSVModelItem root(Position(), QStringLiteral("libcudart.so"),
                                   {metric("orq_gpu_mem_time", 2), metric("orq_gpu_mem_bytes", 8)});
    root.setSpecial(OrqSpecialProgram);
    auto *copy = new ScalarMetricsPSVModelItem(&root, Position("cudaMemcpy", "copy.cu", 12, -1, 0x40),
                                               QStringLiteral("libcuda.so"), {metric("orq_gpu_mem_calls", 3)});
    copy->setMergeIgnoresAddress(false);
    new ScalarMetricsPSVModelItem(copy, Position("inner", "", 0, -1, 0), QString());

    const QString expected =
        QStringLiteral("<gpu_mem_psv special=\"program\" library=\"libcudart.so\">%1%2"
                       "<node function=\"cudaMemcpy\" file=\"copy.cu\" line=\"12\" address=\"64\" "
                       "merge_ignores_address=\"no\" library=\"libcuda.so\">%3<node function=\"inner\"/></node>"
                       "</gpu_mem_psv>")
            .arg(metricXml(metric("orq_gpu_mem_bytes", 8)), metricXml(metric("orq_gpu_mem_time", 2)),
                 metricXml(metric("orq_gpu_mem_calls", 3)));
    QCOMPARE(written(root), expected);

    ScalarMetricsPSVModelItem again;
    QString error;
    QVERIFY2(read(again, expected, &error), qPrintable(error));
    QCOMPARE(written(again), expected);
    QCOMPARE(again.specialKind(), quint32(OrqSpecialProgram));
    QCOMPARE(static_cast<ScalarMetricsPSVModelItem *>(again.child(0))->library(), QStringLiteral("libcuda.so"));
    QCOMPARE(again.scalarMetrics().first().sum().toString(), QStringLiteral("8"));
}

void TestScalarMetricsItem::reading_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("tree");

    const QString one = metricXml(metric("bytes", 1));
    const QString two = metricXml(metric("bytes", 2));
    const QString calls = metricXml(metric("calls", 5));
    QTest::newRow("same name twice: the second stands")
        << QStringLiteral("<gpu_mem_psv><node function=\"a\">%1%2</node></gpu_mem_psv>").arg(one, two) << true
        << QString() << "{}(a{bytes:1})";
    QTest::newRow("other element between metrics is skipped")
        << QStringLiteral("<gpu_mem_psv>%1<junk><deep/></junk>%2</gpu_mem_psv>").arg(one, calls) << true << QString()
        << "{bytes:1,calls:1}";
    QTest::newRow("empty node") << QStringLiteral("<gpu_mem_psv><node function=\"a\"/></gpu_mem_psv>") << true
                                << QString() << "{}(a{})";
    // A failing child goes with all below it; what was read before stays.
    QTest::newRow("metric that breaks off")
        << QStringLiteral("<gpu_mem_psv>%1<node function=\"a\"/><node function=\"b\">"
                          "<metric name=\"x\" num=\"0\"><open></metric></node></gpu_mem_psv>")
               .arg(calls)
        << false << "failed to read 'metric' end element" << "{calls:1}(a{})";
    QTest::newRow("other element that breaks off")
        << QStringLiteral("<gpu_mem_psv>%1<junk><open></junk></gpu_mem_psv>").arg(calls) << false
        << "failed to read junk end element" << "{calls:1}";
}

void TestScalarMetricsItem::reading()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, tree);
    // The map starts empty, whatever the item held.
    ScalarMetricsPSVModelItem root(Position(), {metric("stale", 9)});
    QString readError;
    QCOMPARE(read(root, xml, &readError), ok);
    QCOMPARE(readError, error);
    QCOMPARE(shape(&root), tree);
}

void TestScalarMetricsItem::mergeCombineAndClone()
{
    // From a list: a later metric of one name replaces the earlier one.
    ScalarMetricsPSVModelItem mine(Position("f", "f.cu", 1, -1, 0),
                                   {metric("bytes", 4), metric("bytes", 10, 1), metric("time", 1)});
    QCOMPARE(mine.scalarMetricMap().value("bytes").sum().toString(), QStringLiteral("10"));
    QVERIFY(!mine.isPlainItem());

    // Merging: equal names combine their statistics, new names are copied.
    ScalarMetricsPSVModelItem other(Position("f", "f.cu", 1, -1, 0), {metric("bytes", 2, 3), metric("calls", 7)});
    mine.merge(&other, nullptr);
    const ScalarMetric bytes = mine.scalarMetricMap().value("bytes");
    QCOMPARE(bytes.count(), quint64(2));
    QCOMPARE(bytes.sum().toString(), QStringLiteral("12"));
    QCOMPARE(bytes.min().toString(), QStringLiteral("2"));
    QCOMPARE(bytes.minRank(), 3);
    QCOMPARE(bytes.max().toString(), QStringLiteral("10"));
    QCOMPARE(bytes.maxRank(), 1);
    QCOMPARE(mine.scalarMetricMap().value("calls"), metric("calls", 7));
    QCOMPARE(other.scalarMetricMap().value("bytes").count(), quint64(1));

    // Combining: the function's result replaces a present key.
    ScalarMetricMap extra;
    extra.insert("time", metric("time", 5));
    extra.insert("hits", metric("hits", 1));
    mine.combineScalarMetrics(extra, [](ScalarMetric &result, const ScalarMetric &a, const ScalarMetric &b) {
        result = metric(a.name(), a.sum().toInt64() * 100 + b.sum().toInt64());
    });
    QCOMPARE(mine.scalarMetricMap().value("time").sum().toString(), QStringLiteral("105"));
    QCOMPARE(mine.scalarMetricMap().value("hits"), metric("hits", 1));
    QCOMPARE(mine.scalarMetricMap().keys(), (QStringList{"bytes", "calls", "hits", "time"}));

    // A clone copies the frame, kind, library and children, and is a plain
    // scalar-metric item even when cloned from a child of another class.
    ScalarMetricsPSVModelItem parent(Position(), QStringLiteral("lib.so"), {metric("bytes", 1)});
    parent.setSpecial(OrqSpecialMain);
    new ScalarMetricsPSVModelItem(&parent, Position("g", "g.cu", 2, -1, 0), {metric("calls", 2)});
    std::unique_ptr<PSVModelItem> clone(parent.clone());
    auto *scalarClone = dynamic_cast<ScalarMetricsPSVModelItem *>(clone.get());
    QVERIFY(scalarClone);
    QCOMPARE(written(*scalarClone), written(parent));
    QCOMPARE(scalarClone->specialKind(), quint32(OrqSpecialMain));
}

void TestScalarMetricsItem::maxMetricCountAndDump()
{
    ScalarMetric twice = metric("bytes", 1);
    twice.merge(metric("bytes", 3));
    ScalarMetricsPSVModelItem root;
    QCOMPARE(root.maxMetricCount(), quint64(0));
    auto *a = new ScalarMetricsPSVModelItem(&root, Position("a", "a.cu", 1, -1, 0), {twice, metric("calls", 1)});
    new ScalarMetricsPSVModelItem(&root, Position("b", "", 0, -1, 0), {metric("calls", 1)});
    QCOMPARE(a->maxMetricCount(), quint64(2));
    // A node's answer is its children's sum, whatever its own metrics; a
    // child of another class adds nothing.
    root.setMetrics({{"calls", metric("calls", 1)}});
    new PSVModelItem(&root, Position("plain", "", 0, -1, 0));
    QCOMPARE(root.maxMetricCount(), quint64(3));

    const QString expected = QStringLiteral("  |-  metrics={%1}\n"
                                            "    |-  %2metrics={%3, %4}\n"
                                            "    |-  %5metrics={%6}\n"
                                            "    |-  %7metrics={}\n")
                                 .arg(metric("calls", 1).toString(), a->position().toString(), twice.toString(),
                                      metric("calls", 1).toString(), Position("b", "", 0, -1, 0).toString(),
                                      metric("calls", 1).toString(), Position("plain", "", 0, -1, 0).toString());
    QCOMPARE(root.dump(1), expected);
}

void TestScalarMetricsItem::deepTreeIsReadWithoutRecursion()
{
    // A "gpu_mem_psv" tree nested 10^5 levels deep, one metric at the
    // bottom: read, counted, copied and freed on a 512 KiB stack.
    constexpr int depth = 100000;
    QString text = QStringLiteral("<gpu_mem_psv>");
    text.reserve(depth * 40);
    for (int i = 1; i <= depth; ++i)
        text += QStringLiteral("<node function=\"f%1\">").arg(i);
    text += metricXml(metric("orq_gpu_mem_hits", 1));
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</node>");
    text += QStringLiteral("</gpu_mem_psv>");

    bool ok = false;
    QString error;
    quint64 count = 0;
    quint64 cloneCount = 0;
    runWithSmallStack([&] {
        auto root = std::make_unique<ScalarMetricsPSVModelItem>();
        ok = read(*root, text, &error);
        count = root->maxMetricCount();
        std::unique_ptr<PSVModelItem> clone(root->clone());
        cloneCount = static_cast<ScalarMetricsPSVModelItem *>(clone.get())->maxMetricCount();
    });
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(count, quint64(1));
    QCOMPARE(cloneCount, quint64(1));
}

CORVETH_TEST_GUILESS_MAIN(TestScalarMetricsItem)
#include "tst_scalarmetricsitem.moc"
