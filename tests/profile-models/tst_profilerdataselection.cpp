// The profiler views' selection over the loaded example profile: selecting
// a range rebuilds its trees and activity glyphs over those windows, a
// rebuild cancelled by the user keeps the previous models, a source-lines
// cache reaches only the profile's own selection, metric models are kept per
// metric, and a profile without windows or none at all leaves empty models.

#include "portal/portalservices.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/gui/profilerdataselection.h"
#include "profilemodelstesting.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTest>

using namespace ProfileModelsTesting;

// Runs ProfilerDataSelection over the example profile and compares the trees, glyph data and
// signal counts it exposes after each step. Every test makes its own selection and hands it a
// plain pointer to a profile that the test side keeps owning. The example profile is loaded once,
// before the tests, and shared by them, so a test may change its selection but must leave the
// profile as it was. Signal spies count only what is emitted after they are attached, so their
// place relative to setProfilerData() decides what a test sees.
class ProfilerDataSelectionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void selectingARangeRebuildsItsModels();
    void cancelledRebuildKeepsThePreviousModels();
    void sourceLinesReachTheTrees();
    void metricModelsAreKeptPerMetric();
    void noProfileOrNoWindows();

private:
    std::unique_ptr<ProfilerData> m_profile;
};

void ProfilerDataSelectionTest::initTestCase()
{
    m_profile = loadExample();
    // A failure here makes Qt Test skip the test functions, so they can use the profile without
    // checking it again.
    QVERIFY(m_profile);
}

void ProfilerDataSelectionTest::selectingARangeRebuildsItsModels()
{
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    QSignalSpy rebuilds(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem);
    // selectionChanged is overloaded, so the two-int form has to be picked explicitly.
    QSignalSpy changes(&selection, qOverload<int, int>(&ProfilerDataSelection::selectionChanged));
    // Setting the profile builds the models for the full range at once. The spies already exist,
    // so this counts as rebuild number one.
    selection.setProfilerData(m_profile.get());
    QCOMPARE(rebuilds.size(), 1);
    QVERIFY(selection.allSamplesSelected());
    QCOMPARE(selection.psvRootItem()->numSamples(), 3);
    QCOMPARE(selection.activityGlyphData(3).binCount(), 3);
    QVERIFY(selection.functionProfileRootItem());

    selection.select(1, 2, selection.coresPerProcess(), false);
    QCOMPARE(rebuilds.size(), 2);
    QCOMPARE(changes.last(), (QList<QVariant>{1, 2}));
    // Both ends of the range are included: 1 to 2 is two of the three windows.
    QCOMPARE(selection.numSelectedSamples(), 2);
    QVERIFY(!selection.allSamplesSelected());
    QCOMPARE(selection.psvRootItem()->numSamples(), 2);
    QCOMPARE(selection.gpuPsvRootItem()->windowCount(), 2);
    QCOMPARE(selection.gpuMemPsvRootItem()->windowCount(), 2);
    // The glyphs cover the selected windows, bin 0 the first of them.
    for (int kind : {1, 2, 3}) {
        QCOMPARE(selection.activityGlyphData(kind).binCount(), 2);
        // The scope runs one behind the kind: kinds 1, 2 and 3 carry scopes 0, 1 and 2.
        QCOMPARE(selection.activityGlyphData(kind).scope, quint32(kind - 1));
    }

    // The same range again is no change; forced it rebuilds.
    selection.select(1, 2, selection.coresPerProcess(), false);
    QCOMPARE(rebuilds.size(), 2);
    // Only the last argument differs from the call before, so it alone causes the third rebuild.
    selection.select(1, 2, selection.coresPerProcess(), true);
    QCOMPARE(rebuilds.size(), 3);
}

void ProfilerDataSelectionTest::cancelledRebuildKeepsThePreviousModels()
{
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(m_profile.get());
    // Plain pointers are enough: the check after the cancel is for the very same objects, not for
    // equal new ones.
    MultiSamplePSVModelRootItem *cpu = selection.psvRootItem();
    MultiSampleGpuPSVModelRootItem *gpu = selection.gpuPsvRootItem();
    QSignalSpy changes(&selection, qOverload<int, int>(&ProfilerDataSelection::selectionChanged));
    QPointer<MultiSamplePSVModelProgress> seen;
    // Connected only after the first build, which must succeed to leave models worth keeping. The
    // lambda runs inside the signal's emission, so the cancel is in place before the rebuild goes
    // on.
    connect(&selection, &ProfilerDataSelection::regeneratingMultiSamplePSVModelItem, this,
            [&](MultiSamplePSVModelProgress *progress) {
                seen = progress;
                progress->cancel();
            });

    selection.select(2, 2, 1, false);
    QVERIFY(!seen); // the progress object is gone with the rebuild
    QCOMPARE(changes.size(), 0);
    QCOMPARE(selection.psvRootItem(), cpu);
    QCOMPARE(selection.gpuPsvRootItem(), gpu);
    QCOMPARE(selection.endIndex(), 2);
    // The refused range 2 to 2 also ends at index 2, so the end index alone proves little. The
    // count does: 3 is the old range 0 to 2, while the new one would give 1.
    QCOMPARE(selection.numSelectedSamples(), 3);
    QCOMPARE(selection.activityGlyphData(3).binCount(), 3);
}

void ProfilerDataSelectionTest::sourceLinesReachTheTrees()
{
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(m_profile.get());
    QSignalSpy cpuChanged(&selection, &ProfilerDataSelection::psvDataChanged);
    // One entry per list: a file, a location value and the text for it. The cast makes the variant
    // hold a qint64 instead of an int.
    const SourceLinesCache cache(QStringList{"/src/solver/compute.c"}, QVariantList{qint64(41) * 1000000},
                                 QStringList{"    residual = step(grid);"});

    // Declared after the selection and therefore destroyed before it, while the selection still
    // points to it. noProfileOrNoWindows() covers a profile that disappears this way.
    ProfilerData other;
    selection.setSourceLinesCache(cache, &other); // another profile's: dropped
    QCOMPARE(cpuChanged.size(), 0);
    QVERIFY(!selection.sourceLinesCache().isValid());

    selection.setSourceLinesCache(cache, m_profile.get());
    QCOMPARE(cpuChanged.size(), 1);
    QVERIFY(selection.sourceLinesCache().isValid());
    QStringList lines;
    const MultiSamplePSVModelItem *main = selection.psvRootItem()->multiChild(0);
    // Collects the text of every child, so the check does not depend on the order of the nodes.
    for (int c = 0; c < main->childCount(); ++c)
        lines << main->multiChild(c)->sourceLine();
    QVERIFY2(lines.contains(QStringLiteral("    residual = step(grid);")), qPrintable(lines.join('|')));

    // A new selection keeps the cache for its trees; another profile drops it.
    selection.select(1, 1, 1, false);
    QCOMPARE(selection.psvRootItem()->multiChild(0)->multiChild(0)->sourceLine(),
             QStringLiteral("    residual = step(grid);"));
    selection.setProfilerData(&other);
    QVERIFY(!selection.sourceLinesCache().isValid());
}

void ProfilerDataSelectionTest::metricModelsAreKeptPerMetric()
{
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    QVERIFY(!selection.metricModel(QStringLiteral("cycles")));
    selection.setProfilerData(m_profile.get());
    // A QPointer, so that the deletion of the model can be seen at the end of the test.
    QPointer<MetricModel> cycles = selection.metricModel(QStringLiteral("cycles"));
    QVERIFY(cycles);
    QCOMPARE(cycles->parent(), &selection);
    QCOMPARE(cycles->rowCount(), 3);
    QCOMPARE(selection.metricModel(QStringLiteral("cycles")), cycles.data());
    QVERIFY(!selection.metricModel(QStringLiteral("no.such.metric")));
    selection.setProfilerData(nullptr);
    QVERIFY(!cycles); // dropped with the profile
}

void ProfilerDataSelectionTest::noProfileOrNoWindows()
{
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    QVERIFY(!selection.profilerData());
    QVERIFY(selection.allSamplesSelected());
    QCOMPARE(selection.numSelectedSamples(), 0);
    // The three trees exist even without a profile, so callers get an empty root and not null.
    QVERIFY(selection.psvRootItem() && selection.gpuPsvRootItem() && selection.gpuMemPsvRootItem());

    // Held by a unique_ptr so that the test can delete it while the selection still refers to it.
    auto empty = std::make_unique<ProfilerData>();
    selection.setProfilerData(empty.get());
    QCOMPARE(selection.numSamples(), 0);
    QVERIFY(selection.psvRootItem());
    QCOMPARE(selection.psvRootItem()->childCount(), 0);
    QCOMPARE(selection.gpuPsvRootItem()->childCount(), 0);
    // With no windows the last index is -1, an empty range, and no model is made.
    QVERIFY(!empty->metricModel(QStringLiteral("cycles"), nullptr, 0, -1));

    // The profile deleted under the selection reads as none.
    empty.reset();
    QVERIFY(!selection.profilerData());
    QCOMPARE(selection.numSamples(), 0);
}

CORVETH_TEST_SERVICES(ProfilerDataSelectionTest, registerPortalServices();)
CORVETH_TEST_GUILESS_MAIN(ProfilerDataSelectionTest)

#include "tst_profilerdataselection.moc"
