#include "mergedtrees.h"
#include "testmain.h"

#include "profiler/data/compactscalarmetric.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"

#include <QScopeGuard>
#include <QTest>
#include <QThreadPool>

using namespace MergedTrees;

namespace {

// A finished tree with both derived trees.
struct FinishedTree
{
    // Declared before the derived trees, so those are destroyed first and this tree outlives them.
    Tree tree;
    std::unique_ptr<MultiSamplePSVModelRootItem> regions;
    std::unique_ptr<MultiSamplePSVModelRootItem> functions;

    // Under an entry function the merged root becomes the entry's frame
    // below a root of its own, as a profile with an entry function is built.
    MultiSamplePSVModelRootItem *finish(bool underEntryFunction = false,
                                        MultiSamplePSVModelProgress *progress = nullptr)
    {
        // Merging comes first because finishTree works on the merged tree. Stacks and metrics have
        // to be in the windows before this call.
        MultiSamplePSVModelRootItem *root = tree.build();
        if (underEntryFunction) {
            root->setSpecial(OrqSpecialMain);
            // The old root moves into the new one, so the pointer taken above now names the
            // entry's frame. It is read again to finish and return the outermost root.
            tree.root = std::make_unique<MultiSamplePSVModelRootItem>(std::move(tree.root));
            root = tree.root.get();
        }
        // Start as null, so a member that is null afterwards means finishTree handed back no such
        // tree.
        MultiSamplePSVModelRootItem *regionRoot = nullptr;
        MultiSamplePSVModelRootItem *functionsRoot = nullptr;
        MultiSamplePSVModelRootItem::finishTree(root, 0.0, nullptr, 0, &regionRoot, &functionsRoot, nullptr,
                                                progress);
        // The raw pointers are owned from here on, and trees held from an earlier call are freed.
        regions.reset(regionRoot);
        functions.reset(functionsRoot);
        return root;
    }
    // Scans the direct children, which is enough because the functions tree is flat. The match is
    // on the label, so a function whose label names a category needs withCategory(). Gives null if
    // no label fits. finish() must have run, as the functions tree is dereferenced at once.
    const MultiSamplePSVModelItem *function(const QString &label) const
    {
        for (int i = 0; i < functions->childCount(); ++i)
            if (childNode(functions.get(), i)->label() == label)
                return childNode(functions.get(), i);
        return nullptr;
    }
};

// Searches the node itself and then its descendants, and gives the first frame of that function it
// meets, or null. The list serves as a stack, so the last child's branch is searched first. The
// node must not be null.
const MultiSamplePSVModelItem *findBelow(const MultiSamplePSVModelItem *node, const QString &function)
{
    QList<const MultiSamplePSVModelItem *> pending{node};
    while (!pending.isEmpty()) {
        const MultiSamplePSVModelItem *at = pending.takeLast();
        if (at->position().function == function)
            return at;
        for (int i = 0; i < at->childCount(); ++i)
            pending.append(childNode(at, i));
    }
    return nullptr;
}

// The label of a functions tree node that names its category. Both texts go into one arg() call,
// so a percent sign in the function's name is not taken for a placeholder.
QString withCategory(const QString &function, CategoryRef category)
{
    return QStringLiteral("%1 (%2)").arg(function, categoryName(category));
}

// Every node below `top`, depth first: label, frame, counts and windows.
QStringList treeText(const MultiSamplePSVModelItem *top)
{
    QStringList lines;
    // An explicit stack of nodes and depths instead of recursion. The top node itself gives the
    // first line, at depth 0 and without indent.
    std::vector<std::pair<const MultiSamplePSVModelItem *, int>> pending{{top, 0}};
    while (!pending.empty()) {
        // Copied, not bound by reference, because pop_back destroys the entry.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        const HitCounts &totals = node->totalCounts();
        lines << QStringLiteral("%1%2 | %3 %4:%5 | %6 %7 %8 | %9 %10")
                     .arg(QString(depth, QLatin1Char(' ')), node->label(), node->position().function,
                          node->position().file.filePath())
                     .arg(node->position().line)
                     .arg(node->totalSamples())
                     .arg(totals.activeSelfHits)
                     .arg(totals.sleepingSelfHits)
                     .arg(node->windowCounts().storedWindowCount())
                     .arg(node->mainThreadTotalCounts().totalCount());
        // Pushed from last to first, so the first child is popped next and the lines follow child
        // order. A different order of nodes therefore shows up as a different text.
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.emplace_back(childNode(node, i), depth + 1);
    }
    return lines;
}

} // namespace

// The flat functions tree (one node per function, file and category) and
// the OpenMP region tree with its overhead node.
class FunctionsTreeTest : public QObject
{
    Q_OBJECT

private slots:
    void functionFromTwoPlacesIsOneNode();
    void recursionCountsOnlySelfSamplesInside();
    void functionInTwoCategories();
    void functionInTwoCategoriesNeitherNone();
    void functionsGatherTheMetricsOfTheirFrames_data();
    void functionsGatherTheMetricsOfTheirFrames();
    void regionTreeGathersEveryOccurrence();
    void overheadNodeOnlyWithRuntimeTimeOutsideRegions();
    void functionsTreeIsTheSameInBatchesOfAnySize();
};

void FunctionsTreeTest::functionFromTwoPlacesIsOneNode()
{
    FinishedTree finished;
    addStack(finished.tree.window(0), {"main@m.c:1#2", "a@a.c:1", "work@w.c:7"}, 3);
    addStack(finished.tree.window(1), {"main@m.c:1#2", "b@b.c:1", "work@w.c:5"}, 2);
    finished.finish();
    QVERIFY(finished.functions);
    const MultiSamplePSVModelItem *work = finished.function(QStringLiteral("work"));
    QVERIFY(work);
    QCOMPARE(work->totalSamples(), qint64(5));
    QCOMPARE(work->position().line, 5);
    QCOMPARE(work->position().file.filePath(), QStringLiteral("w.c"));
    QCOMPARE(work->totalCounts().activeSelfHits, qint64(5));
    QCOMPARE(work->windowCounts().storedWindowCount(), 2);
    QCOMPARE(work->childCount(), 0);
    // Thread roots take no part: a, work and b.
    QCOMPARE(finished.functions->childCount(), 3);
    // Each child counts what ran in it or below it, so the 5 samples of work appear again in a (3)
    // and b (2). The root's sum is 10 although 5 samples were taken.
    QCOMPARE(finished.functions->totalSamples(), qint64(3 + 5 + 2));
}

// The merged frames of rec nest three deep with 5, 5 and 4 samples, which would make 14 if simply
// added up. A sample must count once however many frames of rec it passes through, so the node has
// 4 + 1 = 5.
void FunctionsTreeTest::recursionCountsOnlySelfSamplesInside()
{
    FinishedTree finished;
    addStack(finished.tree.window(0), {"main@m.c:1#2", "rec@r.c:1", "rec@r.c:1", "rec@r.c:1"}, 4);
    addStack(finished.tree.window(0), {"main@m.c:1#2", "rec@r.c:1", "rec@r.c:1"}, 1);
    finished.finish();
    const MultiSamplePSVModelItem *rec = finished.function(QStringLiteral("rec"));
    QVERIFY(rec);
    QCOMPARE(rec->totalSamples(), qint64(5));
    QCOMPARE(rec->totalCounts().activeSelfHits, qint64(5));
}

// The same frame runs directly under main and inside a region, and the region gives it another
// category. Two nodes result, with 4 and 2 samples.
void FunctionsTreeTest::functionInTwoCategories()
{
    FinishedTree finished;
    addStack(finished.tree.window(0), {"main@m.c:1#2", "work@w.c:3"}, 4);
    addStack(finished.tree.window(0), {"main@m.c:1#2", "region#7", "work@w.c:3"}, 2);
    MultiSamplePSVModelRootItem *root = finished.finish();
    // The category is read from the merged tree instead of being named here. The inner search
    // finds the region and the outer one looks for work below it, which passes over the frame
    // directly under main.
    const MultiSamplePSVModelItem *inRegion = findBelow(findBelow(root, QStringLiteral("region")),
                                                        QStringLiteral("work"));
    QVERIFY(inRegion);
    const CategoryRef regionCategory = inRegion->category();
    QVERIFY(regionCategory != ApplicationActivityCategoryPhylum::instance()->none);
    const MultiSamplePSVModelItem *plain = finished.function(QStringLiteral("work"));
    const MultiSamplePSVModelItem *categorised = finished.function(withCategory("work", regionCategory));
    QVERIFY(plain && categorised);
    QCOMPARE(plain->totalSamples(), qint64(4));
    QCOMPARE(categorised->totalSamples(), qint64(2));
}

// MPI_Send has one category outside the region and another inside it, so neither node may have the
// bare function name as its label.
void FunctionsTreeTest::functionInTwoCategoriesNeitherNone()
{
    FinishedTree finished;
    addStack(finished.tree.window(0), {"main@m.c:1#2", "MPI_Send@mpi.c:3"}, 4);
    addStack(finished.tree.window(0), {"main@m.c:1#2", "region#7", "MPI_Send@mpi.c:3"}, 2);
    finished.finish();
    // Picked by the frame's function, since the labels carry a category and are what is being
    // checked.
    QList<const MultiSamplePSVModelItem *> sends;
    for (int i = 0; i < finished.functions->childCount(); ++i)
        if (childNode(finished.functions.get(), i)->position().function == QLatin1String("MPI_Send"))
            sends.append(childNode(finished.functions.get(), i));
    QCOMPARE(sends.size(), 2);
    QVERIFY(sends.at(0)->category() != sends.at(1)->category());
    for (const MultiSamplePSVModelItem *send : qAsConst(sends))
        QCOMPARE(send->label(), withCategory("MPI_Send", send->category()));
}

// everyFrame chooses which frames get metrics, and underEntryFunction how the tree is finished.
// The expected values follow from everyFrame alone, so an entry function must not change them.
void FunctionsTreeTest::functionsGatherTheMetricsOfTheirFrames_data()
{
    QTest::addColumn<bool>("everyFrame");
    QTest::addColumn<bool>("underEntryFunction");

    QTest::newRow("frames of both windows") << true << false;
    // One frame of one window: the rest of the tree holds none.
    QTest::newRow("one frame of one window") << false << false;
    QTest::newRow("under an entry function") << true << true;
}

void FunctionsTreeTest::functionsGatherTheMetricsOfTheirFrames()
{
    // main → a → work in one window, main → b → work in the other: each
    // function's node takes its frames' own metrics and, as child metrics,
    // those of their callees; the functions root takes the whole tree's.
    QFETCH(bool, everyFrame);
    QFETCH(bool, underEntryFunction);
    const auto energy = [](double joules) {
        CompactScalarMetricMap map;
        setCompactMetricValue(map, QStringLiteral("energy"), MetricValue(joules));
        return map;
    };
    // A map without the metric reads as 0, so frames that were given none can be compared with a
    // plain number.
    const auto joules = [](const CompactScalarMetricMap &map) {
        return map.contains(QStringLiteral("energy")) ? map.value(QStringLiteral("energy")).value().toDouble() : 0.0;
    };
    FinishedTree finished;
    addStack(finished.tree.window(0), {"main@m.c:1#2", "a@a.c:1", "work@w.c:7"}, 3);
    addStack(finished.tree.window(1), {"main@m.c:1#2", "b@b.c:1", "work@w.c:5"}, 2);
    // With these, the frames of work hold 2 + 3 = 5, a holds 0.5, and the whole tree 5.5. The
    // main-thread value of 1 is kept apart and is not added to those sums.
    if (everyFrame) {
        sampleNode(finished.tree.window(0), {"main@m.c:1#2", "a@a.c:1"})->setCompactMetrics(energy(0.5));
        OrqPSVModelItem *work = sampleNode(finished.tree.window(0), {"main@m.c:1#2", "a@a.c:1", "work@w.c:7"});
        work->setCompactMetrics(energy(2));
        work->setMainThreadCompactMetrics(energy(1));
    }
    // Set in both cases. Without the others it is the sole metric in the tree, so work, the
    // callees of b and the functions root each give 3.
    sampleNode(finished.tree.window(1), {"main@m.c:1#2", "b@b.c:1", "work@w.c:5"})->setCompactMetrics(energy(3));
    finished.finish(underEntryFunction);
    QVERIFY(finished.functions);
    const MultiSamplePSVModelItem *work = finished.function(QStringLiteral("work"));
    const MultiSamplePSVModelItem *a = finished.function(QStringLiteral("a"));
    const MultiSamplePSVModelItem *b = finished.function(QStringLiteral("b"));
    QVERIFY(work && a && b);
    QCOMPARE(joules(work->compactMetrics()), everyFrame ? 5.0 : 3.0);
    // Metrics set for the main thread come back as the "other" metrics.
    QCOMPARE(joules(work->otherCompactMetrics()), everyFrame ? 1.0 : 0.0);
    QCOMPARE(joules(a->compactMetrics()), everyFrame ? 0.5 : 0.0);
    // Just what work used when called from a, not the 5 of work's joint node.
    QCOMPARE(joules(a->childCompactMetrics()), everyFrame ? 2.0 : 0.0);
    QCOMPARE(joules(a->childOtherCompactMetrics()), everyFrame ? 1.0 : 0.0);
    QCOMPARE(joules(b->childCompactMetrics()), 3.0);
    QCOMPARE(joules(finished.functions->treeCompactMetrics()), everyFrame ? 5.5 : 3.0);
    QCOMPARE(joules(finished.functions->treeOtherCompactMetrics()), everyFrame ? 1.0 : 0.0);
}

// reg is called from a (3 samples) and from b (2), while serial runs outside a region (7). The
// region tree keeps the program frame, leaves out the callers in between and joins both
// occurrences of reg with what lies below them.
void FunctionsTreeTest::regionTreeGathersEveryOccurrence()
{
    FinishedTree finished;
    addStack(finished.tree.window(0), {"/bin/app#1", "main@m.c:1#2", "a@a.c:1", "reg#7", "x@x.c:1"}, 3);
    addStack(finished.tree.window(0), {"/bin/app#1", "main@m.c:1#2", "b@b.c:1", "reg#7", "x@x.c:1"}, 2);
    addStack(finished.tree.window(0), {"/bin/app#1", "main@m.c:1#2", "serial@s.c:1"}, 7);
    finished.finish();
    QVERIFY(finished.regions);
    const MultiSamplePSVModelRootItem *regions = finished.regions.get();
    QCOMPARE(childFunctions(regions), QStringList{"/bin/app"});
    const MultiSamplePSVModelItem *program = childNode(regions, 0);
    QCOMPARE(childFunctions(program), QStringList{"reg"});
    const MultiSamplePSVModelItem *reg = childNode(program, 0);
    QCOMPARE(reg->specialKind(), quint32(OrqSpecialOmp));
    QCOMPARE(reg->totalSamples(), qint64(5));
    QCOMPARE(childFunctions(reg), QStringList{"x"});
    QCOMPARE(childNode(reg, 0)->totalSamples(), qint64(5));
    // The 7 samples of serial have no place here, so the program shows 5 instead of 12.
    QCOMPARE(program->totalSamples(), qint64(5));
    QCOMPARE(regions->totalSamples(), qint64(5));
}

void FunctionsTreeTest::overheadNodeOnlyWithRuntimeTimeOutsideRegions()
{
    for (const bool runtimeOutside : {false, true}) {
        FinishedTree finished;
        addStack(finished.tree.window(0), {"/bin/app#1", "main@m.c:1#2", "reg#7", "x@x.c:1"}, 3);
        // Four active samples of a pool thread, none sleeping and none on the main thread, in a
        // runtime function with no region above it.
        if (runtimeOutside)
            addStack(finished.tree.window(0), {"/bin/app#1", "pool#5", "gomp_thread_start"}, 4, 0, false);
        MultiSamplePSVModelRootItem *root = finished.finish();
        const CategoryRef outside = ApplicationActivityCategoryPhylum::instance()->ompRuntimeOutOfRegion;
        // Checked on the merged tree first, so a failure here points to the categories and not to
        // the region tree.
        QCOMPARE(root->categoryTime(0, outside) > 0, runtimeOutside);
        const MultiSamplePSVModelRootItem *regions = finished.regions.get();
        QVERIFY(regions);
        // The overhead node is expected behind the program. In the pass without runtime time the
        // last child is the program itself and is not looked at further.
        const MultiSamplePSVModelItem *last = childNode(regions, regions->childCount() - 1);
        if (!runtimeOutside) {
            QCOMPARE(childFunctions(regions), QStringList{"/bin/app"});
            continue;
        }
        QCOMPARE(regions->childCount(), 2);
        QCOMPARE(last->specialKind(), quint32(OrqSpecialOverhead));
        QCOMPARE(last->threadKind(), quint32(ThreadKindOpenMp));
        QCOMPARE(last->label(), QStringLiteral("[OpenMP overhead (no region active)]"));
        // Just the 4 pool samples, as the 3 inside the region stay with the program.
        QCOMPARE(last->totalCounts().totalCount(), qint64(4));
    }
}

void FunctionsTreeTest::functionsTreeIsTheSameInBatchesOfAnySize()
{
    // A tree of about 11,000 nodes over three windows, its walk shared out
    // on the pool. With a progress, which frame identification gives the
    // tree's node count, the functions tree is gathered in batches of the
    // least weight (four here); without one, in a single batch.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // The pool is shared by the whole process, so its thread count is put back on the early return
    // of a failed check too.
    const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
    pool->setMaxThreadCount(4);
    // Builds a fresh tree from the same stacks on each call, so the progress is the one input that
    // differs between the two runs.
    const auto functionsText = [](MultiSamplePSVModelProgress *progress) {
        FinishedTree finished;
        for (int w = 0; w < 3; ++w) {
            for (int path = 0; path < 10000; ++path) {
                // Leaves each path out of exactly one window, as one of three successive numbers
                // divides by 3. Path 123 gives 12, 13 and 14, so window 0 skips it and windows 1
                // and 2 have it. The merged tree still gets all 10,000 paths.
                if ((path / 10 + w) % 3 == 0)
                    continue;
                QStringList frames{QStringLiteral("main@m.c:1#2")};
                for (int level = 0, rest = path; level < 4; ++level, rest /= 10)
                    frames << QStringLiteral("f%1_%2@f%1.c:%3").arg(level).arg(rest % 10).arg(rest % 10 + 1);
                addStack(finished.tree.window(w), frames, quint64(path % 5 + 1), quint64(path % 2));
            }
        }
        finished.finish(false, progress);
        return treeText(finished.functions.get());
    };
    MultiSamplePSVModelProgress progress;
    const QStringList batched = functionsText(&progress);
    QVERIFY(progress.nodeCount() > 10000);
    // Four levels of ten functions and the top node make 41 lines, so an empty or cut tree cannot
    // pass by being equal to another.
    QVERIFY(batched.size() > 40);
    QCOMPARE(batched, functionsText(nullptr));
}

// The test class is declared in a source file, so its moc output has to be included after it.
CORVETH_TEST_GUILESS_MAIN(FunctionsTreeTest)
#include "tst_functionstree.moc"
