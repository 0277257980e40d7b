// The merged GPU kernel tree: merging the windows' trees by frame and kind
// with their stall weights per window, folding and names, the heaviest
// child, the categorised weight, source lines, the 64-bit
// denominator and trees far deeper than the stack would allow to recurse.

#include "gputreetesting.h"

#include "profiler/data/profile/gpu/multisamplegpupsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/sourcelinescache.h"
#include "profiler/gui/categories/gpustallreasoncategoryphylum.h"
#include "common/tasks/progressobject.h"
#include "protocol/replies/exception.h"
#include "tests/support/testmain.h"

#include <QtTest>

using namespace GpuTreeTesting;

namespace {

using KernelItem = MultiSampleGpuPSVModelItem;
using KernelRoot = MultiSampleGpuPSVModelRootItem;

// "function[weight]" per node, the weight only when not 0.
QString kernelWeights(const KernelItem &root)
{
    // The template argument is spelled out because a lambda does not deduce to the std::function
    // parameter; with it given, the lambda converts.
    return treeText<KernelItem>(root, [](const KernelItem &item) {
        // QString::arg() writes a double in its shortest "g" form, so a weight of 5.0 reads "5" in
        // the expected texts.
        const double weight = item.weight();
        return weight == 0 ? item.position().function
                           : QStringLiteral("%1[%2]").arg(item.position().function).arg(weight);
    });
}

// "displayName" per node, "-" for a null one; "*" marks an others node.
QString kernelNames(const KernelItem &root)
{
    return treeText<KernelItem>(root, [](const KernelItem &item) {
        // Null, not empty, is what marks a node without a name of its own to show; an empty name
        // would appear as empty text.
        QString text = item.displayName().isNull() ? QStringLiteral("-") : item.displayName();
        return item.isOthersNode() ? QLatin1Char('*') + text : text;
    });
}

// The windows in which the node's stall weights are stored, with the total.
QString kernelWindows(const KernelItem &item)
{
    // Gives "window:total" pairs, such as "0:2 2:3" for a node with weight 2 in window 0, none in
    // window 1 and 3 in window 2. Window numbers count from the start of the tree's range.
    QStringList parts;
    const auto &cells = item.windowStallCounts();
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        // A gap the runs filled between two stored windows holds nothing.
        if (!cell->isZero())
            parts.append(QStringLiteral("%1:%2").arg(cell.window()).arg(cell->total()));
    }
    return parts.join(QLatin1Char(' '));
}


} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name ending in
// _data, once per row.
class TestMergedGpuTree : public QObject
{
    Q_OBJECT

private slots:
    void mergesByFrameAndKindPerWindow();
    void emptySampleListAndProgress_data();
    void emptySampleListAndProgress();
    void cancelledBuildStopsAtOnce();
    void sampleWithoutTreeThrows();
    void folding_data();
    void folding();
    void foldingAtTheRoot();
    void displayNamesByKind();
    void mostHitChildPosition_data();
    void mostHitChildPosition();
    void categorisedStallWeight();
    void fillsSourceLines();
    void denominatorIsA64BitProduct();
    void deepTreeMergesFoldsAndFrees();
};

void TestMergedGpuTree::mergesByFrameAndKindPerWindow()
{
    SampleWindows samples;
    // The launch frame gets 2 + 1 = 3 here, 4 in the next window and 3 + 5 = 8 in the last, 15
    // together.
    samples.add()->setGpuTree(gpuTree(kernelWindowXml({"kernelA 2 cuda", "plain 1"})));
    samples.add()->setGpuTree(gpuTree(kernelWindowXml({"plain 4"})));
    // The same frame as "kernelA" of window 0, but a plain node this time.
    samples.add()->setGpuTree(gpuTree(kernelWindowXml({"kernelA 3 cuda", "kernelA 5"})));

    // The constructor does the whole merge. Both window indexes are inclusive, so 0 to 2 takes all
    // three samples.
    KernelRoot root(4, true, samples.list(), 0, 2, nullptr);
    QCOMPARE(root.windowCount(), 3);
    QCOMPARE(root.processCount(), 4);
    QVERIFY(root.cudaUsed());
    // The kind is part of the merge key: the cuda kernelA gathers 2 + 3 = 5 over two windows,
    // while the plain kernelA of the last window stays a third child with its own 5. Children
    // stand in the order in which they were first met.
    QCOMPARE(kernelWeights(root), QStringLiteral("[15](/opt/app/bin/solver[15](launch[15](kernelA[5], plain[5], kernelA[5])))"));

    KernelItem *launch = launchNodeOf(root);
    QCOMPARE(kernelWindows(*launch), QStringLiteral("0:3 1:4 2:8"));
    const auto *cudaKernel = static_cast<KernelItem *>(launch->child(0));
    QCOMPARE(cudaKernel->gpuSpecial(), quint32(GpuSpecialCuda));
    // Met in windows 0 and 2 only.
    QCOMPARE(kernelWindows(*cudaKernel), QStringLiteral("0:2 2:3"));
    QCOMPARE(kernelWindows(*static_cast<KernelItem *>(launch->child(1))), QStringLiteral("0:1 1:4"));
    QCOMPARE(static_cast<KernelItem *>(launch->child(2))->gpuSpecial(), quint32(GpuSpecialNone));
    // Nodes at different depths, the root included, must name the same root object.
    for (const KernelItem *node : {static_cast<const KernelItem *>(&root), static_cast<const KernelItem *>(launch), cudaKernel})
        QCOMPARE(node->root(), &root);
    // A sub-range counts its windows from its first one.
    const KernelRoot subRange(4, true, samples.list(), 1, 2, nullptr);
    // Windows 1 and 2 of the list become 0 and 1 of the tree, so a stored window number can't be
    // used directly as a sample index.
    QCOMPARE(subRange.windowCount(), 2);
    QCOMPARE(kernelWindows(*launchNodeOf(subRange)), QStringLiteral("0:4 1:8"));

    // A range running past the samples stops at the last one.
    const KernelRoot beyond(4, true, samples.list(), 2, 4, nullptr);
    // The count still follows the requested range, 4 - 2 + 1 = 3, though only the sample at index
    // 2 exists to fill it.
    QCOMPARE(beyond.windowCount(), 3);
    QCOMPARE(kernelWindows(*launchNodeOf(beyond)), QStringLiteral("0:8"));

    // The counters of the sample nodes are added in.
    QVERIFY(cudaKernel->kernelHits() >= 2);
    // The XML gives a node one hit of either kind per window, and this kernel occurs in two
    // windows.
    QVERIFY(cudaKernel->processHits() >= 2);
}

void TestMergedGpuTree::emptySampleListAndProgress_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("one window") << 0 << 0;
    // A range that does not start at 0 shows that the count is 7 - 3 + 1 = 5, not the last index
    // plus one.
    QTest::newRow("five kernelWindows") << 3 << 7;
}

void TestMergedGpuTree::emptySampleListAndProgress()
{
    QFETCH(int, first);
    QFETCH(int, last);
    MultiSamplePSVModelProgress progress;
    KernelRoot root(8, false, {}, first, last, &progress);
    // The range alone sets the window count; the missing samples only leave the tree without
    // children and stored weights.
    QCOMPARE(root.windowCount(), last - first + 1);
    QCOMPARE(root.childCount(), 0);
    QCOMPARE(root.windowStallCounts().begin() == root.windowStallCounts().end(), true);
    // The stage started and finished, over the windows of the range.
    const ProgressObject *stage = progress.gpuSamplesProgress();
    QVERIFY(stage->isFinished);
    // The status text ends in the number of windows of the range, " / 5" for 3 to 7, even with no
    // samples to go through.
    QVERIFY(stage->statusText.endsWith(QStringLiteral(" / %1").arg(last - first + 1)));
}

void TestMergedGpuTree::cancelledBuildStopsAtOnce()
{
    SampleWindows samples;
    samples.add()->setGpuTree(gpuTree(kernelWindowXml({"kernelA 2 cuda"})));
    MultiSamplePSVModelProgress progress;
    // Cancelled before the build begins, so the constructor has to notice it before it adds a
    // first child.
    progress.cancel();
    KernelRoot root(1, true, samples.list(), 0, 0, &progress);
    QCOMPARE(root.childCount(), 0);
    // A cancelled stage must stay unfinished, so that a caller can tell it from a tree that is
    // merely empty.
    QVERIFY(!progress.gpuSamplesProgress()->isFinished);
    // Folding a cancelled tree is still safe.
    root.foldInsignificant(0.5);
}

void TestMergedGpuTree::sampleWithoutTreeThrows()
{
    SampleWindows samples;
    samples.add()->setGpuTree(gpuTree(kernelWindowXml({"kernelA 2 cuda"})));
    // The second window holds a null tree, unlike a window whose tree exists but has no kernels in
    // it. The first one is valid, so the build gets past it before it fails.
    samples.add()->setGpuTree(nullptr);
    try {
        KernelRoot root(1, true, samples.list(), 0, 1, nullptr);
        QFAIL("no exception");
    } catch (Exception *e) {
        // The exception is thrown as a pointer, so the catcher must free it. The owner is set up
        // first because a failing QCOMPARE returns from the function at once.
        const std::unique_ptr<Exception> owned(e);
        QCOMPARE(e->firstCode(), 21007);
    }
}

void TestMergedGpuTree::folding_data()
{
    // The launch frame's children and the limit 0.2 x 10 samples = 2.
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QString>("expected");
    // With 1, 1.5 and 0.5 all under 2 there is no significant child to keep, so no others node is
    // made. The launch frame's name lists the children by falling weight.
    QTest::newRow("all below: nothing folds, every name listed")
        << QStringList{"a 1", "b 1.5", "c 0.5"} << QStringLiteral("b, a, c(-, -, -)");
    // 5 stays; 1 and 0.5 move under a new others node. The frame's name then lists only the child
    // that stayed.
    QTest::newRow("one above, two below")
        << QStringList{"small 1", "big 5", "tiny 0.5"} << QStringLiteral("big(-, *2 others(-, -))");
    // A single light child is wrapped too, and the label uses the singular. The kept children are
    // reordered by weight, 6 before 5.
    QTest::newRow("one below")
        << QStringList{"big 5", "small 1", "bigger 6"} << QStringLiteral("bigger, big(-, -, *1 other(-))");
    // Only a weight strictly below the limit folds: 2 stays and 1.9 goes.
    QTest::newRow("at the limit counts as significant")
        << QStringList{"edge 2", "below 1.9"} << QStringLiteral("edge(-, *1 other(-))");
    // The two nodes differ in kind but share a name, which the frame shows once. The cuda one, at
    // 4, comes first and shows its own name.
    QTest::newRow("a name listed once") << QStringList{"same 3", "same 4 cuda"} << QStringLiteral("same(same, -)");
}

void TestMergedGpuTree::folding()
{
    QFETCH(QStringList, children);
    QFETCH(QString, expected);
    SampleWindows samples;
    samples.add()->setGpuTree(gpuTree(kernelWindowXml(children)));
    KernelRoot root(10, true, samples.list(), 0, 0, nullptr);
    // 10 processes x 1 window x 0.2 gives the limit of 2 that the rows are built around.
    root.foldInsignificant(0.2);
    QCOMPARE(kernelNames(*launchNodeOf(root)), expected);
}

void TestMergedGpuTree::foldingAtTheRoot()
{
    SampleWindows samples;
    // Written out by hand because kernelWindowXml() yields a single program, and this case needs
    // two directly under the root.
    samples.add()->setGpuTree(gpuTree(QStringLiteral(
        "<gpu-profile process-hits=\"1\" kernel-hits=\"1\">"
        "<node function=\"/bin/big\" special=\"program\" process-hits=\"1\" kernel-hits=\"1\" exec_dep=\"9\"/>"
        "<node function=\"/bin/small\" special=\"program\" process-hits=\"1\" kernel-hits=\"1\" exec_dep=\"1\"/>"
        "</gpu-profile>")));
    // The limit: 4 processes x 0.5 = 2.
    KernelRoot root(4, true, samples.list(), 0, 0, nullptr);
    root.foldInsignificant(0.5);
    // The root lists its significant child by the full path, while a program node shows only the
    // file name with its kind. The weight 9 stays and the weight 1 folds.
    QCOMPARE(kernelNames(root), QStringLiteral("/bin/big(big [program], *1 other(small [program]))"));
    auto *others = static_cast<KernelItem *>(root.child(1));
    // The others node is made by folding, not by the merge, so its root, weight and window counts
    // are checked separately.
    QCOMPARE(others->root(), &root);
    QCOMPARE(others->weight(), 1.0);
    QCOMPARE(kernelWindows(*others), QStringLiteral("0:1"));
}

void TestMergedGpuTree::displayNamesByKind()
{
    SampleWindows samples;
    samples.add()->setGpuTree(gpuTree(QStringLiteral(
        "<gpu-profile process-hits=\"1\" kernel-hits=\"1\">"
        "<node function=\"/opt/app/bin/solver\" special=\"program\" process-hits=\"1\" kernel-hits=\"1\">"
        "<node function=\"saxpy\" special=\"cuda\" process-hits=\"1\" kernel-hits=\"1\" exec_dep=\"1\">"
        "<node function=\"&lt;unknown&gt; 0x10\" process-hits=\"1\" kernel-hits=\"1\" exec_dep=\"1\"/>"
        "<node function=\"leaf\" file=\"k.cu\" line=\"3\" process-hits=\"1\" kernel-hits=\"1\" exec_dep=\"1\"/>"
        "</node></node></gpu-profile>")));
    KernelRoot root(1, true, samples.list(), 0, 0, nullptr);
    // A limit of 0 folds nothing, since no weight lies below it, not even that of the program
    // node, which has no stalls of its own.
    root.foldInsignificant(0);
    // The program and the cuda kernel show their own names. Of the two plain leaves, the unknown
    // one without a file shows its function, and the one with a file and line shows none.
    QCOMPARE(kernelNames(root), QStringLiteral("/opt/app/bin/solver(solver [program](saxpy(<unknown> 0x10, -)))"));
}

void TestMergedGpuTree::mostHitChildPosition_data()
{
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first of two") << QStringList{"first 2.5", "second 2.4"} << QStringLiteral("first");
    QTest::newRow("heaviest last") << QStringList{"first 2.5", "second 2.4", "third 3"} << QStringLiteral("third");
    // A later child has to be strictly heavier to win, so a tie keeps the earlier one.
    QTest::newRow("equal: the first") << QStringList{"first 3", "second 3"} << QStringLiteral("first");
    // Zero weights do not elect a child: the result is a default position with an empty function,
    // no file and the line -1.
    QTest::newRow("all zero") << QStringList{"first 0", "second 0"} << QString();
}

void TestMergedGpuTree::mostHitChildPosition()
{
    QFETCH(QStringList, children);
    QFETCH(QString, expected);
    SampleWindows samples;
    samples.add()->setGpuTree(gpuTree(kernelWindowXml(children)));
    KernelRoot root(1, true, samples.list(), 0, 0, nullptr);
    const Position position = launchNodeOf(root)->mostHitChildPosition();
    QCOMPARE(position.function, expected);
    if (expected.isEmpty()) {
        QCOMPARE(position.line, -1);
        QVERIFY(position.file.isEmpty());
    }
    // The child is a leaf, so there is nothing to choose from and the position is again the
    // default one.
    QCOMPARE(static_cast<KernelItem *>(launchNodeOf(root)->child(0))->mostHitChildPosition().line, -1);
}

void TestMergedGpuTree::categorisedStallWeight()
{
    // Each stall reason the phylum knows counts once; the total is the same
    // as the plain weight when every reason has a category.
    SampleWindows samples;
    // The four weights add up to 1.5 + 2 + 0.25 + 4 = 7.75, all of them exact in binary.
    samples.add()->setGpuTree(gpuTree(QStringLiteral(
        "<gpu-profile process-hits=\"1\" kernel-hits=\"1\">"
        "<node function=\"k\" special=\"cuda\" process-hits=\"1\" kernel-hits=\"1\""
        " exec_dep=\"1.5\" mem_dep=\"2\" sleeping=\"0.25\" dropped=\"4\"/></gpu-profile>")));
    KernelRoot root(1, true, samples.list(), 0, 0, nullptr);
    const auto *kernel = static_cast<KernelItem *>(root.child(0));
    const GpuStallReasonCategoryPhylum *phylum = GpuStallReasonCategoryPhylum::instance();
    // Sums the weights again by walking the categories back to their reasons, as a second way to
    // the same number.
    double expected = 0;
    for (CategoryRef category : phylum->categories())
        expected += kernel->stallReasonCounts().value(phylum->reasonForCategory(category));
    QCOMPARE(kernel->categorisedStallWeight(), expected);
    // The fixed number is needed as well: a reason without a category would be missing from both
    // sums above, and they would still agree.
    QCOMPARE(kernel->categorisedStallWeight(), 7.75);
}

void TestMergedGpuTree::fillsSourceLines()
{
    SampleWindows samples;
    samples.add()->setGpuTree(gpuTree(kernelWindowXml({"kernelA 2 cuda", "other 1"})));
    KernelRoot root(1, true, samples.list(), 0, 0, nullptr);
    // main.cu line 7 (the launch frame) and kernelA's line of k.cu.
    const SourceLinesCache cache({QStringLiteral("main.cu"), QStringLiteral("k.cu")},
                                 {QVariant(qint64(7000000)), QVariant(qint64(kernelLineOf("kernelA")) * 1000000 + 1)},
                                 {QStringLiteral("  launch<<<1, 1>>>();"), QStringLiteral("__global__ void kernelA()")});
    root.fillSourceLines(cache);
    // Neither the root nor the program node has a file and line, so there is nothing to look up
    // for them.
    QVERIFY(!root.hasSourceLine());
    QVERIFY(!static_cast<KernelItem *>(root.child(0))->hasSourceLine());
    QCOMPARE(launchNodeOf(root)->sourceLine(), QStringLiteral("  launch<<<1, 1>>>();"));
    QCOMPARE(static_cast<KernelItem *>(launchNodeOf(root)->child(0))->sourceLine(), QStringLiteral("__global__ void kernelA()"));
    // A line of k.cu the read did not cover.
    QVERIFY(static_cast<KernelItem *>(launchNodeOf(root)->child(1))->sourceLine().isEmpty());
}

// No samples are needed: 50000 windows follow from the inclusive range 0 to 49999, and the product
// from the process count.
void TestMergedGpuTree::denominatorIsA64BitProduct()
{
    // 100000 processes over 50000 windows: 5e9 samples, past 2^31 and 2^32.
    const KernelRoot root(100000, true, {}, 0, 49999, nullptr);
    QCOMPARE(root.expectedSamples(), 5e9);
}

void TestMergedGpuTree::deepTreeMergesFoldsAndFrees()
{
    // Far deeper than the stack could take one call per level.
    constexpr int depth = 100000;
    SampleWindows samples;
    for (int window = 0; window < 2; ++window) {
        auto tree = std::make_unique<GpuProfilePSVModelItem>();
        GpuProfilePSVModelItem *node = tree.get();
        StallReasonCounts stalls;
        // One reason with weight 1 per node and window, so a merged node weighs 2 over the two
        // windows.
        stalls.set(3, 1);
        for (int level = 0; level < depth; ++level) {
            // The names repeat after seven levels, but the line number rises with the level, so no
            // two levels share a position.
            auto next = std::make_unique<GpuProfilePSVModelItem>(
                Position(QStringLiteral("f%1").arg(level % 7), QStringLiteral("d.cu"), level + 1, -1, 0),
                GpuSpecialNone, 1, 1, stalls);
            // The plain pointer has to be taken before the move, which leaves next empty. The tree
            // owns the node from then on, and the pointer only marks where to append.
            GpuProfilePSVModelItem *raw = next.get();
            node->appendChild(std::move(next));
            node = raw;
        }
        samples.add()->setGpuTree(std::move(tree));
    }
    // Held by pointer so that the test itself decides when the merged tree is destroyed.
    auto root = std::make_unique<KernelRoot>(1, true, samples.list(), 0, 1, nullptr);
    // The limit is 1 process x 2 windows x 0.5 = 1. The nodes below the root weigh 2, so folding
    // walks the full depth but leaves the chain unchanged.
    root->foldInsignificant(0.5);
    root->fillSourceLines(SourceLinesCache());
    const KernelItem *node = root.get();
    int levels = 0;
    // Goes down in a loop for the same reason as the code under test; treeText() calls itself per
    // level and can't be used here.
    while (node->childCount() > 0) {
        node = static_cast<const KernelItem *>(node->child(0));
        ++levels;
    }
    // Exactly one chain of the original depth shows that the two windows were merged level by
    // level.
    QCOMPARE(levels, depth);
    QCOMPARE(node->weight(), 2.0);
    // The cache was empty, so this tells that the fill reached the deepest node, not that any text
    // was found for it.
    QVERIFY(node->hasSourceLine());
    // Destroys the merged chain inside the test, so that freeing it is exercised at full depth as
    // well.
    root.reset();
}

CORVETH_TEST_GUILESS_MAIN(TestMergedGpuTree)
#include "tst_mergedgputree.moc"
