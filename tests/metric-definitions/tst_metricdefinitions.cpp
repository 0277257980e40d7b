/*
 * Tests the container of metric definitions: loading XML files and directories, choosing metrics
 * by name or filter, and carrying the whole container through variant maps, data streams and XML.
 * Most slots write small definition files into a fresh temporary directory, load them and compare
 * ids, indices and exact error texts. Several cases pin down what stays loaded after a failure,
 * since loading keeps what was read before the error. Others check that the target architecture,
 * set before loading, decides which files and groups are taken.
 */
#include "profiler/data/metric.h"
#include "profiler/data/metricdefinitions.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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
    void groupsAndSources();
    void groupsForTheTarget_data();
    void groupsForTheTarget();
    void configurationFiles();
    void readXmlFailsOnBrokenDocuments_data();
    void readXmlFailsOnBrokenDocuments();
    void choosingByName();
    void sourcePaths();
    void wholeContainerRoundTrips();
    void restoredIndicesStayUnique();

private:
    // Usable only after init() has created the directory.
    QString path(const QString &name) const { return mDir->filePath(name); }
    // Resetting the pointer destroys the previous QTemporaryDir, which by default removes its
    // directory with the files in it.
    QScopedPointer<QTemporaryDir> mDir;
};

// Qt Test runs this before each test function and again for each data row, so no row sees the
// files of another.
void MetricDefinitionsTest::init()
{
    mDir.reset(new QTemporaryDir);
    QVERIFY(mDir->isValid());
    // A value set in the developer's shell, or left behind by excludedFiles(), would make
    // loadDirectory() skip rocm.xml.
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

    // A metric without children gets the mode default_yes and is therefore enabled.
    QTest::newRow("no children") << QByteArray("<metric id=\"m\"/>") << "" << "" << "default_yes" << true;
    // Covers three things at once: blanks around the mode and the display name are trimmed, the
    // elements units and colour do not disturb the reading, and an escaped "<br>" reaches the
    // description as plain text.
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

    // The second metric shows that the reader is positioned correctly after the tested one. If a
    // child left the reader too deep or too far, "z.last_1" would be lost or would not get index
    // 1.
    QVERIFY(TestSupport::writeFile(path("a.xml"), definitions(metric + "\n<metric id=\"z.last_1\"/>\n")));
    MetricDefinitions loaded;
    QString error;
    QVERIFY2(loaded.loadFile(path("a.xml"), &error), qPrintable(error));
    // Success must leave the error null and not merely empty; fileErrors() depends on the same
    // distinction.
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
    // Asks for the opposite of the current state. With default_yes the metric goes from enabled to
    // disabled, while "always" stays enabled and "never" stays disabled.
    switched.setEnabled(!enabledValue);
    QCOMPARE(switched.isEnabledByDefault(), enabled == "always" || enabled == "never" ? enabledValue : !enabledValue);
}

void MetricDefinitionsTest::fileErrors_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // %1: the file's path
    QTest::addColumn<QStringList>("ids"); // what stays loaded

    // A null error string marks a row that must load successfully, so such rows need QString() and
    // not an empty literal.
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
    // An unknown mode rejects the metric as a whole, so "a" does not appear among the loaded ids.
    // Compare the rows below, where a metric that is cut off or badly closed is still kept.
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
    // The path occurs twice in this message, once in the prefix and once in the text itself;
    // fileErrors() replaces each "%1".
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
    // Return value and error text have to agree: true with a null text, false with a message.
    QCOMPARE(loaded.loadFile(file, &text), error.isNull());
    QCOMPARE(text, error.isNull() ? QString() : QString(error).replace("%1", file));
    // Checked for failing files as well, because a failed load does not roll back the metrics read
    // before the error.
    QCOMPARE(loaded.metricIds().keys(), ids);
}

// A file that cannot be opened is reported with the system's reason and without a line number,
// since no line was read.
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
    // The expected warnings have to be registered before the load. Each must then appear with
    // exactly this text, or Qt Test fails the function.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(file + ":3: Skipping unexpected element: comment"));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(file + ":5: Skipping unexpected element: shade"));
    // The warning from inside display carries a prefix that the other two do not have.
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
    // Both directories contain a shared.xml with different ids, so the loaded id tells which of
    // the two files was read.
    QVERIFY(TestSupport::writeFile(first + "/shared.xml", definitions("<metric id=\"from_first\"/>")));
    // The suffix is matched without regard to case. The text file and the directory named dir.xml
    // must both be passed over, the latter without an error.
    QVERIFY(TestSupport::writeFile(first + "/B.XML", definitions("<metric id=\"upper\"/>")));
    QVERIFY(TestSupport::writeFile(first + "/notes.txt", definitions("<metric id=\"not_read\"/>")));
    QVERIFY(QDir().mkpath(first + "/dir.xml"));
    QVERIFY(TestSupport::writeFile(second + "/shared.xml", definitions("<metric id=\"from_second\"/>")));
    QVERIFY(TestSupport::writeFile(second + "/c.xml", definitions("<metric id=\"c\"/>")));

    MetricDefinitions loaded;
    QString text;
    // A directory that does not exist counts as success and leaves the error null.
    QVERIFY(loaded.loadDirectory(path("nowhere"), &text));
    QVERIFY(loaded.loadDirectory(first, &text));
    // The container remembers file names across calls, so the order of the loadDirectory() calls
    // sets the precedence.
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

    // Without a target architecture both perf files are skipped, and rocm.xml is read because none
    // of the disabling variables is set.
    MetricDefinitions loaded; // no target architecture
    QVERIFY(loaded.loadDirectory(mDir->path()));
    QCOMPARE(loaded.metricIds().keys(), (QStringList{"base", "rocm"}));

    // The architecture is set through the variant map here; groupsForTheTarget() uses
    // setSystemArch() instead.
    QVariantMap tavik = MetricDefinitions().toVariantMap();
    tavik.insert("mSystemArch", "tavik64");
    MetricDefinitions onTavik = MetricDefinitions::fromVariantMap(tavik);
    // The variable is set to an empty value, so its presence alone excludes rocm.xml. The next
    // init() removes it again.
    qputenv("ORQ_SAMPLER_DISABLE_ROCM_PROFILING", "");
    QVERIFY(onTavik.loadDirectory(mDir->path()));
    // With this architecture both perf files are read.
    QCOMPARE(onTavik.metricIds().keys(), (QStringList{"base", "hi", "perf"}));
}

void MetricDefinitionsTest::variantMapForm()
{
    // "b" comes first in the file although "a" sorts first in the map. Indices follow the reading
    // order, so "b" gets 0, "a" gets 1 and the counter for the next metric stands at 2.
    QVERIFY(TestSupport::writeFile(path("a.xml"), definitions("<metric id=\"b\"><enabled>never</enabled><display>"
                                                 "<displayName>B</displayName><description>d</description>"
                                                 "</display></metric><metric id=\"a\"/>")));
    MetricDefinitions loaded;
    QVERIFY(loaded.loadDirectory(mDir->path()));
    const QVariantMap map = loaded.toVariantMap();
    // Numbers are compared in their string form.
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
    // Equality is checked first, then two fields are read directly, so a comparison that
    // overlooked them would not hide a loss.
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
    // A processor name that is not recognised is not carried along but becomes "Unknown", in
    // contrast to the unknown metric entries above.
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
    // The filter names the metrics to keep: those it does not accept are disabled. A filter that
    // accepts everything therefore changes no metric here.
    QVERIFY(all.disableMetrics(MetricDefinitions::MetricFilterAcceptAll(), error));
    QVERIFY(error.isEmpty());
    for (const Metric &m : all.metricIds())
        QVERIFY(m.enabledValue());

    MetricDefinitions core(loaded);
    // The filter works directly on the container and does not undo earlier changes when it fails,
    // hence the separate copy for each filter.
    QVERIFY(!core.disableMetrics(MetricDefinitions::MetricFilterCoreOnly(), error));
    QCOMPARE(error, QStringLiteral("\nCould not disable metric: b_pinned. Is this metric specified to be always "
                                   "enabled?\n\nUse the --list-metrics option to see which metrics are always "
                                   "enabled or disabled."));
    const QMap<QString, Metric> after = core.metricIds();
    QVERIFY(!after.value("a_other").enabledValue()); // disabled before the failure
    QVERIFY(after.value("c_other").enabledValue());  // not reached
    QVERIFY(after.value("rss").enabledValue());
    // Fixes the size of the core list; adding or removing a core metric means changing this number
    // as well.
    QCOMPARE(MetricDefinitions::coreMetricNames().size(), 27);
}

void MetricDefinitionsTest::groupsAndSources()
{
    // A group defined in two files is one group with the references of
    // both, in reading order; a source id defined twice fails the file.
    QVERIFY(TestSupport::writeFile(path("a.xml"),
                                   definitions("<metricGroup id=\"g\"><displayName>G</displayName>"
                                               "<description>first</description><metric ref=\"m1\"/></metricGroup>\n"
                                               "<source id=\"s\"><sharedLibrary>libs.so</sharedLibrary></source>\n"
                                               "<metric id=\"m1\"><source ref=\"s\"/></metric>\n")));
    // This second definition of "g" has no display name, so the name "G" from a.xml must survive,
    // while the description given here replaces the first one.
    QVERIFY(TestSupport::writeFile(path("b.xml"),
                                   definitions("<metricGroup id=\"g\"><description>second</description>"
                                               "<metric ref=\"m2\"/><metric ref=\"m1\"/></metricGroup>\n"
                                               "<metric id=\"m2\"/>\n")));
    QVERIFY(TestSupport::writeFile(path("c.xml"),
                                   definitions("<metric id=\"m3\"/>\n<source id=\"s\"/>\n<metric id=\"m4\"/>\n")));
    MetricDefinitions loaded;
    QString error;
    QVERIFY(!loaded.loadDirectory(mDir->path(), &error));
    QCOMPARE(error, path("c.xml") + ":4: Error: metric source id s already exists");
    QCOMPARE(loaded.metricIds().keys(), (QStringList{"m1", "m2", "m3"}));
    const MetricGroup g = loaded.metricGroups().value("g");
    QCOMPARE(g.name(), QStringLiteral("G"));
    QCOMPARE(g.description(), QStringLiteral("second"));
    // References are appended without removing duplicates: "m1" from a.xml, then "m2" and "m1"
    // from b.xml.
    QCOMPARE(g.metricIds(), (QStringList{"m1", "m2", "m1"}));
    QCOMPARE(loaded.sources().keys(), QStringList{"s"});
    QCOMPARE(loaded.sources().value("s").sharedLibrary(), QStringLiteral("libs.so"));

    // When added directly, a second source or group with a known id is refused and the first one
    // stays. Merging two groups of the same id happens only when they are read from files.
    MetricDefinitions direct;
    QVERIFY(direct.addSource(MetricSource("s", "first.so")));
    QVERIFY(!direct.addSource(MetricSource("s", "second.so")));
    QVERIFY(direct.addMetricGroup(MetricGroup("g", "G", "")));
    QVERIFY(!direct.addMetricGroup(MetricGroup("g", "Other", "")));
    QCOMPARE(direct.sources().value("s").sharedLibrary(), QStringLiteral("first.so"));
    QCOMPARE(direct.metricGroups().value("g").name(), QStringLiteral("G"));
}

// The group id decides: a group whose name points to another architecture or processor is dropped.
// With neither a target architecture nor a known processor, the group is kept.
void MetricDefinitionsTest::groupsForTheTarget_data()
{
    QTest::addColumn<QString>("arch");
    QTest::addColumn<int>("processor");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("kept");
    // The column is declared as int, and Qt Test rejects a row value of another type, so the
    // enumerators are converted first.
    const int unknown = MetricDefinitions::Unknown;
    QTest::newRow("tavik64: x86_64 dropped") << "tavik64" << unknown << "x86_64_cache" << false;
    QTest::newRow("tavik64: power8 dropped") << "tavik64" << unknown << "power8_l3" << false;
    QTest::newRow("tavik64: its own kept") << "tavik64" << unknown << "tavik64_l3" << true;
    QTest::newRow("ppc64le: tavik64 dropped") << "ppc64le" << unknown << "tavik64_l3" << false;
    // This pair of rows shows the processor refining the architecture: on ppc64le with Power9, the
    // power9 group stays and the power8 group goes.
    QTest::newRow("ppc64le: power9 kept") << "ppc64le" << int(MetricDefinitions::Power9) << "power9_l3" << true;
    QTest::newRow("ppc64le, Power9: power8 dropped") << "ppc64le" << int(MetricDefinitions::Power9) << "power8_l3"
                                                     << false;
    // The processor alone is enough to drop a group, even when the architecture is empty.
    QTest::newRow("Power8: power9 dropped") << "" << int(MetricDefinitions::Power8) << "power9_l3" << false;
    QTest::newRow("x86_64: powerpc64 dropped") << "x86_64" << unknown << "powerpc64_x" << false;
    QTest::newRow("x86_64: its own kept") << "x86_64" << unknown << "x86_64_cache" << true;
    QTest::newRow("no target: all kept") << "" << unknown << "tavik64_l3" << true;
}

void MetricDefinitionsTest::groupsForTheTarget()
{
    QFETCH(QString, arch);
    QFETCH(int, processor);
    QFETCH(QString, group);
    QFETCH(bool, kept);
    // A group is judged when first read only: merging into one already
    // present never drops it.
    QVERIFY(TestSupport::writeFile(path("a.xml"),
                                   definitions("<metricGroup id=\"" + group.toUtf8()
                                               + "\"><metric ref=\"a\"/></metricGroup>\n<metric id=\"after\"/>\n")));
    // The target has to be set before loading, because the groups are judged while they are read.
    MetricDefinitions loaded;
    loaded.setSystemArch(arch, MetricDefinitions::ProcessorType(processor));
    QVERIFY(loaded.loadFile(path("a.xml")));
    QCOMPARE(loaded.metricGroups().contains(group), kept);
    // The metric behind the group proves that a dropped group is skipped cleanly up to its end
    // tag. The referenced metric "a" is defined nowhere, and this is no error.
    QCOMPARE(loaded.metricIds().keys(), QStringList{"after"});

    // The group is added while no target is set; the load then finds it present and appends the
    // reference, even in the rows where the group would otherwise be dropped.
    MetricDefinitions merged;
    QVERIFY(merged.addMetricGroup(MetricGroup(group, "", "")));
    merged.setSystemArch(arch, MetricDefinitions::ProcessorType(processor));
    QVERIFY(merged.loadFile(path("a.xml")));
    QCOMPARE(merged.metricGroups().value(group).metricIds(), QStringList{"a"});
}

void MetricDefinitionsTest::configurationFiles()
{
    // The length is passed because the data starts with a zero byte, at which a constructor
    // without a length would stop. The contents are deliberately not XML: a configuration file is
    // taken as raw bytes.
    const QByteArray bytes("\x00\xff\n<not xml", 10);
    QVERIFY(TestSupport::writeFile(path("m.conf"), bytes));
    QVERIFY(QDir().mkpath(path("defs")));
    QVERIFY(TestSupport::writeFile(path("defs/a.xml"),
                                   definitions("<metric id=\"with\"><configFile file=\"" + path("m.conf").toUtf8()
                                               + "\"/></metric>\n<metric id=\"without\"/>\n"
                                                 "<metric id=\"missing\"><configFile file=\""
                                               + path("gone.conf").toUtf8() + "\"/></metric>\n")));
    MetricDefinitions loaded;
    QString error;
    QVERIFY(!loaded.loadDirectory(path("defs"), &error));
    // This message names the file and the metric but no line, unlike the errors in the definition
    // file itself.
    QCOMPARE(error, "Error: unable to load configuration file " + path("gone.conf") + " for metric missing");
    // A configuration file that cannot be loaded makes the call fail but does not remove its
    // metric. The map of configurations holds just the one that was loaded, with no empty entries
    // for the other two.
    QCOMPARE(loaded.metricIds().keys(), (QStringList{"missing", "with", "without"}));
    QCOMPARE(loaded.configs().keys(), QStringList{"with"});
    QCOMPARE(loaded.configs().value("with"), bytes);
}

// The expected texts lack the file and line prefix seen in fileErrors_data(), because readXml()
// knows only the reader and loadFile() works with the path.
void MetricDefinitionsTest::readXmlFailsOnBrokenDocuments_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("truncated after a metric")
        << QByteArray("<metricdefinitions><metric id=\"a\"/><metric id=\"b\"/>") << "Premature end of document."
        << QStringList{"a", "b"};
    // The document ends inside a group, so the check covers an error that arises below the level
    // of the root's children.
    QTest::newRow("cut inside a group") << QByteArray("<metricdefinitions><metric id=\"a\"/><metricGroup id=\"g\">")
                                        << "Premature end of document." << QStringList{"a"};
    QTest::newRow("not well-formed") << QByteArray("<metricdefinitions><metric id=\"a\"/><source id=\"s\"></x>")
                                     << "Opening and ending tag mismatch." << QStringList{"a"};
    QTest::newRow("whole") << QByteArray("<metricdefinitions><metric id=\"a\"/></metricdefinitions>") << QString()
                           << QStringList{"a"};
}

void MetricDefinitionsTest::readXmlFailsOnBrokenDocuments()
{
    // A profile's embedded definitions are read with readXml alone.
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(QStringList, ids);
    QXmlStreamReader reader(content);
    // readXml() starts from a reader that already stands on the root element.
    QVERIFY(reader.readNextStartElement());
    MetricDefinitions loaded;
    QString text;
    QCOMPARE(loaded.readXml(reader, &text), error.isNull());
    QCOMPARE(text, error);
    QCOMPARE(loaded.metricIds().keys(), ids);
}

void MetricDefinitionsTest::choosingByName()
{
    // One metric for each way a choice can turn out: "off" and "on" can be switched, "pinned" and
    // "banned" cannot. The sources are defined after the metrics that refer to them.
    QVERIFY(TestSupport::writeFile(path("a.xml"),
                                   definitions("<metric id=\"off\"><enabled>default_no</enabled></metric>\n"
                                               "<metric id=\"on\"><source ref=\"s_on\"/></metric>\n"
                                               "<metric id=\"pinned\"><enabled>always</enabled></metric>\n"
                                               "<metric id=\"banned\"><enabled>never</enabled>"
                                               "<source ref=\"s_banned\"/></metric>\n"
                                               "<source id=\"s_on\"/><source id=\"s_banned\"/>\n")));
    MetricDefinitions loaded;
    QVERIFY(loaded.loadFile(path("a.xml")));
    const QString tail = QStringLiteral("\n\nUse the --list-metrics option to see ");

    struct Case
    {
        QStringList enable, disable;
        QString error;
    };
    // In the first case the empty name is passed over without an error, and the message is about
    // "nosuch" only.
    const Case cases[] = {
        {{"", "nosuch"}, {}, "\nRequested enabling of unrecognised metric: nosuch." + tail + "a list of available metrics."},
        {{}, {"nosuch"}, "\nRequested disabling of unrecognised metric: nosuch." + tail + "a list of available metrics."},
        {{"banned"}, {}, "\nCould not enable metric: banned. Is this metric specified to be never enabled?" + tail
                             + "which metrics are always enabled or disabled."},
        {{}, {"pinned"}, "\nCould not disable metric: pinned. Is this metric specified to be always enabled?" + tail
                             + "which metrics are always enabled or disabled."},
        // An enable failure leaves the disable list unapplied.
        {{"nosuch"}, {"on"}, "\nRequested enabling of unrecognised metric: nosuch." + tail + "a list of available metrics."},
    };
    for (const Case &c : cases) {
        // Each case works on its own copy, so a partly applied choice cannot affect the next one.
        MetricDefinitions chosen(loaded);
        QString error;
        QVERIFY(!chosen.applyMetricSelection(c.enable, c.disable, error));
        QCOMPARE(error, c.error);
        // A failed selection does not count as applied. That "on" is still enabled matters for the
        // last case, where the disable list would have switched it off.
        QVERIFY(!chosen.selectionApplied());
        QVERIFY(chosen.findMetric("on")->enabledValue());
    }

    // Both lists: the metric ends disabled. Pruning keeps only the sources
    // of enabled metrics.
    MetricDefinitions chosen(loaded);
    QString error;
    // The enable list is applied before the disable list, so "on" ends up disabled although both
    // lists name it.
    QVERIFY(chosen.applyMetricSelection({"off", "on"}, {"on"}, error));
    QVERIFY(chosen.selectionApplied());
    QVERIFY(chosen.findMetric("off")->enabledValue());
    QVERIFY(!chosen.findMetric("on")->enabledValue());
    QVERIFY(!chosen.findMetric("nosuch"));
    QCOMPARE(chosen.sources().size(), 2);
    // Selecting by name leaves both sources in place; they go only with this call. "s_on" belongs
    // to the disabled "on" and "s_banned" to a metric that is never enabled, so none remains.
    chosen.removeUnusedSources();
    QVERIFY(chosen.sources().isEmpty());
    MetricDefinitions pruned(loaded);
    // disableMetrics() prunes the sources by itself, even when the filter disables no metric:
    // "s_banned" is gone without a call to removeUnusedSources().
    QVERIFY(pruned.disableMetrics(MetricDefinitions::MetricFilterAcceptAll(), error));
    QCOMPARE(pruned.sources().keys(), QStringList{"s_on"});
}

void MetricDefinitionsTest::sourcePaths()
{
    // Only these two files exist in the directory. Relative names are rewritten when the file is
    // found there, so "absent.so" has to stay as it is.
    QVERIFY(TestSupport::writeFile(path("libhere.so"), "x"));
    QVERIFY(TestSupport::writeFile(path("preload.so"), "x"));
    MetricDefinitions definitions;
    MetricSource source("s", "libhere.so");
    // One entry for each outcome: found in the directory, not found, and already absolute. The
    // absolute path shares its file name with an existing file and must still not be redirected.
    source.setPreload({"preload.so", "absent.so", "/abs/preload.so"});
    definitions.addSource(source);
    definitions.addSource(MetricSource("t", "/abs/libhere.so"));

    MetricDefinitions unresolved(definitions);
    // An empty directory means no resolving at all, so the container must equal the original.
    unresolved.resolveSourcePaths(QString());
    QCOMPARE(unresolved, definitions);

    definitions.resolveSourcePaths(mDir->path());
    QCOMPARE(definitions.sources().value("s").sharedLibrary(), path("libhere.so"));
    QCOMPARE(definitions.sources().value("s").preload(),
             (QStringList{path("preload.so"), "absent.so", "/abs/preload.so"}));
    QCOMPARE(definitions.sources().value("t").sharedLibrary(), QStringLiteral("/abs/libhere.so"));
}

void MetricDefinitionsTest::wholeContainerRoundTrips()
{
    const QByteArray config("\x00\x01\xfe\xff raw", 8);
    QVERIFY(TestSupport::writeFile(path("m.conf"), config));
    // Fills each part of the container: a metric with a configuration, a second metric in another
    // domain, a group, and a source with two preload entries whose order must be kept.
    QVERIFY(TestSupport::writeFile(path("a.xml"),
                                   definitions("<metric id=\"t\"><domain>time</domain><source ref=\"s\"/>"
                                               "<configFile file=\"" + path("m.conf").toUtf8() + "\"/></metric>\n"
                                               "<metric id=\"v\"><domain>single_value</domain></metric>\n"
                                               "<metricGroup id=\"g\"><displayName>G</displayName>"
                                               "<metric ref=\"t\"/></metricGroup>\n"
                                               "<source id=\"s\"><sharedLibrary>l.so</sharedLibrary>"
                                               "<preload>p1</preload><preload>p2</preload></source>\n")));
    MetricDefinitions loaded;
    loaded.setSystemArch("x86_64", MetricDefinitions::KNL);
    loaded.setTargetCpuId("GenuineIntel-6-55");
    QVERIFY(loaded.loadDirectory(mDir->path()));
    QString error;
    QVERIFY(loaded.applyMetricSelection({}, {}, error));
    QCOMPARE(loaded.timeDomainMetrics().keys(), QStringList{"t"});

    const QVariantMap map = loaded.toVariantMap();
    QCOMPARE(map.value("mProcessorType").toString(), QStringLiteral("KNL"));
    // The configuration contains bytes that are not valid text, so the map carries it as Base64
    // and fromVariantMap() decodes it again.
    QCOMPARE(map.value("configs").toMap().value("t").toByteArray(), config.toBase64());
    QCOMPARE(map.value("groups").toMap().value("g").toMap().value("metricIds").toStringList(), QStringList{"t"});
    const MetricDefinitions back = MetricDefinitions::fromVariantMap(map);
    QCOMPARE(back, loaded);
    QCOMPARE(back.configs().value("t"), config);
    QCOMPARE(back.processorType(), MetricDefinitions::KNL);
    QCOMPARE(back.targetCpuId(), QStringLiteral("GenuineIntel-6-55"));
    QCOMPARE(back.sources().value("s").preload(), (QStringList{"p1", "p2"}));
    // Whether a selection was applied is not part of the map, so a restored container starts
    // without that mark.
    QVERIFY(!back.selectionApplied());

    // Written as XML and read again: metrics, groups and sources stay.
    QByteArray xml;
    {
        QXmlStreamWriter writer(&xml);
        loaded.writeXml(writer);
    }
    // The XML form is checked for metrics, groups and sources only; configurations and target
    // settings are compared through the variant map above.
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    MetricDefinitions reread;
    QVERIFY2(reread.readXml(reader, &error), qPrintable(error));
    QCOMPARE(reread.metricIds(), loaded.metricIds());
    QCOMPARE(reread.metricGroups().value("g").metricIds(), QStringList{"t"});
    QCOMPARE(reread.sources().value("s").toVariantMap(), loaded.sources().value("s").toVariantMap());

    // An empty container has empty maps for its parts, a counter of "0" and an empty architecture.
    const QVariantMap empty = MetricDefinitions().toVariantMap();
    for (const char *key : {"metrics", "groups", "sources", "configs"})
        QCOMPARE(empty.value(key).toMap(), QVariantMap());
    QCOMPARE(empty.value("indexForNewMetric").toString(), QStringLiteral("0"));
    QCOMPARE(empty.value("mSystemArch").toString(), QString());
}

void MetricDefinitionsTest::restoredIndicesStayUnique()
{
    // Maps without the counter, or with one behind the stored indices.
    for (const QVariant &counter : {QVariant(), QVariant("1")}) {
        QVariantMap map{{"metrics", QVariantMap{{"a", Metric("a", 0).toVariantMap()},
                                                {"b", Metric("b", 4).toVariantMap()}}}};
        if (counter.isValid())
            map.insert("indexForNewMetric", counter);
        MetricDefinitions restored = MetricDefinitions::fromVariantMap(map);
        QCOMPARE(restored.findMetric("b")->index(), 4);
        // In both passes the next index is the highest stored one plus one, 4 + 1 = 5. addMetric()
        // assigns it and returns it, ignoring the 0 given to the new metric; keeping that 0 would
        // clash with "a".
        QCOMPARE(restored.addMetric(Metric("c", 0)), 5);
    }
    // A counter ahead of the indices is kept.
    QVariantMap ahead{{"metrics", QVariantMap{{"a", Metric("a", 2).toVariantMap()}}}, {"indexForNewMetric", "9"}};
    QCOMPARE(MetricDefinitions::fromVariantMap(ahead).indexForNewMetric(), quint32(9));
}

CORVETH_TEST_GUILESS_MAIN(MetricDefinitionsTest)
#include "tst_metricdefinitions.moc"
