/*
 * Checks a table of metric values keyed by source file and line: how values add up, how the table
 * is written to XML and read back, and how the keys convert, hash and sort. The helpers build a
 * one-entry metric map and feed an XML body to the reader. Each test starts from its own tables,
 * so the tests share no state and can run in any order.
 */
#include "common/position.h"
#include "profiler/data/linemetrics.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>

namespace {

CompactScalarMetricMap metricsOf(const QString &name, const MetricValue &value)
{
    // The map key and the name inside the metric are set from one argument so that they agree.
    CompactScalarMetricMap map;
    map.insert(name, CompactScalarMetric(name, value));
    return map;
}

bool readLines(LineMetrics &lines, const QString &body, QString *error)
{
    // The reader must already stand on a start element, because readXml takes the children of the
    // current one. The enclosing element's name does not matter: "holder" is accepted here, while
    // toXmlString writes another name.
    QXmlStreamReader reader(QStringLiteral("<holder>%1</holder>").arg(body));
    reader.readNextStartElement();
    return lines.readXml(reader, error);
}

} // namespace

// Qt Test runs the private slots as test functions, so a new test has to be declared among them.
class LineMetricsTest : public QObject
{
    Q_OBJECT

private slots:
    void positionsOfOneLineMerge();
    void writtenInLineOrderAndReadBack();
    void readingEdgeCases();
    void keyForms();
};

void LineMetricsTest::positionsOfOneLineMerge()
{
    LineMetrics lines;
    const Position inMain(QStringLiteral("main"), QStringLiteral("/src/a.c"), 7, 1, 0x10);
    const Position inHelper(QStringLiteral("helper"), QStringLiteral("/src/a.c"), 7, 9, 0x20);
    lines.addMetrics(inMain, metricsOf(QStringLiteral("cycles"), MetricValue(quint64(5))));
    lines.addMetrics(inHelper, metricsOf(QStringLiteral("cycles"), MetricValue(quint64(7))));
    lines.addMetrics(inHelper, metricsOf(QStringLiteral("time"), MetricValue(0.5)));
    QCOMPARE(lines.entries().size(), 1);
    QCOMPARE(lines.metric(inMain, QStringLiteral("cycles")).value(), MetricValue(quint64(12)));
    QCOMPARE(lines.metrics(inMain).keys(), (QStringList{QStringLiteral("cycles"), QStringLiteral("time")}));

    // Adds to the stored 12 and gives 13. The value for /src/b.c goes to an entry of its own and
    // must leave this sum alone.
    lines.addValue(inMain, QStringLiteral("cycles"), MetricValue(quint64(1)));
    lines.addValue(Position(QStringLiteral("/src/b.c"), 1, 0), QStringLiteral("cycles"), MetricValue(quint64(2)));
    QCOMPARE(lines.metric(inMain, QStringLiteral("cycles")).value(), MetricValue(quint64(13)));

    LineMetrics other;
    other.addValue(inMain, QStringLiteral("cycles"), MetricValue(quint64(100)));
    // Merging sums values under the same key and metric name: 13 + 100 = 113.
    lines.merge(other);
    QCOMPARE(lines.metric(inMain, QStringLiteral("cycles")).value(), MetricValue(quint64(113)));

    const Position absent(QStringLiteral("/src/c.c"), 3, 0);
    QVERIFY(!lines.contains(absent));
    QVERIFY(lines.metrics(absent).isEmpty());
    // Asking for an unknown metric gives a metric that carries the requested name and an undefined
    // value, so a caller can tell "not measured" from zero.
    const CompactScalarMetric missing = lines.metric(inMain, QStringLiteral("nothing"));
    QCOMPARE(missing.name(), QStringLiteral("nothing"));
    QVERIFY(missing.value().isUndefined());
}

void LineMetricsTest::writtenInLineOrderAndReadBack()
{
    LineMetrics lines;
    lines.addValue(Position(QStringLiteral("b.c"), 1, 0), QStringLiteral("m"), MetricValue(quint64(1)));
    lines.addValue(Position(QStringLiteral("a.c"), 10, 0), QStringLiteral("m"), MetricValue(quint64(2)));
    lines.addValue(Position(QStringLiteral("a.c"), 9, 0), QStringLiteral("m"), MetricValue(quint64(3)));
    const QString text = lines.toXmlString();
    QCOMPARE(text, QStringLiteral("<sample-line-metrics>"
                                  "<line-metrics file=\"a.c\" line=\"9\"><metric name=\"m\" value=\"3\"/></line-metrics>"
                                  "<line-metrics file=\"a.c\" line=\"10\"><metric name=\"m\" value=\"2\"/></line-metrics>"
                                  "<line-metrics file=\"b.c\" line=\"1\"><metric name=\"m\" value=\"1\"/></line-metrics>"
                                  "</sample-line-metrics>"));
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    LineMetrics again;
    QString error;
    QVERIFY2(again.readXml(reader, &error), qPrintable(error));
    // Comparing the two texts covers keys, values and order at once.
    QCOMPARE(again.toXmlString(), text);
}

void LineMetricsTest::readingEdgeCases()
{
    QString error;
    LineMetrics lines;
    // An element without children is a valid empty table, not an error.
    QVERIFY(readLines(lines, QString(), &error));
    QVERIFY(lines.isEmpty());

    // No line reads as line 0; an unexpected element is skipped; a second
    // element for one line replaces the first.
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected element: stray");
    QVERIFY2(readLines(lines,
                       QStringLiteral("<line-metrics file=\"x.c\"><metric name=\"m\" value=\"1\"/></line-metrics>"
                                      "<stray><metric name=\"m\" value=\"9\"/></stray>"
                                      "<line-metrics file=\"y.c\" line=\"4\"><metric name=\"a\" value=\"1\"/></line-metrics>"
                                      "<line-metrics file=\"y.c\" line=\"4\"><metric name=\"b\" value=\"2\"/></line-metrics>"),
                       &error),
             qPrintable(error));
    QCOMPARE(lines.entries().keys(), (QList<FileLine>{FileLine(QStringLiteral("x.c"), 0), FileLine(QStringLiteral("y.c"), 4)}));
    QCOMPARE(lines.entries().value(FileLine(QStringLiteral("y.c"), 4)).keys(), QStringList{QStringLiteral("b")});

    // Broken input fails with a text rather than passing for a short list.
    for (const QString &body : {QStringLiteral("<line-metrics file=\"x.c\" line=\"1\"><metric name=\"m\" value=\"1\">"),
                                QStringLiteral("<line-metrics file=\"x.c\" line=\"1\"><metric/><other>")}) {
        LineMetrics broken;
        QString text;
        // The holder is left open here, unlike in readLines, so the input ends while elements are
        // still open.
        QXmlStreamReader reader(QStringLiteral("<holder>") + body);
        reader.readNextStartElement();
        QVERIFY2(!broken.readXml(reader, &text), qPrintable(body));
        QVERIFY(!text.isEmpty());
    }
}

void LineMetricsTest::keyForms()
{
    const FileLine key(QStringLiteral("main.c"), 12);
    QString debugText;
    QDebug(&debugText).nospace() << key;
    QCOMPARE(debugText, QStringLiteral("main.c:12"));
    QCOMPARE(FileLine::fromVariantMap(key.toVariantMap()), key);
    // A line that is not a number becomes 0, and a missing file gives an empty name.
    QCOMPARE(FileLine::fromVariantMap({{QStringLiteral("line"), QStringLiteral("x")}}), FileLine(QString(), 0));
    // For one file the name's hash is constant, so xor with the line number gives different lines
    // different hashes.
    QCOMPARE(qHash(key), uint(12) ^ qHash(QStringLiteral("main.c"), 0));
    QVERIFY(FileLine(QStringLiteral("a.c"), 10) > FileLine(QStringLiteral("a.c"), 9));
    // The file decides before the line, and names compare by character code: "B" (66) sorts before
    // "a" (97) although 10 is greater than 1.
    QVERIFY(FileLine(QStringLiteral("B.c"), 10) < FileLine(QStringLiteral("a.c"), 1));
    // Only file and line make the key.
    QCOMPARE(FileLine(Position(QStringLiteral("f"), QStringLiteral("/x/y.c"), 3, 4, 0x99)), FileLine(QStringLiteral("/x/y.c"), 3));
}

// The .moc file is included below because the class with Q_OBJECT is declared in a .cpp file;
// without it the meta-object code would be missing at link time.
CORVETH_TEST_GUILESS_MAIN(LineMetricsTest)
#include "tst_linemetrics.moc"
