/*
 * Checks the XML form and the variant map of MetricSource with Qt Test. The reading rows send XML
 * text through readSource and compare the outcome, the error text, the announced warnings and
 * chosen map entries. The last test fills a source with setters, compares its XML word for word,
 * then sends that XML back through readSource, so writer and reader are held to the same format.
 */
#include "profiler/data/metricsource.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString written(const MetricSource &source)
{
    // No document start is written here, so the string holds just what writeXml emits and can be
    // compared whole.
    QString text;
    QXmlStreamWriter writer(&text);
    source.writeXml(writer);
    return text;
}

// Reads a "source" element as the definition files do: the id from the
// element, an empty shared library.
bool readSource(MetricSource &source, const QString &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    // readXml is entered with the reader already on the root's start tag. The id has to be taken
    // now, because the attributes are gone once the reader moves on.
    reader.readNextStartElement();
    source = MetricSource(reader.attributes().value(QLatin1String("id")).toString(), QString());
    return source.readXml(reader, error);
}

} // namespace

class MetricSourceTest : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void writtenAndMapped();
};

void MetricSourceTest::reading_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    // A row lists the map entries it wants checked; the others are not looked at, so an empty map
    // checks none.
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("no children") << "<source id='s'/>" << true << QString()
                                 << QVariantMap{{"id", "s"},
                                                {"sharedLibrary", ""},
                                                {"preload", QStringList()},
                                                {"start", ""},
                                                {"stop", ""},
                                                {"data/value", ""},
                                                {"data/type", "text"}}
                                 << QStringList();
    // The preloads are deliberately out of alphabetical order, so sorting them would fail the row.
    // The blanks around the library and the start function must be trimmed.
    QTest::newRow("all children")
        << "<source id='s'><sharedLibrary> lib/s.so </sharedLibrary><preload>c.so</preload><preload>a.so"
           "</preload><preload>b.so</preload><functions><start> go </start><stop>halt</stop></functions>"
           "<data type='uint64'>9</data></source>"
        << true << QString()
        << QVariantMap{{"sharedLibrary", "lib/s.so"},
                       {"preload", QStringList{"c.so", "a.so", "b.so"}},
                       {"start", "go"},
                       {"stop", "halt"},
                       {"data/value", "9"},
                       {"data/type", "uint64"}}
        << QStringList();
    // One stray element sits inside functions and one under the root. What follows each of them
    // must still be read, so skipping has to consume the whole element and no more.
    QTest::newRow("unexpected children are skipped")
        << "<source id='s'><functions><start>go</start><pause>p</pause><stop>halt</stop></functions>"
           "<future/><sharedLibrary>s.so</sharedLibrary></source>"
        << true << QString() << QVariantMap{{"start", "go"}, {"stop", "halt"}, {"sharedLibrary", "s.so"}}
        << QStringList{"Skipping unexpected element: pause", "Skipping unexpected element: future"};
    QTest::newRow("refused data") << "<source id='s'><data>x</data></source>" << false
                                  << "Must provide a 'type' attribute to the <data> element" << QVariantMap()
                                  << QStringList();
    // The text ends inside the skipped element: the warning comes first, then the read fails.
    QTest::newRow("unexpected child without its end")
        << "<source id='s'><future>" << false << "failed to read 'future' end element" << QVariantMap()
        << QStringList{"Skipping unexpected element: future"};
}

void MetricSourceTest::reading()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QVariantMap, fields);
    QFETCH(QStringList, warnings);

    // Announced before the read, because Qt Test matches messages as they arrive. An announced
    // warning that never comes fails the row.
    for (const QString &warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    MetricSource source;
    QString readError;
    QCOMPARE(readSource(source, xml, &readError), ok);
    QCOMPARE(readError, error);
    const QVariantMap map = source.toVariantMap();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        QVERIFY2(map.value(it.key()) == it.value(), qPrintable(it.key()));
}

void MetricSourceTest::writtenAndMapped()
{
    MetricSource source(QStringLiteral("mem_src"), QStringLiteral("libmem.so"));
    source.setPreload({QStringLiteral("z.so"), QStringLiteral("a.so")});
    source.setStart(QStringLiteral("mem_start"));
    source.setStop(QStringLiteral("mem_stop"));

    // Without data text no "data" element.
    QCOMPARE(written(source), QStringLiteral("<source id=\"mem_src\"><sharedLibrary>libmem.so</sharedLibrary>"
                                             "<preload>z.so</preload><preload>a.so</preload><functions>"
                                             "<start>mem_start</start><stop>mem_stop</stop></functions></source>"));

    // A value built from text alone is written with the type "text".
    source.setData(MetricDataValue(QStringLiteral("mode=fast")));
    const QString text = written(source);
    QVERIFY(text.endsWith(QStringLiteral("</functions><data type=\"text\">mode=fast</data></source>")));
    MetricSource back;
    QString error;
    QVERIFY2(readSource(back, text, &error), qPrintable(error));
    QCOMPARE(back, source);

    QCOMPARE(MetricSource::fromVariantMap(source.toVariantMap()), source);
    // QVariantMap sorts its keys, so the expected list is alphabetical. A key added to the map has
    // to be added here too.
    QCOMPARE(source.toVariantMap().keys(),
             (QStringList{"data/type", "data/value", "id", "preload", "sharedLibrary", "start", "stop"}));
    const MetricSource bare = MetricSource::fromVariantMap({{"id", "s"}});
    QCOMPARE(bare.id(), QStringLiteral("s"));
    QVERIFY(bare.sharedLibrary().isEmpty() && bare.preload().isEmpty() && bare.start().isEmpty());
    // With no data keys in the map the kind is Invalid, whereas XML without children yields "text"
    // as data/type.
    QCOMPARE(bare.data().kind(), int(MetricDataValue::Invalid));
}

CORVETH_TEST_GUILESS_MAIN(MetricSourceTest)
#include "tst_metricsource.moc"
