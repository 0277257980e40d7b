// The merged GPU memory-transfer tree: merging the windows' call trees by
// call path with their metrics per window, the statistics of a node, folding
// and names, source lines, the 64-bit capacities and trees far deeper than
// the stack would allow to recurse.

#include "gputreetesting.h"

#include "profiler/data/profile/gpu/multisamplegpumemorytransferpsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/sourcelinescache.h"
#include "common/tasks/progressobject.h"
#include "protocol/replies/exception.h"
#include "tests/support/testmain.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

using namespace GpuTreeTesting;

namespace {

using TransferItem = MultiSampleGpuMemoryTransferPSVModelItem;
using TransferRoot = MultiSampleGpuMemoryTransferPSVModelRootItem;


// "window:hits" per stored window cell, "window:-" for an empty one.
QString transferCells(const TransferItem &item)
{
    QStringList parts;
    const auto &windowCells = item.windowMetrics();
    // The window number is read from the iterator and not from a counter, so a gap between windows
    // stays visible in the text: hits in windows 0, 2 and 5 give "0:4 2:6 5:1".
    for (auto cell = windowCells.begin(); cell != windowCells.end(); ++cell) {
        parts.append(cell->isEmpty() ? QStringLiteral("%1:-").arg(cell.window())
                                     : QStringLiteral("%1:%2").arg(cell.window()).arg(
                                           cell->value(QStringLiteral("orq_gpu_mem_hits")).sum().toString()));
    }
    return parts.join(QLatin1Char(' '));
}

// "displayName" per node, "-" for a null one; "*" marks an others node.
QString transferNames(const TransferItem &root)
{
    // The test is isNull and not isEmpty, so a name that was set to an empty string prints
    // differently from one that is null.
    return treeText<TransferItem>(root, [](const TransferItem &item) {
        QString text = item.displayName().isNull() ? QStringLiteral("-") : item.displayName();
        return item.isOthersNode() ? QLatin1Char('*') + text : text;
    });
}

} // namespace

// Q_OBJECT in a .cpp needs the .moc include at the end of the file, or the class does not link. Qt
// Test runs the private slots, and a slot ending in _data fills the table for the slot of the same
// name before it.
class TestMergedMemoryTransferTree : public QObject
{
    Q_OBJECT

private slots:
    void mergesCallPathsPerWindow();
    void emptySampleListAndProgress();
    void cancelledBuildStopsAtOnce();
    void sampleWithoutTreeThrows();
    void statistics_data();
    void statistics();
    void mostHitChildPosition();
    void folding_data();
    void folding();
    void foldingAtTheRoot();
    void fillsSourceLines();
    void capacitiesAre64BitProducts();
    void deepTreeMergesFoldsAndFrees();
};

// Covers the merge itself: frames are matched by call path and not by address, and hits stay apart
// per window while the node's totals add them up.
void TestMergedMemoryTransferTree::mergesCallPathsPerWindow()
{
    SampleWindows samples;
    // The same call path with another address in every window.
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({"copyIn 4"}, 0x1000));
    // This window reaches the transfer frame but has no child below it, which makes the gap
    // between windows 0 and 2 in copyIn's cells.
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({}, 0x2000));
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({"copyIn 6", "copyOut 1"}, 0x3000));
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({}));
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({}));
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({"copyIn 1"}, 0x4000));

    // The first and the last window are both inclusive, so 0 to 5 makes six windows.
    TransferRoot root(2, samples.list(), 0, 5, nullptr);
    QCOMPARE(root.windowCount(), 6);
    QCOMPARE(root.childCount(), 1);
    TransferItem *transfer = transferFrameOf(root);
    // Three copyIn entries at different addresses and one copyOut leave two children.
    QCOMPARE(transfer->childCount(), 2);
    auto *copyIn = static_cast<TransferItem *>(transfer->child(0));
    QCOMPARE(copyIn->position().function, QStringLiteral("copyIn"));
    QCOMPARE(copyIn->root(), &root);
    // Windows 0 and 2 share a run, with an empty cell between them that
    // nothing counts and iteration passes over; window 5 starts a run of its
    // own.
    QCOMPARE(transferCells(*copyIn), QStringLiteral("0:4 2:6 5:1"));
    // 4 + 6 + 1 from windows 0, 2 and 5.
    QCOMPARE(copyIn->hits(), quint64(11));
    QCOMPARE(transferCells(*static_cast<TransferItem *>(transfer->child(1))), QStringLiteral("2:1"));
    // The node's whole-range map holds the merged metrics too.
    QCOMPARE(copyIn->scalarMetricMap().value(QStringLiteral("orq_gpu_mem_hits")).sum().toUInt64(), quint64(11));
    QCOMPARE(root.hits(), quint64(12));

    // A range running past the samples stops at the last one.
    const TransferRoot beyond(2, samples.list(), 4, 7, nullptr);
    // The count is that of the range asked for, 4 to 7, although only samples 4 and 5 exist in it.
    // The single hit is copyIn's in window 5.
    QCOMPARE(beyond.windowCount(), 4);
    QCOMPARE(beyond.hits(), quint64(1));
}

void TestMergedMemoryTransferTree::emptySampleListAndProgress()
{
    MultiSamplePSVModelProgress progress;
    // Windows 2 to 6 count as five even without a sample; the tree then has no children and the
    // root no cells.
    TransferRoot root(8, {}, 2, 6, &progress);
    QCOMPARE(root.windowCount(), 5);
    QCOMPARE(root.childCount(), 0);
    QVERIFY(root.windowMetrics().begin() == root.windowMetrics().end());
    const ProgressObject *stage = progress.gpuMemoryTransferSamplesProgress();
    // With nothing to merge the stage still ends as finished, and its text counts the five windows
    // asked for, not the samples found.
    QVERIFY(stage->isFinished);
    QVERIFY(stage->statusText.endsWith(QStringLiteral(" / 5")));
}

void TestMergedMemoryTransferTree::cancelledBuildStopsAtOnce()
{
    SampleWindows samples;
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({"copyIn 4"}));
    MultiSamplePSVModelProgress progress;
    // Cancelling comes before the constructor runs, so no window is merged. The constructor still
    // returns normally: the unfinished stage is what tells a cancelled tree from one that had no
    // samples.
    progress.cancel();
    TransferRoot root(1, samples.list(), 0, 0, &progress);
    QCOMPARE(root.childCount(), 0);
    QVERIFY(!progress.gpuMemoryTransferSamplesProgress()->isFinished);
    // No check follows, as folding a tree that was left unbuilt only has to return.
    root.foldInsignificant(0.5);
}

void TestMergedMemoryTransferTree::sampleWithoutTreeThrows()
{
    SampleWindows samples;
    // The first sample has a tree, so the null one at index 1 is what makes the constructor throw.
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({"copyIn 4"}));
    samples.add()->setGpuMemoryTransferTree(nullptr);
    try {
        TransferRoot root(1, samples.list(), 0, 1, nullptr);
        QFAIL("no exception");
    } catch (Exception *e) {
        // The exception is thrown as a pointer and the catcher owns it. The unique_ptr frees it
        // even when the comparison below fails and returns early.
        const std::unique_ptr<Exception> owned(e);
        QCOMPARE(e->firstCode(), 21007);
    }
}

void TestMergedMemoryTransferTree::statistics_data()
{
    // The node's metrics in windows 0 and 1 (empty: not met), and its
    // hits calls bytes time maxBytes minBytes maxTime minTime avgBytes
    // avgTime rate.
    QTest::addColumn<QString>("window0");
    QTest::addColumn<QString>("window1");
    QTest::addColumn<QString>("expected");
    // Sums add over the windows (3 + 5 hits, 100 + 300 bytes), extremes take the larger or smaller
    // side (200 and 40 bytes). The averages divide the sums by 4 calls, giving 100 bytes and 0.5
    // s, and the rate is 400 bytes / 2 s = 200.
    QTest::newRow("two windows")
        << "hits=3,calls=2,bytes=100.0,time=0.5,maxb=60,minb=40,maxt=0.3,mint=0.2"
        << "hits=5,calls=2,bytes=300.0,time=1.5,maxb=200,minb=100,maxt=1.0,mint=0.5"
        << "8 4 400 2 200 40 1 0.2 100 0.5 200";
    // A window in which the node was not met must not pull the minimums down to 0: they stay 8
    // bytes and 2 s.
    QTest::newRow("one window") << "" << "hits=1,calls=1,bytes=8.0,time=2.0,maxb=8,minb=8,maxt=2.0,mint=2.0"
                                << "1 1 8 2 8 8 2 2 8 2 4";
    // The extremes that only the second window has do not show in the result, while the hits still
    // add up to 2.
    QTest::newRow("first cell lacks the extremes")
        << "hits=1" << "hits=1,maxb=50,minb=5,maxt=1.0,mint=0.5" << "2 0 0 0 0 0 0 0 0 0 0";
    // Without calls the averages are 0, and so is the rate, although 10 bytes in 1 s would allow
    // one to be computed.
    QTest::newRow("no calls") << "hits=2,bytes=10.0,time=1.0" << "" << "2 0 10 1 0 0 0 0 0 0 0";
    // The average size is still 10 / 2 = 5; the rate is given as 0 instead of dividing by zero
    // time.
    QTest::newRow("zero time") << "calls=2,bytes=10.0,time=0.0" << "" << "0 2 10 0 0 0 0 0 5 0 0";
    // Infinity passes through the sum and the average, and 10 bytes over infinite time make a rate
    // of 0.
    QTest::newRow("infinite time") << "calls=2,bytes=10.0,time=inf" << "" << "0 2 10 inf 0 0 0 0 5 inf 0";
    // The largest 64-bit integer and the largest double read as 0 when they are minimums. The same
    // integer as a maximum is an ordinary value and is passed on unchanged.
    QTest::newRow("largest values stand for no call")
        << "calls=1,minb=18446744073709551615,mint=1.7976931348623157e308,maxb=18446744073709551615"
        << "" << "0 1 0 0 18446744073709551615 0 0 0 0 0 0";
    // Neither window has the node, so the root itself is asked and every figure is 0.
    QTest::newRow("no cell") << "" << "" << "0 0 0 0 0 0 0 0 0 0 0";
}

void TestMergedMemoryTransferTree::statistics()
{
    QFETCH(QString, window0);
    QFETCH(QString, window1);
    QFETCH(QString, expected);
    SampleWindows samples;
    for (const QString &text : {window0, window1}) {
        // An empty text still yields a tree, one with a bare root. A null tree would throw instead
        // of standing for a window in which the site was not met.
        auto tree = std::make_unique<ScalarMetricsPSVModelItem>();
        if (!text.isEmpty())
            transferSiteNode(tree.get(), QStringLiteral("site"), text);
        samples.add()->setGpuMemoryTransferTree(std::move(tree));
    }
    TransferRoot root(1, samples.list(), 0, 1, nullptr);
    // When no window had the site the root has no child, and the root's own figures are compared.
    const TransferItem *site = root.childCount() ? static_cast<TransferItem *>(root.child(0)) : &root;
    const QStringList values{QString::number(site->hits()),
                             QString::number(site->calls()),
                             QString::number(site->bytes()),
                             QString::number(site->transferTime()),
                             QString::number(site->maxBytesPerCall()),
                             QString::number(site->minBytesPerCall()),
                             QString::number(site->maxTimePerCall()),
                             QString::number(site->minTimePerCall()),
                             QString::number(site->averageBytesPerCall()),
                             QString::number(site->averageTimePerCall()),
                             QString::number(site->averageRatePerCall())};
    QCOMPARE(values.join(QLatin1Char(' ')), expected);
}

void TestMergedMemoryTransferTree::mostHitChildPosition()
{
    SampleWindows samples;
    // b and c tie at 5 hits, and the first of them wins.
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({"a 2", "b 5", "c 5"}));
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({"zero 0"}));
    TransferRoot root(1, samples.list(), 0, 1, nullptr);
    QCOMPARE(transferFrameOf(root)->mostHitChildPosition().function, QStringLiteral("b"));
    // Child 3 is "zero", which came in with the second window. It has no children, so it gives the
    // position that stands for none: an empty function and line -1.
    const Position none = static_cast<TransferItem *>(transferFrameOf(root)->child(3))->mostHitChildPosition();
    QVERIFY(none.function.isEmpty());
    QCOMPARE(none.line, -1);

    SampleWindows zeros;
    // Children without hits cannot be the most hit one, so this frame gives line -1 although it
    // has two children.
    zeros.add()->setGpuMemoryTransferTree(transferWindowTree({"zero 0", "nothing 0"}));
    TransferRoot zeroRoot(1, zeros.list(), 0, 0, nullptr);
    QCOMPARE(transferFrameOf(zeroRoot)->mostHitChildPosition().line, -1);
}

void TestMergedMemoryTransferTree::folding_data()
{
    // The transfer frame's children; the limit is 1 window x 1 process x
    // 1000 x 0.01 = 10 hits.
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QString>("expected");
    // The leaves come out by falling hits (3, 2, 1) and have null names; the frame's name lists
    // them.
    QTest::newRow("all below: nothing folds, every name listed")
        << QStringList{"a 1", "b 3", "c 2"} << QStringLiteral("b, c, a(-, -, -)");
    // 4 and 1 are below 10 and move under one others node, and the frame is named after the child
    // that is left.
    QTest::newRow("one above, two below")
        << QStringList{"small 4", "big 50", "tiny 1"} << QStringLiteral("big(-, *2 others(-, -))");
    QTest::newRow("one below") << QStringList{"big 50", "small 4", "bigger 60"}
                               << QStringLiteral("bigger, big(-, -, *1 other(-))");
    // 10 equals the limit and stays; 9 is moved.
    QTest::newRow("at the limit counts as significant")
        << QStringList{"edge 10", "below 9"} << QStringLiteral("edge(-, *1 other(-))");
    // The unknown leaf shows its own name where a known leaf has a null one.
    QTest::newRow("unknown leaf keeps its name")
        << QStringList{"<unknown> 20", "known 20"} << QStringLiteral("<unknown>, known(<unknown>, -)");
}

void TestMergedMemoryTransferTree::folding()
{
    QFETCH(QStringList, children);
    QFETCH(QString, expected);
    SampleWindows samples;
    samples.add()->setGpuMemoryTransferTree(transferWindowTree(children));
    TransferRoot root(1, samples.list(), 0, 0, nullptr);
    root.foldInsignificant(0.01);
    QCOMPARE(transferNames(*transferFrameOf(root)), expected);
    // The program's name is built from the last part of its path.
    QCOMPARE(static_cast<TransferItem *>(root.child(0))->displayName(), QStringLiteral("solver [program]"));

    // An others node keeps its moved children's cells, but no whole-range map.
    TransferItem *transfer = transferFrameOf(root);
    auto *last = static_cast<TransferItem *>(transfer->child(transfer->childCount() - 1));
    // The others node is looked for in last place. Rows in which nothing folds have none there and
    // skip these checks.
    if (last->isOthersNode()) {
        quint64 moved = 0;
        for (int i = 0; i < last->childCount(); ++i)
            moved += static_cast<TransferItem *>(last->child(i))->hits();
        // For "small 4" and "tiny 1" both sides are 5.
        QCOMPARE(last->hits(), moved);
        // Code that reads this map finds nothing on an others node and has to take its figures
        // from the window cells.
        QVERIFY(last->scalarMetricMap().isEmpty());
        // Nodes made by folding must lead back to the same root as merged ones.
        QCOMPARE(last->root(), &root);
    }
}

void TestMergedMemoryTransferTree::foldingAtTheRoot()
{
    SampleWindows samples;
    auto tree = std::make_unique<ScalarMetricsPSVModelItem>();
    transferSiteNode(tree.get(), QStringLiteral("/bin/big"), QStringLiteral("hits=900"));
    // With 10 hits this program falls below the limit of 500 and moves with its subtree, so "copy"
    // stays its child.
    ScalarMetricsPSVModelItem *small = transferSiteNode(tree.get(), QStringLiteral("/bin/small"), QStringLiteral("hits=10"));
    transferSiteNode(small, QStringLiteral("copy"), QStringLiteral("hits=10"));
    samples.add()->setGpuMemoryTransferTree(std::move(tree));
    // The limit: 1000 x 0.5 = 500 hits.
    TransferRoot root(1, samples.list(), 0, 0, nullptr);
    root.foldInsignificant(0.5);
    // The moved program is no longer under the root: a general name.
    QCOMPARE(transferNames(root), QStringLiteral("/bin/big(big [program], *1 other(copy(-)))"));
    QCOMPARE(static_cast<TransferItem *>(root.child(1))->root(), &root);
}

void TestMergedMemoryTransferTree::fillsSourceLines()
{
    SampleWindows samples;
    samples.add()->setGpuMemoryTransferTree(transferWindowTree({"copyIn 4"}));
    TransferRoot root(1, samples.list(), 0, 0, nullptr);
    // A threshold of 0 sets the limit to 0 hits: nothing folds, but the names are still worked
    // out, which the null check on the leaf below relies on.
    root.foldInsignificant(0);
    // The cache takes parallel lists, here with one entry each, that together describe one source
    // line.
    const SourceLinesCache cache({QStringLiteral("copy.c")}, {QVariant(qint64(12000000))},
                                 {QStringLiteral("cudaMemcpy(dst, src, n, kind);")});
    root.fillSourceLines(cache);
    // The root and the program have no source position, so they get no line, not even an empty
    // one.
    QVERIFY(!root.hasSourceLine());
    QVERIFY(!static_cast<TransferItem *>(root.child(0))->hasSourceLine());
    QCOMPARE(transferFrameOf(root)->sourceLine(), QStringLiteral("cudaMemcpy(dst, src, n, kind);"));
    // A leaf with a null name still gets its line: one the read did not
    // cover, then, from a cache still being read, the notice.
    auto *leaf = static_cast<TransferItem *>(transferFrameOf(root)->child(0));
    QVERIFY(leaf->displayName().isNull());
    QVERIFY(leaf->sourceLine().isEmpty());
    // Filling again replaces the earlier result: the leaf's line was empty and now holds the
    // notice.
    root.fillSourceLines(SourceLinesCache());
    QVERIFY(leaf->hasSourceLine());
    QVERIFY(!leaf->sourceLine().isEmpty());
}

void TestMergedMemoryTransferTree::capacitiesAre64BitProducts()
{
    // 3,000,000 processes hold 3e9 hits a window, past 2^31.
    const TransferRoot root(3000000, {}, 0, 999, nullptr);
    // Capacity follows from the processes and the range, so no samples are needed: 3,000,000 x
    // 1000 is 3e9 per window, and windows 0 to 999 make 3e12.
    QCOMPARE(root.windowCapacity(), 3e9);
    QCOMPARE(root.selectionCapacity(), 3e12);
}

void TestMergedMemoryTransferTree::deepTreeMergesFoldsAndFrees()
{
    // One stack frame per level would overflow the stack at this depth, so merging, folding,
    // filling and freeing all have to work without recursion.
    constexpr int depth = 100000;
    SampleWindows samples;
    // Both windows hold the same chain. Every node thus gets 5 + 5 = 10 hits, and the merged tree
    // is no deeper than one window's.
    for (int window = 0; window < 2; ++window) {
        auto tree = std::make_unique<ScalarMetricsPSVModelItem>();
        PSVModelItem *parent = tree.get();
        for (int level = 0; level < depth; ++level)
            parent = transferSiteNode(parent, QStringLiteral("f%1").arg(level % 7), QStringLiteral("hits=5"), level + 1);
        samples.add()->setGpuMemoryTransferTree(std::move(tree));
    }
    auto root = std::make_unique<TransferRoot>(1, samples.list(), 0, 1, nullptr);
    // The limit is 2 windows x 1000 x 0.001 = 2 hits, below the 10 of each node, so nothing folds
    // and the full depth remains.
    root->foldInsignificant(0.001);
    root->fillSourceLines(SourceLinesCache());
    const TransferItem *deepest = root.get();
    int levels = 0;
    // The walk down is a loop for the same reason; each node has one child, so child 0 leads to
    // the end.
    while (deepest->childCount() > 0) {
        deepest = static_cast<const TransferItem *>(deepest->child(0));
        ++levels;
    }
    QCOMPARE(levels, depth);
    QCOMPARE(deepest->hits(), quint64(10));
    QVERIFY(deepest->hasSourceLine());
    // Freeing the tree here makes its destructor part of what the test exercises.
    root.reset();
}

CORVETH_TEST_GUILESS_MAIN(TestMergedMemoryTransferTree)
#include "tst_mergedmemorytransfertree.moc"
