// Stack trees of runaway recursion: a tree 10^5 frames deep is read from
// XML, cloned, merged, walked, written and freed by each kind of
// profiler item, and inside a sample window. The work runs on a thread with a small stack, so any walk
// that recursed per level would overflow it and crash the test.
//
// It takes some fifteen seconds: each case reads, writes and reads again
// several megabytes of XML nested 10^5 levels deep, which the depth that
// must hold needs.

#include "profiler/data/gpuprofilepsvmodelitem.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/scalarmetricspsvmodelitem.h"
#include "sampletesting.h"
#include "testmain.h"

#include <QTest>
#include <QThread>

#include <functional>
#include <memory>

using namespace SampleTesting;

namespace {

constexpr int kDepth = 100000;
// Far below what 10^5 nested calls of any of the walks would need.
constexpr uint kStackSize = 512 * 1024;

// "<tree>" holding a chain of kDepth nested "node" elements with the given
// attributes, and `inner` inside the deepest one.
QString deepTreeText(const QString &attributes, const QString &inner = QString())
{
    QString text = QStringLiteral("<tree>");
    text.reserve(kDepth * (60 + attributes.size()));
    for (int depth = 1; depth <= kDepth; ++depth)
        text += QStringLiteral("<node function=\"f%1\" file=\"deep.c\" line=\"%1\" %2>").arg(depth).arg(attributes);
    text += inner;
    for (int depth = 0; depth < kDepth; ++depth)
        text += QStringLiteral("</node>");
    text += QStringLiteral("</tree>");
    return text;
}

// The depth of the chain below `root`, and its deepest item.
int chainDepth(const PSVModelItem *root, const PSVModelItem **deepest = nullptr)
{
    int depth = 0;
    const PSVModelItem *item = root;
    while (item->childCount() == 1) {
        item = item->child(0);
        ++depth;
    }
    if (deepest)
        *deepest = item;
    return depth;
}

// Runs `work` on a thread with a small stack and waits for it.
void runWithSmallStack(const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setStackSize(kStackSize);
    thread->start();
    QVERIFY(thread->wait(240000));
}

// What the walks over one kind of tree found.
struct Outcome
{
    bool read = false;
    QString error;
    int depth = 0;
    int mergedDepth = 0;
    bool rewrittenEqual = false;
    QString deepest;
};

// Reads the text into a tree of type T, clones it, merges the clone in,
// writes the result and reads it back; `deepest` describes the deepest
// item of the merged tree. All trees are freed before it returns.
template <typename T>
Outcome walkDeepTree(const QString &text, const std::function<QString(const T &)> &deepest)
{
    Outcome outcome;
    auto tree = std::make_unique<T>();
    outcome.read = readItem(*tree, text, &outcome.error);
    if (!outcome.read)
        return outcome;
    outcome.depth = chainDepth(tree.get());
    std::unique_ptr<PSVModelItem> copy(tree->clone());
    tree->merge(copy.get(), nullptr);
    copy.reset();
    const PSVModelItem *last = nullptr;
    outcome.mergedDepth = chainDepth(tree.get(), &last);
    outcome.deepest = deepest(*static_cast<const T *>(last));
    const QString written = writtenItem(*tree);
    auto again = std::make_unique<T>();
    outcome.rewrittenEqual = readItem(*again, written) && writtenItem(*again) == written;
    return outcome;
}

} // namespace

class TestDeepStackTrees : public QObject
{
    Q_OBJECT

private slots:
    void cpuTree();
    void gpuTree();
    void memoryTransferTree();
    void sampleWindow();
};

void TestDeepStackTrees::cpuTree()
{
    Outcome outcome;
    bool nonMain = false;
    int runtime = -1;
    bool orqOnly = false;
    QString backtraceCounts;
    runWithSmallStack([&] {
        const QString text = deepTreeText(QStringLiteral("active_cores=\"1\" ac_cycles=\"2\""),
                                          QStringLiteral("<footprint hash=\"ff\" active_cores=\"1\"/>"));
        outcome = walkDeepTree<OrqPSVModelItem>(text, [](const OrqPSVModelItem &item) {
            return countsText(item);
        });
        OrqPSVModelItem tree;
        readItem(tree, text);
        nonMain = tree.hasNonMainThreadSamples();
        runtime = detectOpenMpRuntime(&tree);
        orqOnly = tree.assertIsOrqPSVModelItemTree();

        // A backtrace as deep as the tree is added along its whole path.
        OrqPSVModelItem chainRoot;
        readItem(chainRoot, text);
        OrqPSVModelItem::addThreadBacktrace(&tree, &chainRoot, CoreStatus::Active, true, 0);
        const PSVModelItem *last = nullptr;
        chainDepth(&tree, &last);
        backtraceCounts = static_cast<const OrqPSVModelItem *>(last)->sampleCounts().toString();
    });
    QVERIFY2(outcome.read, qPrintable(outcome.error));
    QCOMPARE(outcome.depth, kDepth);
    QCOMPARE(outcome.mergedDepth, kDepth);
    QCOMPARE(outcome.deepest, QStringLiteral("f100000[2,0/0,0]{ac:cycles=4}#255=active=2(0) sleeping=0(0)"));
    QVERIFY(outcome.rewrittenEqual);
    QVERIFY(nonMain);
    QCOMPARE(runtime, 0);
    QVERIFY(orqOnly);
    QCOMPARE(backtraceCounts, QStringLiteral("active=1(1) sleeping=0(0)"));
}

void TestDeepStackTrees::gpuTree()
{
    Outcome outcome;
    runWithSmallStack([&] {
        outcome = walkDeepTree<GpuProfilePSVModelItem>(
            deepTreeText(QStringLiteral("process-hits=\"1\" kernel-hits=\"3\" sync=\"0.5\"")),
            [](const GpuProfilePSVModelItem &item) {
                return QStringLiteral("%1 %2/%3 %4")
                    .arg(item.position().function)
                    .arg(item.processHits())
                    .arg(item.kernelHits())
                    .arg(item.stallReasonCounts().toString());
            });
    });
    QVERIFY2(outcome.read, qPrintable(outcome.error));
    QCOMPARE(outcome.depth, kDepth);
    QCOMPARE(outcome.mergedDepth, kDepth);
    QCOMPARE(outcome.deepest, QStringLiteral("f100000 2/6 sync=1"));
    QVERIFY(outcome.rewrittenEqual);
}

void TestDeepStackTrees::memoryTransferTree()
{
    Outcome outcome;
    runWithSmallStack([&] {
        outcome = walkDeepTree<ScalarMetricsPSVModelItem>(
            deepTreeText(QStringLiteral("library=\"cuda.so\""), metricElement(QStringLiteral("bytes"), QStringLiteral("8"))),
            [](const ScalarMetricsPSVModelItem &item) {
                return QStringLiteral("%1 %2 %3")
                    .arg(item.position().function, item.library())
                    .arg(item.scalarMetricMap().value(QStringLiteral("bytes")).count());
            });
    });
    QVERIFY2(outcome.read, qPrintable(outcome.error));
    QCOMPARE(outcome.depth, kDepth);
    QCOMPARE(outcome.mergedDepth, kDepth);
    QCOMPARE(outcome.deepest, QStringLiteral("f100000 cuda.so 2"));
    QVERIFY(outcome.rewrittenEqual);
}

void TestDeepStackTrees::sampleWindow()
{
    // A sample window whose CPU and GPU trees are that deep is read, copied,
    // merged with another host's copy, written and freed.
    bool read = false;
    QString error;
    int cpuDepth = 0;
    int gpuDepth = 0;
    QString deepest;
    runWithSmallStack([&] {
        QString text = deepTreeText(QStringLiteral("active_cores=\"1\""));
        text.replace(0, int(qstrlen("<tree>")), QStringLiteral("<sample new=\"1\" num_hosts=\"1\">"));
        text.chop(int(qstrlen("</tree>")));
        QString gpu = deepTreeText(QStringLiteral("process-hits=\"1\" kernel-hits=\"1\""));
        gpu.replace(0, int(qstrlen("<tree>")), QStringLiteral("<gpu-profile process-hits=\"1\" kernel-hits=\"1\">"));
        gpu.chop(int(qstrlen("</tree>")));
        text += gpu + QStringLiteral("</gpu-profile></sample>");
        auto sample = std::make_unique<Sample>();
        read = readSample(*sample, text, &error);
        if (!read)
            return;
        auto copy = std::make_unique<Sample>(*sample);
        sample->merge(*copy);
        copy.reset();
        Sample again;
        if (!readSample(again, sample->toXmlString(), &error))
            return;
        const PSVModelItem *last = nullptr;
        cpuDepth = chainDepth(again.cpuTree(), &last);
        deepest = countsText(*static_cast<const OrqPSVModelItem *>(last));
        gpuDepth = chainDepth(again.gpuTree());
    });
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(cpuDepth, kDepth);
    QCOMPARE(gpuDepth, kDepth);
    QCOMPARE(deepest, QStringLiteral("f100000[2,0/0,0]"));
}

CORVETH_TEST_GUILESS_MAIN(TestDeepStackTrees)
#include "tst_deepstacktrees.moc"
