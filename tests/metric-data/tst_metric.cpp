/*
 * Checks how a metric's description passes between XML, the Metric object and a flat variant map.
 * Small XML fragments are wrapped in a metric element and read, and the result is compared through
 * the map, where numbers are texts and flags are booleans. A metric with nearly all fields changed
 * is written and read back, then taken through the map and back, which shows what each form loses.
 * The config file test depends on environment variables, which it sets before reading.
 */
#include "profiler/data/metric.h"
#include "testmain.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Reads `body` as the children of a metric "m"; on success the reader must
// stand on the metric's end element.
bool readMetric(Metric &metric, const QString &body, QString *error)
{
    // The fragments use single quotes for attributes, which keeps the C++ literals free of
    // escapes. The id is the one the tests give to their Metric.
    QXmlStreamReader reader(QStringLiteral("<metric id='m'>%1</metric>").arg(body));
    // readXml expects the reader to stand on the metric's start element already.
    reader.readNextStartElement();
    const bool ok = metric.readXml(reader, error);
    // A caller reading several metrics in a row relies on this position to find the next one.
    // After a failure the position is not checked.
    if (ok && !(reader.isEndElement() && reader.name() == QLatin1String("metric"))) {
        qWarning("reading stopped at %s", qPrintable(reader.name().toString()));
        // Turns a wrong stopping place into a failed read, so the comparison of the result catches
        // it.
        return false;
    }
    return ok;
}

QString written(const Metric &metric)
{
    QString text;
    // The writer appends straight to the string. No document start is written, so the text begins
    // with the metric element and has no XML declaration.
    QXmlStreamWriter writer(&text);
    metric.writeXml(writer);
    return text;
}

// A metric with every field away from a new metric's value.
Metric fullMetric()
{
    Metric metric(QStringLiteral("mem.rss"), 4);
    metric.setType(QStringLiteral("memory"));
    metric.setUnits(QStringLiteral("B"));
    metric.setDisplayName(QStringLiteral("RSS"));
    metric.setDisplayUnits(QStringLiteral("MiB"));
    metric.setDataType(QStringLiteral("uint64"));
    // Holds markup characters, so the trip through XML also shows that they are escaped and
    // restored.
    metric.setDescription(QStringLiteral("Resident<br>set"));
    metric.setSourceId(QStringLiteral("mem_src"));
    metric.setFunctionName(QStringLiteral("sample_rss"));
    metric.setInitFunctionName(QStringLiteral("init_rss"));
    // The outer spaces are deliberate: custom data is kept untrimmed in every form.
    metric.setCustomData(QStringLiteral(" raw "));
    metric.setDivideBySampleTime(true);
    // Backfill is accepted only in the "time" domain, so the domain is left at its default here;
    // with another one the written text could not be read back.
    metric.setBackfill(true);
    metric.setSparse(true);
    metric.setOnePerNode(true);
    // Changes the current state alone. The mode stays "default_yes", and the two are separate
    // entries in the map.
    metric.setEnabled(false);
    metric.setSignificantFigures(4);
    metric.setDecimalPlaces(1);
    // A third has no short decimal form, which makes the loss to six digits visible.
    metric.setDisplayFactor(1.0 / 3.0);
    metric.setAutoDisplayFactor(true);
    metric.setColour(QStringLiteral("red"));
    metric.setWidgetColour(QStringLiteral("blue"));
    metric.setBytesInSI(false);
    metric.setNormalizePercentagesToCoresPerProcess(true);
    metric.setClampPercentages(false);
    metric.setAccumulate(true);
    metric.setRelIntegral(QStringLiteral("mem.total"));
    metric.setConfigFile(QStringLiteral("/etc/rss.cfg"));
    metric.setConfigEnv(QStringLiteral("RSS_CONFIG"));
    // The type is kept beside the value, as "uint64" and "42", so that the value can be rebuilt
    // with the same kind.
    metric.setData(MetricDataValue(quint64(42)));
    return metric;
}

} // namespace

// reading_data supplies the rows for reading; the other slots stand alone.
class MetricTest : public QObject
{
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void configFile();
    void writtenForm();
    void variantMap();
};

void MetricTest::reading_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error"); // null: no error text
    // Only the keys listed in a row are compared, so a row names just what it is about.
    QTest::addColumn<QVariantMap>("fields"); // entries of the variant map form
    // The exact texts expected on the warning channel, which are separate from the error text
    // returned by the read.
    QTest::addColumn<QStringList>("warnings");

    // Filled in per row: with "sparse" and "yes" it becomes "sparse value 'yes' unexpected, ..."
    // with the rest unchanged.
    const QString flagError = QStringLiteral("%1 value '%2' unexpected, accepted values are 'true' or 'false'");

    // Pins the defaults that a metric keeps when the XML says nothing, such as the time domain, 3
    // significant figures and percentages clamped.
    QTest::newRow("no children") << QString() << true << QString()
                                 << QVariantMap{{"domain", "time"},
                                                {"enabled", "default_yes"},
                                                {"enabled_value", true},
                                                {"units", ""},
                                                {"displayUnits", ""},
                                                {"significantFigures", "3"},
                                                {"decimalPlaces", "2"},
                                                {"displayFactor", "1"},
                                                {"bytesInSI", true},
                                                {"clampPercentages", true},
                                                {"backfill", false},
                                                {"data/value", ""}}
                                 << QStringList();
    // The mode also sets the state: "never" switches the metric off, where the default mode leaves
    // it on.
    QTest::newRow("never") << "<enabled>never</enabled>" << true << QString()
                           << QVariantMap{{"enabled", "never"}, {"enabled_value", false}} << QStringList();
    // A caller cannot count on a text after a failure; here the return value is the only sign.
    QTest::newRow("unknown mode fails without a text")
        << "<enabled>sometimes</enabled>" << false << QString() << QVariantMap() << QStringList();
    // "single_value" is a valid domain by itself. It is the combination with backfill that is
    // refused.
    QTest::newRow("backfill outside time")
        << "<domain>single_value</domain><backfill>true</backfill>" << false
        << "Backfilling can only be used in conjunction with the time domain." << QVariantMap() << QStringList();
    QTest::newRow("backfill in time") << "<domain>time</domain><backfill>true</backfill>" << true << QString()
                                      << QVariantMap{{"backfill", true}} << QStringList();
    // The domain is trimmed before it is checked, so the message says "cycles" without the spaces.
    QTest::newRow("bad domain") << "<domain> cycles </domain>" << false
                                << "The following is not a valid custom metric domain: cycles" << QVariantMap()
                                << QStringList();
    QTest::newRow("bad flag") << "<sparse>yes</sparse>" << false << flagError.arg("sparse", "yes")
                              << QVariantMap() << QStringList();
    // Backfill is a child of the metric, not of its source, so the attribute is refused even
    // though the domain is "time" here.
    QTest::newRow("backfill on source") << "<source ref='s' backfill='true'/>" << false
                                        << "Invalid backfill attribute" << QVariantMap() << QStringList();
    // The space stays in the value and in the message, unlike in the text of the domain element
    // above.
    QTest::newRow("source attribute flag is not trimmed")
        << "<source divideBySampleTime=' true'/>" << false << flagError.arg("divideBySampleTime", " true")
        << QVariantMap() << QStringList();
    // The children of "source" are the metric's, and reading goes on after
    // its end.
    QTest::newRow("source and after")
        << "<source ref=' s ' functionName='f' initFunctionName='i' customData=' c '>"
           "<data type='uint64'> 42 </data><units>ms</units></source><dataType>double</dataType>"
        << true << QString()
        << QVariantMap{{"sourceId", "s"},       {"functionName", "f"},    {"initFunctionName", "i"},
                       {"customData", " c "},   {"data/value", "42"},     {"data/type", "uint64"},
                       {"units", "ms"},         {"displayUnits", "ms"},   {"dataType", "double"}}
        << QStringList();
    // Both write the same flag, so document order decides: the derivative sets it, then the
    // attribute clears it.
    QTest::newRow("later of derivative and attribute wins")
        << "<derivative>1</derivative><source divideBySampleTime='false'/>" << true << QString()
        << QVariantMap{{"divideBySampleTime", false}} << QStringList();
    // Only the value 1 acts. A derivative of 0 does not clear a flag that was set before it.
    QTest::newRow("derivative other than 1 keeps the flag")
        << "<source divideBySampleTime='true'/><derivative>0</derivative>" << true << QString()
        << QVariantMap{{"divideBySampleTime", true}} << QStringList();
    // The widget colour is filled from the colour while it has no value of its own; the next row
    // shows that one already given is kept.
    QTest::newRow("colour fills the widget colour") << "<display><colour>red</colour></display>" << true
                                                    << QString()
                                                    << QVariantMap{{"colour", "red"}, {"widgetColour", "red"}}
                                                    << QStringList();
    QTest::newRow("widget colour before colour stays")
        << "<display><widgetColour>blue</widgetColour><colour>red</colour></display>" << true << QString()
        << QVariantMap{{"colour", "red"}, {"widgetColour", "blue"}} << QStringList();
    // Reading units also sets the display units, without regard to an earlier value. A description
    // that wants both to differ has to give the display units second, as in the next row.
    QTest::newRow("units after display units replace them")
        << "<display><displayUnits>KiB</displayUnits></display><units>B</units>" << true << QString()
        << QVariantMap{{"units", "B"}, {"displayUnits", "B"}} << QStringList();
    QTest::newRow("display units after units stay")
        << "<units>B</units><display><displayUnits>KiB</displayUnits></display>" << true << QString()
        << QVariantMap{{"units", "B"}, {"displayUnits", "KiB"}} << QStringList();
    // Both attributes are trimmed, so " integral " matches and the name is stored as "total".
    QTest::newRow("integral") << "<display><rel type=' integral ' name=' total '/></display>" << true << QString()
                              << QVariantMap{{"rel_integral", "total"}} << QStringList();
    // The read succeeds and still leaves an error text, so the text alone does not mean failure.
    // Reading carries on with the display name after it.
    QTest::newRow("other rel is ignored")
        << "<display><rel type='sum' name='x'/><displayName>N</displayName></display>" << true
        << "unknown rel type 'sum'" << QVariantMap{{"rel_integral", ""}, {"displayName", "N"}} << QStringList();
    // Numbers are read leniently: "x" gives 0 decimal places without an error, and "1e3" comes
    // back as "1000".
    QTest::newRow("display fields")
        << "<display><type>percentage</type><description> d </description><bytesInSI>false</bytesInSI>"
           "<autoDisplayFactor>true</autoDisplayFactor><significantFigures>5</significantFigures>"
           "<decimalPlaces>x</decimalPlaces><displayFactor>1e3</displayFactor><accumulate>true</accumulate>"
           "<clampPercentages>false</clampPercentages>"
           "<normalizePercentagesToCoresPerProcess>true</normalizePercentagesToCoresPerProcess></display>"
        << true << QString()
        << QVariantMap{{"type", "percentage"},
                       {"description", "d"},
                       {"bytesInSI", false},
                       {"autoDisplayFactor", true},
                       {"significantFigures", "5"},
                       {"decimalPlaces", "0"},
                       {"displayFactor", "1000"},
                       {"accumulate", true},
                       {"clampPercentages", false},
                       {"normalizePercentagesToCoresPerProcess", true}}
        << QStringList();
    QTest::newRow("bad display flag") << "<display><clampPercentages>no</clampPercentages></display>" << false
                                      << flagError.arg("clampPercentages", "no") << QVariantMap() << QStringList();
    // Text that does not fit the declared type stops the read, and the message names both the text
    // and the type.
    QTest::newRow("bad data") << "<data type='uint64'>abc</data>" << false
                              << "<data> element value 'abc' cannot be converted to a uint64" << QVariantMap()
                              << QStringList();
    // A skipped element goes with all its children, so "x" gets no warning of its own. The reader
    // has no file name and the fragment is one line, hence "<unknown>:1".
    QTest::newRow("unknown children are skipped")
        << "<future><x/></future><display><later>1</later></display><onePerNode>true</onePerNode>" << true
        << QString() << QVariantMap{{"onePerNode", true}}
        << QStringList{"<unknown>:1: Skipping unexpected element: future",
                       "Orq: <unknown>:1: Skipping unexpected element: later"};
    // The warning comes when the element is met, the error when its end cannot be found, so this
    // row expects both.
    QTest::newRow("unknown child without its end")
        << "<future><x></future>" << false << "failed to read 'future' end element" << QVariantMap()
        << QStringList{"<unknown>:1: Skipping unexpected element: future"};
}

void MetricTest::reading()
{
    QFETCH(QString, body);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QVariantMap, fields);
    QFETCH(QStringList, warnings);

    // Has to be registered before the read. QTest also fails the test if an announced message does
    // not arrive.
    for (const QString &warning : warnings)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    Metric metric(QStringLiteral("m"), 0);
    QString readError;
    QCOMPARE(readMetric(metric, body, &readError), ok);
    QCOMPARE(readError, error);
    // QString treats null and empty as equal, so the comparison above cannot tell "no error text"
    // from an empty one.
    QCOMPARE(readError.isNull(), error.isNull());
    const QVariantMap map = metric.toVariantMap();
    // A key that is missing from the map yields an invalid variant, which differs from any listed
    // value and so fails the row.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        QVERIFY2(map.value(it.key()) == it.value(),
                 qPrintable(it.key() + QLatin1String(": ") + map.value(it.key()).toString()));
}

void MetricTest::configFile()
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("sampler.cfg"));
    QVERIFY(TestSupport::writeFile(existing, "x"));
    const QString missing = dir.filePath(QStringLiteral("missing.cfg"));
    // The environment holds bytes, so the path is encoded the way file names are on this platform.
    qputenv("CORVETH_TEST_CFG_EXISTING", QFile::encodeName(existing));
    qputenv("CORVETH_TEST_CFG_MISSING", QFile::encodeName(missing));
    // Removed in case the test was started with such a variable.
    qunsetenv("CORVETH_TEST_CFG_UNSET");

    // The file is taken as written; an unset variable changes nothing.
    Metric plain(QStringLiteral("m"), 0);
    QString error;
    // The units after the element show that reading goes on past it.
    QVERIFY(readMetric(plain, "<configFile file=' a.cfg ' env='CORVETH_TEST_CFG_UNSET'/><units>s</units>", &error));
    QCOMPARE(plain.configFile(), QStringLiteral(" a.cfg "));
    QCOMPARE(plain.configEnv(), QString());
    // Without a variable the path is the file attribute itself, spaces included.
    QCOMPARE(plain.configFilePath(), QStringLiteral(" a.cfg "));
    QCOMPARE(plain.units(), QStringLiteral("s"));

    // A variable naming a missing file is refused with a warning.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("<unknown>:1: configFile attribute 'env' invalid: file '%1' not "
                                                   "found")
                                        .arg(missing)));
    Metric refused(QStringLiteral("m"), 0);
    // The read still succeeds; the refusal shows only as a warning and an empty variable name.
    QVERIFY(readMetric(refused, "<configFile env='CORVETH_TEST_CFG_MISSING'/>", &error));
    QCOMPARE(refused.configEnv(), QString());

    // One naming an existing file is kept, and the path follows the variable.
    Metric kept(QStringLiteral("m"), 0);
    QVERIFY(readMetric(kept, "<configFile file='other' env='CORVETH_TEST_CFG_EXISTING'/>", &error));
    QCOMPARE(kept.configEnv(), QStringLiteral("CORVETH_TEST_CFG_EXISTING"));
    // The variable takes precedence over the file attribute "other", and the path is its value,
    // not its name.
    QCOMPARE(kept.configFilePath(), existing);
    // The same text was passed to all three reads, so none of them set it, not even the one that
    // warned.
    QVERIFY(error.isNull());
}

void MetricTest::writtenForm()
{
    // A new metric: every child in its place, no data, no rel, no configFile.
    QCOMPARE(written(Metric(QStringLiteral("m"), 3)),
             QStringLiteral("<metric id=\"m\"><enabled>default_yes</enabled><units></units><dataType></dataType>"
                            "<domain>time</domain><sparse>false</sparse><onePerNode>false</onePerNode>"
                            "<backfill>false</backfill>"
                            "<source ref=\"\" functionName=\"\" divideBySampleTime=\"false\" customData=\"\"/>"
                            "<display><type></type><displayName></displayName><description></description>"
                            "<colour></colour><significantFigures>3</significantFigures>"
                            "<decimalPlaces>2</decimalPlaces><displayFactor>1</displayFactor>"
                            "<displayUnits></displayUnits><autoDisplayFactor>false</autoDisplayFactor>"
                            "<bytesInSI>true</bytesInSI>"
                            "<normalizePercentagesToCoresPerProcess>false</normalizePercentagesToCoresPerProcess>"
                            "<clampPercentages>true</clampPercentages><accumulate>false</accumulate>"
                            "<widgetColour></widgetColour></display></metric>"));

    const Metric full = fullMetric();
    const QString text = written(full);
    // With data the source element is no longer empty: the value goes inside it, with its type as
    // an attribute.
    QVERIFY2(text.contains(QStringLiteral("<source ref=\"mem_src\" functionName=\"sample_rss\" "
                                          "initFunctionName=\"init_rss\" divideBySampleTime=\"true\" "
                                          "customData=\" raw \"><data type=\"uint64\">42</data></source>")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("<widgetColour>blue</widgetColour><rel type=\"integral\" "
                                          "name=\"mem.total\"/></display>"
                                          "<configFile env=\"RSS_CONFIG\" file=\"/etc/rss.cfg\"/></metric>")),
             qPrintable(text));

    // Read back: the same fields, except the state (derived again from the
    // mode), the variable (checked against the environment again) and the
    // factor (6 significant digits).
    qunsetenv("RSS_CONFIG");
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    // The index is not part of the XML, so it is given again here for the maps to agree.
    Metric back(QStringLiteral("mem.rss"), 4);
    QString error;
    QVERIFY2(back.readXml(reader, &error), qPrintable(error));
    QVariantMap expected = full.toVariantMap();
    // The state was false, but the written mode is "default_yes", and reading turns that into
    // true.
    expected.insert(QStringLiteral("enabled_value"), true);
    expected.insert(QStringLiteral("env"), QString());
    // The factor needs no adjustment because the map holds it as a six-digit text on both sides.
    QCOMPARE(back.toVariantMap(), expected);
    // Compares the number itself, which is now 0.333333 and no longer a third.
    QCOMPARE(back.displayFactor(), 0.333333);
}

void MetricTest::variantMap()
{
    const Metric full = fullMetric();
    const QVariantMap map = full.toVariantMap();
    // QVariantMap sorts its keys by character code, so the expected list must be in that order;
    // "data/type" comes before "dataType" because the slash sorts before capital letters.
    QCOMPARE(map.keys(),
             (QStringList{"accumulate",  "autoDisplayFactor", "backfill",
                          "bytesInSI",   "clampPercentages",
                          "colour",      "customData",
                          "data/type",   "data/value",
                          "dataType",    "decimalPlaces",
                          "description", "displayFactor",
                          "displayName", "displayUnits",
                          "divideBySampleTime", "domain",
                          "enabled",     "enabled_value",
                          "env",         "file",
                          "functionName", "id",
                          "index",       "initFunctionName",
                          "normalizePercentagesToCoresPerProcess", "onePerNode",
                          "rel_integral", "significantFigures",
                          "sourceId",    "sparse",
                          "type",        "units",
                          "widgetColour"}));
    // Numbers are stored as texts, the index included.
    QCOMPARE(map.value("index"), QVariant(QStringLiteral("4")));
    QCOMPARE(map.value("displayFactor"), QVariant(QStringLiteral("0.333333")));
    QCOMPARE(map.value("enabled_value"), QVariant(false));

    Metric back = Metric::fromVariantMap(map);
    // Unlike the XML, the map carries the state and the variable name as they are, so the full
    // metric returns unchanged even though its variable need not exist.
    QCOMPARE(back.toVariantMap(), map);
    QCOMPARE(back.data(), MetricDataValue(quint64(42)));

    // Missing keys are empty, not a new metric's values.
    const Metric bare = Metric::fromVariantMap({{"id", "x"}, {"index", "7"}});
    QCOMPARE(bare.index(), 7);
    QCOMPARE(bare.domain(), QString());
    QCOMPARE(bare.enabled(), QString());
    QCOMPARE(bare.enabledValue(), false);
    QCOMPARE(bare.significantFigures(), 0u);
    QCOMPARE(bare.decimalPlaces(), 0u);
    QCOMPARE(bare.displayFactor(), 0.0);
    QCOMPARE(bare.bytesInSI(), false);
    QCOMPARE(bare.clampPercentages(), false);
    // The kind is returned as an int, so the enumerator is converted for the comparison.
    QCOMPARE(bare.data().kind(), int(MetricDataValue::Invalid));
}

CORVETH_TEST_GUILESS_MAIN(MetricTest)
#include "tst_metric.moc"
