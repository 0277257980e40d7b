// The regions of code instrumentation through the profile selection: the
// regions model a profile with nested regions A, B and C gives, which region
// each footprint's samples count for in the trees as regions are enabled
// and disabled (every change rebuilds the trees and the model), the colour
// reassignment, and the inert policy of a profile without footprints.

#include "regionprofiles.h"

#include "config/editorconfig.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/gui/categories/regions/regionsfromfootprintcategorisationpolicy.h"
#include "profiler/gui/categories/regions/regionsmodelitem.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "profiler/gui/profilerdataselection.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

const MultiSamplePSVModelItem *findNode(const MultiSamplePSVModelItem *node, const QString &function)
{
    if (!node)
        return nullptr;
    if (node->position().function == function)
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (const MultiSamplePSVModelItem *found = findNode(node->multiChild(i), function))
            return found;
    return nullptr;
}

// A node's region hits over all windows of the selection's scope, by
// region key ("-" for no region), active and sleeping together.
QMap<QString, qint64> regionHits(const ProfilerDataSelection &selection, const QString &function,
                                 bool functionsTree = false)
{
    QMap<QString, qint64> hits;
    const MultiSamplePSVModelItem *node =
        findNode(functionsTree ? selection.functionProfileRootItem() : selection.psvRootItem(), function);
    if (!node)
        return hits;
    const HitCountsRuns &runs = node->scopeWindowRegionCounts(selection.dataScope());
    for (auto it = runs.begin(); it != runs.end(); ++it)
        for (const HitCountList *list : {&it->mActiveSelfAndChildHits, &it->mSleepingSelfAndChildHits})
            for (const HitCountList::Entry &entry : list->entries())
                if (entry.second != 0)
                    hits[entry.first ? entry.first->key() : QStringLiteral("-")] += entry.second;
    return hits;
}

RegionsModelItem *itemNamed(RegionsModelRootItem *root, const QString &name)
{
    for (RegionsModelItem *item : root->children())
        if (item->name() == name)
            return item;
    return nullptr;
}

QStringList namesOf(RegionsModelRootItem *root)
{
    QStringList names;
    for (RegionsModelItem *item : root->children())
        names << item->name();
    return names;
}

using Hits = QMap<QString, qint64>;

} // namespace

class RegionsPolicyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<RegionsModelRootItem *>(); }
    void theModelOfNestedRegions_data();
    void theModelOfNestedRegions();
    void enablingRegionsRebuildsTreesAndModel_data();
    void enablingRegionsRebuildsTreesAndModel();
    void coloursFollowTheShares();
    void profileWithoutFootprints();

private:
    std::unique_ptr<ProfilerData> profile(const RegionProfiles::Labels &labels = RegionProfiles::Labels())
    {
        QString error;
        std::unique_ptr<ProfilerData> result = RegionProfiles::gather(&error, labels);
        if (!result)
            qWarning("%s", qPrintable(error));
        return result;
    }
};

// Each footprint counts for every region of its sequence in the model,
// once per region even when a label repeats; the scopes agree here.
void RegionsPolicyTest::theModelOfNestedRegions_data()
{
    QTest::addColumn<QString>("mid");
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint64>>("hits");
    QTest::addColumn<bool>("otherThread");
    QTest::addColumn<qint64>("total");

    QTest::newRow("A, B, C, main thread") << "B" << int(OrqViewMode::MainThreadOnlyView)
                                          << QStringList{"A", "B", "C"} << QList<qint64>{16, 12, 8} << false
                                          << qint64(16);
    QTest::newRow("A, B, C, all threads") << "B" << int(OrqViewMode::ThreadView) << QStringList{"A", "B", "C"}
                                          << QList<qint64>{16, 12, 8} << false << qint64(16);
    QTest::newRow("label twice in a footprint") << "A" << int(OrqViewMode::MainThreadOnlyView)
                                                << QStringList{"A", "C"} << QList<qint64>{16, 8} << false
                                                << qint64(16);
    // The main-thread table takes only nodes of no thread kind or of the
    // main thread: the other thread's samples count in the thread view only.
    QTest::newRow("other thread, main thread") << "B" << int(OrqViewMode::MainThreadOnlyView)
                                               << QStringList{"A", "B", "C"} << QList<qint64>{16, 12, 8} << true
                                               << qint64(20);
    QTest::newRow("other thread, all threads") << "B" << int(OrqViewMode::ThreadView) << QStringList{"A", "B", "C"}
                                               << QList<qint64>{20, 12, 8} << true << qint64(20);
}

void RegionsPolicyTest::theModelOfNestedRegions()
{
    QFETCH(QString, mid);
    QFETCH(int, viewMode);
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, hits);
    QFETCH(bool, otherThread);
    QFETCH(qint64, total);

    RegionProfiles::Labels labels;
    labels.mid = mid;
    labels.otherThread = otherThread;
    const std::unique_ptr<ProfilerData> data = profile(labels);
    QVERIFY(data);
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setViewMode(viewMode);
    QSignalSpy models(&selection, &ProfilerDataSelection::regionsDataChanged);
    selection.setProfilerData(data.get());
    RegionsCategorisationPolicy *policy = selection.regionsCategorisationPolicy();
    QVERIFY(policy);
    RegionsModelRootItem *root = policy->regionsModel();
    QVERIFY(root);
    // The old model goes, the new one comes, and the rebuild refills it.
    QVERIFY(models.count() >= 3);
    QCOMPARE(models.first().first().value<RegionsModelRootItem *>(), nullptr);
    QCOMPARE(models.last().first().value<RegionsModelRootItem *>(), root);

    QCOMPARE(namesOf(root), names);
    QCOMPARE(root->totalHits(), total);
    QCOMPARE(root->mode(), int(selection.dataScope()));
    QCOMPARE(root->windowScalings().size(), TestProfiles::windows);
    for (int i = 0; i < names.size(); ++i) {
        const RegionsModelItem *item = root->child(i);
        QCOMPARE(item->totalHits(), hits.at(i));
        QCOMPARE(item->percentage(), float(hits.at(i)) * 100.0f / float(total));
        QVERIFY(!item->isEnabled());
        // One bin per window, each holding the region's samples.
        const RegionsTimeGlyphData glyph = item->timeGlyphData();
        QCOMPARE(glyph.binCount(), TestProfiles::windows);
        QCOMPARE(glyph.expectedSamples, total);
        QVERIFY(glyph.totals.value(item->region()) > 0);
    }
    QVERIFY(!policy->hasEnabledRegions());
    QCOMPARE(policy->sourceName(), QStringLiteral("Code instrumentation"));
    QVERIFY(policy->sourceDescription().contains(QLatin1String(">Caliper</a>)")));
}

// Which region the samples of the two sampled nodes count for: compute
// holds two samples of (A, B, C) and one of (A, B) per window, printf one
// of (A).
void RegionsPolicyTest::enablingRegionsRebuildsTreesAndModel_data()
{
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<Hits>("compute");
    QTest::addColumn<Hits>("printf");

    QTest::newRow("C") << QStringList{"C"} << Hits{{"C", 8}, {"-", 4}} << Hits{{"-", 4}};
    QTest::newRow("A and B") << QStringList{"A", "B"} << Hits{{"B", 12}} << Hits{{"A", 4}};
    QTest::newRow("A") << QStringList{"A"} << Hits{{"A", 12}} << Hits{{"A", 4}};
    QTest::newRow("all") << QStringList{"A", "B", "C"} << Hits{{"C", 8}, {"B", 4}} << Hits{{"A", 4}};
}

void RegionsPolicyTest::enablingRegionsRebuildsTreesAndModel()
{
    QFETCH(QStringList, enabled);

    const std::unique_ptr<ProfilerData> data = profile();
    QVERIFY(data);
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(data.get());
    RegionsCategorisationPolicy *policy = selection.regionsCategorisationPolicy();
    RegionsModelRootItem *root = policy->regionsModel();
    QCOMPARE(regionHits(selection, "compute"), Hits({{"-", 12}}));

    int trees = 0;
    connect(&selection, &ProfilerDataSelection::psvDataChanged, this, [&trees] { ++trees; });
    QSignalSpy models(&selection, &ProfilerDataSelection::regionsDataChanged);
    const PSVModelItem *before = selection.psvRootItem();
    // As the regions table does for several rows: silently, then once.
    for (const QString &name : enabled)
        itemNamed(root, name)->setEnabled(true, false);
    emit root->modelItemEnabledStatusChanged();
    QCOMPARE(trees, 1);
    QVERIFY(selection.psvRootItem() != before);
    QCOMPARE(models.count(), 1);
    QCOMPARE(models.first().first().value<RegionsModelRootItem *>(), root);
    QVERIFY(policy->hasEnabledRegions());
    QTEST(regionHits(selection, "compute"), "compute");
    QTEST(regionHits(selection, "printf"), "printf");
    // The flat functions tree merges the same nodes through the policy.
    QTEST(regionHits(selection, "compute", true), "compute");
    // main's inclusive hits take its callees' regions.
    Hits main = regionHits(selection, "compute");
    const Hits below = regionHits(selection, "printf");
    for (auto it = below.cbegin(); it != below.cend(); ++it)
        main[it.key()] += it.value();
    QCOMPARE(regionHits(selection, "main"), main);
    // The model counts every region of a footprint, whatever is enabled.
    QCOMPARE(namesOf(root), QStringList({"A", "B", "C"}));
    QCOMPARE(root->child(0)->totalHits(), qint64(16));

    // Disabling the last enabled region: everything under no region again.
    trees = 0;
    models.clear();
    root->setEnabledRecursively(false, true);
    QCOMPARE(trees, 1);
    QCOMPARE(models.count(), 1);
    QVERIFY(!policy->hasEnabledRegions());
    QCOMPARE(regionHits(selection, "compute"), Hits({{"-", 12}}));
    QCOMPARE(regionHits(selection, "printf"), Hits({{"-", 4}}));
    QCOMPARE(regionHits(selection, "main"), Hits({{"-", 16}}));
    QCOMPARE(root->child(0)->totalHits(), qint64(16));
}

void RegionsPolicyTest::coloursFollowTheShares()
{
    const std::unique_ptr<ProfilerData> data = profile();
    QVERIFY(data);
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(data.get());
    RegionsModelRootItem *root = selection.regionsCategorisationPolicy()->regionsModel();
    const Scrivel::ColorScheme scheme = EditorConfig::builtInColourScheme();
    // The largest share takes the first region colour.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(root->child(i)->colour(), scheme.formatFor(Scrivel::TextStyle(70 + i)).foreground());
    const RegionsCategoryPhylum *phylum = root->phylum();
    QCOMPARE(phylum->glyphInfo()->glyphOrder(),
             CategoryList({root->child(2)->region(), root->child(1)->region(), root->child(0)->region()}));
    QCOMPARE(phylum->glyphInfo()->backgroundColour(), CpuTimeGlyphDataCategoryInfo::instance()->backgroundColour());

    // A colour the user picks repaints the glyphs; a reset brings the
    // scheme's back and hands out the model again.
    QSignalSpy glyphs(&selection, &ProfilerDataSelection::glyphColoursChanged);
    QSignalSpy models(&selection, &ProfilerDataSelection::regionsDataChanged);
    root->child(0)->setColour(Qt::magenta, true);
    QCOMPARE(glyphs.count(), 1);
    selection.resetRegionColours();
    QCOMPARE(root->child(0)->colour(), scheme.formatFor(Scrivel::TextStyle(70)).foreground());
    QCOMPARE(models.count(), 1);
    QCOMPARE(glyphs.count(), 1);
}

void RegionsPolicyTest::profileWithoutFootprints()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const std::unique_ptr<ProfilerData> data = TestProfiles::gather(TestProfiles::CpuOnly, dir.path(), &error);
    QVERIFY2(data, qPrintable(error));
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(data.get());
    RegionsCategorisationPolicy *policy = selection.regionsCategorisationPolicy();
    QVERIFY(policy);
    RegionsModelRootItem *root = policy->regionsModel();
    QCOMPARE(root->childCount(), 0);
    QVERIFY(!policy->hasEnabledRegions());

    QSignalSpy changed(policy, &RegionsCategorisationPolicy::regionCategorisationChanged);
    QSignalSpy models(policy, &RegionsCategorisationPolicy::regionsDataChanged);
    static_cast<RegionsFromFootprintCategorisationPolicy *>(policy)->updateEnabledRegionForFootprintTable();
    policy->rebuildRegionsModel(selection.psvRootItem(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(models.count(), 0);
    // A colour reset of no regions still hands out the model.
    policy->resetRegionColours();
    QCOMPARE(models.count(), 1);
    QVERIFY(root->phylum()->categories().isEmpty());

    // Without a profile the selection still holds an inert policy.
    selection.setProfilerData(nullptr);
    QVERIFY(selection.regionsCategorisationPolicy());
    QCOMPARE(selection.regionsCategorisationPolicy()->regionsModel()->childCount(), 0);
}

CORVETH_TEST_MAIN(RegionsPolicyTest)

#include "tst_regionspolicy.moc"
