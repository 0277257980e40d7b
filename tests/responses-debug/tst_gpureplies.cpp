// GPU replies: the focus change of one GPU thread, kernel progress and
// kernel dimensions read through the reply factory, merged across
// processes and written back; the slot and thread-id helpers.

#include "debugfixtures.h"
#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/kernelprogressresponse.h"
#include "protocol/replies/setgputhreadresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "testmain.h"

#include <QTest>

using namespace DebugFixtures;

namespace GpuRepliesTest {

typedef QExplicitlySharedDataPointer<SetGpuThreadResponse> SetThreadPtr;

// Builds one process's answer and reads it through the factory. The first two arg() calls fill %1
// and %2, the last fills the remaining three at once. The kernel and error attributes are written
// even when empty, and an empty idx leaves the answer without a thread. The texts are not escaped,
// so they must already be valid XML.
SetThreadPtr answer(int validProcess, bool changed, const char *kernel = "", const char *error = "",
                    const char *idx = "")
{
    return fromText<SetGpuThreadResponse>(
        QStringLiteral("<response name=\"set cuda thread\" valid_proc=\"%1\" changed_on_current_proc=\"%2\" "
                       "kernel=\"%3\" error=\"%4\">%5</response>")
            .arg(validProcess)
            .arg(changed ? "yes" : "no")
            .arg(QLatin1String(kernel), QLatin1String(error), QLatin1String(idx)));
}

// Indices are compared as text, so a failed QCOMPARE prints both of them.
QString idxText(const GpuThreadIdx &idx)
{
    return idx.toString();
}

} // namespace GpuRepliesTest

using namespace GpuRepliesTest;

class TestGpuReplies : public QObject
{
    Q_OBJECT

private slots:
    void readSetThread();
    void mergeSetThread_data();
    void mergeSetThread();
    void mergeWithoutValidProcess();
    void kernelProgress();
    void kernelDimensions();
    void slotStarts();
    void threadInSlot();
    void threadIds();
};

void TestGpuReplies::readSetThread()
{
    SetThreadPtr reply = fromDebugFixture<SetGpuThreadResponse>("set_cuda_thread.xml");
    QVERIFY(reply && !reply->isEmpty());
    QCOMPARE(reply->validProcess(), 2);
    QVERIFY(reply->changedOnCurrentProcess());
    QCOMPARE(reply->kernel(), QStringLiteral("saxpy"));
    // Reading stops at the first element that is not "idx".
    QCOMPARE(idxText(reply->thread()), GpuThreadIdx(1, 0, 0, 31, 0, 0).toString());
    SetThreadPtr again = roundTrip(*reply);
    QCOMPARE(again->validProcess(), 2);
    QVERIFY(again->changedOnCurrentProcess());
    QCOMPARE(idxText(again->thread()), idxText(reply->thread()));
    QCOMPARE(again->processes().toString(), QStringLiteral("2"));

    // A reply with no attributes and no children is still accepted. Its valid process reads as 0,
    // which is also a possible rank, so 0 does not prove that the attribute was there.
    SetThreadPtr bare = fromText<SetGpuThreadResponse>(QStringLiteral("<response name=\"set cuda thread\"/>"));
    QVERIFY(bare && !bare->isEmpty());
    QCOMPARE(bare->validProcess(), 0);
    QVERIFY(!bare->thread().isValid());
}

// Position i of both lists describes the answer of process i, so the two must have the same
// length. In the first row 3 replaces -6 and then 5, which reports a change, replaces 3. In the
// second row 5 has reported a change, so the later 3 does not displace it. In the third row
// neither has, and the later 4 replaces 3.
void TestGpuReplies::mergeSetThread_data()
{
    QTest::addColumn<QList<int>>("valid");
    QTest::addColumn<QList<bool>>("changed");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("expectedChanged");
    QTest::newRow("changed one wins") << QList<int>{-6, 3, 5} << QList<bool>{false, false, true} << 5 << true;
    QTest::newRow("changed one stays") << QList<int>{5, 3} << QList<bool>{true, false} << 5 << true;
    QTest::newRow("later finder") << QList<int>{3, 4} << QList<bool>{false, false} << 4 << false;
}

void TestGpuReplies::mergeSetThread()
{
    QFETCH(QList<int>, valid);
    QFETCH(QList<bool>, changed);
    QFETCH(int, expected);
    QFETCH(bool, expectedChanged);
    SetGpuThreadResponse merged;
    for (int i = 0; i < valid.size(); ++i) {
        SetThreadPtr part = answer(valid.at(i), changed.at(i));
        // Each part needs a process number of its own: the merged reply gathers them in a set, and
        // the size check below would count equal numbers once.
        part->setProcess(i);
        QVERIFY(merged.merge(nullptr, part.data()));
    }
    QCOMPARE(merged.validProcess(), expected);
    QCOMPARE(merged.changedOnCurrentProcess(), expectedChanged);
    QCOMPARE(merged.processes().size(), valid.size());
}

// With -6 in all three answers, each field is filled by the first answer that has something for
// it: the error comes from the first, the kernel and the thread from the second, whose own error
// comes too late. The third changes nothing.
void TestGpuReplies::mergeWithoutValidProcess()
{
    SetGpuThreadResponse merged;
    SetThreadPtr first = answer(-6, false, "", "not here");
    SetThreadPtr second = answer(-6, false, "saxpy", "gone", "<idx bx=\"0\" by=\"0\" bz=\"0\" tx=\"1\" ty=\"0\" tz=\"0\"/>");
    SetThreadPtr third = answer(-6, false, "other", "", "<idx bx=\"1\" by=\"0\" bz=\"0\" tx=\"2\" ty=\"0\" tz=\"0\"/>");
    QVERIFY(merged.merge(nullptr, first.data()));
    QVERIFY(merged.merge(nullptr, second.data()));
    QVERIFY(merged.merge(nullptr, third.data()));
    QCOMPARE(merged.validProcess(), -6);
    QCOMPARE(merged.kernel(), QStringLiteral("saxpy"));
    QCOMPARE(merged.error(), QStringLiteral("not here"));
    QCOMPARE(idxText(merged.thread()), GpuThreadIdx(0, 0, 0, 1, 0, 0).toString());

    // The expected warning has to be announced before the call that logs it; if it does not
    // appear, the test fails.
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!merged.merge(nullptr, nullptr));
}

void TestGpuReplies::kernelProgress()
{
    typedef QExplicitlySharedDataPointer<KernelProgressResponse> ProgressPtr;
    ProgressPtr first = fromDebugFixture<KernelProgressResponse>("kernel_progress_rank0.xml");
    ProgressPtr second = fromDebugFixture<KernelProgressResponse>("kernel_progress_rank1.xml");
    QVERIFY(first && second && !first->isEmpty());
    // A later element of the same kernel replaces the earlier one.
    QCOMPARE(first->kernels().value("saxpy").toString(), QStringLiteral("0-9=1"));
    // Counts are added slot by slot. Rank 0 has one process in slots 0-9 and rank 1 adds one in
    // slots 5-14, so the shared slots 5-9 reach 2 and the others stay at 1.
    QVERIFY(first->merge(nullptr, second.data()));
    QCOMPARE(first->kernels().value("saxpy").toString(), IntProcessMap(QStringLiteral("0-4=1,5-9=2,10-14=1")).toString());
    QCOMPARE(first->kernels().value("reduce").toString(), QStringLiteral("100=4"));
    QCOMPARE(first->processes().toString(), QStringLiteral("0-1"));
    ProgressPtr again = roundTrip(*first);
    QCOMPARE(again->kernels().keys(), first->kernels().keys());
    QCOMPARE(again->kernels().value("saxpy").toString(), first->kernels().value("saxpy").toString());

    // The kernel behind the foreign element is not read, yet the reply counts as valid. An empty
    // kernel list is thus no sign of a failed reading.
    ProgressPtr other = fromText<KernelProgressResponse>(
        QStringLiteral("<response name=\"kernel progress\"><state/><kernel name=\"k\" progress=\"1=1\"/></response>"));
    QVERIFY(other && !other->isEmpty());
    QVERIFY(other->kernels().isEmpty());
}

void TestGpuReplies::kernelDimensions()
{
    typedef QExplicitlySharedDataPointer<MaxKernelDimensionsResponse> DimensionsPtr;
    DimensionsPtr first = fromDebugFixture<MaxKernelDimensionsResponse>("max_kernel_dimensions_rank0.xml");
    DimensionsPtr second = fromDebugFixture<MaxKernelDimensionsResponse>("max_kernel_dimensions_rank1.xml");
    QVERIFY(first && second);
    // Rank 0 is merged into rank 1 here, the reverse of kernelProgress(), so the receiver already
    // holds the values of the higher rank.
    QVERIFY(second->merge(nullptr, first.data()));
    QCOMPARE(idxText(second->kernels().value("saxpy")), GpuThreadIdx(8, 1, 1, 128, 1, 1).toString());
    QCOMPARE(idxText(second->kernels().value("only0")), GpuThreadIdx(2, 2, 1, 32, 1, 1).toString());
    DimensionsPtr again = roundTrip(*second);
    QCOMPARE(idxText(again->kernels().value("saxpy")), idxText(second->kernels().value("saxpy")));
    QCOMPARE(again->kernels().size(), 2);
}

void TestGpuReplies::slotStarts()
{
    // Two blocks of 500 threads make 1000 threads for 1000 slots, so slot n starts at thread n.
    // Slot 999 is thread 999 = 1 * 500 + 499, that is block 1, thread 499.
    const GpuThreadIdx dimensions(2, 1, 1, 500, 1, 1);
    QCOMPARE(idxText(kernelProgressSlotStart(7, dimensions)), GpuThreadIdx(0, 0, 0, 7, 0, 0).toString());
    QCOMPARE(idxText(kernelProgressSlotStart(999, dimensions)), GpuThreadIdx(1, 0, 0, 499, 0, 0).toString());
    QCOMPARE(idxText(kernelProgressSlotStart(0, dimensions)), GpuThreadIdx(0, 0, 0, 0, 0, 0).toString());
    // A grid of millions of threads: slot × total does not overflow.
    const GpuThreadIdx large(65535, 1, 1, 1024, 1, 1);
    const GpuThreadIdx start = kernelProgressSlotStart(999, large);
    QVERIFY(start.isValid());
    // The product is 67,040,732,160, far beyond 32 bits, and the start is 67,040,732 after the
    // division cuts the fraction. The cast on the first factor makes the whole multiplication run
    // in 64 bits.
    QCOMPARE(start.linearIndex(large), qint64(999) * 65535 * 1024 / 1000);
}

void TestGpuReplies::threadInSlot()
{
    // One process thread whose GPU threads are x 5-7 and x 9 of block 0.
    QExplicitlySharedDataPointer<ThreadsResponse> reply = fromDebugFixture<ThreadsResponse>("threads_gpu_slots.xml");
    // The checks run from left to right and QVERIFY leaves the test on failure, so at(0) is not
    // reached on an empty list and the pointer is known to be set before it is dereferenced below.
    QVERIFY(reply && reply->count() == 1 && reply->at(0)->gpuThreads());
    // This refers to data owned by the reply, so the reply must stay in scope for as long as it is
    // used.
    const GpuThreadsResponse &threads = *reply->at(0)->gpuThreads();
    const GpuThreadIdx dimensions = threads.dimensions();
    const auto x = [](int thread) { return GpuThreadIdx(0, 0, 0, thread, 0, 0).toString(); };
    // The slot's first thread, its last (the next slot's start), or a
    // range's first or last thread inside the slot.
    QCOMPARE(idxText(gpuThreadInProgressSlot(7, dimensions, threads)), x(7));
    QCOMPARE(idxText(gpuThreadInProgressSlot(6, dimensions, threads)), x(6));
    // Thread 4 is in neither range, but thread 5, where the next slot starts, still counts as the
    // last of this slot.
    QCOMPARE(idxText(gpuThreadInProgressSlot(4, dimensions, threads)), x(5));
    QCOMPARE(idxText(gpuThreadInProgressSlot(9, dimensions, threads)), x(9));
    QCOMPARE(idxText(gpuThreadInProgressSlot(8, dimensions, threads)), x(9));
    // No thread lies in or at the end of this slot, which is reported as an invalid index, so
    // callers have to test isValid() first.
    QVERIFY(!gpuThreadInProgressSlot(20, dimensions, threads).isValid());
}

// Ids from 10000 upwards carry the kernel index as the remainder: 10003 - 10000 = 3. A smaller id
// such as 42 logs a warning and comes back unchanged, so the return value alone does not show that
// it was unsuitable.
void TestGpuReplies::threadIds()
{
    QCOMPARE(kernelIndexFromThreadId(10003), 3);
    QCOMPARE(kernelIndexFromThreadId(10000), 0);
    QTest::ignoreMessage(QtWarningMsg, "Invalid thread gid: 42");
    QCOMPARE(kernelIndexFromThreadId(42), 42);
}

CORVETH_TEST_GUILESS_MAIN(TestGpuReplies)
#include "tst_gpureplies.moc"
