// The start-up CPU metric configuration as a table: the metrics defined,
// the configured target host and perf-metrics string, the probe records;
// then the messages, whether the start-up stops, which metrics stay enabled
// and the summary of the configured events.
#include "app/services.h"
#include "profiler/data/metric.h"
#include "profiler/data/metricdefinitions.h"
#include "profiler/workflow/cpumetricsstartup.h"
#include "testmain.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace TestSupport;

namespace {

// "id:mode" per metric.
MetricDefinitions definitionsOf(const QStringList &metrics)
{
    // The table text becomes an XML document and goes through the program's own reader:
    // cpu.time:default_yes turns into a metric with the id cpu.time and default_yes in its enabled
    // element. Nothing is escaped, so ids and modes must be free of XML special characters.
    QString xml = QStringLiteral("<metricdefinitions version=\"1.1\">");
    for (const QString &metric : metrics)
        xml += QStringLiteral("<metric id=\"%1\"><enabled>%2</enabled><units>x</units></metric>")
                   .arg(metric.section(QLatin1Char(':'), 0, 0), metric.section(QLatin1Char(':'), 1));
    xml += QStringLiteral("</metricdefinitions>");
    MetricDefinitions definitions;
    QXmlStreamReader reader(xml);
    // Moves the reader onto the root element, the position from which readXml() takes over.
    reader.readNextStartElement();
    QString error;
    if (!definitions.readXml(reader, &error))
        qWarning("%s", qPrintable(error));
    return definitions;
}

// Walks a map, so the ids come in the order of its keys and not in that of the table. The expected
// lists have to follow that order, since QCOMPARE compares lists position by position.
QStringList enabledIds(const MetricDefinitions &definitions)
{
    QStringList ids;
    const QMap<QString, Metric> metrics = definitions.metricIds();
    for (const Metric &metric : metrics) {
        if (metric.enabledValue())
            ids << metric.id();
    }
    return ids;
}

} // namespace

class TestCpuMetricsStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void startup_data();
    void startup();

private:
    QTemporaryDir m_dir;
};

void TestCpuMetricsStartup::startup_data()
{
    QTest::addColumn<QStringList>("metrics");
    QTest::addColumn<QString>("perfMetrics");   // "@" a file holding "raw_one{0x3c}"
    QTest::addColumn<int>("probes");            // 0 valid, 1 failed call, 2 with an error text
    QTest::addColumn<QString>("messages");      // texts joined by "|"
    QTest::addColumn<bool>("aborted");
    QTest::addColumn<QStringList>("enabled");   // enabled metric ids that start with "com."
    QTest::addColumn<QString>("summary");       // "fromFile source events modifiers"

    // The two sets differ in one mode: the papi metric is on in legacy and off in noPapi. With the
    // same perf-metrics string this decides whether the perf events are taken up.
    const QStringList legacy{"com.morvane.metrics.papi.cycles:default_yes", "com.morvane.metrics.perf.ipc:default_yes",
                             "com.tavik.corveth.metrics.perf_event.x:default_yes", "cpu.time:default_yes"};
    const QStringList noPapi{"com.morvane.metrics.papi.cycles:default_no", "com.morvane.metrics.perf.ipc:default_yes",
                             "com.tavik.corveth.metrics.perf_event.x:default_yes", "cpu.time:default_yes"};

    // A step that aborts leaves the metrics as they were: com.morvane.metrics.perf.ipc, which
    // accepted perf events switch off, is still enabled here and in the other aborted rows.
    QTest::newRow("probes not answered") << noPapi << "" << 1
                                         << "Unable to retrive list of target host files : connection to the remote "
                                            "server lost"
                                         << true << QStringList{"com.morvane.metrics.perf.ipc", "com.tavik.corveth.metrics.perf_event.x", "cpu.time"} << "";
    QTest::newRow("probes with an error") << noPapi << "" << 2
                                          << "Unable retrive list of target host files: probe dir unreadable" << true
                                          << QStringList{"com.morvane.metrics.perf.ipc", "com.tavik.corveth.metrics.perf_event.x", "cpu.time"} << "";
    QTest::newRow("nothing configured") << noPapi << "" << 0 << "" << false
                                        << QStringList{"com.morvane.metrics.perf.ipc",
                                                       "com.tavik.corveth.metrics.perf_event.x", "cpu.time"}
                                        << "";
    // The configured event is dropped without a message and without an abort. The perf.ipc and
    // perf_event.x metrics are off afterwards, and the summary stays empty.
    QTest::newRow("legacy PAPI keeps the perf events out")
        << legacy << "raw_one{0x3c}" << 0 << "" << false
        << QStringList{"com.morvane.metrics.papi.cycles", "cpu.time"} << "";
    // perf.ipc gives way to the new metrics while perf_event.x stays. The summary reads: not from
    // a file, source raw_one{0x3c}, event raw_one, no modifiers. Joining the empty last field
    // leaves a trailing space, which the expected text must have.
    QTest::newRow("perf events replace the legacy metrics")
        << noPapi << "raw_one{0x3c}" << 0 << "" << false
        << QStringList{"com.tavik.corveth.metrics.perf_event.x", "cpu.time"} << "no raw_one{0x3c} raw_one ";
    // For a file the source in the summary is its path and not its contents.
    QTest::newRow("perf events from a file")
        << noPapi << "@" << 0 << "" << false << QStringList{"com.tavik.corveth.metrics.perf_event.x", "cpu.time"}
        << "yes @ raw_one ";
    // An unknown event and the broken syntax of the next row give the same message, which ends
    // with the text as it was configured.
    QTest::newRow("event the catalogue does not know")
        << noPapi << "cycles_of_nothing" << 0
        << "Error in CPU metrics specification string (target cpuid = ): cycles_of_nothing" << true
        << QStringList{"com.morvane.metrics.perf.ipc", "com.tavik.corveth.metrics.perf_event.x", "cpu.time"} << "";
    QTest::newRow("text that does not parse")
        << noPapi << "raw_one{" << 0 << "Error in CPU metrics specification string (target cpuid = ): raw_one{"
        << true << QStringList{"com.morvane.metrics.perf.ipc", "com.tavik.corveth.metrics.perf_event.x", "cpu.time"}
        << "";
}

void TestCpuMetricsStartup::startup()
{
    QFETCH(QStringList, metrics);
    QFETCH(QString, perfMetrics);
    QFETCH(int, probes);
    QFETCH(QString, messages);
    QFETCH(bool, aborted);
    QFETCH(QStringList, enabled);
    QFETCH(QString, summary);

    const QString file = m_dir.filePath(QStringLiteral("events.txt"));
    QVERIFY(writeFile(file, "raw_one{0x3c}\n"));
    if (perfMetrics == QLatin1String("@"))
        perfMetrics = file;
    // The path is known only at run time, so the table marks it with the same sign in the summary
    // as in the string.
    summary.replace(QLatin1Char('@'), file);

    PmuProbeResult result;
    if (probes == 2)
        result.error = QStringLiteral("probe dir unreadable");
    // Case 1 is an empty Maybe, so there is no answer at all; case 2 is an answer that carries an
    // error text. The rows expect a different message for each and an abort for both.
    const Maybe<PmuProbeResult> answer = probes == 1 ? Maybe<PmuProbeResult>() : Maybe<PmuProbeResult>(result);

    MetricDefinitions definitions = definitionsOf(metrics);
    // Changes definitions in place and reports the rest through step, so the enabled metrics must
    // be read after this call.
    const CpuMetricsStartup step = configureCpuMetrics(definitions, QString(), QString(), perfMetrics, answer);
    QStringList texts;
    for (const CpuMetricsStartup::Message &message : step.messages)
        texts << message.text;
    QCOMPARE(texts.join(QLatin1Char('|')), messages);
    QCOMPARE(step.aborted, aborted);
    // Metrics made for raw_one are recognised by their prefix and set aside, because the table
    // lists just those that were defined beforehand. The perf_event.x metric does not match the
    // prefix and stays among the kept ones.
    QStringList added;
    for (const QString &id : enabledIds(definitions)) {
        if (id.startsWith(QLatin1String("com.tavik.corveth.metrics.perf_event.raw_one")))
            added << id;
    }
    // New metrics and a summary go together: a row has both or neither.
    QCOMPARE(added.isEmpty(), summary.isEmpty());
    // What remains is compared in full, cpu.time included, so a metric wrongly switched on or off
    // fails the row.
    QStringList kept = enabledIds(definitions);
    for (const QString &id : added)
        kept.removeAll(id);
    QCOMPARE(kept, enabled);
    const CpuMetricsSummary &configured = step.summary;
    // Without events the description is empty, whatever source and fromFile hold.
    const QString described = configured.events.isEmpty()
        ? QString()
        : QStringList{configured.fromFile ? "yes" : "no", configured.source, configured.events, configured.modifiers}
              .join(QLatin1Char(' '));
    QCOMPARE(described, summary);
}

CORVETH_TEST_SERVICES(TestCpuMetricsStartup, registerProgramServices();)
CORVETH_TEST_MAIN(TestCpuMetricsStartup)
#include "tst_cpumetricsstartup.moc"
