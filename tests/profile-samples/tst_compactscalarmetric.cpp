// Per-node metric values: how two values of one metric combine (integer
// sums that would overflow their kind become doubles), the "metric"
// element and the map forms the stack trees and per-line tables use.

#include "profiler/data/compactscalarmetric.h"
#include "sampletesting.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

using namespace SampleTesting;

Q_DECLARE_METATYPE(MetricMergeMode)

namespace {

// The value with its kind: "u:5", "i:-3", "d:4.5", "undefined".
QString kindText(const MetricValue &value)
{
    switch (value.type()) {
    case MetricValue::UInt64:
        return QStringLiteral("u:") + value.toString();
    case MetricValue::Int64:
        return QStringLiteral("i:") + value.toString();
    case MetricValue::Double:
        return QStringLiteral("d:") + value.toString();
    case MetricValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

// Reads the first element of `text` with `read`, the reader on it.
template <typename Read>
bool readFirst(const QString &text, Read read)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    return read(reader);
}

} // namespace

class TestCompactScalarMetric : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void mergeNamesMustMatch();
    void mapMerge();
    void metricElement_data();
    void metricElement();
    void elementForms();
    void attributeForm();
};

void TestCompactScalarMetric::merge_data()
{
    QTest::addColumn<MetricValue>("mine");
    QTest::addColumn<MetricValue>("other");
    QTest::addColumn<MetricMergeMode>("mode");
    QTest::addColumn<QString>("result");

    const quint64 high = quint64(3) << 62; // above 2^63
    const qint64 largest = std::numeric_limits<qint64>::max();
    QTest::newRow("integers stay integers") << MetricValue(2) << MetricValue(3) << MetricMergeSum << "i:5";
    QTest::newRow("largest signed plus a signed 1 becomes double")
        << MetricValue(largest) << MetricValue(1) << MetricMergeSum << "d:9.22337203685478e+18";
    QTest::newRow("two unsigned above 2^63 become double")
        << MetricValue(high) << MetricValue(high) << MetricMergeSum << "d:2.76701161105643e+19";
    QTest::newRow("two unsigned past the signed range that fit stay unsigned")
        << MetricValue(quint64(9000000000000000000ULL)) << MetricValue(quint64(1000000000000000000ULL))
        << MetricMergeSum << "u:10000000000000000000";
    QTest::newRow("unsigned beyond the signed range with a negative value comes back")
        << MetricValue(quint64(largest) + 10) << MetricValue(-20) << MetricMergeSum << "i:9223372036854775797";
    QTest::newRow("the largest unsigned and -1 leave the signed range")
        << MetricValue(std::numeric_limits<quint64>::max()) << MetricValue(-1) << MetricMergeSum
        << "d:1.84467440737096e+19";
    QTest::newRow("integer and double give double") << MetricValue(2) << MetricValue(0.5) << MetricMergeSum << "d:2.5";
    QTest::newRow("sum into undefined takes the other") << MetricValue() << MetricValue(7) << MetricMergeSum << "i:7";
    QTest::newRow("minimum into undefined stays undefined")
        << MetricValue() << MetricValue(7) << MetricMergeMinimum << "undefined";
    QTest::newRow("maximum into undefined stays undefined")
        << MetricValue() << MetricValue(7) << MetricMergeMaximum << "undefined";
    QTest::newRow("minimum takes the other's kind")
        << MetricValue(5u) << MetricValue(4.5) << MetricMergeMinimum << "d:4.5";
    QTest::newRow("minimum keeps the smaller") << MetricValue(5u) << MetricValue(9) << MetricMergeMinimum << "u:5";
    QTest::newRow("maximum") << MetricValue(5u) << MetricValue(9) << MetricMergeMaximum << "i:9";
    // The one unnamed value that the enum can hold (its values fit in two
    // bits).
    QTest::newRow("an unknown mode changes nothing") << MetricValue(5) << MetricValue(9) << MetricMergeMode(3)
                                                     << "i:5";
}

void TestCompactScalarMetric::merge()
{
    QFETCH(MetricValue, mine);
    QFETCH(MetricValue, other);
    QFETCH(MetricMergeMode, mode);
    QFETCH(QString, result);
    CompactScalarMetric metric(QStringLiteral("cycles"), mine);
    metric.merge(CompactScalarMetric(QStringLiteral("cycles"), other), mode);
    QCOMPARE(kindText(metric.value()), result);
}

void TestCompactScalarMetric::mergeNamesMustMatch()
{
    CompactScalarMetric metric(QStringLiteral("a"), MetricValue(1));
    QString message;
    QCOMPARE(raisedCode([&] { metric.merge(CompactScalarMetric(QStringLiteral("b"), MetricValue(2)), MetricMergeSum); },
                        &message),
             21003);
    QCOMPARE(message, QStringLiteral("Metric names do not match in merge: a != b"));
    QCOMPARE(kindText(metric.value()), QStringLiteral("i:1"));
}

void TestCompactScalarMetric::mapMerge()
{
    CompactScalarMetricMap into;
    setCompactMetricValue(into, QStringLiteral("a"), MetricValue(1));
    into.insert(QStringLiteral("c"), CompactScalarMetric(QStringLiteral("other"), MetricValue(1)));
    CompactScalarMetricMap from;
    setCompactMetricValue(from, QStringLiteral("a"), MetricValue(4));
    setCompactMetricValue(from, QStringLiteral("b"), MetricValue(2.5));
    setCompactMetricValue(from, QStringLiteral("c"), MetricValue(1));

    CompactScalarMetricMap maximum = into;
    // The entry of another name stops the merge; the earlier ones keep
    // their merged values.
    QCOMPARE(raisedCode([&] { mergeCompactScalarMetrics(into, from); }), 21003);
    QCOMPARE(kindText(compactMetricValue(into, QStringLiteral("a"), MetricValue()).value()), QStringLiteral("i:5"));
    QCOMPARE(compactMetricValue(into, QStringLiteral("b"), MetricValue()).name(), QStringLiteral("b"));
    QVERIFY(containsCompactMetric(into, QStringLiteral("b")));
    QCOMPARE(kindText(compactMetricValue(into, QStringLiteral("x"), MetricValue(3)).value()), QStringLiteral("i:3"));
    QVERIFY(!containsCompactMetric(into, QStringLiteral("x")));

    maximum.remove(QStringLiteral("c"));
    from.remove(QStringLiteral("c"));
    mergeCompactScalarMetricsMax(maximum, from);
    QCOMPARE(kindText(maximum.value(QStringLiteral("a")).value()), QStringLiteral("i:4"));
    QCOMPARE(kindText(maximum.value(QStringLiteral("b")).value()), QStringLiteral("d:2.5"));
}

void TestCompactScalarMetric::metricElement_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("result");

    QTest::newRow("blanks in the name become underscores")
        << QString() << "<metric name=\"cpu time\" value=\"12\"/>" << "cpu_time=u:12";
    QTest::newRow("no value reads undefined") << QString() << "<metric name=\"x\"/>" << "x=undefined";
    QTest::newRow("another name than the one held")
        << "x" << "<metric name=\"y\" value=\"1\"/>" << "Metric names do not match in readXml: x != y";
    QTest::newRow("another element") << QString() << "<metrics name=\"y\"/>"
                                     << "Not in a CompactScalarMetric XML element: \"metrics\"";
    QTest::newRow("content that does not end as metric")
        << QString() << "<metric name=\"y\" value=\"1\"><inner>" << "failed to read 'metric' end element";
}

void TestCompactScalarMetric::metricElement()
{
    QFETCH(QString, held);
    QFETCH(QString, element);
    QFETCH(QString, result);
    CompactScalarMetric metric(held, MetricValue());
    QString error;
    const bool read = readFirst(element, [&](QXmlStreamReader &reader) { return metric.readXml(reader, &error); });
    QCOMPARE(read ? metric.name() + QLatin1Char('=') + kindText(metric.value()) : error, result);
}

void TestCompactScalarMetric::elementForms()
{
    // An undefined value writes no element, and an empty map no
    // "line-metrics" element.
    QCOMPARE(CompactScalarMetric(QStringLiteral("x"), MetricValue()).toXmlString(), QString());
    QCOMPARE(lineMetricsXmlString(CompactScalarMetricMap()), QString());
    QCOMPARE(CompactScalarMetric(QStringLiteral("x"), MetricValue(0.25)).toXmlString(),
             QStringLiteral("<metric name=\"x\" value=\"0.25\"/>"));

    // The child-element form keys each metric by its name as written, so a
    // blank stays in the key while the metric carries an underscore; two
    // such maps still merge.
    CompactScalarMetricMap map;
    QString error;
    QVERIFY2(readFirst(QStringLiteral("<line-metrics><metric name=\"cpu time\" value=\"2\"/><junk><a/></junk>"
                                      "<metric name=\"n\"/></line-metrics>"),
                       [&](QXmlStreamReader &reader) {
                           QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected element: junk");
                           return readCompactMetricElements(map, reader, &error);
                       }),
             qPrintable(error));
    QCOMPARE(map.keys(), (QStringList{QStringLiteral("cpu time"), QStringLiteral("n")}));
    QCOMPARE(map.value(QStringLiteral("cpu time")).name(), QStringLiteral("cpu_time"));
    CompactScalarMetricMap twice = map;
    mergeCompactScalarMetrics(twice, map);
    QCOMPARE(kindText(twice.value(QStringLiteral("cpu time")).value()), QStringLiteral("u:4"));
    QCOMPARE(lineMetricsXmlString(map),
             QStringLiteral("<line-metrics><metric name=\"cpu_time\" value=\"2\"/></line-metrics>"));

    CompactScalarMetricMap broken;
    QVERIFY(!readFirst(QStringLiteral("<line-metrics><metric name=\"a\" value=\"1\"><x></metric></line-metrics>"),
                       [&](QXmlStreamReader &reader) { return readCompactMetricElements(broken, reader, &error); }));
}

void TestCompactScalarMetric::attributeForm()
{
    CompactScalarMetricMap map;
    setCompactMetricValue(map, QStringLiteral("b"), MetricValue(2));
    setCompactMetricValue(map, QStringLiteral("a"), MetricValue(-1));
    setCompactMetricValue(map, QStringLiteral("undefined"), MetricValue());
    map.insert(QStringLiteral("unnamed"), CompactScalarMetric(MetricValue(3)));
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("n"));
    writeCompactMetricAttributes(map, QStringLiteral("ac_"), writer);
    writer.writeEndElement();
    // Only named metrics with a value, in name order.
    QCOMPARE(text, QStringLiteral("<n ac_a=\"-1\" ac_b=\"2\"/>"));

    CompactScalarMetricMap read;
    setCompactMetricValue(read, QStringLiteral("stale"), MetricValue(1));
    QVERIFY(readFirst(QStringLiteral("<n AC_x=\"1\" ac_a=\"1.5\" mt_a=\"2\" ac_b=\"7\"/>"), [&](QXmlStreamReader &r) {
        readCompactMetricAttributes(read, QStringLiteral("ac_"), r.attributes());
        return true;
    }));
    QCOMPARE(read.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(kindText(read.value(QStringLiteral("a")).value()), QStringLiteral("d:1.5"));
}

CORVETH_TEST_GUILESS_MAIN(TestCompactScalarMetric)
#include "tst_compactscalarmetric.moc"
