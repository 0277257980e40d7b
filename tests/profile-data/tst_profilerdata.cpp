// A profile's construction: empty for the reader, and gathered from a run
// whose samples come from the recorded sample-block replies of three
// process sets; the setters, the processor type texts and the times derived
// from the start, the sampler's offset and "runtime_ms".

#include "common/productversion.h"
#include "portal/portalservices.h"
#include "portal/systeminfo.h"
#include "profiledatatesting.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/categories/footprintcategoryphylum.h"
#include "profiler/replies/sampleblockresponse.h"
#include "replyreading.h"
#include "testmain.h"

#include <QTest>

using namespace ProfileDataTesting;

namespace {

// The recorded block of one process set, read as the reply it is.
std::unique_ptr<SampleBlockResponse> recordedBlock(const QString &name)
{
    // The text stays in a local variable for as long as the reader works on it.
    const QString text = ReplyReading::fixtureText(QStringLiteral("profiler-replies"), name);
    QXmlStreamReader reader(text);
    // Text without a root element gives null, as does a failed read below, so callers check the
    // pointer before using it.
    if (!reader.readNextStartElement())
        return nullptr;
    auto block = std::make_unique<SampleBlockResponse>();
    QString error;
    if (!block->readXml(reader, &error)) {
        qWarning("%s does not read: %s", qPrintable(name), qPrintable(error));
        return nullptr;
    }
    return block;
}

// The values are chosen so that mixed-up fields show: processes, nodes and offset differ, the
// sampler and wrapper kinds are 1 and 2, and the on and off flags alternate.
ProfilerData::GatheredRun recordedRun()
{
    ProfilerData::GatheredRun run;
    run.expectedSamples = 2;
    run.target = QStringLiteral("/work/bin/wave");
    run.targetProcs = 12;
    run.nodes = 3;
    run.timestamp = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0), Qt::UTC);
    run.samplerStartOffset = 2;
    // The finish lies a minute after the start, so a sampling end taken from here instead of from
    // "runtime_ms" would be noticed.
    run.finishedTimestamp = QDateTime(QDate(2026, 3, 1), QTime(10, 1, 0), Qt::UTC);
    run.samplerStoppedEarly = true;
    run.notes = QStringLiteral("first try");
    run.samplerKind = 1;
    run.wrapperKind = 2;
    // One metric is enabled and one never is; the second gives addDisabledMetricErrors() something
    // to record.
    run.metricDefinitions = definitionsOf(QStringLiteral("<metric id=\"cycles\"/>"
                                                         "<metric id=\"off\"><enabled>never</enabled></metric>"));
    run.launchHost = QStringLiteral("login1");
    run.ompNumThreadsValues = {QStringLiteral("4")};
    run.gpuProfilingEnabled = true;
    run.pcSampling = false;
    run.memcpyAnalysis = true;
    run.cudaUsed = true;
    run.rocmUsed = false;
    run.hasRegions = ProfilerData::HasRegions::No;
    run.ompRuntimes = {OmpRuntime::GCC};
    run.pythonRootScriptName = QStringLiteral("main.py");
    run.libraries = {{QStringLiteral("libm.so.6"), QStringLiteral("/lib/libm.so.6")}};
    return run;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and a slot ending in _data supplies
// the rows for the slot of the same name. The tests share no profile: each builds one, mostly from
// recordedRun().
class TestProfilerData : public QObject
{
    Q_OBJECT

private slots:
    void emptyProfile();
    void gatheredFromRecordedSampleBlocks();
    void wrapperAndSamplerKinds_data();
    void wrapperAndSamplerKinds();
    void architectureOfTheRun();
    void profiledRanks_data();
    void profiledRanks();
    void processorTypeTexts_data();
    void processorTypeTexts();
    void derivedTimes();
    void footprintsAreCategorised();
};

// These are the defaults a file reader starts from. The file version is -1 and the regions are
// Unknown, so that "not read yet" can be told from a real value.
void TestProfilerData::emptyProfile()
{
    ProfilerData profile;
    QCOMPARE(profile.numSampleWindows(), 0);
    QCOMPARE(profile.orqFileVersion(), -1);
    QCOMPARE(profile.processorType(), MetricDefinitions::Unknown);
    QCOMPARE(profile.hasRegions(), ProfilerData::HasRegions::Unknown);
    QVERIFY(profile.hasRegionsUnknown());
    QCOMPARE(profile.profiledRankCount(), 0);
    QVERIFY(!profile.startTime().isValid());
    QCOMPARE(profile.torsampTables().bundleName(), QStringLiteral("torsamp_position_metric_tables"));
    QVERIFY(!profile.hasTorsampTables());
    QVERIFY(!profile.footprintCategories());
    QVERIFY(profile.orqVersion().isEmpty());
}

void TestProfilerData::gatheredFromRecordedSampleBlocks()
{
    // The workflow merges the parts of one block, then hands the samples on.
    std::unique_ptr<SampleBlockResponse> block = recordedBlock(QStringLiteral("sample_block_ranks0-3.xml"));
    QVERIFY(block);
    // Each further part is destroyed at the end of its turn, so the merged block must not depend
    // on it afterwards.
    for (const char *part : {"sample_block_ranks4-7.xml", "sample_block_ranks8-11.xml"}) {
        std::unique_ptr<SampleBlockResponse> other = recordedBlock(QLatin1String(part));
        QVERIFY(other);
        QVERIFY(block->merge(nullptr, other.get()));
    }

    ProfilerData profile(recordedRun());
    // The list is copied before the block is emptied. The samples are used after clearSamples(),
    // so that call has to let go of them without deleting them; otherwise block and profile would
    // both hold the same objects.
    const QList<Sample *> samples = block->samples();
    block->clearSamples();
    for (Sample *sample : samples)
        profile.addSample(sample);
    profile.addDisabledMetricErrors();

    // Three parts with 12 ranks between them still make two windows: merging joins the samples of
    // the same window and does not append them.
    QCOMPARE(profile.numSampleWindows(), 2);
    QCOMPARE(profile.sampleScalarMetric(0, QStringLiteral("cycles")).sum().toString(), QStringLiteral("60"));
    QCOMPARE(profile.sampleScalarMetric(1, QStringLiteral("cycles")).sum().toString(), QStringLiteral("6"));
    QCOMPARE(profile.target(), QStringLiteral("/work/bin/wave"));
    QCOMPARE(profile.numProcesses(), 12);
    // No ranks were set, so all 12 processes count as profiled.
    QCOMPARE(profile.profiledRankCount(), 12);
    QCOMPARE(profile.numNodes(), 3);
    QCOMPARE(profile.samplerStartOffset(), 2);
    QVERIFY(profile.samplerStoppedEarly());
    // A profile gathered from a run has a real file version from the start, unlike the -1 of an
    // empty one.
    QCOMPARE(profile.orqFileVersion(), 13);
    QCOMPARE(profile.orqVersion(), productVersion());
    QCOMPARE(profile.notes(), QStringLiteral("first try"));
    QCOMPARE(profile.launchHost(), QStringLiteral("login1"));
    QCOMPARE(profile.ompNumThreadsText(), QStringLiteral("4"));
    QCOMPARE(profile.ompRuntimes(), QSet<OmpRuntime>{OmpRuntime::GCC});
    QCOMPARE(profile.pythonRootScriptName(), QStringLiteral("main.py"));
    QCOMPARE(profile.libraries().value(QStringLiteral("libm.so.6")), QStringLiteral("/lib/libm.so.6"));
    QCOMPARE(profile.libraryPaths(), profile.libraries());
    QCOMPARE(profile.metricDefinitions().metricIds().keys(), (QStringList{"cycles", "off"}));

    // The flags arrive as given, not inverted.
    QVERIFY(profile.gpuProfilingEnabled());
    QVERIFY(!profile.gpuPcSampling());
    QVERIFY(profile.memcpyAnalysis());
    QVERIFY(profile.cudaUsed());
    QVERIFY(!profile.rocmUsed());
    // CUDA alone is enough for this, as ROCm is off in the run.
    QVERIFY(profile.gpuUsed());
    QCOMPARE(profile.hasRegions(), ProfilerData::HasRegions::No);
    QVERIFY(!profile.hasOmpRegions());

    // After the last sample, the metric that is not enabled has its reason.
    QCOMPARE(profile.metricErrorText(QStringLiteral("off")), QStringLiteral("Disabled by the configuration"));
    QVERIFY(profile.metricErrorText(QStringLiteral("cycles")).isNull());
    const MetricError error = profile.metricErrors().value("off").value(MetricError::METRIC_ERROR).value(0);
    // The range spans all 12 processes of the run.
    QCOMPARE(error.rankList().toString(), QStringLiteral("0-11"));
    // The samples' empty root frames are the only positions met.
    QCOMPARE(profile.sourceFiles(), QSet<QString>{QString()});
}

// Kind 1 means a static sampler but not a static wrapper, and kind 2 the reverse, so neither check
// may be written as "not zero". A wrapper of kind 0 is precompiled.
void TestProfilerData::wrapperAndSamplerKinds_data()
{
    QTest::addColumn<int>("samplerKind");
    QTest::addColumn<int>("wrapperKind");
    QTest::addColumn<bool>("staticSampler");
    QTest::addColumn<bool>("staticWrapper");
    QTest::addColumn<bool>("precompiledWrapper");

    QTest::newRow("dynamic, precompiled") << 0 << 0 << false << false << true;
    QTest::newRow("static sampler, built wrapper") << 1 << 1 << true << false << false;
    QTest::newRow("static wrapper") << 2 << 2 << false << true << false;
}

void TestProfilerData::wrapperAndSamplerKinds()
{
    QFETCH(int, samplerKind);
    QFETCH(int, wrapperKind);
    ProfilerData::GatheredRun run = recordedRun();
    run.samplerKind = samplerKind;
    run.wrapperKind = wrapperKind;
    const ProfilerData profile(run);
    QTEST(profile.staticSampler(), "staticSampler");
    QTEST(profile.staticWrapper(), "staticWrapper");
    QTEST(profile.precompiledWrapper(), "precompiledWrapper");
}

// The result depends on the machine running the test, so the expected value is picked at run time
// from the same source the profile uses.
void TestProfilerData::architectureOfTheRun()
{
    // The local portal describes this machine; when it knows no
    // architecture code the metric definitions' target stands.
    ProfilerData::GatheredRun run = recordedRun();
    // The name is made up, so it cannot be mistaken for the local machine's architecture, and it
    // is set before the profile is built from the run.
    run.metricDefinitions.setSystemArch(QStringLiteral("tavik64"), MetricDefinitions::Power9);
    const ProfilerData profile(run);
    const SystemInfo *local = SystemInfo::local();
    if (local->targetArchitecture() != SystemInfo::NoArchitecture) {
        QCOMPARE(profile.systemArch(), SystemInfo::architectureName(local->targetArchitecture()));
    } else {
        QCOMPARE(profile.systemArch(), QStringLiteral("tavik64"));
        QCOMPARE(profile.processorType(), MetricDefinitions::Power9);
    }

    // For an empty profile the setter's values are kept as given, whatever the local machine is.
    ProfilerData loaded;
    loaded.setSystemArch(QStringLiteral("ppc64"), MetricDefinitions::Power8);
    QCOMPARE(loaded.systemArch(), QStringLiteral("ppc64"));
    QCOMPARE(loaded.processorType(), MetricDefinitions::Power8);
}

// The last row counts 4 ranks for 0-3, one for 7 and two for 9-10, which makes 7.
void TestProfilerData::profiledRanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");

    QTest::newRow("empty means all") << "" << 12;
    QTest::newRow("0 to 3") << "0-3" << 4;
    QTest::newRow("ranges and singles") << "0-3,7,9-10" << 7;
}

void TestProfilerData::profiledRanks()
{
    QFETCH(QString, text);
    ProfilerData profile(recordedRun());
    // Setting one rank first shows that each call replaces the former ranks: the empty text must
    // bring the count back from 1 to 12.
    profile.setProfiledRanks(QStringLiteral("1"));
    profile.setProfiledRanks(text);
    // The text is returned as it was given, so an empty one stays empty even though it stands for
    // all ranks.
    QCOMPARE(profile.profiledRanks(), text);
    QTEST(profile.profiledRankCount(), "count");
    QTEST(profile.numProfiledProcesses(), "count");
}

// The numbers pin the values of the enum as well as the texts. Text that does not match exactly
// gives 3, Unknown.
void TestProfilerData::processorTypeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");

    QTest::newRow("Power8") << "Power8" << 0 << "Power8";
    QTest::newRow("Power9") << "Power9" << 1 << "Power9";
    QTest::newRow("KNL") << "KNL" << 2 << "KNL";
    QTest::newRow("letter case counts") << "power8" << 3 << "Unknown";
    QTest::newRow("other") << "Unknown" << 3 << "Unknown";
}

void TestProfilerData::processorTypeTexts()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QCOMPARE(int(ProfilerData::processorTypeFromString(text)), type);
    QTEST(ProfilerData::processorTypeName(ProfilerData::ProcessorType(type)), "name");
    // A number outside the enum must still give a name.
    QCOMPARE(ProfilerData::processorTypeName(ProfilerData::ProcessorType(17)), QStringLiteral("Unknown"));
}

// Start, end and window offsets are worked out from other fields when asked for. The run's time
// stamp of 10:00:00 and the sampler offset of 2 seconds give a start of 10:00:02.
void TestProfilerData::derivedTimes()
{
    ProfilerData profile(recordedRun());
    const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 2), Qt::UTC);
    QCOMPARE(profile.samplerStartTime(), start);
    // Without "runtime_ms" sampling ends where it starts, and no window
    // has an offset.
    QCOMPARE(profile.samplerEndTime(), start);
    // With no windows there is nothing to divide by, so the offset has to be 0 whatever the index.
    QCOMPARE(profile.sampleTimeMs(5), qint64(0));

    // The end follows the larger value: 1000 ms, not the mean of 700 or the sum of 1400. That puts
    // it at 10:00:03, well before the finish time of the run.
    profile.addWholeRunMetric(metricOf(QStringLiteral("runtime_ms"), {400, 1000}));
    QCOMPARE(profile.samplerEndTime(), start.addMSecs(1000));
    QCOMPARE(profile.sampleTimeMs(5), qint64(0)); // no samples yet

    for (int i = 0; i < 10; ++i)
        profile.addSample(countedSample(1, 0, 1).release());
    // Window 5 of 10 starts at 1000 × 5 ÷ 10 = 500 ms.
    QCOMPARE(profile.sampleTimeMs(5), qint64(500));
    QCOMPARE(profile.sampleTimeMs(0), qint64(0));
    // Index 10 is one past the last window and is valid here.
    QCOMPARE(profile.timeAtWindow(10), qint64(1000)); // the end of the run
    // 1000 × 1 ÷ 3 windows rounds to the nearest millisecond.
    ProfilerData three(recordedRun());
    three.addWholeRunMetric(metricOf(QStringLiteral("runtime_ms"), {1000}));
    for (int i = 0; i < 3; ++i)
        three.addSample(countedSample(1, 0, 1).release());
    QCOMPARE(three.sampleTimeMs(1), qint64(333));
    // 1000 × 2 ÷ 3 is 666.67; cutting off the fraction would give 666.
    QCOMPARE(three.sampleTimeMs(2), qint64(667));
}

void TestProfilerData::footprintsAreCategorised()
{
    ProfilerData profile(recordedRun());
    FootprintHashTable table;
    // The call adds the label path to the table and returns the key by which the category is
    // looked up later.
    const quint64 solver = insertFootprint(table, {QStringLiteral("solver")});
    profile.setFootprints(table);
    // Holding this pointer keeps the first categorisation alive, so the comparison after the
    // replacement cannot be confused by a new object at the same address.
    const FootprintCategoryPhylumPtr first = profile.footprintCategories();
    QVERIFY(first);
    QVERIFY(first->categoryForFootprint(solver));
    QCOMPARE(profile.footprints(), table);

    // Replacing the footprints builds a new categorisation; the old one
    // lives on with its holders.
    const quint64 io = insertFootprint(table, {QStringLiteral("io")});
    profile.setFootprints(table);
    QVERIFY(profile.footprintCategories() != first);
    QVERIFY(profile.footprintCategories()->categoryForFootprint(io));
    QVERIFY(!first->categoryForFootprint(io));
    QCOMPARE(first->labelsOf(first->categoryForFootprint(solver)), QStringList{"solver"});
}

// The portal services are registered for this test because architectureOfTheRun() reads
// SystemInfo::local().
CORVETH_TEST_SERVICES(TestProfilerData, registerPortalServices();)
CORVETH_TEST_GUILESS_MAIN(TestProfilerData)
#include "tst_profilerdata.moc"
