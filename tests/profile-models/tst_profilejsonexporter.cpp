// The JSON export of a profile: the example profile's document, through the
// selection of all its windows, equals the golden document (made again by
// export-profile-json); a profile without windows, a run without its
// optional texts and metrics, time metrics missing from windows or left out
// for their errors, and activity shares without a denominator.

#include "portal/portalservices.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/profilejsonexporter.h"
#include "profiler/data/sample.h"
#include "profiler/gui/profilerdataselection.h"
#include "profilemodelstesting.h"
#include "testmain.h"

#include <QJsonDocument>
#include <QTest>

using namespace ProfileModelsTesting;

namespace {

// A selection stand-in: a profile and one glyph for every thread kind.
class FixedSource : public ProfileExportSource
{
public:
    // Keeps only the pointer, so the profile has to outlive the source. Each test declares or
    // holds the profile before it makes one.
    explicit FixedSource(ProfilerData *profile) : m_profile(profile) {}
    // Returns the same glyph whatever thread kind is asked for, so each activity series of an
    // export is computed from the same figures.
    CpuTimeGlyphData activityGlyphData(int) const override { return glyph; }
    bool hasOmp() const override { return omp; }
    ProfilerData *profilerData() const override { return m_profile; }

    // Left as constructed by the tests here, which gives activity shares nothing to be divided by.
    CpuTimeGlyphData glyph;
    bool omp = false;

private:
    ProfilerData *m_profile = nullptr;
};

// The names expected in the "metrics" object of "info". An export holds each of them even if the
// run lacks the value, which is then null.
const QStringList runMetricNames{"memory_per_node", "num_cores_per_node", "nvidia_gpus_count",
                                 "nvidia_total_memory", "rocm.gpus_count", "rocm.gpu_total_memory",
                                 "wchar_total", "rchar_total", "num_omp_threads_per_process"};
// Ids of activities that belong to other threads and must not appear among the series of
// "main_thread".
const QStringList notOnMainThread{"pthreads", "mpi_worker", "mpi_monitor", "openmp_monitor"};

// Text that cannot be parsed gives a warning and an empty object. The test then fails at its own
// checks of the contents, with the reason already in the output.
QJsonObject parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "not JSON:" << error.errorString();
    return document.object();
}

} // namespace

// The example profile is loaded once and shared by the tests that only read it. A test that
// changes a profile loads its own copy, so that the order of the tests does not affect their
// results.
class ProfileJsonExporterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exampleEqualsTheGoldenDocument();
    void exampleDocumentContents();
    void metricsMissingFromWindows();
    void profileWithoutWindows();
    void sharesWithoutExpectedSamplesAreNull();

private:
    // Selections and sources get this as a plain pointer; the ownership stays here until all tests
    // have run.
    std::unique_ptr<ProfilerData> m_profile;
};

void ProfileJsonExporterTest::initTestCase()
{
    m_profile = loadExample();
    // A failure in initTestCase() makes Qt Test run none of the other tests, so they can use
    // m_profile without checking it.
    QVERIFY(m_profile);
}

void ProfileJsonExporterTest::exampleEqualsTheGoldenDocument()
{
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(m_profile.get());
    const QByteArray json = ProfileJsonExporter(&selection).toJson();
    const QByteArray golden = TestSupport::fileContentsOf(goldenJsonPath());
    // Checked first, so that a missing fixture is reported as such and not as a difference in the
    // export.
    QVERIFY2(!golden.isEmpty(), "the golden document is missing");
    if (json != golden)
        qWarning().noquote() << "export differs from the golden document; after a wanted change make it again "
                                "with export-profile-json (tests/fixtures/README.md):\n"
                             << json;
    // The bytes are compared, so the order of keys, the indentation and the way numbers are
    // written all count, not just the values. The whole export is printed by the warning above.
    QVERIFY(json == golden);
}

void ProfileJsonExporterTest::exampleDocumentContents()
{
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(m_profile.get());
    const QByteArray json = ProfileJsonExporter(&selection).toJson();
    // Parsing loses the layout, so the indentation of four spaces is checked on the raw text.
    QVERIFY(json.startsWith("{\n    \"info\": {\n"));
    const QJsonObject document = parse(json);

    const QJsonObject samples = document.value("samples").toObject();
    QCOMPARE(samples.value("count").toInt(), 3);
    // runtime_ms peaks at 1010: windows of 1010/3 ms each, rounded.
    QCOMPARE(samples.value("window_start_offsets").toArray(), (QJsonArray{0.0, 0.337, 0.673}));

    const QJsonObject metrics = samples.value("metrics").toObject();
    const QJsonObject cycles = metrics.value("cycles").toObject();
    // QJsonObject::keys() is sorted, so the expected list is alphabetical whatever the order of
    // writing.
    QCOMPARE(cycles.keys(), (QStringList{"maxs", "means", "mins", "sums", "vars"}));
    QCOMPARE(cycles.value("mins").toArray().first().toDouble(), 100.0);
    QCOMPARE(cycles.value("maxs").toArray().first().toDouble(), 108.0);
    QCOMPARE(cycles.value("vars").toArray().first().toDouble(), 16.0);
    QCOMPARE(cycles.value("sums").toArray().size(), 3);
    // Metrics with a recorded error are left out.
    QCOMPARE(metrics.keys(), QStringList{"cycles"});
    // A null text means that no error is recorded. These two checks tie the absence of both
    // metrics from the export to their errors.
    QVERIFY(!m_profile->metricErrorText("io.bytes").isNull());
    QVERIFY(!m_profile->metricErrorText("cpu.cycles").isNull());

    const QJsonObject activity = samples.value("activity").toObject();
    const QJsonObject mainThread = activity.value("main_thread").toObject();
    QVERIFY(!mainThread.isEmpty());
    for (const QString &id : notOnMainThread)
        QVERIFY2(!mainThread.contains(id), qPrintable(id));
    // The optional series are present exactly when the profile or the selection reports such
    // activity, so the test asks them and fixes neither answer.
    QCOMPARE(activity.contains("pthreads"), m_profile->hasThreadActivity());
    QCOMPARE(activity.contains("openmp"), selection.hasOmp());
    // Main threads wait in MPI_Allreduce in every window.
    for (const QJsonValue &share : mainThread.value("collective_mpi").toArray())
        QVERIFY(share.toDouble() > 0);

    const QJsonObject info = document.value("info").toObject();
    QCOMPARE(info.value("command_line").toString(), QStringLiteral("mpirun -n 16 ./solver --grid 512"));
    QCOMPARE(info.value("machine").toString(), QStringLiteral("login1"));
    QCOMPARE(info.value("number_of_nodes").toInt(), 2);
    QCOMPARE(info.value("number_of_processes").toInt(), 16);
    QCOMPARE(info.value("start_time").toString(), QStringLiteral("2026-03-01T09:30:00Z"));
    // The run time stays in milliseconds, the peak of runtime_ms, while the window offsets above
    // are in seconds.
    QCOMPARE(info.value("runtime").toDouble(), 1010.0);
    QVERIFY(info.value("notes").toString().startsWith("Example run"));
    QCOMPARE(info.value("metrics").toObject().keys().size(), runMetricNames.size());
}

void ProfileJsonExporterTest::metricsMissingFromWindows()
{
    // Without their errors the two metrics no window holds are exported:
    // null statistics and a variance of 0; the windows stay without them,
    // so the profile saved after an export is the one read.
    const std::unique_ptr<ProfilerData> profile = loadExample();
    QVERIFY(profile);
    // An empty set of errors takes away the reason for leaving metrics out. This changes the
    // profile, hence the separate copy.
    profile->setMetricErrors(ProfileMetricErrors());
    // Shows before the export that the window lacks the metric; the check of the last window at
    // the end of the loop shows that exporting did not add it.
    QVERIFY(!profile->samples().first()->metrics().contains("io.bytes"));
    FixedSource source(profile.get());
    const QJsonObject metrics = parse(ProfileJsonExporter(&source).toJson())
                                    .value("samples").toObject().value("metrics").toObject();
    // All three metrics are now listed, with or without data in the windows.
    QCOMPARE(metrics.keys(), (QStringList{"cpu.cycles", "cycles", "io.bytes"}));
    for (const QString &id : {QStringLiteral("cpu.cycles"), QStringLiteral("io.bytes")}) {
        const QJsonObject series = metrics.value(id).toObject();
        for (const char *key : {"mins", "maxs", "means", "sums"}) {
            const QJsonArray values = series.value(QLatin1String(key)).toArray();
            // A series keeps one entry per window even when no window has the metric, so its
            // positions still match the window offsets.
            QCOMPARE(values.size(), 3);
            for (const QJsonValue &value : values)
                QVERIFY2(value.isNull(), key);
        }
        QCOMPARE(series.value("vars").toArray(), (QJsonArray{0.0, 0.0, 0.0}));
        QVERIFY2(!profile->samples().last()->metrics().contains(id), qPrintable(id));
    }
}

void ProfileJsonExporterTest::profileWithoutWindows()
{
    ProfilerData empty;
    FixedSource source(&empty);
    const QJsonObject document = parse(ProfileJsonExporter(&source).toJson());

    const QJsonObject samples = document.value("samples").toObject();
    // Without windows the series are empty arrays, and nothing may be divided by the number of
    // windows.
    QCOMPARE(samples.value("count").toInt(), 0);
    QVERIFY(samples.value("window_start_offsets").toArray().isEmpty());
    QVERIFY(samples.value("metrics").toObject().isEmpty());
    const QJsonObject activity = samples.value("activity").toObject();
    // The source reports no OpenMP and the empty profile has no thread activity, which leaves the
    // main thread alone.
    QCOMPARE(activity.keys(), QStringList{"main_thread"});
    const QJsonObject mainThread = activity.value("main_thread").toObject();
    QVERIFY(mainThread.contains("normal_compute"));
    for (const QString &id : mainThread.keys()) {
        QVERIFY2(!notOnMainThread.contains(id), qPrintable(id));
        QVERIFY(mainThread.value(id).toArray().isEmpty());
    }

    const QJsonObject info = document.value("info").toObject();
    // isNull() is false for a missing key, so this demands that the key is present with a null
    // value. Missing notes are treated differently: their key is left out.
    QVERIFY(info.value("command_line").isNull());
    QVERIFY(info.value("machine").isNull());
    QVERIFY(!info.contains("notes"));
    // The ranks and the start time are written as empty strings, not as null like the two texts
    // above.
    QCOMPARE(info.value("profiled_ranks"), QJsonValue(QString()));
    QCOMPARE(info.value("start_time"), QJsonValue(QString()));
    QCOMPARE(info.value("runtime").toDouble(), 0.0);
    const QJsonObject metrics = info.value("metrics").toObject();
    QCOMPARE(metrics.keys().size(), runMetricNames.size());
    for (const QString &name : runMetricNames)
        QVERIFY2(metrics.contains(name) && metrics.value(name).isNull(), qPrintable(name));

    // Both optional activity series come with their flags.
    source.omp = true;
    // The flag is read from the source during the export, so a new exporter on the same source is
    // enough to bring in the series.
    const QJsonObject withOmp = parse(ProfileJsonExporter(&source).toJson());
    QVERIFY(withOmp.value("samples").toObject().value("activity").toObject().contains("openmp"));
}

void ProfileJsonExporterTest::sharesWithoutExpectedSamplesAreNull()
{
    // The profile has its three windows, but the source answers with an empty glyph for them, so
    // only the shares lose their denominator.
    FixedSource source(m_profile.get());
    const QJsonObject document = parse(ProfileJsonExporter(&source).toJson());
    const QJsonObject mainThread =
        document.value("samples").toObject().value("activity").toObject().value("main_thread").toObject();
    QVERIFY(!mainThread.isEmpty());
    for (const QString &id : mainThread.keys()) {
        const QJsonArray shares = mainThread.value(id).toArray();
        // There is still one share for each window. It is null and not 0, which keeps "cannot be
        // computed" apart from "no time spent".
        QCOMPARE(shares.size(), 3);
        for (const QJsonValue &share : shares)
            QVERIFY2(share.isNull(), qPrintable(id));
    }
}

// This test loads a profile on the local portal and so names the portal services to register; the
// metric model test loads none and does without.
CORVETH_TEST_SERVICES(ProfileJsonExporterTest, registerPortalServices();)
CORVETH_TEST_GUILESS_MAIN(ProfileJsonExporterTest)

#include "tst_profilejsonexporter.moc"
