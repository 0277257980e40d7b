/*
 * Checks that a MetricDataValue, which holds text, an unsigned 64-bit number or nothing, keeps its
 * content through XML, property maps and raw bytes. Hand-written XML rows pin the reader's results
 * and error texts, fixed values pin the written forms, and a round trip joins writer and reader
 * inside a parent element. The reader has to stand on the data element's start when readXml is
 * called.
 */
#include "profiler/data/metricdatavalue.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

// QTest stores the MetricDataValue columns of roundTrip_data through Qt's metatype system, which
// needs this declaration.
Q_DECLARE_METATYPE(MetricDataValue)

class MetricDataValueTest : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void forms();
    void roundTrip_data();
    void roundTrip();
};

// A refused element still changes the value, so kind and text are given for the failing rows too.
// Kind 2 goes with uint64, 1 with text and 0 with an unknown type.
void MetricDataValueTest::reading_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    QTest::newRow("number") << "<data type='uint64'> 42 </data>" << true << QString() << 2 << "42";
    QTest::newRow("text") << "<data type='text'> a b </data>" << true << QString() << 1 << "a b";
    // A missing type leaves the text kind with empty text: the content 1 is not taken over.
    QTest::newRow("no type") << "<data>1</data>" << false << "Must provide a 'type' attribute to the <data> element"
                             << 1 << "";
    // Kind names are exact; the message names "data" whatever the element.
    QTest::newRow("capital type") << "<config type='UINT64'>1</config>" << false
                                  << "Invalid value for <data> 'type' attribute: UINT64" << 0 << "";
    QTest::newRow("letters as number") << "<data type='uint64'>abc</data>" << false
                                       << "<data> element value 'abc' cannot be converted to a uint64" << 2 << "abc";
    // A minus sign must be refused, not wrapped round to 18446744073709551615; the refused text
    // stays readable in the value.
    QTest::newRow("negative number") << "<data type='uint64'>-1</data>" << false
                                     << "<data> element value '-1' cannot be converted to a uint64" << 2 << "-1";
}

void MetricDataValueTest::reading()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(int, kind);
    QFETCH(QString, text);

    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    MetricDataValue value;
    QString readError;
    QCOMPARE(value.readXml(reader, &readError), ok);
    QCOMPARE(readError, error);
    QCOMPARE(value.kind(), kind);
    QCOMPARE(value.text(), text);
}

void MetricDataValueTest::forms()
{
    // Written and read back; an empty value writes nothing.
    QString xml;
    {
        QXmlStreamWriter writer(&xml);
        MetricDataValue().writeXml(writer);
        QVERIFY(xml.isEmpty());
        MetricDataValue(quint64(7)).writeXml(writer);
    }
    QCOMPARE(xml, QStringLiteral("<data type=\"uint64\">7</data>"));

    // Properties, and what missing keys give.
    QVariantMap map;
    MetricDataValue(QStringLiteral("x")).writeProperties(map);
    QCOMPARE(map, (QVariantMap{{"data/value", "x"}, {"data/type", "text"}}));
    MetricDataValue read;
    QVERIFY(read.readProperties(map));
    QCOMPARE(read, MetricDataValue(QStringLiteral("x")));
    // An empty map counts as a successful read and must wipe the "x" read just before.
    QVERIFY(read.readProperties(QVariantMap()));
    QCOMPARE(read.kind(), int(MetricDataValue::Invalid));
    QVERIFY(read.isEmpty());

    // Raw bytes: Latin-1 text, the number in the machine's order, nothing
    // for an invalid value.
    QCOMPARE(MetricDataValue(QStringLiteral("ab")).toByteArray(), QByteArray("ab"));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // The explicit length 8 matters: without it the array would end at the first zero byte.
    QCOMPARE(MetricDataValue(quint64(1)).toByteArray(), QByteArray("\x01\0\0\0\0\0\0\0", 8));
#else
    QCOMPARE(MetricDataValue(quint64(1)).toByteArray(), QByteArray("\0\0\0\0\0\0\0\x01", 8));
#endif
    QCOMPARE(read.toByteArray(), QByteArray());
}

void MetricDataValueTest::roundTrip_data()
{
    QTest::addColumn<MetricDataValue>("value");
    QTest::addColumn<MetricDataValue>("readBack");
    const MetricDataValue markup(QStringLiteral("<b>a & \"b\"</b>"));
    QTest::newRow("text with markup") << markup << markup;
    const MetricDataValue largest(std::numeric_limits<quint64>::max());
    QTest::newRow("largest number") << largest << largest;
    // Zero is a value, not an empty one: if it wrote nothing, roundTrip would find no data element
    // to enter.
    QTest::newRow("zero") << MetricDataValue(quint64(0)) << MetricDataValue(quint64(0));
    // Blanks around the text do not survive: the reader trims them.
    QTest::newRow("padded text") << MetricDataValue(QStringLiteral(" padded ")) << MetricDataValue(QStringLiteral("padded"));
}

void MetricDataValueTest::roundTrip()
{
    QFETCH(MetricDataValue, value);
    QFETCH(MetricDataValue, readBack);
    QString xml;
    {
        QXmlStreamWriter writer(&xml);
        writer.writeStartElement(QStringLiteral("metric"));
        value.writeXml(writer);
        writer.writeEndElement();
    }
    QXmlStreamReader reader(xml);
    // The first call enters the metric element, the second its data child.
    QVERIFY(reader.readNextStartElement());
    QVERIFY(reader.readNextStartElement());
    MetricDataValue read;
    QString error;
    QVERIFY2(read.readXml(reader, &error), qPrintable(error));
    QCOMPARE(read, readBack);
    QCOMPARE(read.toByteArray(), readBack.toByteArray());
    // The reader stands on the data element's end, so the next element read
    // is the parent's end.
    QVERIFY(reader.isEndElement());
    QCOMPARE(reader.name(), QLatin1String("data"));
}

// The moc include is needed because the Q_OBJECT class is defined in a .cpp.
CORVETH_TEST_GUILESS_MAIN(MetricDataValueTest)
#include "tst_metricdatavalue.moc"
