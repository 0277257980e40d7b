// The merged CPU call tree of a range of sample windows: merging the
// windows' trees (counts per window kept in runs), categorising (categories
// by function name, callees absorbed, MPI and OpenMP passed on, OpenMP
// regions found), the root's weights and rescaling, the times of every kind
// and scope, the progress stages and cancel, the main position and the
// share denominator; and a 10^5-deep stack merged, categorised and freed.

#include "common/envswitches.h"
#include "common/syscalls.h"
#include "common/tasks/progressobject.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/sourcelinescache.h"
#include "profiler/data/sample.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "testmain.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QScopeGuard>
#include <QThreadPool>

#include <memory>
#include <vector>

namespace {

const ApplicationActivityCategoryPhylum *phylum() { return ApplicationActivityCategoryPhylum::instance(); }

struct Counts
{
    quint64 active = 0;
    quint64 sleeping = 0;
    quint64 activeMain = 0;
    quint64 sleepingMain = 0;
};

// Adds a frame below `parent` of a sample's CPU tree. Without a file the
// frame has no source (file empty, line 0).
OrqPSVModelItem *frame(OrqPSVModelItem *parent, const QString &function, Counts counts, const QString &file = "app.c",
                       int line = 10, quint32 kind = OrqSpecialNone)
{
    auto item = std::make_unique<OrqPSVModelItem>(Position(function, file, file.isEmpty() ? 0 : line, -1, 0),
                                                  int(counts.active), int(counts.sleeping), int(counts.activeMain),
                                                  int(counts.sleepingMain));
    item->setSpecial(kind);
    OrqPSVModelItem *raw = item.get();
    parent->appendChild(std::move(item));
    return raw;
}

// The samples of a test: an owning list.
struct Samples
{
    std::vector<std::unique_ptr<Sample>> owned;
    QList<Sample *> list;

    // A window whose tree root counts the window's samples.
    OrqPSVModelItem *add(Counts root)
    {
        owned.push_back(std::make_unique<Sample>());
        list << owned.back().get();
        OrqPSVModelItem *tree = owned.back()->cpuTree();
        tree->addSampleCounts(OrqPSVModelItem(Position(), int(root.active), int(root.sleeping), int(root.activeMain),
                                              int(root.sleepingMain)),
                              1);
        return tree;
    }
};

// "(window:count)" for each stored window of a node's all-cores counts.
QString windowsText(const HitCountsRuns &runs)
{
    QStringList parts;
    for (auto it = runs.begin(); it != runs.end(); ++it)
        parts << QStringLiteral("%1:%2").arg(it.window()).arg(it->totalCount());
    return parts.join(QLatin1Char(' '));
}

// The first node of the subtree (pre-order) that `accept` takes.
template<typename Accept>
MultiSamplePSVModelItem *findNode(MultiSamplePSVModelItem *top, Accept accept)
{
    std::vector<MultiSamplePSVModelItem *> pending{top};
    while (!pending.empty()) {
        MultiSamplePSVModelItem *node = pending.back();
        pending.pop_back();
        if (accept(*node))
            return node;
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.push_back(node->multiChild(i));
    }
    return nullptr;
}

MultiSamplePSVModelItem *childNamed(const MultiSamplePSVModelItem *node, const QString &function)
{
    for (int i = 0; i < node->childCount(); ++i) {
        if (node->multiChild(i)->position().function == function)
            return node->multiChild(i);
    }
    return nullptr;
}

std::unique_ptr<MultiSamplePSVModelRootItem> mergedRoot(const Samples &samples, int processes,
                                                        MultiSamplePSVModelProgress *progress = nullptr)
{
    return std::make_unique<MultiSamplePSVModelRootItem>(processes, samples.list, 0, samples.list.size() - 1,
                                                         QSharedPointer<CategoryPhylum>(),
                                                         FootprintCategoryPhylumPtr(), progress);
}

// The progress object's reports: "percent|status" per change of either.
class Reports
{
public:
    explicit Reports(ProgressObject *progress) : m_progress(progress)
    {
        QObject::connect(progress, &ProgressObject::statusTextChanged, [this](const QString &status) {
            m_lines << QStringLiteral("%1|%2").arg(m_progress->progress).arg(status);
        });
    }
    QStringList lines() const { return m_lines; }

private:
    ProgressObject *m_progress;
    QStringList m_lines;
};

} // namespace

class TestMergedTree : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        for (const char *suffix : {"DISABLE_FRAME_IDENTIFICATION", "RAW_PSV_FUNCTION_NAMES",
                                   "TIME_MULTISAMPLEPSVMODEL_PROGRESS", "OMIT_INSIGNIFICANT_ITEMS",
                                   "OMIT_PARTIAL_TRACES"})
            TestSupport::unsetSwitch(suffix);
    }

    void windowStageReports_data();
    void windowStageReports();
    void calculatingAndCancel();
    void timingLines();

    void mergesWindowsIntoRuns();
    void mergesAllWindowsAsOneByOne();
    void mergesAndCategorisesSharedOut();
    void mainThreadOnlyAndKinds();
    void mainThreadStoreOfItsOwnOnceAWindowDiffers_data();
    void mainThreadStoreOfItsOwnOnceAWindowDiffers();
    void cancelledBuildStaysUnfinished();

    void categorisesByFunctionName();
    void openMpRegionsAndDisabledIdentification();
    void regionTreeCopiesRegionsAndPrograms_data();
    void regionTreeCopiesRegionsAndPrograms();

    void weightsAndRescaling();
    void weightsSharedOut();
    void timesOfEveryKind();
    void timesFollowANewCoreCount();

    void promotesEntryFunction();
    void expectedSamples_data();
    void expectedSamples();
    void finishingRunsItsStages();
    void wrapsExistingRoot();
    void glyphsPerWindow();
    void sourceLinesFromCache();
    void deepStackMergesAndFrees();

    void finishingSwitches_data();
    void finishingSwitches();
    void ompTimeAndEmptyRoot();
};

// ---- Progress -----------------------------------------------------------

void TestMergedTree::windowStageReports_data()
{
    QTest::addColumn<int>("windows");
    QTest::addColumn<int>("expectedReports");
    QTest::addColumn<QString>("firstReport");
    QTest::addColumn<QString>("lastReport");
    // 250 windows: stride 2, reports at 2, 4, ... 248, then the end.
    QTest::newRow("250 windows") << 250 << 1 + 124 + 1 << "1|3 / 250" << "100|250 / 250";
    // Up to 100 windows every window but the first reports.
    QTest::newRow("50 windows") << 50 << 1 + 49 + 1 << "4|2 / 50" << "100|50 / 50";
    QTest::newRow("1 window") << 1 << 1 + 0 + 1 << "100|1 / 1" << "100|1 / 1";
}

void TestMergedTree::windowStageReports()
{
    QFETCH(int, windows);
    QFETCH(int, expectedReports);
    QFETCH(QString, firstReport);
    QFETCH(QString, lastReport);
    MultiSamplePSVModelProgress progress;
    Reports cpu(progress.samplesProgress());
    progress.startSamples(quint32(windows));
    for (int i = 0; i < windows; ++i)
        progress.sampleAdded(i);
    progress.samplesAdded();
    const QStringList lines = cpu.lines();
    QCOMPARE(lines.size(), expectedReports);
    QCOMPARE(lines.first(), QStringLiteral("0|0 / %1").arg(windows));
    QCOMPARE(lines.value(1), firstReport);
    QCOMPARE(lines.last(), lastReport);
    QVERIFY(progress.samplesProgress()->isFinished);

    // A GPU stage after a long CPU stage reports by its own total.
    Reports gpu(progress.gpuSamplesProgress());
    progress.startSamples(5000);
    for (int i = 0; i < 5000; ++i)
        progress.sampleAdded(i);
    progress.startGpuSamples(30);
    for (int i = 0; i < 30; ++i)
        progress.gpuSampleAdded(i);
    progress.gpuSamplesAdded();
    QCOMPARE(gpu.lines().size(), 1 + 29 + 1);
}

void TestMergedTree::calculatingAndCancel()
{
    MultiSamplePSVModelProgress progress;
    Reports calculating(progress.calculatingProgress());
    progress.startFirstRestructure();
    progress.countNodes(10);
    progress.firstRestructureDone();
    progress.startHits();
    for (int i = 0; i < 10; ++i)
        progress.hitCalculated();
    progress.hitsDone();
    // Outside its stage a folded node counts nothing.
    progress.secondRestructureNodes(1, 0);
    progress.startSecondRestructure();
    progress.secondRestructureNodes(4, 0);
    progress.secondRestructureNodes(6, 1);
    progress.secondRestructureDone();
    const QStringList lines = calculating.lines();
    QCOMPARE(lines.first(), QStringLiteral("0|0 / 30"));
    QVERIFY(lines.contains(QStringLiteral("33|10 / 30")));
    QVERIFY(lines.contains(QStringLiteral("66|20 / 30")));
    QCOMPARE(lines.last(), QStringLiteral("100|30 / 30"));
    QVERIFY(progress.calculatingProgress()->isFinished);

    MultiSamplePSVModelProgress fresh;
    QVERIFY(!fresh.isCancelled());
    fresh.cancel();
    QVERIFY(fresh.isCancelled());
    for (ProgressObject *object : {fresh.samplesProgress(), fresh.calculatingProgress(), fresh.gpuSamplesProgress(),
                                   fresh.gpuMemoryTransferSamplesProgress()})
        QVERIFY(object->isCancelled);
}

namespace {
QStringList *t_warnings = nullptr;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg && t_warnings)
        *t_warnings << message;
}
} // namespace

void TestMergedTree::timingLines()
{
    QStringList warnings;
    t_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    {
        MultiSamplePSVModelProgress silent;
        silent.startSamples(3);
        silent.samplesAdded();
    }
    QVERIFY(warnings.isEmpty());
    sc_setenv("ORQ_TIME_MULTISAMPLEPSVMODEL_PROGRESS", "yes", 1);
    {
        MultiSamplePSVModelProgress timed;
        timed.startSamples(3);
        timed.startGuiUpdate(2);
    }
    qInstallMessageHandler(previous);
    t_warnings = nullptr;
    QCOMPARE(warnings.size(), 2);
    // A start line has an empty time field; the text is padded to 80.
    const QString expected = QStringLiteral("MultiSamplePSVModelProgress: ") + QString(15, QLatin1Char(' '))
                           + QLatin1Char(' ') + QStringLiteral("Starting to add 3 samples").leftJustified(80);
    QCOMPARE(warnings.first(), expected);
    QVERIFY(warnings.last().contains(QLatin1String("Starting to update the GUI (in 2 stages)")));
}

// ---- Merging --------------------------------------------------------------

void TestMergedTree::mergesWindowsIntoRuns()
{
    // "compute" is sampled in windows 0, 1, 3 and 7 of 8; "io" in 5 only.
    Samples samples;
    for (int w = 0; w < 8; ++w) {
        const bool compute = w == 0 || w == 1 || w == 3 || w == 7;
        const quint64 computeHits = compute ? quint64(w + 1) : 0;
        const quint64 ioHits = w == 5 ? 2 : 0;
        const Counts all{computeHits + ioHits + 1, 0, computeHits + ioHits + 1, 0};
        OrqPSVModelItem *main = frame(samples.add(all), "main", all, "main.c", 3, OrqSpecialNone);
        if (compute)
            frame(main, "compute", {computeHits, 0, computeHits, 0});
        if (ioHits)
            frame(main, "io", {ioHits, 0, ioHits, 0});
    }
    auto root = mergedRoot(samples, 16);
    QVERIFY(root->isFinished());
    QCOMPARE(root->childCount(), 1);
    MultiSamplePSVModelItem *main = root->multiChild(0);
    QCOMPARE(main->childCount(), 2);
    MultiSamplePSVModelItem *compute = childNamed(main, "compute");
    QVERIFY(compute);
    QCOMPARE(windowsText(compute->windowCounts()), QStringLiteral("0:1 1:2 3:4 7:8"));
    // Window 3 extends the run of windows 0-1 (one past its end); 7 starts
    // a run of its own.
    QCOMPARE(compute->windowCounts().runCount(), 2);
    QCOMPARE(compute->totalCounts().totalCount(), qint64(15));
    QCOMPARE(compute->totalCounts().activeSelfHits, qint64(15));
    QCOMPARE(windowsText(childNamed(main, "io")->windowCounts()), QStringLiteral("5:2"));
    // The frame's own sample: main counts one self sample per window.
    QCOMPARE(main->totalCounts().activeSelfHits, qint64(8));
    QCOMPARE(main->totalCounts().totalCount(), qint64(8 + 15 + 2));
    QCOMPARE(main->sampleCounts().activeCores, quint64(25));
    QCOMPARE(root->windowCount(), 8);
    QCOMPARE(compute->root(), root.get());
}

namespace {

// Every node (pre-order) with its counts and the runs of its six stores,
// window by window.
QString mergedTreeText(const MultiSamplePSVModelItem *top)
{
    QStringList lines;
    std::vector<std::pair<const MultiSamplePSVModelItem *, int>> pending{{top, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        QString line = QStringLiteral("%1%2 kind %3 %4 | %5 | %6")
                           .arg(QString(depth, QLatin1Char(' ')), node->position().function)
                           .arg(node->specialKind())
                           .arg(node->sampleCounts().toString(), hitCountsDebugText(node->totalCounts()),
                                hitCountsDebugText(node->mainThreadTotalCounts()));
        for (const HitCountsRuns *runs :
             {&node->windowCounts(), &node->windowMainThreadCounts(), &node->windowRegionCounts(),
              &node->windowRegionMainThreadCounts(), &node->windowFootprintCounts(),
              &node->windowFootprintMainThreadCounts()}) {
            line += QStringLiteral(" |");
            for (const auto &run : runs->runs()) {
                line += QStringLiteral(" run %1:").arg(run.firstWindow);
                for (const HitCounts &counts : run.values)
                    line += QStringLiteral(" [%1]").arg(hitCountsDebugText(counts));
            }
        }
        lines << line;
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.emplace_back(node->multiChild(i), depth + 1);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void TestMergedTree::mergesAllWindowsAsOneByOne()
{
    // 70 windows (more than one batch of made samples): frames sampled in
    // every window, with gaps of one, two and three windows, with main-thread
    // counts only, with all-cores counts only, a frame seen twice in one
    // window (kinds 0 and 7 match), and a frame that first turns up late.
    Samples samples;
    for (int w = 0; w < 70; ++w) {
        const quint64 n = quint64(w % 4 + 1);
        OrqPSVModelItem *main = frame(samples.add({20, 2, 10, 1}), "main", {20, 2, 10, 1}, "main.c", 3);
        frame(main, "always", {n, 1, n, 0});
        if (w % 2 == 0)
            frame(main, "gap1", {2, 0, 2, 0});
        if (w % 3 == 0)
            frame(main, "gap2", {1, 1, 0, 0});
        if (w % 4 == 0 || w % 4 == 1)
            frame(main, "gap3", {3, 0, 3, 0});
        if (w % 5 == 1)
            frame(main, "mainOnly", {0, 0, 2, 1});
        if (w == 7 || w == 8) {
            frame(main, "twice", {1, 0, 1, 0}, "t.c", 4, OrqSpecialNone);
            frame(main, "twice", {2, 1, 0, 0}, "t.c", 4, OrqSpecialOmp);
        }
        if (w >= 60) {
            OrqPSVModelItem *late = frame(main, "late", {2, 0, 1, 0});
            frame(late, "leaf", {1, 0, 1, 0}, "leaf.c", w % 3 + 1);
        }
        // A node of more children than a merge finds by scanning: each
        // window meets eight of 40 callees, in an order of its own.
        OrqPSVModelItem *wide = frame(main, "wide", {8, 0, 8, 0});
        for (int i = 0; i < 8; ++i)
            frame(wide, QStringLiteral("callee%1").arg((w * 7 + i * 13) % 40), {1, 0, 1, 0});
    }
    const int last = samples.list.size() - 1;
    // Window by window into an empty root over the same windows.
    MultiSamplePSVModelRootItem oneByOne(16, QList<Sample *>(), 0, last, QSharedPointer<CategoryPhylum>(),
                                         FootprintCategoryPhylumPtr());
    for (int w = 0; w <= last; ++w)
        oneByOne.addSample(samples.list.at(w)->cpuTree(), w);
    const QString expected = mergedTreeText(&oneByOne);
    QVERIFY(expected.contains(QStringLiteral("late kind")));
    QVERIFY(expected.contains(QStringLiteral("callee39")));

    // Merged level by level from the top (a pool of several threads, this
    // tree too narrow to share out) and depth first (one thread).
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
    for (const int poolThreads : {1, 4}) {
        pool->setMaxThreadCount(poolThreads);
        QCOMPARE(mergedTreeText(mergedRoot(samples, 16).get()), expected);
    }
    pool->setMaxThreadCount(threads);
    const auto all = mergedRoot(samples, 16);
    QCOMPARE(mergedTreeText(all.get()), expected);
    // Made samples (from variants) are merged in batches.
    QVariantList variants;
    for (Sample *sample : samples.list)
        variants << QVariant::fromValue(*sample);
    const MultiSamplePSVModelRootItem batched(16, variants, 0, last, QSharedPointer<CategoryPhylum>(),
                                              FootprintCategoryPhylumPtr());
    QCOMPARE(mergedTreeText(&batched), expected);
    // Runs are made as large as they end up: windows 0-68 of every other
    // window are one run of 69 with no room to spare.
    const MultiSamplePSVModelItem *gap1 = childNamed(all->multiChild(0), "gap1");
    QCOMPARE(gap1->windowCounts().runCount(), 1);
    QCOMPARE(gap1->windowCounts().runs().front().size(), 69);
    QCOMPARE(int(gap1->windowCounts().runs().front().values.capacity()), 69);
}

void TestMergedTree::mergesAndCategorisesSharedOut()
{
    // Enough frames that the nodes' records are written on several threads
    // (100 windows of about 800 frames), with metrics whose sums in double
    // depend on the order the windows are added in: every node, its records
    // and its metrics as window by window.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(4);
    const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
    Samples samples;
    for (int w = 0; w < 100; ++w) {
        OrqPSVModelItem *main = frame(samples.add({3000, 40, 900, 10}), "main", {3000, 40, 900, 10}, "main.c", 3);
        for (int f = 0; f < 30; ++f) {
            if ((f + w) % 7 == 0)
                continue;
            OrqPSVModelItem *function = frame(main, QStringLiteral("fn_%1").arg(f), {90, 1, 30, 0}, "fn.c", f + 1);
            CompactScalarMetricMap energy;
            setCompactMetricValue(energy, QStringLiteral("energy"), MetricValue(0.1 * (w + 1) / (f + 3)));
            function->setCompactMetrics(energy);
            for (int leaf = 0; leaf < 30; ++leaf) {
                const quint64 n = quint64((w + leaf) % 3);
                frame(function, QStringLiteral("fn_%1").arg(f), {n, n % 2, n, 0}, "fn.c", 100 + leaf + (leaf % 9 == 0 ? w % 4 : 0));
            }
        }
    }
    const auto text = [](const MultiSamplePSVModelItem *top) {
        QString result = mergedTreeText(top);
        const MultiSamplePSVModelItem *main = top->multiChild(0);
        for (int i = 0; i < main->childCount(); ++i) {
            const CompactScalarMetricMap metrics = main->multiChild(i)->compactMetrics();
            result += QStringLiteral("\n%1 %2").arg(i).arg(metrics.value("energy").value().toDouble(), 0, 'g', 17);
        }
        return result;
    };
    const int last = samples.list.size() - 1;
    MultiSamplePSVModelRootItem oneByOne(16, QList<Sample *>(), 0, last, QSharedPointer<CategoryPhylum>(),
                                         FootprintCategoryPhylumPtr());
    for (int w = 0; w <= last; ++w)
        oneByOne.addSample(samples.list.at(w)->cpuTree(), w);
    const auto all = mergedRoot(samples, 16);
    QCOMPARE(text(all.get()), text(&oneByOne));
    QCOMPARE(all->multiChild(0)->childCount(), 30);

    // Categorised, with the functions tree, work shared out as on one
    // thread; MPI and I/O leaves below compute frames move hits between
    // categories.
    for (int w = 0; w <= last; w += 3) {
        OrqPSVModelItem *main = static_cast<OrqPSVModelItem *>(samples.list.at(w)->cpuTree()->child(0));
        for (int i = 0; i < main->childCount(); ++i) {
            auto *function = static_cast<OrqPSVModelItem *>(main->child(i));
            frame(function, i % 2 ? "MPI_Allreduce" : "write", {2, 3, 1, 1}, "");
        }
    }
    // Wrapper frames (no source) calling two functions, to be split by
    // callee, below a function and, deeper, below a leaf; a callee of each
    // function that keeps its own row while the leaves are folded.
    for (int w = 0; w <= last; ++w) {
        OrqPSVModelItem *main = static_cast<OrqPSVModelItem *>(samples.list.at(w)->cpuTree()->child(0));
        for (int i = 0; i < main->childCount(); ++i) {
            auto *function = static_cast<OrqPSVModelItem *>(main->child(i));
            frame(function, "hot", {60, 0, 60, 0}, "hot.c", 5);
            if (w % 5 != 0 || i % 4 != 0)
                continue;
            for (OrqPSVModelItem *under : {function, static_cast<OrqPSVModelItem *>(function->child(0))}) {
                OrqPSVModelItem *wrapper = frame(under, "start_tasks", {6, 0, 6, 0}, "");
                frame(frame(wrapper, "task_a", {4, 0, 4, 0}, "task.c", 7), "work", {4, 0, 4, 0}, "work.c", 3);
                frame(wrapper, "task_b", {2, 0, 2, 0}, "task.c", 9);
            }
        }
    }
    // Finished (with the functions tree) on one thread and on four: wrapper
    // frames split, MPI frames hidden, small callees folded into others,
    // the rows named.
    const auto finished = [&](int threads) {
        pool->setMaxThreadCount(threads);
        auto root = mergedRoot(samples, 16);
        MultiSamplePSVModelRootItem *functions = nullptr;
        MultiSamplePSVModelProgress progress;
        MultiSamplePSVModelRootItem::finishTree(root.get(), 0.004, nullptr, 0, nullptr, &functions, nullptr, &progress);
        const std::unique_ptr<MultiSamplePSVModelRootItem> owned(functions);
        const auto rowsOf = [](const MultiSamplePSVModelItem *top) {
            QStringList rows;
            std::vector<std::pair<const MultiSamplePSVModelItem *, int>> pending{{top, 0}};
            while (!pending.empty()) {
                const auto [node, depth] = pending.back();
                pending.pop_back();
                rows << QStringLiteral("%1%2 [%3] group %4 others %5 source below %6 names %7 line %8")
                            .arg(QString(depth, QLatin1Char(' ')), node->position().function, node->label(),
                                 node->groupKey())
                            .arg(node->isOthersNode())
                            .arg(node->hasSourceBelow())
                            .arg(node->foldedNameCount())
                            .arg(node->position().line);
                for (int i = node->childCount() - 1; i >= 0; --i)
                    pending.emplace_back(node->multiChild(i), depth + 1);
            }
            return rows.join(QLatin1Char('\n'));
        };
        return text(root.get()) + QStringLiteral("\n--\n") + text(functions) + QStringLiteral("\n--\n")
            + rowsOf(root.get()) + QStringLiteral("\n--\n") + rowsOf(functions)
            + QStringLiteral("\n--\n%1 nodes, %2 folded")
                  .arg(progress.nodeCount())
                  .arg(progress.secondRestructureCount());
    };
    const QString alone = finished(1);
    const QString shown = alone.section(QStringLiteral("\n--\n"), 2, 2);
    QVERIFY(!shown.contains(QRegularExpression(QStringLiteral("^ *MPI_Allreduce "),
                                               QRegularExpression::MultilineOption)));
    QVERIFY(shown.contains(QStringLiteral("group task_a")));
    QVERIFY(shown.contains(QStringLiteral(" others 1 ")));
    QVERIFY(shown.contains(QStringLiteral("source below 1")));
    QCOMPARE(finished(4), alone);
}

void TestMergedTree::mainThreadOnlyAndKinds()
{
    Samples samples;
    OrqPSVModelItem *first = samples.add({3, 0, 3, 1});
    // Main-thread counts only: nothing over all cores.
    OrqPSVModelItem *odd = frame(first, "odd", {0, 0, 3, 1});
    frame(first, "region._omp_fn.0", {2, 0, 0, 0}, "r.c", 5, OrqSpecialNone);
    frame(first, "[partial trace]", {1, 0, 0, 0}, "", 0, OrqSpecialNone);
    Q_UNUSED(odd);
    OrqPSVModelItem *second = samples.add({5, 0, 0, 0});
    frame(second, "region._omp_fn.0", {4, 0, 0, 0}, "r.c", 5, OrqSpecialOmp);
    frame(second, "[partial trace]", {1, 0, 0, 0}, "", 0, OrqSpecialNone);
    auto root = mergedRoot(samples, 4);

    MultiSamplePSVModelItem *merged = childNamed(root.get(), "odd");
    QCOMPARE(merged->totalCounts().totalCount(), qint64(0));
    QVERIFY(!merged->windowCounts().hasRuns());
    QCOMPARE(merged->mainThreadTotalCounts().totalCount(), qint64(4));
    QCOMPARE(windowsText(merged->windowMainThreadCounts()), QStringLiteral("0:4"));

    // Kinds 0 and 7 of one frame merge into one node.
    int regions = 0;
    int partials = 0;
    for (int i = 0; i < root->childCount(); ++i) {
        const MultiSamplePSVModelItem *child = root->multiChild(i);
        if (child->position().function == QLatin1String("region._omp_fn.0")) {
            ++regions;
            QCOMPARE(child->totalCounts().totalCount(), qint64(6));
        }
        if (child->position().function == QLatin1String("[partial trace]")) {
            ++partials;
            QCOMPARE(child->specialKind(), quint32(OrqSpecialPartial));
        }
    }
    QCOMPARE(regions, 1);
    // A partial node does not match the next window's frame of no kind.
    QCOMPARE(partials, 2);
}

// "(window:count)" of both stores of every node below the root, and the main
// threads' total time of each, one node a line.
QString bothStoresText(MultiSamplePSVModelItem *top)
{
    QStringList lines;
    std::vector<MultiSamplePSVModelItem *> pending{top};
    while (!pending.empty()) {
        MultiSamplePSVModelItem *node = pending.back();
        pending.pop_back();
        if (node != top)
            lines << QStringLiteral("%1 cores %2 main %3 time %4")
                         .arg(node->position().function, windowsText(node->windowCounts()),
                              windowsText(node->windowMainThreadCounts()))
                         .arg(node->totalTime(2));
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.push_back(node->multiChild(i));
    }
    return lines.join(QLatin1Char('\n'));
}

void TestMergedTree::mainThreadStoreOfItsOwnOnceAWindowDiffers_data()
{
    QTest::addColumn<bool>("oneByOne");
    QTest::newRow("all windows at once") << false;
    QTest::newRow("window by window") << true;
}

void TestMergedTree::mainThreadStoreOfItsOwnOnceAWindowDiffers()
{
    // "f" runs on main threads in windows 0 and 1, on a worker too in window
    // 2; "g" below it in window 3 only; "h" has main-thread counts like its
    // own but a callee on a worker in window 2.
    QFETCH(bool, oneByOne);
    Samples samples;
    const Counts windowRoot{8, 0, 8, 0};
    for (int w = 0; w < 4; ++w) {
        OrqPSVModelItem *top = samples.add(windowRoot);
        const Counts f = w < 2 ? Counts{2, 0, 2, 0} : (w == 2 ? Counts{3, 1, 1, 0} : Counts{4, 0, 4, 0});
        OrqPSVModelItem *fFrame = frame(top, "f", f);
        if (w == 3)
            frame(fFrame, "g", {1, 0, 0, 0});
        OrqPSVModelItem *hFrame = frame(top, "h", {2, 0, 2, 0});
        if (w == 1)
            frame(hFrame, "k", {1, 0, 1, 0});
        if (w == 2) {
            frame(hFrame, "k", {1, 0, 1, 0});
            frame(hFrame, "m", {1, 0, 0, 0});
        }
    }
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
    if (oneByOne) {
        root = std::make_unique<MultiSamplePSVModelRootItem>(1, QList<Sample *>(), 0, 3, QSharedPointer<CategoryPhylum>(),
                                                             FootprintCategoryPhylumPtr());
        for (int w = 0; w < 4; ++w)
            root->addSample(samples.list.at(w)->cpuTree(), w);
    } else {
        root = mergedRoot(samples, 1);
    }
    const QString merged = bothStoresText(root.get());
    QCOMPARE(merged, QStringLiteral("f cores 0:2 1:2 2:4 3:4 main 0:2 1:2 2:1 3:4 time 9\n"
                                    "g cores 3:1 main  time 0\n"
                                    "h cores 0:2 1:2 2:2 3:2 main 0:2 1:2 2:2 3:2 time 8\n"
                                    "k cores 1:1 2:1 main 1:1 2:1 time 2\n"
                                    "m cores 2:1 main  time 0"));
    QVERIFY(!childNamed(root.get(), "f")->mainThreadCountsShared());
    QVERIFY(!childNamed(root.get(), "h")->mainThreadCountsShared());
    // Categorising writes the stores of "k" (still shared) once and those
    // of the others each, and "h" takes in those of both callees: the
    // counts stay where they were.
    root->categorise(nullptr, nullptr);
    QVERIFY(childNamed(childNamed(root.get(), "h"), "k")->mainThreadCountsShared());
    QCOMPARE(bothStoresText(root.get()), merged);
    QCOMPARE(childNamed(root.get(), "h")->selfTime(2), 6.0);
    QCOMPARE(childNamed(root.get(), "h")->selfTime(0), 5.0);
}

void TestMergedTree::cancelledBuildStaysUnfinished()
{
    Samples samples;
    for (int w = 0; w < 5; ++w)
        frame(samples.add({1, 0, 1, 0}), "main", {1, 0, 1, 0});
    MultiSamplePSVModelProgress progress;
    // Cancel once the third window is reported (as the progress display
    // would, from the events it lets run).
    QObject::connect(progress.samplesProgress(), &ProgressObject::statusTextChanged, &progress,
                     [&progress](const QString &status) {
                         if (status.startsWith(QLatin1String("3 /")))
                             progress.cancel();
                     });
    auto root = mergedRoot(samples, 1, &progress);
    QVERIFY(!root->isFinished());
    QVERIFY(!root->isRestructured());
    QCOMPARE(root->multiChild(0)->totalCounts().totalCount(), qint64(3));

    // A cancelled progress stops categorising before any node.
    auto whole = mergedRoot(samples, 1);
    MultiSamplePSVModelProgress cancelled;
    cancelled.cancel();
    whole->categorise(nullptr, &cancelled);
    QCOMPARE(whole->multiChild(0)->totalCounts().category, phylum()->none);
    QCOMPARE(cancelled.hitCount(), quint32(0));
}

// ---- Categorising -----------------------------------------------------------

void TestMergedTree::categorisesByFunctionName()
{
    Samples samples;
    OrqPSVModelItem *tree = samples.add({10, 0, 10, 0});
    OrqPSVModelItem *main = frame(tree, "main", {10, 0, 10, 0}, "main.c", 1, OrqSpecialMain);
    OrqPSVModelItem *work = frame(main, "work", {3, 0, 3, 0});
    Q_UNUSED(work);
    OrqPSVModelItem *send = frame(main, "MPI_Send", {4, 0, 4, 0}, "", 0);
    // A callee of MPI is MPI time too.
    frame(send, "internal_progress", {2, 0, 2, 0}, "", 0);
    frame(main, "read", {2, 0, 2, 0}, "", 0);
    auto root = mergedRoot(samples, 1);
    MultiSamplePSVModelProgress progress;
    root->categorise(nullptr, &progress);
    QCOMPARE(progress.hitCount(), quint32(6));

    MultiSamplePSVModelItem *mainNode = root->multiChild(0);
    QCOMPARE(mainNode->threadKind(), quint32(ThreadKindMain));
    MultiSamplePSVModelItem *sendNode = childNamed(mainNode, "MPI_Send");
    QVERIFY(sendNode->isMpi());
    MultiSamplePSVModelItem *callee = sendNode->multiChild(0);
    QVERIFY(callee->isMpi());
    QCOMPARE(callee->threadKind(), quint32(ThreadKindMain));
    QVERIFY(childNamed(mainNode, "read")->isIo());
    QVERIFY(!childNamed(mainNode, "work")->isMpi());

    // main's inclusive counts are split by what ran below it: the MPI and
    // I/O samples leave its own category's entry.
    const HitCounts &counts = mainNode->totalCounts();
    QCOMPARE(counts.mActiveSelfAndChildHits.count(sendNode->category()), qint64(4));
    QCOMPARE(counts.mActiveSelfAndChildHits.count(childNamed(mainNode, "read")->category()), qint64(2));
    QCOMPARE(counts.mActiveSelfAndChildHits.count(mainNode->category()), qint64(4));
    QCOMPARE(counts.totalCount(), qint64(10));
    // The root took everything in, split the same way.
    QCOMPARE(root->totalCounts().mActiveSelfAndChildHits.count(sendNode->category()), qint64(4));
    QCOMPARE(root->totalCounts().activeSelfHits, qint64(0));
}

void TestMergedTree::openMpRegionsAndDisabledIdentification()
{
    const auto build = [] {
        Samples samples;
        OrqPSVModelItem *tree = samples.add({6, 0, 0, 0});
        OrqPSVModelItem *start = frame(tree, "start_thread", {6, 0, 0, 0}, "", 0, OrqSpecialOmpThread);
        OrqPSVModelItem *wrapper = frame(start, "GOMP_parallel", {6, 0, 0, 0}, "", 0);
        // The wrapper has no samples of its own; its callee is an outlined
        // region body, which has some.
        OrqPSVModelItem *body = frame(wrapper, "main._omp_fn.0", {6, 0, 0, 0}, "", 0);
        // MPI called inside the region is MPI in OpenMP.
        frame(body, "MPI_Send", {2, 0, 0, 0}, "", 0);
        auto root = mergedRoot(samples, 1);
        root->categorise(nullptr, nullptr);
        return std::make_pair(std::move(samples), std::move(root));
    };
    {
        auto [samples, root] = build();
        MultiSamplePSVModelItem *start = root->multiChild(0);
        QCOMPARE(start->threadKind(), quint32(ThreadKindOpenMp));
        MultiSamplePSVModelItem *wrapper = start->multiChild(0);
        QCOMPARE(wrapper->specialKind(), quint32(OrqSpecialOmp));
        QCOMPARE(wrapper->category(), phylum()->omp);
        QVERIFY(root->hasOmpRegions());
        MultiSamplePSVModelItem *body = wrapper->multiChild(0);
        QCOMPARE(body->specialKind(), quint32(OrqSpecialOmp));
        QCOMPARE(body->multiChild(0)->category(), phylum()->mpiP2PInOmp);
        QVERIFY(body->multiChild(0)->isMpi());
        QVERIFY(root->hasOmpTime());
    }
    sc_setenv("ORQ_DISABLE_FRAME_IDENTIFICATION", "1", 1);
    {
        auto [samples, root] = build();
        QVERIFY(root->isFrameIdentificationDisabled());
        MultiSamplePSVModelItem *wrapper = root->multiChild(0)->multiChild(0);
        QCOMPARE(wrapper->specialKind(), quint32(OrqSpecialNone));
        QVERIFY(!root->hasOmpRegions());
        // Categories come from the thread root alone.
        QCOMPARE(wrapper->category(), phylum()->ompRuntimeOutOfRegion);
    }
}

void TestMergedTree::regionTreeCopiesRegionsAndPrograms_data()
{
    // The frame below "main", its kind as the file gives it and its callee;
    // the region tree's nodes in pre-order ("kind:function").
    QTest::addColumn<QString>("function");
    QTest::addColumn<quint32>("kind");
    QTest::addColumn<QString>("callee");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain frames") << "work" << quint32(OrqSpecialNone) << "leaf" << QString();
    QTest::newRow("a program, no region") << "work" << quint32(OrqSpecialProgram) << "leaf" << "program:work";
    // Given by the file, where identification finds none.
    QTest::newRow("a region of the file") << "work" << quint32(OrqSpecialOmp) << "leaf" << "omp:work :leaf";
    QTest::newRow("a region by its names") << "GOMP_parallel" << quint32(OrqSpecialNone) << "main._omp_fn.0"
                                           << "omp:GOMP_parallel omp:main._omp_fn.0";
}

void TestMergedTree::regionTreeCopiesRegionsAndPrograms()
{
    QFETCH(QString, function);
    QFETCH(quint32, kind);
    QFETCH(QString, callee);
    QFETCH(QString, expected);

    Samples samples;
    OrqPSVModelItem *main = frame(samples.add({6, 0, 6, 0}), "main", {6, 0, 6, 0}, "main.c", 3, OrqSpecialMain);
    OrqPSVModelItem *below = frame(main, function, {6, 0, 6, 0}, "", 0, kind);
    frame(below, callee, {6, 0, 6, 0}, "", 0);
    frame(main, "other", {2, 0, 2, 0});
    auto root = mergedRoot(samples, 1);
    MultiSamplePSVModelRootItem *regions = nullptr;
    MultiSamplePSVModelRootItem::finishTree(root.get(), 0.01, nullptr, 0, &regions, nullptr, nullptr, nullptr);
    const std::unique_ptr<MultiSamplePSVModelRootItem> ownedRegions(regions);
    QVERIFY(ownedRegions);

    QStringList nodes;
    std::vector<const MultiSamplePSVModelItem *> pending;
    for (int i = ownedRegions->childCount() - 1; i >= 0; --i)
        pending.push_back(ownedRegions->multiChild(i));
    while (!pending.empty()) {
        const MultiSamplePSVModelItem *node = pending.back();
        pending.pop_back();
        nodes << specialKindName(node->specialKind()) + QLatin1Char(':') + node->position().function;
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.push_back(node->multiChild(i));
    }
    QCOMPARE(nodes.join(QLatin1Char(' ')), expected);
}

// ---- Weights and times --------------------------------------------------------

void TestMergedTree::weightsAndRescaling()
{
    // Two processes, one core each: window 0 holds 2 samples, window 1
    // holds 6 (more than it can) and is rescaled.
    Samples samples;
    frame(samples.add({2, 0, 2, 0}), "f", {2, 0, 2, 0});
    frame(samples.add({6, 0, 2, 0}), "f", {6, 0, 2, 0});
    auto root = mergedRoot(samples, 2);
    root->categorise(nullptr, nullptr);
    const QVector<HitCountsScaling> &weights = root->activitySummaries(0);
    QCOMPARE(weights.size(), 2);
    QVERIFY(!weights.at(0).rescaling);
    QCOMPARE(weights.at(0).maxHits, qint64(2));
    QVERIFY(weights.at(1).rescaling);
    QCOMPARE(weights.at(1).maxHits, qint64(6));
    MultiSamplePSVModelItem *f = root->multiChild(0);
    QCOMPARE(f->rescaledWindowCount(), 1);
    // The main-thread set is the unscaled one.
    QVERIFY(!root->activitySummaries(2).at(1).rescaling);

    // More cores per process give room: nothing is rescaled any more.
    root->setCoresPerProcess(4);
    QVERIFY(!root->activitySummaries(0).at(1).rescaling);
    QCOMPARE(root->activitySummaries(0).at(1).maxHits, qint64(8));
    QCOMPARE(f->rescaledWindowCount(), 0);
}

void TestMergedTree::weightsSharedOut()
{
    // Enough windows that their weights are computed on several threads:
    // MPI, I/O and compute hits, active and sleeping, some windows over
    // what they can hold. Every factor of every window and scope is as on
    // one thread, also after the cores per process change.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
    Samples samples;
    for (int w = 0; w < 600; ++w) {
        const quint64 n = quint64(w % 7);
        OrqPSVModelItem *main = frame(samples.add({20 + n, 9, 10, 4}), "main", {20 + n, 9, 10, 4}, "main.c", 3);
        frame(main, "compute", {8 + n, 0, 4, 0}, "c.c", 7);
        frame(main, "MPI_Allreduce", {4, 3 + n % 3, 3, 2}, "");
        frame(main, "write", {n % 2, 2, 1, 1}, "");
    }
    const auto weightsText = [](const MultiSamplePSVModelRootItem &root) {
        QString text;
        for (int scope = 0; scope < 3; ++scope) {
            for (const HitCountsScaling &w : root.activitySummaries(scope)) {
                text += QStringLiteral("%1 %2 %3:").arg(scope).arg(w.maxHits).arg(w.rescaling);
                for (const auto *list : {&w.activeHitsScaleFactor, &w.sleepingHitScaleFactor}) {
                    for (const HitCountsScaling::Factor &f : *list)
                        text += QStringLiteral(" %1=%2").arg(phylum()->recordIndex(f.first)).arg(f.second, 0, 'g', 17);
                    text += QLatin1Char('|');
                }
                text += QLatin1Char('\n');
            }
        }
        return text;
    };
    const auto weightsOn = [&](int count) {
        pool->setMaxThreadCount(count);
        auto root = mergedRoot(samples, 2);
        root->categorise(nullptr, nullptr);
        QString text = weightsText(*root);
        root->setCoresPerProcess(3);
        return text + QStringLiteral("--\n") + weightsText(*root);
    };
    const QString alone = weightsOn(1);
    QVERIFY(alone.contains(QStringLiteral(" 1:")));
    QVERIFY(alone.contains(QStringLiteral(" 0:")));
    QCOMPARE(weightsOn(4), alone);
}

void TestMergedTree::timesOfEveryKind()
{
    Samples samples;
    OrqPSVModelItem *tree = samples.add({10, 2, 10, 2});
    OrqPSVModelItem *main = frame(tree, "main", {10, 2, 10, 2}, "main.c", 1, OrqSpecialMain);
    frame(main, "work", {5, 1, 5, 1});
    frame(main, "MPI_Recv", {3, 1, 1, 0}, "", 0);
    auto root = mergedRoot(samples, 100);
    root->categorise(nullptr, nullptr);
    MultiSamplePSVModelItem *mainNode = root->multiChild(0);
    MultiSamplePSVModelItem *work = childNamed(mainNode, "work");
    MultiSamplePSVModelItem *recv = childNamed(mainNode, "MPI_Recv");
    // Capacity 100 per window: nothing is scaled, so times are counts.
    QVERIFY(!root->activitySummaries(0).at(0).rescaling);

    // Capacity 100 per window: the weights are those of an unscaled window.
    const HitCountsScaling &weights = root->activitySummaries(0).at(0);
    const CategoryRef own = work->category();
    const double wa = weights.activeFactor(own);
    const double ws = weights.sleepingFactor(own);
    if (categoryCountsSleeping(own)) {
        QCOMPARE(work->selfActiveTime(0), 5 * wa + ws);
        QCOMPARE(work->selfSleepingTime(0), 0.0);
    } else {
        QCOMPARE(work->selfActiveTime(0), 5 * wa);
        QCOMPARE(work->selfSleepingTime(0), ws);
    }
    QCOMPARE(work->childActiveTime(0), 0.0);
    QCOMPARE(work->childSleepingTime(0), 0.0);
    QCOMPARE(work->totalTime(0), 5 * wa + ws);
    QCOMPARE(work->selfTime(0) + work->childTime(0), work->totalTime(0));

    const CategoryRef mpi = recv->category();
    const double mpiTime = 3 * weights.activeFactor(mpi) + weights.sleepingFactor(mpi);
    QVERIFY(mpiTime > 0);
    QCOMPARE(recv->totalTime(0), mpiTime);
    // Scope 2 reads the main-thread counts with the unscaled weights.
    QCOMPARE(recv->totalTime(2), 1.0);
    // The MPI node's category absorbs its callees' samples: all self time.
    if (categoryIncludesCallees(mpi)) {
        QCOMPARE(recv->childTime(0), 0.0);
        QCOMPARE(recv->selfTime(0), recv->totalActiveTime(0) + recv->totalSleepingTime(0));
    }
    // main took the MPI samples below it into the MPI category.
    QCOMPARE(mainNode->categoryTime(0, mpi), mpiTime);
    QCOMPARE(mainNode->mpiTime(0), mpiTime);
    QCOMPARE(mainNode->mpiPointToPointTime(0), mpiTime);
    QCOMPARE(mainNode->mpiCollectiveTime(0), 0.0);
    QCOMPARE(mainNode->mpiShare(0), qMin(mpiTime / mainNode->totalTime(0), 1.0));
    QCOMPARE(recv->mpiShare(0), 1.0);
    QCOMPARE(mainNode->childTime(0) + mainNode->selfTime(0), mainNode->totalTime(0));
    QCOMPARE(mainNode->hottestChildPosition(0).function, QStringLiteral("work"));
    // Summed afresh without a cache, the times are the kept ones to the bit,
    // in every scope, for a category that takes in its callees and others.
    for (const MultiSamplePSVModelItem *node : {mainNode, work, recv}) {
        for (int scope = 0; scope < 3; ++scope) {
            QVERIFY(node->summedTotalTime(scope) == node->totalTime(scope));
            const std::pair<double, double> kept(node->childTime(scope), node->selfTime(scope));
            QVERIFY(node->summedChildAndSelfTime(scope) == kept);
        }
    }

    // A node without samples has no share, and no hottest child.
    MultiSamplePSVModelItem *empty = mainNode->appendNewChild(
        std::make_unique<MultiSamplePSVModelItem>(root.get(), OrqSpecialNone, ThreadKindNone));
    QCOMPARE(empty->mpiShare(0), 0.0);
    QCOMPARE(empty->hottestChildPosition(0), Position());
}

void TestMergedTree::timesFollowANewCoreCount()
{
    // One core, four sleeping samples: the window can hold one of them.
    Samples samples;
    frame(samples.add({0, 4, 0, 0}), "f", {0, 4, 0, 0});
    auto root = mergedRoot(samples, 1);
    MultiSamplePSVModelRootItem *functions = nullptr;
    MultiSamplePSVModelRootItem::finishTree(root.get(), 0.0, nullptr, 0, nullptr, &functions, nullptr, nullptr);
    const std::unique_ptr<MultiSamplePSVModelRootItem> ownedFunctions(functions);
    QVERIFY(functions);
    MultiSamplePSVModelItem *f = childNamed(root.get(), QStringLiteral("f"));
    MultiSamplePSVModelItem *listed = childNamed(functions, QStringLiteral("f"));
    QVERIFY(f && listed);
    QCOMPARE(f->totalTime(0), 1.0);
    QCOMPARE(listed->totalTime(0), 1.0);
    QCOMPARE(f->totalSleepingTime(0), 1.0);

    // Room for all of them: what was asked is summed again under the new
    // weights, in the tree that owns them and in the one that reads them,
    // each given the count as the selection gives it.
    root->setCoresPerProcess(8);
    functions->setCoresPerProcess(8);
    QCOMPARE(f->totalTime(0), 4.0);
    QCOMPARE(f->totalSleepingTime(0), 4.0);
    QCOMPARE(listed->totalTime(0), 4.0);
    QCOMPARE(root->totalTime(0), 4.0);

    // The same count again, and clearing, keep the figures.
    root->setCoresPerProcess(8);
    QCOMPARE(f->totalTime(0), 4.0);
    f->clearTimeCaches();
    QCOMPARE(f->totalTime(0), 4.0);
    QCOMPARE(f->totalSleepingTime(0), 4.0);
}

// ---- Root ----------------------------------------------------------------------------

void TestMergedTree::promotesEntryFunction()
{
    Samples samples;
    OrqPSVModelItem *tree = samples.add({61, 0, 11, 0});
    frame(tree, "[partial trace]", {50, 0, 0, 0}, "", 0);
    frame(tree, "light", {2, 0, 2, 0}, "light.c", 4);
    frame(tree, "heavy", {9, 0, 9, 0}, "heavy.c", 8);
    {
        auto root = mergedRoot(samples, 1);
        root->promoteMainPosition(Position("main", "main.c", 0, -1, 0));
        QCOMPARE(root->specialKind(), quint32(OrqSpecialMain));
        QCOMPARE(root->position().function, QStringLiteral("heavy"));
        QCOMPARE(root->position().file.filePath(), QStringLiteral("heavy.c"));
        QCOMPARE(root->position().line, 1);
    }
    {
        auto root = mergedRoot(samples, 1);
        root->promoteMainPosition(Position("main", "main.c", 42, 3, 0x400));
        QCOMPARE(root->position(), Position("main", "main.c", 42, 3, 0x400));
    }
    {
        auto root = std::make_unique<MultiSamplePSVModelRootItem>();
        root->promoteMainPosition(Position("main", "", 7, -1, 0));
        QCOMPARE(root->specialKind(), quint32(OrqSpecialNone));
        QVERIFY(root->isRestructured());
        QCOMPARE(root->numSamples(), 1);
    }
}

void TestMergedTree::expectedSamples_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("scope");
    QTest::addColumn<qint64>("expected");
    // Three windows, 7 samples on all cores and 3 on main threads.
    QTest::newRow("all cores") << 4 << 2 << 0 << qint64(24);
    QTest::newRow("second weights") << 4 << 2 << 1 << qint64(24);
    QTest::newRow("main threads") << 4 << 2 << 2 << qint64(12);
    QTest::newRow("other scope") << 4 << 2 << 7 << qint64(3);
    QTest::newRow("no processes") << 0 << 1 << 0 << qint64(7);
    QTest::newRow("no processes, main") << 0 << 1 << 2 << qint64(3);
    // The window capacity of a million processes with many cores stays
    // exact in 64 bits.
    QTest::newRow("large job") << 1000000 << 4096 << 0 << qint64(1000000) * 4096 * 3;
}

void TestMergedTree::expectedSamples()
{
    QFETCH(int, processes);
    QFETCH(int, cores);
    QFETCH(int, scope);
    QFETCH(qint64, expected);
    Samples samples;
    frame(samples.add({3, 0, 1, 0}), "f", {3, 0, 1, 0});
    frame(samples.add({2, 0, 1, 0}), "f", {2, 0, 1, 0});
    frame(samples.add({2, 0, 1, 0}), "f", {2, 0, 1, 0});
    auto root = mergedRoot(samples, processes);
    root->setCoresPerProcess(cores);
    QCOMPARE(root->expectedSamples(scope), expected);
    QCOMPARE(root->multiChild(0)->expectedSamples(scope), expected);
    if (processes > 0)
        QCOMPARE(root->activitySummaries(0).at(0).maxHits, qint64(processes) * cores);
}

void TestMergedTree::finishingRunsItsStages()
{
    Samples samples;
    for (int w = 0; w < 3; ++w) {
        OrqPSVModelItem *main = frame(samples.add({4, 0, 4, 0}), "main", {4, 0, 4, 0}, "main.c", 1, OrqSpecialMain);
        frame(main, "work", {3, 0, 3, 0});
    }
    MultiSamplePSVModelProgress progress;
    auto root = mergedRoot(samples, 4, &progress);
    QVERIFY(progress.samplesProgress()->isFinished);
    MultiSamplePSVModelRootItem *regions = nullptr;
    MultiSamplePSVModelRootItem *functions = nullptr;
    MultiSamplePSVModelRootItem::finishTree(root.get(), 0.01, nullptr, 0, &regions, &functions, nullptr, &progress);
    std::unique_ptr<MultiSamplePSVModelRootItem> ownedRegions(regions);
    std::unique_ptr<MultiSamplePSVModelRootItem> ownedFunctions(functions);
    QVERIFY(root->isRestructured());
    QVERIFY(progress.calculatingProgress()->isFinished);
    QCOMPARE(progress.calculatingProgress()->progress, 100);
    QCOMPARE(progress.hitCount(), quint32(3));
    // The derived roots span the same windows and use this root's weights.
    QVERIFY(regions && functions);
    QCOMPARE(functions->numSamples(), 3);
    QCOMPARE(functions->owner(), root.get());
    QCOMPARE(regions->owner(), root.get());
    QCOMPARE(&functions->activitySummaries(0), &root->activitySummaries(0));
    QVERIFY(&functions->activitySummaries(2) != &root->activitySummaries(2));
}

void TestMergedTree::wrapsExistingRoot()
{
    Samples samples;
    OrqPSVModelItem *main = frame(samples.add({4, 0, 4, 0}), "main", {4, 0, 4, 0}, "main.c", 1, OrqSpecialMain);
    frame(main, "work", {3, 0, 3, 0});
    auto inner = mergedRoot(samples, 2);
    inner->setCoresPerProcess(2);
    MultiSamplePSVModelRootItem *innerRaw = inner.get();
    MultiSamplePSVModelItem *work = inner->multiChild(0)->multiChild(0);
    auto outer = std::make_unique<MultiSamplePSVModelRootItem>(std::move(inner));
    QCOMPARE(outer->childCount(), 1);
    QCOMPARE(outer->multiChild(0), innerRaw);
    QCOMPARE(work->root(), outer.get());
    QCOMPARE(innerRaw->root(), outer.get());
    QCOMPARE(innerRaw->owner(), outer.get());
    QCOMPARE(outer->coresPerProcess(), qint64(2));
    QCOMPARE(outer->totalCounts().totalCount(), qint64(4));
    QCOMPARE(outer->totalCounts().activeSelfHits, qint64(0));
    QCOMPARE(outer->totalCounts().category, phylum()->none);
    QCOMPARE(outer->foldedNameCount(), 1);
    QCOMPARE(innerRaw->expectedSamples(0), outer->expectedSamples(0));
    QVERIFY(!outer->isFrameIdentificationDisabled());
}

void TestMergedTree::glyphsPerWindow()
{
    // "f" runs in windows 0 and 2 of 3; below it "g" takes half its samples.
    Samples samples;
    OrqPSVModelItem *f0 = frame(samples.add({4, 0, 4, 0}), "f", {4, 0, 4, 0});
    frame(f0, "g", {2, 0, 2, 0});
    frame(samples.add({2, 0, 2, 0}), "h", {2, 0, 2, 0});
    frame(samples.add({4, 0, 4, 0}), "f", {4, 0, 4, 0});
    auto root = mergedRoot(samples, 4);
    root->categorise(nullptr, nullptr);
    const MultiSamplePSVModelItem *f = childNamed(root.get(), "f");

    const CpuTimeGlyphData inclusive = f->cpuTimeGlyphData(0, true);
    QCOMPARE(inclusive.binCount(), 3);
    QCOMPARE(inclusive.expectedSamples, qint64(12));
    QCOMPARE(inclusive.scope, 0u);
    QVERIFY(!inclusive.bins.valueAt(0).empty);
    QVERIFY(inclusive.bins.valueAt(1).empty);
    QCOMPARE(inclusive.bins.valueAt(0).sumOfValues(), 4.0f);
    QCOMPARE(inclusive.bins.valueAt(0).total, 4.0f);
    QCOMPARE(inclusive.totals.sumOfValues(), 8.0f);
    QCOMPARE(double(inclusive.childSamples), f->childTime(0));
    QCOMPARE(double(inclusive.selfSamples), f->selfTime(0));
    // Only the node's own samples without the inclusive flag.
    const CpuTimeGlyphData own = f->cpuTimeGlyphData(0, false);
    QCOMPARE(own.bins.valueAt(0).sumOfValues(), 2.0f);
    QCOMPARE(own.bins.valueAt(2).sumOfValues(), 4.0f);
    // Main threads read their own counts.
    QCOMPARE(f->cpuTimeGlyphData(2, true).expectedSamples, qint64(12));
    // Without regions the regions glyph has bins but nothing in them.
    const RegionsTimeGlyphData regions = f->regionsTimeGlyphData(0);
    QCOMPARE(regions.binCount(), 3);
    QVERIFY(regions.totals.empty);
}

void TestMergedTree::sourceLinesFromCache()
{
    Samples samples;
    OrqPSVModelItem *tree = samples.add({3, 0, 3, 0});
    OrqPSVModelItem *main = frame(tree, "main", {3, 0, 3, 0}, "main.c", 2);
    OrqPSVModelItem *work = frame(main, "work", {2, 0, 2, 0}, "work.c", 7);
    frame(work, "lib", {1, 0, 1, 0}, "", 0);
    auto root = mergedRoot(samples, 1);
    const SourceLinesCache cache({"main.c", "work.c"}, {qint64(2) * 1000000 + 0, qint64(7) * 1000000 + 1},
                                 {"int main() {", "for (;;) work();"});
    root->setSourceLinesCache(cache);
    MultiSamplePSVModelItem *mainNode = root->multiChild(0);
    QCOMPARE(mainNode->sourceLine(), QStringLiteral("int main() {"));
    QCOMPARE(mainNode->multiChild(0)->sourceLine(), QStringLiteral("for (;;) work();"));
    // A frame without a file keeps no line at all.
    QVERIFY(!mainNode->multiChild(0)->multiChild(0)->hasSourceLine());
    QVERIFY(!root->hasSourceLine());
}

void TestMergedTree::deepStackMergesAndFrees()
{
    // A stack of runaway recursion, 10^5 frames deep, in two windows. It
    // takes a few seconds: 2 x 10^5 sample frames and 10^5 merged nodes are
    // built, categorised and freed, which is what shows that no pass
    // recurses per level.
    constexpr int depth = 100000;
    Samples samples;
    for (int w = 0; w < 2; ++w) {
        OrqPSVModelItem *item = samples.add({1, 0, 1, 0});
        for (int i = 0; i < depth; ++i)
            item = frame(item, "recurse", {1, 0, 1, 0}, "deep.c", i + 1);
    }
    auto root = mergedRoot(samples, 1);
    MultiSamplePSVModelProgress progress;
    root->categorise(nullptr, &progress);
    QCOMPARE(progress.hitCount(), quint32(depth + 1));
    const MultiSamplePSVModelItem *item = root.get();
    int levels = 0;
    while (item->childCount() == 1) {
        item = item->multiChild(0);
        ++levels;
    }
    QCOMPARE(levels, depth);
    QCOMPARE(windowsText(item->windowCounts()), QStringLiteral("0:1 1:1"));
    QCOMPARE(item->depth(), depth);
    root.reset();
    samples.owned.clear();
}

// ---- Finishing switches -------------------------------------------------------------

namespace {

// One window: "main" calls "heavy" (1000 samples, through "work" and a
// chain of `chain` frames below it), a partial trace (100) and three light
// functions (1 each); an OpenMP thread runs a parallel region (60).
void addFinishingWindow(Samples &samples, int chain)
{
    OrqPSVModelItem *tree = samples.add({1163, 0, 1103, 0});
    OrqPSVModelItem *main = frame(tree, "main", {1103, 0, 1103, 0}, "main.c", 1, OrqSpecialMain);
    OrqPSVModelItem *heavy = frame(main, "heavy", {1000, 0, 1000, 0}, "heavy.c", 5);
    OrqPSVModelItem *item = frame(heavy, "work", {1000, 0, 1000, 0}, "work.c", 7);
    for (int i = 0; i < chain; ++i)
        item = frame(item, "step", {1000, 0, 1000, 0}, "chain.c", i + 1);
    OrqPSVModelItem *partial = frame(main, "[partial trace]", {100, 0, 100, 0}, "", 0, OrqSpecialPartial);
    frame(partial, "lost", {100, 0, 100, 0}, "lost.c", 3);
    for (const char *light : {"light1", "light2", "light3"})
        frame(main, light, {1, 0, 1, 0}, "light.c", 2);
    OrqPSVModelItem *thread = frame(tree, "start_thread", {60, 0, 0, 0}, "", 0, OrqSpecialOmpThread);
    OrqPSVModelItem *parallel = frame(thread, "GOMP_parallel", {60, 0, 0, 0}, "", 0);
    frame(parallel, "main._omp_fn.0", {60, 0, 0, 0}, "", 0);
}

} // namespace

void TestMergedTree::finishingSwitches_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    // Nodes the first restructuring counts (0: the small tree), whether the
    // build reports to a progress object and whether the root is wrapped.
    QTest::addColumn<int>("nodes");
    QTest::addColumn<bool>("withProgress");
    QTest::addColumn<bool>("wrapped");
    // The "others" row below main with its children, the partial trace's
    // children, the OpenMP region flag and the label of "heavy".
    QTest::addColumn<QString>("others");
    QTest::addColumn<int>("othersChildren");
    QTest::addColumn<int>("partialChildren");
    QTest::addColumn<bool>("ompRegions");
    QTest::addColumn<QString>("heavyLabel");

    const QByteArray omit = "ORQ_OMIT_INSIGNIFICANT_ITEMS";
    const QByteArray partial = "ORQ_OMIT_PARTIAL_TRACES";
    const QByteArray noFrames = "ORQ_DISABLE_FRAME_IDENTIFICATION";
    const QByteArray raw = "ORQ_RAW_PSV_FUNCTION_NAMES";
    const QString kept = QStringLiteral("3 others");
    const QString omitted = QStringLiteral("3 others [to see set env. var. 'MORVANE_OMIT_INSIGNIFICANT_ITEMS=0']");

    QTest::newRow("no switch") << QByteArray() << QByteArray() << 0 << true << false << kept << 3 << 1 << true
                               << "work";
    // Unset, and any value but 0 and 1, folds away only trees of more than
    // 50000 counted nodes; a value with trailing characters is unset. Each
    // row at the boundary builds and finishes a tree of that many nodes,
    // about half a second: the eight of them are most of this test's time.
    for (const QByteArray &value : {QByteArray(), QByteArray("2"), QByteArray("1x")}) {
        const QByteArray name = value.isNull() ? QByteArray("unset") : value;
        QTest::addRow("omit %s, 50000 nodes", name.constData())
            << omit << value << 50000 << true << false << kept << 3 << 1 << true << "work";
        QTest::addRow("omit %s, 50001 nodes", name.constData())
            << omit << value << 50001 << true << false << omitted << 0 << 1 << true << "work";
    }
    QTest::newRow("omit unset, 50001 nodes, no progress")
        << omit << QByteArray() << 50001 << false << false << kept << 3 << 1 << true << "work";
    QTest::newRow("omit 1, small tree") << omit << QByteArray("1") << 0 << true << false << omitted << 0 << 1 << true
                                        << "work";
    QTest::newRow("omit 0, 50001 nodes") << omit << QByteArray("0") << 50001 << true << false << kept << 3 << 1 << true
                                         << "work";

    QTest::newRow("partial traces 1") << partial << QByteArray("1") << 0 << true << false << kept << 3 << 0 << true
                                      << "work";
    QTest::newRow("partial traces 0") << partial << QByteArray("0") << 0 << true << false << kept << 3 << 1 << true
                                      << "work";
    QTest::newRow("partial traces -1") << partial << QByteArray("-1") << 0 << true << false << kept << 3 << 1 << true
                                       << "work";

    QTest::newRow("no frame identification") << noFrames << QByteArray("1") << 0 << true << false << kept << 3 << 1
                                             << false << "work";
    for (const char *word : {"0", "no", "Off", "DISABLE", "disabled"})
        QTest::addRow("no frame identification %s", word)
            << noFrames << QByteArray(word) << 0 << true << false << kept << 3 << 1 << true << "work";
    QTest::newRow("raw names") << raw << QByteArray("yes") << 0 << true << false << kept << 3 << 1 << true << "heavy";
    QTest::newRow("raw names off") << raw << QByteArray("off") << 0 << true << false << kept << 3 << 1 << true
                                   << "work";
    // A wrapped root reads neither frame switch.
    QTest::newRow("wrapped, no frame identification")
        << noFrames << QByteArray("1") << 0 << true << true << kept << 3 << 1 << true << "work";
    QTest::newRow("wrapped, raw names") << raw << QByteArray("1") << 0 << true << true << kept << 3 << 1 << true
                                        << "work";
}

void TestMergedTree::finishingSwitches()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(int, nodes);
    QFETCH(bool, withProgress);
    QFETCH(bool, wrapped);
    QFETCH(QString, others);
    QFETCH(int, othersChildren);
    QFETCH(int, partialChildren);
    QFETCH(bool, ompRegions);
    QFETCH(QString, heavyLabel);

    // The chain below "work" brings the counted nodes to the boundary; what
    // the rest of the tree counts is measured on the small tree.
    int chain = 0;
    if (nodes > 0) {
        Samples small;
        addFinishingWindow(small, 0);
        auto root = mergedRoot(small, 100000);
        MultiSamplePSVModelProgress progress;
        MultiSamplePSVModelRootItem::finishTree(root.get(), 0.01, nullptr, 0, nullptr, nullptr, nullptr, &progress);
        chain = nodes - int(progress.nodeCount());
        QVERIFY(chain > 0);
    }
    if (!variable.isNull() && !value.isNull())
        sc_setenv(variable.constData(), value.constData(), 1);
    Samples samples;
    addFinishingWindow(samples, chain);
    std::unique_ptr<MultiSamplePSVModelRootItem> root = mergedRoot(samples, 100000);
    if (wrapped)
        root = std::make_unique<MultiSamplePSVModelRootItem>(std::move(root));
    MultiSamplePSVModelProgress progress;
    MultiSamplePSVModelRootItem *regions = nullptr;
    MultiSamplePSVModelRootItem::finishTree(root.get(), 0.01, nullptr, 0, &regions, nullptr, nullptr,
                                            withProgress ? &progress : nullptr);
    std::unique_ptr<MultiSamplePSVModelRootItem> ownedRegions(regions);
    if (nodes > 0 && withProgress)
        QCOMPARE(progress.nodeCount(), quint32(nodes));

    MultiSamplePSVModelItem *main = findNode(root.get(), [](const MultiSamplePSVModelItem &node) {
        return node.specialKind() == OrqSpecialMain && node.position().function == QLatin1String("main");
    });
    QVERIFY(main);
    const MultiSamplePSVModelItem *othersNode = nullptr;
    const MultiSamplePSVModelItem *partialNode = nullptr;
    for (int i = 0; i < main->childCount(); ++i) {
        const MultiSamplePSVModelItem *child = main->multiChild(i);
        if (child->isOthersNode())
            othersNode = child;
        if (child->specialKind() == OrqSpecialPartial)
            partialNode = child;
    }
    QVERIFY(othersNode && partialNode);
    QCOMPARE(othersNode->label(), others);
    QCOMPARE(othersNode->childCount(), othersChildren);
    QCOMPARE(othersNode->totalCounts().totalCount(), qint64(3));
    QCOMPARE(partialNode->childCount(), partialChildren);
    QCOMPARE(root->hasOmpRegions(), ompRegions);
    // The region tree holds region nodes only with identification (the
    // runtime's time stands in its overhead row either way).
    const auto isRegion = [](const MultiSamplePSVModelItem &node) { return node.specialKind() == OrqSpecialOmp; };
    QCOMPARE(findNode(ownedRegions.get(), isRegion) != nullptr, ompRegions);
    const MultiSamplePSVModelItem *heavy = childNamed(main, "heavy");
    QVERIFY(heavy);
    QCOMPARE(heavy->label(), heavyLabel);
    QVERIFY(root->isRestructured());
    if (!variable.isNull())
        qunsetenv(variable.constData());
}

void TestMergedTree::ompTimeAndEmptyRoot()
{
    // Time in categories outside the OpenMP set only.
    Samples plain;
    frame(frame(plain.add({5, 0, 5, 0}), "main", {5, 0, 5, 0}, "main.c", 1, OrqSpecialMain), "MPI_Send",
          {5, 0, 5, 0}, "", 0);
    auto root = mergedRoot(plain, 1);
    root->categorise(nullptr, nullptr);
    QVERIFY(root->totalTime(0) > 0);
    QVERIFY(!root->hasOmpTime());

    // No samples: restructured at once, one summary record per window, no
    // children, no OpenMP time, and never a share denominator below 1.
    const MultiSamplePSVModelRootItem empty(0, QList<Sample *>(), 0, 4, QSharedPointer<CategoryPhylum>(),
                                            FootprintCategoryPhylumPtr());
    QVERIFY(empty.isRestructured());
    QCOMPARE(empty.childCount(), 0);
    QCOMPARE(empty.numSamples(), 5);
    for (int mode : {0, 1, 2}) {
        QCOMPARE(empty.activitySummaries(mode).size(), 5);
        QCOMPARE(empty.regionsByMode(mode).size(), 5);
    }
    QVERIFY(!empty.hasOmpTime());
    for (int scope : {0, 1, 2, 9})
        QCOMPARE(empty.expectedSamples(scope), qint64(1));
}

CORVETH_TEST_GUILESS_MAIN(TestMergedTree)
#include "tst_mergedtree.moc"
