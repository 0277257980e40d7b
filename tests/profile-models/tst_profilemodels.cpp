// The loaded example profile answers what the profiler's views ask of it:
// the merged CPU tree of all windows and of a sub-range (counts by
// category, the "others" fold, the functions tree, a range pulled into the
// windows), the GPU kernel and memory-transfer trees, the metric models of
// the run, the run summary, and cancelled builds that leave nothing behind.

#include "common/tasks/progressobject.h"
#include "libs/util/kyrgzip.h"
#include "portal/portalservices.h"
#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/metricmodel.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profilemodelstesting.h"
#include "sampletool.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

using namespace ProfileModelsTesting;

namespace {

std::unique_ptr<MultiSamplePSVModelRootItem> cpuTree(const ProfilerData &profile, int first, int last,
                                                     MultiSamplePSVModelRootItem **functions = nullptr,
                                                     MultiSamplePSVModelProgress *progress = nullptr)
{
    return std::unique_ptr<MultiSamplePSVModelRootItem>(
        profile.buildCpuTree(nullptr, 0, 1, first, last, nullptr, functions, nullptr, progress));
}

qint64 activeHits(const MultiSamplePSVModelItem *node)
{
    return node->totalCounts().mActiveSelfAndChildHits.sum();
}

bool hasOthersChild(const MultiSamplePSVModelItem *node)
{
    for (int c = 0; c < node->childCount(); ++c)
        if (node->multiChild(c)->isOthersNode())
            return true;
    return false;
}

} // namespace

class ProfileModelsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cpuTreeCountsByCategory_data();
    void cpuTreeCountsByCategory();
    void insignificantCalleesFoldIntoOthers();
    void entryFunctionHeadsTheTree();
    void functionsTreeListsEveryFunction();
    void gpuTreesOfAllWindowsAndOfARange();
    void cancelledBuildsGiveNull();
    void metricModelsOfTheRun();
    void runSummaryText();

private:
    TestSupport::TemporaryHome m_home;
    std::unique_ptr<KyrConfig> m_config;
    SampleTool m_tool = SampleTool(QStringLiteral("orq")).withProduct(QStringLiteral("Test Profiler"),
                                                                      QStringLiteral("Profiler"));
    std::unique_ptr<ProfilerData> m_profile;
};

void ProfileModelsTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    MorvaneTool::setCurrent(&m_tool);
    m_config = std::make_unique<KyrConfig>(m_home.path() + QStringLiteral("/system.conf"),
                                           m_home.path() + QStringLiteral("/user.conf"));
    QVERIFY(KyrConfig::instance() && KyrConfig::instance()->orqConfig());
    m_profile = loadExample();
    QVERIFY(m_profile);
    QCOMPARE(m_profile->numSampleWindows(), 3);
}

void ProfileModelsTest::init()
{
    KyrConfig::instance()->orqConfig()->setInsignificantNodeThreshold(0.01);
}

void ProfileModelsTest::cpuTreeCountsByCategory_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<qint64>>("computeNodes");
    QTest::addColumn<qint64>("mpiActive");
    QTest::addColumn<qint64>("mpiSleeping");

    // Per window: compute 16, 18, 20 active on lines 40, 41, 42 (one node
    // each); MPI_Allreduce 4 active and 2 sleeping, counted in main (the
    // stack views show no MPI frames).
    QTest::newRow("all windows") << 0 << 2 << QList<qint64>{16, 18, 20} << qint64(12) << qint64(6);
    QTest::newRow("last two") << 1 << 2 << QList<qint64>{18, 20} << qint64(8) << qint64(4);
    QTest::newRow("one window") << 1 << 1 << QList<qint64>{18} << qint64(4) << qint64(2);
    QTest::newRow("range pulled in") << -5 << 1000 << QList<qint64>{16, 18, 20} << qint64(12) << qint64(6);
}

void ProfileModelsTest::cpuTreeCountsByCategory()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QList<qint64>, computeNodes);
    QFETCH(qint64, mpiActive);
    QFETCH(qint64, mpiSleeping);

    const auto root = cpuTree(*m_profile, first, last);
    QVERIFY(root);
    QCOMPARE(root->numSamples(), computeNodes.size());
    const ApplicationActivityCategoryPhylum *phylum = ApplicationActivityCategoryPhylum::instance();

    // The profile names main as its entry: the merged root becomes main,
    // below a root of its own.
    // The run named no entry function: main is the root's only child.
    QCOMPARE(root->childCount(), 1);
    const MultiSamplePSVModelItem *main = root->multiChild(0);
    QCOMPARE(main->position().function, QStringLiteral("main"));

    qint64 computeActive = 0;
    QList<qint64> computeCounts;
    for (int c = 0; c < main->childCount(); ++c) {
        const MultiSamplePSVModelItem *child = main->multiChild(c);
        QCOMPARE(child->position().function, QStringLiteral("compute"));
        QCOMPARE(child->category(), phylum->none);
        computeCounts << activeHits(child);
        computeActive += activeHits(child);
    }
    std::sort(computeCounts.begin(), computeCounts.end());
    QCOMPARE(computeCounts, computeNodes);

    for (const MultiSamplePSVModelItem *node : {static_cast<const MultiSamplePSVModelItem *>(root.get()), main}) {
        const HitCounts &counts = node->totalCounts();
        QCOMPARE(counts.mActiveSelfAndChildHits.count(phylum->none), computeActive);
        QCOMPARE(counts.mActiveSelfAndChildHits.count(phylum->mpiCollectiveMainThread), mpiActive);
        QCOMPARE(counts.mSleepingSelfAndChildHits.count(phylum->mpiCollectiveMainThread), mpiSleeping);
    }
    QVERIFY(!hasOthersChild(main));
}

void ProfileModelsTest::insignificantCalleesFoldIntoOthers()
{
    // Above a threshold of 30 % of the run the two smaller compute lines
    // (16 and 18 of 72 samples) fold into one "others" node; the largest
    // (20) is kept.
    KyrConfig::instance()->orqConfig()->setInsignificantNodeThreshold(0.3);
    const auto root = cpuTree(*m_profile, 0, 2);
    QVERIFY(root);
    const MultiSamplePSVModelItem *main = root->multiChild(0);
    QCOMPARE(main->childCount(), 2);
    const MultiSamplePSVModelItem *kept = main->multiChild(0);
    const MultiSamplePSVModelItem *others = main->multiChild(1);
    if (kept->isOthersNode())
        std::swap(kept, others);
    QVERIFY(others->isOthersNode());
    QVERIFY(!kept->isOthersNode());
    QCOMPARE(activeHits(kept), qint64(20));
    QCOMPARE(activeHits(others), qint64(34));
    QCOMPARE(others->label(), QStringLiteral("2 others"));
    // The program's entry frame is named for itself, not for its callees.
    QCOMPARE(main->label(), QStringLiteral("main"));
}

void ProfileModelsTest::entryFunctionHeadsTheTree()
{
    // The same run with its entry function named in the file: the merged
    // root becomes main at that position, below a new root.
    QByteArray xml = gzip::ungzip(TestSupport::fileContentsOf(fixturePath()));
    const QByteArray root = "<profile numSamples=";
    QVERIFY(xml.contains(root));
    xml.replace(root, "<profile entryFunctionName=\"main\" entryFunctionFile=\"/src/solver/main.c\" "
                      "entryFunctionLinenum=\"12\" numSamples=");
    ProfilerData profile;
    QXmlStreamReader reader(xml);
    QString error;
    QVERIFY2(profile.readXml(reader, &error), qPrintable(error));
    QVERIFY(profile.hasEntryFunction());

    const auto tree = cpuTree(profile, 0, 2);
    QVERIFY(tree);
    QCOMPARE(tree->childCount(), 1);
    const MultiSamplePSVModelItem *entry = tree->multiChild(0);
    QVERIFY(entry->isRootItem());
    QCOMPARE(entry->specialKind(), quint32(OrqSpecialMain));
    QCOMPARE(entry->position().function, QStringLiteral("main"));
    QCOMPARE(entry->position().file.filePath(), QStringLiteral("/src/solver/main.c"));
    QCOMPARE(entry->position().line, 12);
    QCOMPARE(activeHits(tree.get()), activeHits(entry));
}

void ProfileModelsTest::functionsTreeListsEveryFunction()
{
    MultiSamplePSVModelRootItem *functions = nullptr;
    const auto root = cpuTree(*m_profile, 0, 2, &functions);
    std::unique_ptr<MultiSamplePSVModelRootItem> ownedFunctions(functions);
    QVERIFY(root && functions);
    QStringList names = childFunctions(functions);
    names.sort();
    // The entry frame (special kind "main") starts the main thread and is
    // no function row of its own.
    QCOMPARE(names, (QStringList{"MPI_Allreduce", "compute"}));
    const MultiSamplePSVModelItem *compute = findNode<MultiSamplePSVModelItem>(functions, QStringLiteral("compute"));
    QVERIFY(compute);
    QCOMPARE(activeHits(compute), qint64(54));
}

void ProfileModelsTest::gpuTreesOfAllWindowsAndOfARange()
{
    std::unique_ptr<MultiSampleGpuPSVModelRootItem> kernels(m_profile->buildGpuTree(0, 2, nullptr));
    QVERIFY(kernels);
    QCOMPARE(kernels->windowCount(), 3);
    QCOMPARE(kernels->expectedSamples(), 48.0);
    QVERIFY(findNode(kernels.get(), QStringLiteral("saxpy_kernel")));

    std::unique_ptr<MultiSampleGpuPSVModelRootItem> lastKernels(m_profile->buildGpuTree(2, 2, nullptr));
    QVERIFY(lastKernels);
    QCOMPARE(lastKernels->windowCount(), 1);
    QCOMPARE(lastKernels->expectedSamples(), 16.0);

    std::unique_ptr<MultiSampleGpuMemoryTransferPSVModelRootItem> transfers(
        m_profile->buildGpuMemoryTransferTree(-1, 99, nullptr));
    QVERIFY(transfers);
    QCOMPARE(transfers->windowCount(), 3);
    QCOMPARE(transfers->windowCapacity(), 16000.0);
    QCOMPARE(transfers->selectionCapacity(), 48000.0);
    QVERIFY(findNode(transfers.get(), QStringLiteral("cudaMemcpy")));
}

void ProfileModelsTest::cancelledBuildsGiveNull()
{
    {
        MultiSamplePSVModelProgress progress;
        progress.cancel();
        MultiSamplePSVModelRootItem *functions = nullptr;
        QVERIFY(!cpuTree(*m_profile, 0, 2, &functions, &progress));
        QVERIFY(!functions);
        QVERIFY(!m_profile->buildGpuTree(0, 2, &progress));
        QVERIFY(!m_profile->buildGpuMemoryTransferTree(0, 2, &progress));
    }
    {
        // Cancelled while the windows are merged: the finishing passes never
        // run, so no functions tree is handed out.
        MultiSamplePSVModelProgress progress;
        int windowsSeen = 0;
        connect(progress.samplesProgress(), &ProgressObject::progressChanged, &progress, [&] {
            ++windowsSeen;
            progress.cancel();
        });
        MultiSamplePSVModelRootItem *functions = nullptr;
        QVERIFY(!cpuTree(*m_profile, 0, 2, &functions, &progress));
        QVERIFY(windowsSeen > 0);
        QVERIFY(!functions);
    }
}

void ProfileModelsTest::metricModelsOfTheRun()
{
    QObject owner;
    QPointer<MetricModel> cycles = m_profile->metricModel(QStringLiteral("cycles"), &owner, 0, 2);
    QVERIFY(cycles);
    QCOMPARE(cycles->parent(), &owner);
    QCOMPARE(cycles->displayName(), QStringLiteral("CPU cycles"));
    QCOMPARE(cycles->rowCount(), 3);
    QCOMPARE(cycles->columnCount(), 8);
    QCOMPARE(cycles->validRowCount(), 3);
    const QModelIndex first = cycles->index(0, MetricModel::MinimumColumn);
    QCOMPARE(cycles->data(first), QVariant(qulonglong(100)));
    QCOMPARE(cycles->data(cycles->index(0, MetricModel::MaximumColumn)), QVariant(qulonglong(108)));
    QCOMPARE(cycles->data(cycles->index(1, MetricModel::MeanColumn)), QVariant(qulonglong(105)));
    QCOMPARE(cycles->data(cycles->index(0, MetricModel::DeviationColumn)).toDouble(), 4.0);
    QCOMPARE(cycles->data(cycles->index(0, MetricModel::MaximumRankColumn)), QVariant(8));
    QCOMPARE(cycles->data(cycles->index(2, MetricModel::ValidColumn)), QVariant(true));
    QVERIFY(!cycles->data(first, Qt::ToolTipRole).isValid());
    QCOMPARE(cycles->overallMinimum(), MetricValue(quint64(100)));
    QCOMPARE(cycles->formatValue(MetricValue(104.0), MetricModel::WithUnits), QStringLiteral("104 cycles"));

    // A sub-range adds only its windows, with room kept for all of them.
    std::unique_ptr<MetricModel> lastTwo(m_profile->metricModel(QStringLiteral("cycles"), nullptr, 1, 2));
    QVERIFY(lastTwo);
    QCOMPARE(lastTwo->rowCount(), 2);
    QCOMPARE(lastTwo->overallMinimum(), MetricValue(quint64(101)));

    // Defined but held by no window: every row invalid, so no rows shown.
    std::unique_ptr<MetricModel> unheld(m_profile->metricModel(QStringLiteral("cpu.cycles"), nullptr, 0, 2));
    QVERIFY(unheld);
    QCOMPARE(unheld->rows().size(), 3);
    QCOMPARE(unheld->rowCount(), 0);
    QVERIFY(!unheld->data(unheld->index(0, 0)).isValid());
    QCOMPARE(unheld->formatValue(MetricValue(1.0), 0), QString());

    QVERIFY(!m_profile->metricModel(QStringLiteral("no.such.metric"), &owner, 0, 2));
}

void ProfileModelsTest::runSummaryText()
{
    // The stored times are UTC, so the text names no local zone.
    const QStringList expected{
        "MPI implementation: Open MPI",
        "* number of processes: 16",
        "Working directory: /home/user/solver",
        " ",
        "OMP_NUM_THREADS (env var): 4",
        "Full target path: /home/user/solver/solver",
        "Launched from host: login1",
        " ",
        "Run started: Sun Mar 1 09:30:00 2026 GMT",
        "Sampling started: Sun Mar 1 09:30:02 2026 GMT",
        "Sampling stopped: Sun Mar 1 09:30:03 2026 GMT",
        "Runtime: 100s",
        "Sampled runtime: 1s",
        " ",
        "GPU runtime: CUDA",
        "",
    };
    QCOMPARE(m_profile->metadataSummary(true).split(QLatin1Char('\n')), expected);
}

CORVETH_TEST_SERVICES(ProfileModelsTest, registerPortalServices();)
CORVETH_TEST_MAIN(ProfileModelsTest)

#include "tst_profilemodels.moc"
