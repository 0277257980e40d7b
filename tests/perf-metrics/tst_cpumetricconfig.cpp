/*
 * Checks CpuMetricConfig from the event files up to the metrics built from them. initTestCase()
 * writes a catalogue for two CPU families and one probe file; setTargetHost() then indexes the
 * events of a CPU, setSpecification() parses a description against that index, and the results are
 * read back as canonical text, as a short summary, as metric definitions or as printed
 * information. The host has to be set before the description, as names are looked up while it is
 * parsed. Most tests get a configuration in that state from configFor().
 */
#include "common/productpaths.h"
#include "portal/portalutilsimpl.h"
#include "profiler/data/cpumetricconfig.h"
#include "profiler/data/metricdefinitions.h"
#include "testmain.h"
#include "testsupport.h"

#include <QTest>

using portal::internal::PortalUtilsImpl;
using TestSupport::writeFile;

namespace {

// The first id is matched by a pattern in the x86 map file, the second literally by the one in the
// tavikx64 folder.
const QString Skylake = QStringLiteral("GenuineIntel-6-55-4");
const QString Neoverse = QStringLiteral("0x00000000410fd0c0");

// Event files written the way hand-edited catalogues are: commas missing
// between objects and members, left after the last ones, comment lines.
const char PipelineJson[] = R"(// Pipeline events
[
    {
        "EventCode": "0xC4"
        "UMask": "0x00"
        "EventName": "BR_INST_RETIRED.ALL_BRANCHES"
        "BriefDescription": "All branch instructions retired."
    }
    {
        "EventCode": "0xD1",
        "UMask": "0x41",
        "EventName": "MEM_LOAD_RETIRED.L1_HIT",
        "BriefDescription": "Retired load instructions with L1 cache hits as data sources",
        "PublicDescription": "Counts retired load instructions with at least one uop that hit in the L1 data cache.",
    },
    {
        "EventCode": "0xC0",
        "EventName": "INST_RETIRED.PREC_DIST",
        "PEBS": "2",
        "BriefDescription": "Precise instruction retired event"
    },
    {
        "EventCode": "0xB7,0xBB",
        "UMask": "0x01",
        "MSRValue": "0x10001",
        "Category": "Offcore",
        "EventName": "OFFCORE_RESPONSE.DEMAND_DATA_RD",
        "BriefDescription": "Offcore demand data reads, counted for all cores."
    },
]
)";

// Valid JSON, unlike the pipeline file. The first name carries ':' and '-', which metric ids
// replace, and it sorts last because small letters follow capitals.
const char CacheJson[] = R"([
    {
        "EventCode": "0x24",
        "UMask": "0xE1",
        "EventName": "l2_rqsts:demand-data",
        "BriefDescription": "Demand data read requests that hit L2 cache or missed it, counted for the core as a whole, in the order they arrived; this text is long enough to be broken into two comment lines"
    },
    {
        "EventCode": "0x51",
        "UMask": "0x01",
        "EventName": "L1D.REPLACEMENT_OF_LINES_BROUGHT_INTO_THE_CACHE",
        "BriefDescription": "L1D lines replaced"
    },
    {
        "EventCode": "0x48",
        "UMask": "0x01",
        "EventName": "L1D_PEND_MISS.PENDING",
        "BriefDescription": "Cycles with L1D load misses outstanding, per core."
    }
]
)";

// The type is written both as "0x0" and as "0", and both have to be read as numbers.
// "instructions" and "task-clock" share the code 0x1 and differ only in their type.
const char KernelEventsJson[] = R"([
    {"EventName": "cycles", "EventCode": "0x0", "PerfEventType": "0x0", "BriefDescription": "CPU cycles"},
    {"EventName": "instructions", "EventCode": "0x1", "PerfEventType": "0", "BriefDescription": "Instructions"},
    {"EventName": "task-clock", "EventCode": "0x1", "PerfEventType": "1", "BriefDescription": "Task clock"}
]
)";

// "page-faults" is not among the kernel-provided events above, so finding it shows that the list
// came from the probe.
const char ProbeJson[] = R"({"Hostname": "node1", "Cpu ID": "GenuineIntel-6-55-4", "PerfEvents": [
    {"EventName": "cycles", "EventCode": "0x0", "PerfEventType": "0", "BriefDescription": "CPU cycles"},
    {"EventName": "page-faults", "EventCode": "0x2", "PerfEventType": "1", "BriefDescription": "Page faults"}
]})";

} // namespace

class CpuMetricConfigTest : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryHome m_home;
    QString m_catalogue;
    // Read back through the portal in initTestCase(); a default-made PmuTargetCpu stands for a
    // host without a probe.
    PmuTargetCpu m_node1;

    QDir catalogue() const { return QDir(m_catalogue); }

    // A configuration for the probed host, with the description parsed.
    std::unique_ptr<CpuMetricConfig> configFor(const QString &metricsText) const
    {
        // The results of both calls are dropped, so a test that needs a clean parse has to look at
        // errorText() itself.
        auto config = std::make_unique<CpuMetricConfig>(catalogue());
        config->setTargetHost(Skylake, m_node1);
        config->setSpecification(metricsText, QString());
        return config;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_catalogue = m_home.path() + "/pmu-events";
        const QString x86 = m_catalogue + "/gpl/linux/x86";
        const QString tavik = m_catalogue + "/gpl/linux/tavikx64";
        QVERIFY(writeFile(x86 + "/mapfile.csv",
                          "Family-model,Version,Filename,EventType\nGenuineIntel-6-5[[:xdigit:]],v1,skylakex,core\n"));
        QVERIFY(writeFile(x86 + "/skylakex/pipeline.json", PipelineJson));
        QVERIFY(writeFile(x86 + "/skylakex/cache.json", CacheJson));
        // This map file has no heading line, unlike the x86 one, and its file name column holds a
        // path with a folder, "tavik/n1", below which the event files lie.
        QVERIFY(writeFile(tavik + "/mapfile.csv", "0x00000000410fd0c0,v1,tavik/n1,core\n"));
        QVERIFY(writeFile(tavik + "/recommended.json",
                          R"([{"EventName": "BR_MIS_PRED", "EventCode": "0x10", "BriefDescription": "Mispredicted branch"}])"));
        QVERIFY(writeFile(tavik + "/common-and-microarch.json",
                          R"([{"EventName": "CPU_CYCLES", "EventCode": "0x11", "BriefDescription": "Cycle"}])"));
        // Both entries refer to a standard event by name. The first takes everything from it, the
        // second replaces the code 0x11 with 0x12.
        QVERIFY(writeFile(tavik + "/tavik/n1/branch.json",
                          R"([{"ArchStdEvent": "BR_MIS_PRED"}, {"ArchStdEvent": "CPU_CYCLES", "EventCode": "0x12"}])"));
        QVERIFY(writeFile(m_catalogue + "/probe/kernel_provided_events.json", KernelEventsJson));

        // The probe file of the target host, in the user's configuration
        // folder, read as the portal reads it.
        ProductPaths::instance()->setUserConfigDirectory(m_home.path() + "/config");
        const QString probe = m_home.path() + "/config/orq/metrics/pmu-events/known-hosts/node1.json";
        QVERIFY(writeFile(probe, ProbeJson));
        PortalUtilsImpl utils;
        // The target is looked up by the path of its probe file.
        m_node1 = findPmuTargetCpu(utils.getPmuProbes().targets, probe);
        // Makes a probe that was not found or not read fail here, and not later as puzzling
        // differences in the event lists.
        QCOMPARE(m_node1.cpuId, Skylake);
    }

    void loadsTheTargetHostsEvents()
    {
        // The probed events take the place of the kernel-provided ones; the
        // PEBS-only event is left out; "Category" overrides the file's name.
        CpuMetricConfig config(catalogue());
        QVERIFY(config.setTargetHost(Skylake, m_node1));
        QVERIFY(config.isRecognised());
        // Event names are sorted within a category. In "cache" the dot sorts before the underscore
        // and both before a small letter. INST_RETIRED.PREC_DIST, marked with PEBS 2, is absent.
        const QMap<QString, QStringList> expected{
            {"node1", {"cycles", "page-faults"}},
            {"pipeline", {"BR_INST_RETIRED.ALL_BRANCHES", "MEM_LOAD_RETIRED.L1_HIT"}},
            {"Offcore", {"OFFCORE_RESPONSE.DEMAND_DATA_RD"}},
            {"cache", {"L1D.REPLACEMENT_OF_LINES_BROUGHT_INTO_THE_CACHE", "L1D_PEND_MISS.PENDING", "l2_rqsts:demand-data"}},
        };
        QCOMPARE(config.categories(), expected);
        QCOMPARE(eventsFileName(catalogue(), Skylake), QStringLiteral("skylakex"));

        // Without a probe the catalogue starts with the kernel's events.
        QVERIFY(config.setTargetHost(Skylake, PmuTargetCpu()));
        QCOMPARE(config.eventsInCategory("kernel_provided_events"), (QStringList{"cycles", "instructions", "task-clock"}));
        // The category of the earlier probe must be gone, not merely left unused.
        QVERIFY(config.eventsInCategory("node1").isEmpty());

        // Architecture-standard events fill in what an event leaves out.
        QVERIFY(config.setTargetHost(Neoverse, PmuTargetCpu()));
        QVERIFY(config.isRecognised());
        QCOMPARE(config.eventsInCategory("branch"), (QStringList{"BR_MIS_PRED", "CPU_CYCLES"}));
        // Case is ignored in the lookup, but makeEvent() keeps the name as it was asked for. The
        // code comes from the standard event, and 4 is the type of an event whose entry names
        // none.
        QCOMPARE(QString::fromStdString(config.makeEvent("br_mis_pred").toString()), QStringLiteral("br_mis_pred{0x10,4}"));
        QCOMPARE(QString::fromStdString(config.makeEvent("CPU_CYCLES").toString()), QStringLiteral("CPU_CYCLES{0x12,4}"));

        // An empty CPU id clears the host's indexes and fails.
        QVERIFY(!config.setTargetHost(QString(), m_node1));
        QVERIFY(config.categories().isEmpty());
    }

    void resolvesCatalogueCodes_data()
    {
        QTest::addColumn<QString>("metricsText");
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("summary");
        // The mask forms the second byte above the code: 0x41 and 0xD1 give 0x41d1. The name takes
        // on the catalogue's spelling.
        QTest::newRow("x86 packing, case ignored")
            << "mem_load_retired.l1_hit" << "MEM_LOAD_RETIRED.L1_HIT{0x41d1,4}" << "MEM_LOAD_RETIRED.L1_HIT";
        // Of the two codes "0xB7,0xBB" the first is used, so mask 0x01 gives 0x1b7; the MSR value
        // follows after the slash.
        QTest::newRow("extra register") << "OFFCORE_RESPONSE.DEMAND_DATA_RD"
                                        << "OFFCORE_RESPONSE.DEMAND_DATA_RD{0x1b7/0x10001,4}"
                                        << "OFFCORE_RESPONSE.DEMAND_DATA_RD";
        // Types come from the probe file: 1 for "page-faults", 0 for "cycles", in place of the
        // usual 4.
        QTest::newRow("probed event of another type")
            << "page-faults; cycles" << "page-faults{0x2,1}; cycles{0x0,0}" << "page-faults; cycles";
        // An event that is not in the catalogue must carry its code into the summary, where it
        // appears in decimal: 0x3c is 60.
        QTest::newRow("written codes stay") << "raw_one{0x3c}" << "raw_one{0x3c,4}"
                                            << "raw_one{60}";
    }

    void resolvesCatalogueCodes()
    {
        QFETCH(QString, metricsText);
        const std::unique_ptr<CpuMetricConfig> config = configFor(metricsText);
        // configFor() does not report a failed parse, so it is checked before the events are.
        QCOMPARE(config->errorText(), QString());
        QVERIFY(config->allEventsSpecified());
        QStringList events;
        for (const PerfEvent &event : config->selectedEvents())
            events << QString::fromStdString(event.toString());
        QTEST(events.join("; "), "events");
        QTEST(config->eventSummary(true), "summary");
        // The summary parses again to the same selection.
        const std::vector<PerfEvent> selected = config->selectedEvents();
        // The summary drops the codes of catalogue events, so this holds only while the same host
        // is set and the names resolve again.
        QVERIFY(config->setSpecification(config->eventSummary(true), QString()));
        QVERIFY(config->selectedEvents() == selected);
    }

    void unknownCpuLeavesNamesUnresolved()
    {
        CpuMetricConfig config(catalogue());
        // The return value is left aside; what counts is that the object remains usable with no
        // events known for the CPU.
        config.setTargetHost("AuthenticAMD-25-1", PmuTargetCpu());
        QVERIFY(!config.isRecognised());
        QVERIFY(!config.setSpecification("MEM_LOAD_RETIRED.L1_HIT", QString()));
        // The unrecognised CPU is named first, since it is the reason why the event is unknown.
        QVERIFY(config.errorText().startsWith(config.notRecognisedText()));
        QVERIFY(config.errorText().contains("unknown event 'MEM_LOAD_RETIRED.L1_HIT'"));

        // A target named in the text replaces the one set before.
        QVERIFY(config.setSpecification("[target='GenuineIntel-6-55']; MEM_LOAD_RETIRED.L1_HIT", QString()));
        // The id without "-4" also matches the map file's pattern, so the event now resolves on
        // the very object that had just failed.
        QCOMPARE(config.targetCpuId(), QStringLiteral("GenuineIntel-6-55"));
        QVERIFY(config.allEventsSpecified());
        // The canonical form names its target and spells out each code, so it no longer needs a
        // catalogue lookup to be understood.
        QCOMPARE(config.specificationString(),
                 QStringLiteral("[target='GenuineIntel-6-55']; MEM_LOAD_RETIRED.L1_HIT{0x41d1,4}"));
    }

    void specificationStrings_data()
    {
        QTest::addColumn<QString>("metricsText");
        QTest::addColumn<QString>("canonical");
        QTest::addColumn<QString>("summary");
        // The canonical text has target, codes and types; the summary has just the names.
        QTest::newRow("events") << "cycles; MEM_LOAD_RETIRED.L1_HIT"
                                << "[target='GenuineIntel-6-55-4']; cycles{0x0,0}; MEM_LOAD_RETIRED.L1_HIT{0x41d1,4}"
                                << "cycles; MEM_LOAD_RETIRED.L1_HIT";
        // A report attached to an event moves to the end and gains the event's name as first
        // argument. An empty item separates the flags from the events. The summary keeps the flags
        // but leaves out the report and the target.
        QTest::newRow("flags and a report")
            << "[noinherit,noexclude=kernel]; cycles[report(sum,mean,x)]"
            << "[target='GenuineIntel-6-55-4']; [noinherit,noexclude=kernel]; ; cycles{0x0,0}; "
               "[report(cycles,sum,mean,x)]"
            << "[noinherit,noexclude=kernel]; cycles";
        // "default" chooses no events: the canonical text holds only the "optional" flag, while
        // the summary gives the word back.
        QTest::newRow("default") << "default" << "[target='GenuineIntel-6-55-4']; [optional]" << "default";
    }

    void specificationStrings()
    {
        QFETCH(QString, metricsText);
        const std::unique_ptr<CpuMetricConfig> config = configFor(metricsText);
        QCOMPARE(config->errorText(), QString());
        QTEST(config->specificationString(), "canonical");
        QTEST(config->eventSummary(true), "summary");
    }

    void addsMetricsAndSource()
    {
        // The same event twice counts once; names that differ only in ':'
        // and '-' share their ids.
        const std::unique_ptr<CpuMetricConfig> config =
            configFor("[optional]; MEM_LOAD_RETIRED.L1_HIT; l2_rqsts:demand-data; MEM_LOAD_RETIRED.L1_HIT; "
                      "l2_rqsts.demand_data{0x24}");
        // The description has four events: one appears twice, and two others have different names
        // and codes but the same metric id.
        QCOMPARE(config->errorText(), QString());
        MetricDefinitions definitions;
        config->addMetricsTo(definitions);

        const MetricSource source = definitions.sources().value("perf_event_src");
        QCOMPARE(source.sharedLibrary(), QStringLiteral("lib-perf_event.so"));
        QCOMPARE(source.start(), QStringLiteral("morvane_perf_event_start_profiling"));
        QCOMPARE(source.data().kind(), int(MetricDataValue::Text));
        // The source receives the canonical text, so it is given codes and not names that need a
        // catalogue.
        QCOMPARE(source.data().text(), config->specificationString());
        // The repeated event remains here; duplicates are dropped only when metrics are made. Mask
        // 0xE1 over code 0x24 gives 0xe124, while the code written out by hand stays 0x24.
        QCOMPARE(source.data().text(),
                 QStringLiteral("[target='GenuineIntel-6-55-4']; [optional]; ; MEM_LOAD_RETIRED.L1_HIT{0x41d1,4}; "
                                "l2_rqsts:demand-data{0xe124,4}; MEM_LOAD_RETIRED.L1_HIT{0x41d1,4}; "
                                "l2_rqsts.demand_data{0x24,4}"));

        const QString l1Rate = "com.tavik.corveth.metrics.perf_event.MEM_LOAD_RETIRED.L1_HIT.rate";
        const QString l2Rate = "com.tavik.corveth.metrics.perf_event.l2_rqsts.demand_data.rate";
        const QString l2Total = "com.tavik.corveth.metrics.perf_event.l2_rqsts.demand_data.total";
        // In the id ':' becomes '.' and '-' becomes '_', which is how "l2_rqsts:demand-data" meets
        // "l2_rqsts.demand_data".
        QCOMPARE(CpuMetricConfig::metricId("l2_rqsts:demand-data", 0), l2Rate);
        const MetricGroup group = definitions.metricGroups().value("ConfiguredCpuMetrics");
        QCOMPARE(group.name(), QStringLiteral("Linux perf CPU events"));
        // The group has one item for each distinct event, so the repeated one is listed once but
        // the shared id twice.
        QCOMPARE(group.metricIds(), (QStringList{l1Rate, l2Rate, l2Rate}));
        // A rate and a total for each of the two distinct ids.
        QCOMPARE(definitions.metricIds().size(), 4);

        const Metric *rate = definitions.findMetric(l1Rate);
        QVERIFY(rate);
        QCOMPARE(rate->displayName(), QStringLiteral("MEM_LOAD_RETIRED.L1_HIT"));
        // The public description is preferred to the brief one where an entry has both.
        QCOMPARE(rate->description(),
                 QStringLiteral("Counts retired load instructions with at least one uop that hit in the L1 data cache."));
        QCOMPARE(rate->relIntegral(), QStringLiteral("com.tavik.corveth.metrics.perf_event.MEM_LOAD_RETIRED.L1_HIT.total"));
        // The rate is divided by the sample time and refers to its total as integral; the total
        // below does the opposite, accumulating without division and having no integral.
        QVERIFY(rate->divideBySampleTime() && !rate->accumulate() && rate->autoDisplayFactor());
        QCOMPARE(rate->units(), QStringLiteral("/s"));
        QCOMPARE(rate->displayUnits(), QStringLiteral("events /s"));
        QCOMPARE(rate->data().text(), QStringLiteral("MEM_LOAD_RETIRED.L1_HIT"));
        QCOMPARE(rate->sourceId(), QStringLiteral("perf_event_src"));
        QCOMPARE(rate->type(), QStringLiteral("cpu_events"));
        QVERIFY(!rate->clampPercentages() && rate->enabledValue());

        // The later name's metrics replace the earlier one's.
        const Metric *total = definitions.findMetric(l2Total);
        QVERIFY(total);
        QCOMPARE(total->displayName(), QStringLiteral("Total l2_rqsts.demand_data events"));
        QCOMPARE(total->description(), QStringLiteral("Total number of l2_rqsts.demand_data events since sampling started"));
        QVERIFY(total->accumulate() && !total->divideBySampleTime());
        QCOMPARE(total->units(), QStringLiteral("events"));
        QVERIFY(total->relIntegral().isEmpty());
        // The later event was written with a code and has no catalogue entry, so its empty
        // description also replaces the text of the earlier one.
        QCOMPARE(definitions.findMetric(l2Rate)->description(), QString());

        // Adding again replaces the metrics and keeps source and group.
        const int before = definitions.findMetric(l1Rate)->index();
        config->addMetricsTo(definitions);
        QVERIFY(definitions.findMetric(l1Rate)->index() > before);
        // Still three: the group must not grow each time the same configuration is added.
        QCOMPARE(definitions.metricGroups().value("ConfiguredCpuMetrics").metricIds().size(), 3);
    }

    // The unknown CPU appears with "list" and "template" because their texts depend on the events
    // found for the host.
    void printsInformationTexts_data()
    {
        QTest::addColumn<QString>("cpuId");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("golden");
        QTest::newRow("usage") << Skylake << "help" << "usage.txt";
        QTest::newRow("list") << Skylake << "list" << "list.txt";
        QTest::newRow("avail") << Skylake << "avail" << "avail.txt";
        QTest::newRow("template") << Skylake << "template" << "template.txt";
        QTest::newRow("list, unknown CPU") << "AuthenticAMD-25-1" << "list" << "list-unknown.txt";
        QTest::newRow("template, unknown CPU") << "AuthenticAMD-25-1" << "template" << "template-unknown.txt";
    }

    void printsInformationTexts()
    {
        QFETCH(QString, cpuId);
        QFETCH(QString, request);
        QFETCH(QString, golden);
        CpuMetricConfig config(catalogue());
        // Only the known CPU comes with the probe; the other has neither catalogue events nor
        // probed ones.
        config.setTargetHost(cpuId, cpuId == Skylake ? m_node1 : PmuTargetCpu());
        config.setSpecification(request, QString());
        // The request words are recognised as such and not looked up as event names.
        QVERIFY(config.isInformationRequest());
        const QString text = config.informationText("Corveth Orq", "orq");
        const QString expected = TestSupport::fixtureText("perf-metrics/" + golden);
        // Stops at a fixture that is absent or empty, before its text is compared.
        QVERIFY(!expected.isEmpty());
        // Comparing line by line makes a failure show the first line that differs and not the
        // whole text. When the common lines agree, the difference lies in the number of lines,
        // which the last comparison reports.
        if (text != expected) {
            const QStringList got = text.split('\n'), want = expected.split('\n');
            for (int line = 0; line < std::min(got.size(), want.size()); ++line)
                QCOMPARE(got.at(line), want.at(line));
            QCOMPARE(got.size(), want.size());
        }
    }

    void columns()
    {
        // A width of 0 still gives one column. The longest name has 14 characters, and each cell
        // is filled with blanks to 16, the last in a line included.
        QCOMPARE(CpuMetricConfig::columnsText({"abcdefghijklmn", "a"}, 0),
                 QStringLiteral("abcdefghijklmn  \na               \n"));
        // Cells are 8 wide here, so two fit into 17. The five names run down the columns, three in
        // the first and two in the second, and the last line has just one cell.
        QCOMPARE(CpuMetricConfig::columnsText({"a", "b", "c", "d", "e"}, 17), QStringLiteral("a       d       \nb       e       \nc       \n"));
        QCOMPARE(CpuMetricConfig::columnsText({}, 80), QString());
        const std::unique_ptr<CpuMetricConfig> config = configFor("cycles");
        // A description that selects events is no information request, so there is no text to
        // print.
        QCOMPARE(config->informationText("p", "c"), QString());
    }
};

// Nothing in these tests creates a widget or runs an event loop.
CORVETH_TEST_APPLESS_MAIN(CpuMetricConfigTest)
#include "tst_cpumetricconfig.moc"
