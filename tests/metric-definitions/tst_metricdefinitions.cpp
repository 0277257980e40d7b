#include "profiler/data/metric.h"
#include "profiler/data/metricdefinitions.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray definitions(const QByteArray &children, const QByteArray &rootAttributes = QByteArray())
{
    return "<?xml version=\"1.0\"?>\n<metricdefinitions" + rootAttributes + ">\n" + children
        + "</metricdefinitions>\n";
}

} // namespace

class MetricDefinitionsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void metricFields_data();
    void metricFields();
    void fileErrors_data();
    void fileErrors();
    void unopenableFile();
    void unexpectedElementsWarnAndGoOn();
    void directories();
    void excludedFiles();
    void variantMapForm();
    void disablingByFilter();

private:
    QString path(const QString &name) const { return mDir->filePath(name); }
    QScopedPointer<QTemporaryDir> mDir;
};

void MetricDefinitionsTest::init()
{
    mDir.reset(new QTemporaryDir);
    QVERIFY(mDir->isValid());
    qunsetenv("KYR_SAMPLER_DISABLE_ROCM_PROFILING");
    qunsetenv("ORQ_SAMPLER_DISABLE_ROCM_PROFILING");
    qunsetenv("MORVANE_SAMPLER_DISABLE_ROCM_PROFILING");
}

void MetricDefinitionsTest::metricFields_data()
{
    QTest::addColumn<QByteArray>("metric");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("enabledValue");

    QTest::newRow("no children") << QByteArray("<metric id=\"m\"/>") << "" << "" << "default_yes" << true;
    QTest::newRow("display and mode")
        << QByteArray("<metric id=\"m\"><enabled> never </enabled><units>s</units><display>"
                      "<displayName> CPU time </displayName><colour>red</colour>"
                      "<description>line one&lt;br&gt;line two</description></display></metric>")
        << "CPU time" << "line one<br>line two" << "never" << false;
    QTest::newRow("default_no") << QByteArray("<metric id=\"m\"><enabled>default_no</enabled></metric>") << ""
                                << "" << "default_no" << false;
    QTest::newRow("always") << QByteArray("<metric id=\"m\"><enabled>always</enabled></metric>") << "" << ""
                            << "always" << true;
    // A source's children belong to the metric, and reading goes on after it.
    QTest::newRow("inside and after source")
        << QByteArray("<metric id=\"m\"><source ref=\"s\" functionName=\"f\"><data type=\"text\">x</data>"
                      "<display><displayName>Inner</displayName></display></source>"
                      "<enabled>default_no</enabled></metric>")
        << "Inner" << "" << "default_no" << false;
}

void MetricDefinitionsTest::metricFields()
{
    QFETCH(QByteArray, metric);
    QFETCH(QString, displayName);
    QFETCH(QString, description);
    QFETCH(QString, enabled);
    QFETCH(bool, enabledValue);

    QVERIFY(TestSupport::writeFile(path("a.xml"), definitions(metric + "\n<metric id=\"z.last_1\"/>\n")));
    MetricDefinitions loaded;
    QString error;
    QVERIFY2(loaded.loadFile(path("a.xml"), &error), qPrintable(error));
    QVERIFY(error.isNull());
    const QMap<QString, Metric> metrics = loaded.metricIds();
    QCOMPARE(metrics.keys(), (QStringList{"m", "z.last_1"}));
    const Metric m = metrics.value("m");
    QCOMPARE(m.id(), QStringLiteral("m"));
    QCOMPARE(m.displayName(), displayName);
    QCOMPARE(m.description(), description);
    QCOMPARE(m.enabled(), enabled);
    QCOMPARE(m.isEnabledByDefault(), enabledValue);
    QCOMPARE(m.isAlwaysEnabled(), enabled == "always");
    QCOMPARE(m.isNeverDisplayed(), enabled == "never");
    QCOMPARE(metrics.value("z.last_1").index(), 1);

    // The mode bounds what switching can do.
    Metric switched = m;
    switched.setEnabled(!enabledValue);
    QCOMPARE(switched.isEnabledByDefault(), enabled == "always" || enabled == "never" ? enabledValue : !enabledValue);
}

void MetricDefinitionsTest::fileErrors_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // %1: the file's path
    QTest::addColumn<QStringList>("ids"); // what stays loaded

    QTest::newRow("version 1.0") << definitions("<metric id=\"a\"/>", " version=\"1.0\"") << QString()
                                 << QStringList{"a"};
    QTest::newRow("version 1.1") << definitions("<metric id=\"a\"/>", " version=\"1.1\"") << QString()
                                 << QStringList{"a"};
    QTest::newRow("version 2") << definitions("<metric id=\"a\"/>", " version=\"2\"")
                               << "%1:2: Error: metricdefinitions version '2' not supported, expected version 1 "
                                  "or 1.1"
                               << QStringList();
    QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?>\n<metrics/>\n")
                                << "%1:2: failed to read metric definitions start elementthe element found is "
                                   "metrics instead of metricdefinitions"
                                << QStringList();
    QTest::newRow("hyphen in id") << definitions("<metric id=\"a\"/>\n<metric id=\"cpu-load\"/>\n")
                                  << "%1:4: Error: metric id 'cpu-load' has invalid characters. Valid characters "
                                     "are numbers, letters, '.' and '_'"
                                  << QStringList{"a"};
    QTest::newRow("missing id") << definitions("<metric/>\n")
                                << "%1:3: Error: metric id '' has invalid characters. Valid characters are "
                                   "numbers, letters, '.' and '_'"
                                << QStringList();
    QTest::newRow("same id twice") << definitions("<metric id=\"a\"/>\n<metric id=\"a\"/>\n")
                                   << "%1:4: Error: metric id 'a' already exists" << QStringList{"a"};
    QTest::newRow("unknown enabling mode")
        << definitions("<metric id=\"a\">\n<enabled>sometimes</enabled></metric>\n")
        << "%1:4: failed to read metric child element, the element found is enabled instead of metric"
        << QStringList();
    // A document that breaks off or is not well-formed fails with its line.
    QTest::newRow("truncated") << QByteArray("<metricdefinitions>\n<metric id=\"a\"/>\n<metric id=\"b\">\n")
                               << "%1:4: Premature end of document." << QStringList{"a", "b"};
    QTest::newRow("mismatched tag")
        << QByteArray("<metricdefinitions>\n<metric id=\"a\">\n<display></metric>\n</metricdefinitions>\n")
        << "%1:3: Opening and ending tag mismatch." << QStringList{"a"};
    QTest::newRow("empty file") << QByteArray() << "%1:1: %1: failed to read metric definitions start element"
                                << QStringList();
}

void MetricDefinitionsTest::fileErrors()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(QStringList, ids);

    const QString file = path("defs.xml");
    QVERIFY(TestSupport::writeFile(file, content));
    MetricDefinitions loaded;
    QString text;
    QCOMPARE(loaded.loadFile(file, &text), error.isNull());
    QCOMPARE(text, error.isNull() ? QString() : QString(error).replace("%1", file));
    QCOMPARE(loaded.metricIds().keys(), ids);
}

void MetricDefinitionsTest::unopenableFile()
{
    MetricDefinitions loaded;
    QString text;
    const QString missing = path("missing.xml");
    QVERIFY(!loaded.loadFile(missing, &text));
    QCOMPARE(text, missing + ": No such file or directory");
}

void MetricDefinitionsTest::unexpectedElementsWarnAndGoOn()
{
    const QString file = path("defs.xml");
    QVERIFY(TestSupport::writeFile(file, definitions("<comment>x<b/></comment>\n"
                                        "<metric id=\"a\">\n<shade>1</shade>\n<display>\n<tint/>\n"
                                        "<displayName>A</displayName></display></metric>\n"
                                        "<metricGroup id=\"g\"><metric ref=\"a\"/></metricGroup>\n"
                                        "<source id=\"s\"><library>l.so</library></source>\n")));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(file + ":3: Skipping unexpected element: comment"));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(file + ":5: Skipping unexpected element: shade"));
    QTest::ignoreMessage(QtWarningMsg, qPrintable("Orq: " + file + ":7: Skipping unexpected element: tint"));
    MetricDefinitions loaded;
    QString text;
    QVERIFY2(loaded.loadFile(file, &text), qPrintable(text));
    QCOMPARE(loaded.metricIds().keys(), QStringList{"a"});
    QCOMPARE(loaded.metricIds().value("a").displayName(), QStringLiteral("A"));
}

void MetricDefinitionsTest::directories()
{
    const QString first = path("first");
    const QString second = path("second");
    QVERIFY(QDir().mkpath(first));
    QVERIFY(QDir().mkpath(second));
    QVERIFY(TestSupport::writeFile(first + "/shared.xml", definitions("<metric id=\"from_first\"/>")));
    QVERIFY(TestSupport::writeFile(first + "/B.XML", definitions("<metric id=\"upper\"/>")));
    QVERIFY(TestSupport::writeFile(first + "/notes.txt", definitions("<metric id=\"not_read\"/>")));
    QVERIFY(QDir().mkpath(first + "/dir.xml"));
    QVERIFY(TestSupport::writeFile(second + "/shared.xml", definitions("<metric id=\"from_second\"/>")));
    QVERIFY(TestSupport::writeFile(second + "/c.xml", definitions("<metric id=\"c\"/>")));

    MetricDefinitions loaded;
    QString text;
    QVERIFY(loaded.loadDirectory(path("nowhere"), &text));
    QVERIFY(loaded.loadDirectory(first, &text));
    QVERIFY(loaded.loadDirectory(second, &text));
    QVERIFY(text.isNull());
    // A file of the first directory hides the one of the same name in the second.
    QCOMPARE(loaded.metricIds().keys(), (QStringList{"c", "from_first", "upper"}));

    // A bad file does not stop the others; the same id in two files is an
    // error of the second one read.
    const QString third = path("third");
    QVERIFY(QDir().mkpath(third));
    QVERIFY(TestSupport::writeFile(third + "/a.xml", definitions("<metric id=\"one\"/>")));
    QVERIFY(TestSupport::writeFile(third + "/b.xml", definitions("<metric id=\"one\"/>\n<metric id=\"two\"/>\n")));
    QVERIFY(TestSupport::writeFile(third + "/c.xml", definitions("<metric id=\"three\"/>")));
    MetricDefinitions other;
    QVERIFY(!other.loadDirectory(third, &text));
    QCOMPARE(text, third + "/b.xml:3: Error: metric id 'one' already exists");
    QCOMPARE(other.metricIds().keys(), (QStringList{"one", "three"}));
}

void MetricDefinitionsTest::excludedFiles()
{
    QVERIFY(TestSupport::writeFile(path("perf.xml"), definitions("<metric id=\"perf\"/>")));
    QVERIFY(TestSupport::writeFile(path("perf-hi1620.xml"), definitions("<metric id=\"hi\"/>")));
    QVERIFY(TestSupport::writeFile(path("rocm.xml"), definitions("<metric id=\"rocm\"/>")));
    QVERIFY(TestSupport::writeFile(path("base.xml"), definitions("<metric id=\"base\"/>")));

    MetricDefinitions loaded; // no target architecture
    QVERIFY(loaded.loadDirectory(mDir->path()));
    QCOMPARE(loaded.metricIds().keys(), (QStringList{"base", "rocm"}));

    QVariantMap tavik = MetricDefinitions().toVariantMap();
    tavik.insert("mSystemArch", "tavik64");
    MetricDefinitions onTavik = MetricDefinitions::fromVariantMap(tavik);
    qputenv("ORQ_SAMPLER_DISABLE_ROCM_PROFILING", "");
    QVERIFY(onTavik.loadDirectory(mDir->path()));
    QCOMPARE(onTavik.metricIds().keys(), (QStringList{"base", "hi", "perf"}));
}

void MetricDefinitionsTest::variantMapForm()
{
    QVERIFY(TestSupport::writeFile(path("a.xml"), definitions("<metric id=\"b\"><enabled>never</enabled><display>"
                                                 "<displayName>B</displayName><description>d</description>"
                                                 "</display></metric><metric id=\"a\"/>")));
    MetricDefinitions loaded;
    QVERIFY(loaded.loadDirectory(mDir->path()));
    const QVariantMap map = loaded.toVariantMap();
    QCOMPARE(map.value("indexForNewMetric").toString(), QStringLiteral("2"));
    const QVariantMap b = map.value("metrics").toMap().value("b").toMap();
    QCOMPARE(b.value("index").toString(), QStringLiteral("0"));
    QCOMPARE(b.value("displayName").toString(), QStringLiteral("B"));
    QCOMPARE(b.value("description").toString(), QStringLiteral("d"));
    QCOMPARE(b.value("enabled").toString(), QStringLiteral("never"));
    QCOMPARE(b.value("enabled_value").toBool(), false);

    // Through the stream form and back: the same metrics, indices and counter.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << loaded;
    }
    MetricDefinitions back;
    {
        QDataStream in(bytes);
        in >> back;
    }
    QCOMPARE(back, loaded);
    QCOMPARE(back.metricIds().value("b").displayName(), QStringLiteral("B"));
    QCOMPARE(back.metricIds().value("a").index(), 1);

    // Entries this build does not interpret travel unchanged; missing ones
    // are empty, not the values of a new metric.
    const QVariantMap sparse{{"id", "x"}, {"index", "7"}, {"colour", "red"}, {"displayFactor", "0.5"}};
    const Metric x = Metric::fromVariantMap(sparse);
    QCOMPARE(x.index(), 7);
    QCOMPARE(x.enabled(), QString());
    QCOMPARE(x.isEnabledByDefault(), false);
    QCOMPARE(x.toVariantMap().value("colour").toString(), QStringLiteral("red"));
    QCOMPARE(x.toVariantMap().value("displayFactor").toString(), QStringLiteral("0.5"));

    QVariantMap odd = MetricDefinitions().toVariantMap();
    odd.insert("mProcessorType", "Power7");
    QCOMPARE(MetricDefinitions::fromVariantMap(odd).toVariantMap().value("mProcessorType").toString(),
             QStringLiteral("Unknown"));
}

void MetricDefinitionsTest::disablingByFilter()
{
    // In id order: "a_other" goes first, then the always-enabled "b_pinned"
    // stops the core-only choice; "rss" (a core metric) is never touched.
    QVERIFY(TestSupport::writeFile(path("a.xml"),
                                   definitions("<metric id=\"a_other\"/>\n"
                                               "<metric id=\"b_pinned\"><enabled>always</enabled></metric>\n"
                                               "<metric id=\"c_other\"/>\n<metric id=\"rss\"/>\n")));
    MetricDefinitions loaded;
    QVERIFY(loaded.loadFile(path("a.xml")));

    MetricDefinitions all(loaded);
    QString error;
    QVERIFY(all.disableMetrics(MetricDefinitions::MetricFilterAcceptAll(), error));
    QVERIFY(error.isEmpty());
    for (const Metric &m : all.metricIds())
        QVERIFY(m.enabledValue());

    MetricDefinitions core(loaded);
    QVERIFY(!core.disableMetrics(MetricDefinitions::MetricFilterCoreOnly(), error));
    QCOMPARE(error, QStringLiteral("\nCould not disable metric: b_pinned. Is this metric specified to be always "
                                   "enabled?\n\nUse the --list-metrics option to see which metrics are always "
                                   "enabled or disabled."));
    const QMap<QString, Metric> after = core.metricIds();
    QVERIFY(!after.value("a_other").enabledValue()); // disabled before the failure
    QVERIFY(after.value("c_other").enabledValue());  // not reached
    QVERIFY(after.value("rss").enabledValue());
    QCOMPARE(MetricDefinitions::coreMetricNames().size(), 27);
}

CORVETH_TEST_GUILESS_MAIN(MetricDefinitionsTest)
#include "tst_metricdefinitions.moc"
