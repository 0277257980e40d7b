/*
 * Writes call stacks into samples, merges them with Tree::build() into one root, folds that root
 * and then reads the rows back by child index. Folding sorts the rows, so an index read after it
 * means a place in the order by time, not the order in which stacks were added. The first argument
 * of foldInsignificant() is a threshold in samples: callees that reach it keep rows of their own,
 * and the smaller ones go under one others row, unless no callee reaches it. The Tree owns the
 * samples and the root, so the node pointers taken from it hold only while it lives and folding
 * has not deleted their rows.
 */
#include "mergedtrees.h"
#include "testmain.h"


#include "profiler/data/footprinthashtable.h"
#include "profiler/gui/categories/footprintcategoryphylum.h"
#include "profiler/gui/categories/regionscategoryphylum.h"

#include <QTest>

using namespace MergedTrees;

namespace {

// The others row carries this suffix only when its children have been left out; with the children
// kept the label ends after the count, as in "3 others".
const QString omitHint = QStringLiteral(" [to see set env. var. 'MORVANE_OMIT_INSIGNIFICANT_ITEMS=0']");

// main (a thread root) calling big (100 samples) and three small callees.
void addMainWithSmallCallees(Tree &tree)
{
    // The weights add up along the path: main gets 100 + 3 + 2 + 1 = 106 samples. With a threshold
    // of 10 only big stands alone, and the other three make 6 together.
    addStack(tree.window(0), {"main@m.c:1#2", "big@b.c:1"}, 100);
    addStack(tree.window(0), {"main@m.c:1#2", "s1@s.c:1", "t@t.c:1"}, 3);
    addStack(tree.window(0), {"main@m.c:1#2", "s2@s.c:2"}, 2);
    addStack(tree.window(0), {"main@m.c:1#2", "s3@s.c:3"}, 1);
}

} // namespace

// Folding a finished tree: order by time, hidden frames, the others node and
// the labels of the rows; and a tree 10^5 frames deep through every pass.
class FoldingTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test does not run a slot whose name ends in _data as a test of its own: it calls it first
    // to fill the table of rows for the slot of the same name, which then runs once for each row.
    void othersNodeKeepsFoldedChildren();
    void othersNodeOmitsFoldedChildren_data();
    void othersNodeOmitsFoldedChildren();
    void nothingSignificantListsEveryCallee();
    void aCalleeNameIsListedOnce_data();
    void aCalleeNameIsListedOnce();
    void siblingsKeepTheirOwnCallees();
    void equalLabelsShareTheirText();
    void threadRootsAreNeverGathered();
    void childrenOrderedByTimeStably();
    void hiddenFramesGo();
    void partialTraces_data();
    void partialTraces();
    void labels_data();
    void labels();
    void rawFunctionNames();
    void regionLabelLeavesRuntimeOut_data();
    void regionLabelLeavesRuntimeOut();
    void sourceBelow();
    void deletedFramesHandTheirFootprintsUp_data();
    void deletedFramesHandTheirFootprintsUp();
    void deepTreeThroughEveryPass();
};

void FoldingTest::othersNodeKeepsFoldedChildren()
{
    Tree tree;
    addMainWithSmallCallees(tree);
    MultiSamplePSVModelRootItem *root = tree.build();
    root->foldInsignificant(10, 0, nullptr, false, false, nullptr);
    const MultiSamplePSVModelItem *main = childNode(root, 0);
    QCOMPARE(main->label(), QStringLiteral("main"));
    // The empty first label is big's: a plain leaf has no callees to name, and its function name
    // is read from its position instead.
    QCOMPARE(childLabels(main), (QStringList{"", "3 others"}));
    const MultiSamplePSVModelItem *others = childNode(main, 1);
    QVERIFY(others->isOthersNode());
    // The others row lists its children by time too, here 3, 2 and 1 samples, and its own count is
    // their sum.
    QCOMPARE(childFunctions(others), (QStringList{"s1", "s2", "s3"}));
    QCOMPARE(others->totalSamples(), qint64(6));
    QCOMPARE(others->sampleCounts().activeCores, quint64(6));
    // Each gathered child was folded with threshold 0: s1 names its callee.
    QCOMPARE(childNode(others, 0)->label(), QStringLiteral("t"));
    // A row is labelled with the callees folded into its name. The root's only callee is main, so
    // one name is counted.
    QCOMPARE(root->label(), QStringLiteral("main"));
    QCOMPARE(root->foldedNameCount(), 1);
}

void FoldingTest::othersNodeOmitsFoldedChildren_data()
{
    QTest::addColumn<int>("smallCallees");
    QTest::addColumn<QString>("label");
    // A single small callee is gathered as well; it does not stay as a plain row, and the label
    // then uses the singular.
    QTest::newRow("one") << 1 << QString(QStringLiteral("1 other") + omitHint);
    QTest::newRow("three") << 3 << QString(QStringLiteral("3 others") + omitHint);
}

void FoldingTest::othersNodeOmitsFoldedChildren()
{
    QFETCH(int, smallCallees);
    QFETCH(QString, label);
    Tree tree;
    addStack(tree.window(0), {"main@m.c:1#2", "big@b.c:1"}, 100);
    // Each small callee gets one sample, far below the threshold of 10, and a file line of its
    // own, so that the callees stay separate nodes.
    for (int i = 0; i < smallCallees; ++i)
        addStack(tree.window(0), {"main@m.c:1#2", QStringLiteral("s%1@s.c:%1").arg(i + 1)}, 1);
    MultiSamplePSVModelRootItem *root = tree.build();
    // The fourth argument leaves out the children of the others row. Only the rows go: with three
    // small callees the others row still counts 3 samples and main 103.
    root->foldInsignificant(10, 0, nullptr, true, false, nullptr);
    const MultiSamplePSVModelItem *main = childNode(root, 0);
    // Big and the others row, however many callees were gathered.
    QCOMPARE(childFunctions(main).size(), 2);
    const MultiSamplePSVModelItem *others = childNode(main, 1);
    QCOMPARE(others->label(), label);
    QCOMPARE(others->childCount(), 0);
    QCOMPARE(others->totalSamples(), qint64(smallCallees));
    QCOMPARE(main->totalSamples(), qint64(100 + smallCallees));
}

void FoldingTest::nothingSignificantListsEveryCallee()
{
    Tree tree;
    addStack(tree.window(0), {"solve@s.c:1", "a@a.c:1"}, 3);
    addStack(tree.window(0), {"solve@s.c:1", "b@b.c:1"}, 2);
    addStack(tree.window(0), {"solve@s.c:1", "a2@a.c:9"}, 1);
    MultiSamplePSVModelRootItem *root = tree.build();
    // The heaviest callee has 3 samples against a threshold of 1000. As none is significant,
    // gathering them would leave nothing to see, so all three stay as rows and are named in order
    // of time, with no others row.
    root->foldInsignificant(1000, 0, nullptr, false, false, nullptr);
    const MultiSamplePSVModelItem *solve = childNode(root, 0);
    QCOMPARE(childFunctions(solve), (QStringList{"a", "b", "a2"}));
    QCOMPARE(solve->label(), QStringLiteral("a, b, a2"));
    QCOMPARE(solve->foldedNameCount(), 3);
}

void FoldingTest::aCalleeNameIsListedOnce_data()
{
    QTest::addColumn<int>("names");
    // The two sizes give 6 and 24 callee rows, so both a short and a long list of names is checked
    // for repeats.
    QTest::newRow("a few") << 3;
    QTest::newRow("many") << 12;
}

// Each name comes twice, from two files, the second round after every name
// of the first.
void FoldingTest::aCalleeNameIsListedOnce()
{
    QFETCH(int, names);
    Tree tree;
    QStringList expected;
    for (int i = 0; i < names; ++i) {
        const QString name = QStringLiteral("n%1").arg(i);
        // Nodes are told apart by file as well as by name, so n0 of a.c and n0 of b.c are two
        // rows. With 12 names the first round weighs 100 down to 89 and the second 50 down to 39:
        // each repeat comes after all the names, never next to its first mention.
        addStack(tree.window(0), {"solve@s.c:1", name + "@a.c:1"}, quint64(100 - i));
        addStack(tree.window(0), {"solve@s.c:1", name + "@b.c:1"}, quint64(50 - i));
        expected.append(name);
    }
    MultiSamplePSVModelRootItem *root = tree.build();
    root->foldInsignificant(1000, 0, nullptr, false, false, nullptr);
    const MultiSamplePSVModelItem *solve = childNode(root, 0);
    // Only the label drops the repeats; both rows of a name stay in the tree, and
    // foldedNameCount() counts names, not rows.
    QCOMPARE(solve->childCount(), 2 * names);
    QCOMPARE(solve->label(), expected.join(QStringLiteral(", ")));
    QCOMPARE(solve->foldedNameCount(), names);
}

// Siblings are folded one after the other; each one's callees, folded
// children and significance are its own.
void FoldingTest::siblingsKeepTheirOwnCallees()
{
    Tree tree;
    // The totals are a = 91, c = 61, d = 55 and b = 5 against a threshold of 50, so b alone is
    // gathered under main. Below a and c one callee is significant and one is not. Below d neither
    // is (30 and 25), so both are listed. State left over from one sibling would show up in the
    // next one's label or rows.
    addStack(tree.window(0), {"main@m.c:1", "a@a.c:1", "big@g.c:1"}, 90);
    addStack(tree.window(0), {"main@m.c:1", "a@a.c:1", "tiny@t.c:1"}, 1);
    addStack(tree.window(0), {"main@m.c:1", "c@c.c:1", "c0@c.c:2"}, 60);
    addStack(tree.window(0), {"main@m.c:1", "c@c.c:1", "c1@c.c:3"}, 1);
    addStack(tree.window(0), {"main@m.c:1", "d@d.c:1", "d1@d.c:2"}, 30);
    addStack(tree.window(0), {"main@m.c:1", "d@d.c:1", "d2@d.c:3"}, 25);
    addStack(tree.window(0), {"main@m.c:1", "b@b.c:1", "y@y.c:1"}, 5);
    MultiSamplePSVModelRootItem *root = tree.build();
    root->foldInsignificant(50, 0, nullptr, false, false, nullptr);
    const MultiSamplePSVModelItem *main = childNode(root, 0);
    // The empty last name is the others row, which has no function.
    QCOMPARE(childFunctions(main), (QStringList{"a", "c", "d", ""}));
    QCOMPARE(main->label(), QStringLiteral("a, c, d"));
    const QStringList labels{"big", "c0", "d1, d2"};
    const QStringList lastChildren{"1 other", "1 other", "d2"};
    for (int i = 0; i < labels.size(); ++i) {
        const MultiSamplePSVModelItem *node = childNode(main, i);
        QCOMPARE(node->label(), labels.at(i));
        QCOMPARE(node->childCount(), 2);
        // The second child is an others row under a and c, known by its label, but the plain leaf
        // d2 under d, whose label is empty and which is therefore compared by function.
        QCOMPARE(childNode(node, 1)->isOthersNode() ? childNode(node, 1)->label()
                                                    : childNode(node, 1)->position().function,
                 lastChildren.at(i));
    }
    const MultiSamplePSVModelItem *others = childNode(main, 3);
    QCOMPARE(others->label(), QStringLiteral("1 other"));
    // The row gathered from main names its callee y although that has only 5 samples, since
    // gathered rows are folded with threshold 0.
    QCOMPARE(childNode(others, 0)->label(), QStringLiteral("y"));
}

// Rows of the same callees under different paths, and others rows of as
// many rows, hold one text of their label.
void FoldingTest::equalLabelsShareTheirText()
{
    Tree tree;
    // Both callers get the same 71 samples, so the tie leaves p before q. Below each, big has 70
    // and stays, a and b (40 and 30) are both named because neither reaches 50, and tiny becomes
    // "1 other".
    for (const QString &caller : {QStringLiteral("p@p.c:1"), QStringLiteral("q@q.c:1")}) {
        addStack(tree.window(0), {"main@m.c:1", caller, "big@g.c:1", "a@a.c:1"}, 40);
        addStack(tree.window(0), {"main@m.c:1", caller, "big@g.c:1", "b@b.c:1"}, 30);
        addStack(tree.window(0), {"main@m.c:1", caller, "tiny@t.c:1"}, 1);
    }
    MultiSamplePSVModelRootItem *root = tree.build();
    root->foldInsignificant(50, 0, nullptr, false, false, nullptr);
    const MultiSamplePSVModelItem *main = childNode(root, 0);
    QCOMPARE(childFunctions(main), (QStringList{"p", "q"}));
    for (const int row : {0, 1}) {
        const QString label = row == 0 ? QStringLiteral("a, b") : QStringLiteral("1 other");
        const MultiSamplePSVModelItem *underP = nodeAt(main, {0, row});
        const MultiSamplePSVModelItem *underQ = nodeAt(main, {1, row});
        QCOMPARE(underP->label(), label);
        QCOMPARE(underQ->label(), label);
        // Equal text is not enough here: the two QStrings must point at the same characters.
        // constData() is used because it never detaches, so reading the address does not itself
        // make a copy.
        QVERIFY2(underP->label().constData() == underQ->label().constData(), qPrintable(label));
    }
}

void FoldingTest::threadRootsAreNeverGathered()
{
    Tree tree;
    addStack(tree.window(0), {"big@b.c:1"}, 100);
    // Worker and small both have one sample, below the threshold of 10. Only the kind given after
    // the '#' differs, and it keeps worker as a row of its own while small is gathered.
    addStack(tree.window(0), {"worker#3"}, 1);
    addStack(tree.window(0), {"small@s.c:1"}, 1);
    MultiSamplePSVModelRootItem *root = tree.build();
    root->foldInsignificant(10, 0, nullptr, false, false, nullptr);
    QCOMPARE(childFunctions(root), (QStringList{"big", "worker", QString()}));
    QCOMPARE(childNode(root, 2)->label(), QStringLiteral("1 other"));
    // Only callees at or above the threshold are named.
    QCOMPARE(root->label(), QStringLiteral("big"));
}

void FoldingTest::childrenOrderedByTimeStably()
{
    Tree tree;
    // The weights are x = 1, y = 9 and 5 for c, a and b. The three that tie are added out of
    // alphabetical order, so that a sort by name, or one that does not keep ties in place, gives
    // another result than c, a, b.
    for (const char *name : {"x@x.c:1", "c@c.c:1", "a@a.c:1", "y@y.c:1", "b@b.c:1"})
        addStack(tree.window(0), {"main@m.c:1#2", QString::fromLatin1(name)},
                 QByteArray(name).startsWith('x') ? 1 : QByteArray(name).startsWith('y') ? 9 : 5);
    MultiSamplePSVModelRootItem *root = tree.build();
    root->foldInsignificant(0, 0, nullptr, false, false, nullptr);
    QCOMPARE(childFunctions(childNode(root, 0)), (QStringList{"y", "c", "a", "b", "x"}));
}

void FoldingTest::hiddenFramesGo()
{
    Tree tree;
    addStack(tree.window(0), {"main@m.c:1#2", "compute@c.c:4"}, 10);
    addStack(tree.window(0), {"main@m.c:1#2", "MPI_Send@mpi.c:1"}, 6);
    addStack(tree.window(0), {"main@m.c:1#2", "[PYTHON_interp]", "x@x.c:1"}, 4);
    MultiSamplePSVModelRootItem *root = tree.build();
    // Categorising comes before folding: the MPI frame has to be marked as such by then for the
    // fold to hide it. Child 1 is MPI_Send at this point, and its row is gone afterwards.
    root->categorise(nullptr, nullptr);
    QVERIFY(childNode(childNode(root, 0), 1)->isMpi());
    root->foldInsignificant(0, 0, nullptr, false, false, nullptr);
    const MultiSamplePSVModelItem *main = childNode(root, 0);
    // The Python interpreter frame goes together with x below it; x is not moved up to main. The
    // threshold is 0, so neither row went for being small.
    QCOMPARE(childFunctions(main), QStringList{"compute"});
    // MPI frames are named among the callees before they go; their time
    // stays in the caller.
    QCOMPARE(main->totalSamples(), qint64(20));
    QCOMPARE(root->label(), QStringLiteral("main"));
}

void FoldingTest::partialTraces_data()
{
    QTest::addColumn<int>("children");
    QTest::addColumn<bool>("omitPartialTraces");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("childrenLeft");
    QTest::newRow("one child") << 1 << false << "[partial trace]" << 1;
    QTest::newRow("two children") << 2 << false << "[partial traces]" << 2;
    // With the children left out the label is plural even for a single one, unlike the first row,
    // and no child remains to be counted.
    QTest::newRow("children omitted") << 1 << true << "[partial traces]" << 0;
}

void FoldingTest::partialTraces()
{
    QFETCH(int, children);
    QFETCH(bool, omitPartialTraces);
    QFETCH(QString, label);
    QFETCH(int, childrenLeft);
    Tree tree;
    for (int i = 0; i < children; ++i)
        addStack(tree.window(0), {"[partial trace]", QStringLiteral("f%1@f.c:%1").arg(i + 1)}, 2);
    MultiSamplePSVModelRootItem *root = tree.build();
    // The fifth argument leaves out the children of partial traces only. The samples of the row
    // are the same with and without them.
    root->foldInsignificant(0, 0, nullptr, false, omitPartialTraces, nullptr);
    const MultiSamplePSVModelItem *partial = childNode(root, 0);
    // The stack gives no kind for this frame, so the kind found here was set from its name while
    // the tree was built or folded.
    QCOMPARE(partial->specialKind(), quint32(OrqSpecialPartial));
    QCOMPARE(partial->label(), label);
    QCOMPARE(partial->childCount(), childrenLeft);
    QCOMPARE(partial->totalSamples(), qint64(2 * children));
}

void FoldingTest::labels_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("label");
    // The number after '#' is the frame's kind. A program is shown by the last part of its path,
    // threads of kinds 2 and 3 by their own name, and the runtime kinds by a fixed text in which
    // the name "t" plays no part.
    QTest::newRow("program") << "/usr/bin/a.out#1" << "a.out [program]";
    QTest::newRow("OpenMP thread") << "t#5" << "[OpenMP overhead (no region active)]";
    QTest::newRow("MPI thread") << "t#4" << "[MPI worker threads]";
    QTest::newRow("OpenMP monitor") << "t#12" << "[OpenMP monitor threads]";
    QTest::newRow("MPI monitor") << "t#10" << "[MPI monitor threads]";
    QTest::newRow("overhead") << "t#9" << "[OpenMP overhead]";
    QTest::newRow("call-site tracing") << "t#14" << "[Callsite tracing overhead]";
    QTest::newRow("thread") << "worker#3" << "worker";
    QTest::newRow("main") << "main@m.c:1#2" << "main";
    // Both this frame and the plain leaf below are leaves of kind 0, but an unknown address is
    // repeated as the label while a named function gets none.
    QTest::newRow("unknown leaf") << "<unknown> 0x4005d0" << "<unknown> 0x4005d0";
    QTest::newRow("plain leaf") << "leaf@l.c:2" << "";
    QTest::newRow("operator name leaf") << "operator<@o.cpp:7" << "";
}

void FoldingTest::labels()
{
    QFETCH(QString, frame);
    QFETCH(QString, label);
    Tree tree;
    addStack(tree.window(0), {frame}, 5);
    MultiSamplePSVModelRootItem *root = tree.build();
    root->foldInsignificant(0, 0, nullptr, false, false, nullptr);
    QCOMPARE(childNode(root, 0)->label(), label);
}

void FoldingTest::rawFunctionNames()
{
    const QByteArray name = QByteArrayLiteral("KYR_RAW_PSV_FUNCTION_NAMES");
    // The variable belongs to the whole process, so it is set only around build(), where the root
    // takes it up. It is unset before the first check because a failing QVERIFY or QCOMPARE
    // returns at once and would leave it set for the tests that follow.
    qputenv(name.constData(), "1");
    Tree tree;
    addStack(tree.window(0), {"/usr/bin/a.out#1", "t#5", "f@f.c:1"}, 5);
    MultiSamplePSVModelRootItem *root = tree.build();
    qunsetenv(name.constData());
    QVERIFY(root->rawFunctionNames());
    root->foldInsignificant(0, 0, nullptr, false, false, nullptr);
    // Raw names turn off the texts seen in labels(): no "a.out [program]", no overhead text for
    // kind 5, and even the leaf f is labelled with its name.
    QCOMPARE(nodeAt(root, {0})->label(), QStringLiteral("/usr/bin/a.out"));
    QCOMPARE(nodeAt(root, {0, 0})->label(), QStringLiteral("t"));
    QCOMPARE(nodeAt(root, {0, 0, 0})->label(), QStringLiteral("f"));
}

void FoldingTest::regionLabelLeavesRuntimeOut_data()
{
    QTest::addColumn<QStringList>("callees");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("named");
    QTest::newRow("user function and runtime")
        << QStringList{"GOMP_barrier", "work@w.c:1", "morvane_hook"} << "work" << 1;
    // When a region calls nothing but the runtime, leaving those names out would empty the label,
    // so they are all listed after all.
    QTest::newRow("runtime only") << QStringList{"GOMP_barrier", "omp_get_thread_num"}
                                  << "GOMP_barrier, omp_get_thread_num" << 2;
}

void FoldingTest::regionLabelLeavesRuntimeOut()
{
    QFETCH(QStringList, callees);
    QFETCH(QString, label);
    QFETCH(int, named);
    Tree tree;
    // The weights 10, 9, 8 follow the order of the list, so order by time keeps it. In the first
    // row GOMP_barrier is thus the heaviest callee and is still not named.
    int samples = 10;
    for (const QString &callee : qAsConst(callees))
        addStack(tree.window(0), {"region#7", callee}, quint64(samples--));
    MultiSamplePSVModelRootItem *root = tree.build();
    root->foldInsignificant(0, 0, nullptr, false, false, nullptr);
    QCOMPARE(childNode(root, 0)->label(), label);
    QCOMPARE(childNode(root, 0)->foldedNameCount(), named);
}

void FoldingTest::sourceBelow()
{
    Tree tree;
    addStack(tree.window(0), {"a@a.c:1", "nofile", "deep@d.c:4"}, 2);
    addStack(tree.window(0), {"b@b.c:1", "nofile"}, 2);
    addStack(tree.window(0), {"c@c.c:1", "noline@n.c:0"}, 2);
    MultiSamplePSVModelRootItem *root = tree.build();
    root->foldInsignificant(0, 0, nullptr, false, false, nullptr);
    QVERIFY(root->hasSourceBelow());
    QCOMPARE(childFunctions(root), (QStringList{"a", "b", "c"}));
    QVERIFY(nodeAt(root, {0})->hasSourceBelow());
    QVERIFY(nodeAt(root, {0, 0})->hasSourceBelow());
    // b has a file and line itself; the answer concerns only the frames under it.
    QVERIFY(!nodeAt(root, {1})->hasSourceBelow());
    QVERIFY(!nodeAt(root, {2})->hasSourceBelow());
}

void FoldingTest::deletedFramesHandTheirFootprintsUp_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<bool>("omitInsignificant");
    // The two rows delete the subtree for different reasons: the interpreter frame is hidden
    // whatever its weight, while small goes because its 4 samples are below 10 and insignificant
    // rows are omitted.
    QTest::newRow("Python interpreter frame") << QStringList{"[PYTHON_eval]", "py@p.c:1"} << false;
    QTest::newRow("insignificant frame omitted") << QStringList{"small@s.c:1", "leaf@l.c:1"} << true;
}

void FoldingTest::deletedFramesHandTheirFootprintsUp()
{
    // With regions active, a deleted subtree's footprints (and their window
    // counts) stay with the parent; the parent's own counts do not change.
    QFETCH(QStringList, path);
    QFETCH(bool, omitInsignificant);
    FootprintHashTable table;
    const quint64 hash = insertFootprint(table, {QStringLiteral("phase")});
    const FootprintCategoryPhylumPtr footprints(new FootprintCategoryPhylum(table));
    const QSharedPointer<CategoryPhylum> regions(
        new RegionsCategoryPhylum({QStringLiteral("phase")}, QString(), QString(), QString()));
    Tree tree;
    addStack(tree.window(0), {"main@m.c:1#2", "big@b.c:1"}, 100);
    addStack(tree.window(0), QStringList{"main@m.c:1#2"} + path, 4);
    SampleCounts counts;
    counts.activeCores = 4;
    counts.activeMainThreads = 4;
    OrqPSVModelItem *leaf = sampleNode(tree.window(0), QStringList{"main@m.c:1#2"} + path);
    QVERIFY(leaf);
    // The footprint is put on the sample's leaf, two levels below main, and before build(), since
    // the merged tree is made from the samples there. Its counts match the 4 samples of the path.
    leaf->setFootprints({{hash, counts}});
    MultiSamplePSVModelRootItem *root = tree.build(1000, regions, footprints);
    QVERIFY(root->regionsActive());
    MultiSamplePSVModelItem *main = childNode(root, 0);
    // Main starts without the footprint, so what it holds after folding can only have come from
    // the deleted subtree.
    QVERIFY(!main->footprints().contains(hash));
    QVERIFY(!main->windowFootprintCounts().hasRuns());
    // A copy, not a reference, so that it keeps the counts from before the fold.
    const SampleCounts before = main->sampleCounts();
    root->foldInsignificant(10, 0, nullptr, omitInsignificant, false, nullptr);
    // Only the first row is compared, because the omitted case leaves an others row after big and
    // the Python case does not.
    QCOMPARE(childFunctions(main).first(), QStringLiteral("big"));
    QCOMPARE(main->footprints().value(hash), counts);
    QCOMPARE(main->sampleCounts(), before);
    // This check also guards the next line, which reads the first run and needs one to exist.
    QVERIFY(main->windowFootprintCounts().hasRuns());
    QCOMPARE(main->windowFootprintCounts().begin()->totalCount(), qint64(4));
}

void FoldingTest::deepTreeThroughEveryPass()
{
    // A runaway recursion 10^5 frames deep, with an OpenMP region near the
    // bottom: finishing builds all three trees and folds them, and the trees
    // and samples are freed, without any pass recursing per level. It takes
    // a few seconds: the sample tree, the merged tree and the functions tree
    // each hold 10^5 nodes.
    const int depth = 100000;
    QStringList frames;
    frames.reserve(depth);
    // Every frame has its own name, with the region in place of f99981, so the functions tree must
    // end up with exactly as many rows as there are frames.
    for (int i = 0; i < depth; ++i)
        frames.append(i == depth - 20 ? QStringLiteral("region#7") : QStringLiteral("f%1@d.c:%1").arg(i + 1));
    Tree tree;
    addStack(tree.window(0), frames, 3);
    // The second window holds just the top 10 frames. The root thus counts 3 + 2 = 5 samples,
    // while the region, reached only in the first window, counts 3.
    addStack(tree.window(1), frames.mid(0, 10), 2);
    MultiSamplePSVModelRootItem *root = tree.build();
    MultiSamplePSVModelRootItem *regions = nullptr;
    MultiSamplePSVModelRootItem *functions = nullptr;
    MultiSamplePSVModelRootItem::finishTree(root, 0.01, nullptr, 0, &regions, &functions, nullptr, nullptr);
    // The two extra trees belong to the caller. They are taken over before the first check, which
    // would leak them on failure, and as locals declared after the Tree they are freed before its
    // root and samples.
    std::unique_ptr<MultiSamplePSVModelRootItem> ownedRegions(regions);
    std::unique_ptr<MultiSamplePSVModelRootItem> ownedFunctions(functions);
    QVERIFY(functions && regions);
    QCOMPARE(functions->childCount(), depth);
    // The region tree holds the region below the program's root frame.
    QCOMPARE(regions->totalSamples(), qint64(3));
    QCOMPARE(root->totalSamples(), qint64(5));
    // f1 is the root's only child and is labelled with its one callee, f2.
    QCOMPARE(childNode(root, 0)->label(), QStringLiteral("f2"));
    // The walk down is a loop for the same reason as the passes: recursion this deep could exhaust
    // the stack. Reaching every level shows that folding took no frame out of the chain.
    const MultiSamplePSVModelItem *node = root;
    int levels = 0;
    while (node->childCount() > 0) {
        node = childNode(node, 0);
        ++levels;
    }
    QCOMPARE(levels, depth);
}

CORVETH_TEST_GUILESS_MAIN(FoldingTest)
#include "tst_folding.moc"
