// Work shared out over the global pool: it never waits for the pool (a full
// pool leaves all of it to the caller, from the GUI thread and from a pool
// task), and a range that throws stops the ranges after it, the first
// failure in order reaching the caller and nothing else left behind.

#include "profiler/data/profile/merged/restructuring.h"
#include "profiler/data/profile/merged/sharedranges.h"
#include "testmain.h"
#include "testsupport.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The global pool at `threads` threads, `blockers` of them held by tasks
// that wait until the fill ends (or until a minute has gone, so that a call
// that waits for the pool fails its test instead of hanging it).
class PoolFill
{
public:
    PoolFill(int threads, int blockers)
        : m_pool(QThreadPool::globalInstance()), m_threads(m_pool->maxThreadCount()), m_blockers(blockers)
    {
        m_pool->setMaxThreadCount(threads);
        for (int i = 0; i < blockers; ++i) {
            m_pool->start([this] {
                m_running.release();
                m_gate.tryAcquire(1, TestSupport::scaledTimeout(60000));
            });
        }
        m_running.acquire(blockers);
    }
    ~PoolFill()
    {
        open();
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_threads);
    }

    // Lets the blocking tasks end.
    void open()
    {
        m_gate.release(m_blockers);
        m_blockers = 0;
    }

private:
    QThreadPool *m_pool;
    int m_threads;
    int m_blockers;
    QSemaphore m_running;
    QSemaphore m_gate;
};

// Items that record the thread each one ran on.
struct Runs
{
    explicit Runs(std::size_t n) : threads(n) {}

    void operator()(std::size_t i) { threads[i].store(QThread::currentThread()); }

    bool allOn(QThread *thread) const
    {
        for (const auto &ran : threads) {
            if (ran.load() != thread)
                return false;
        }
        return true;
    }

    std::vector<std::atomic<QThread *>> threads;
};

void shareOut(std::size_t n, Runs &runs)
{
    SharedRanges::forEach(n, n, 0, [](std::size_t) { return 1; }, [&runs](std::size_t i) { runs(i); });
}

// An exception that counts the objects alive.
struct Failure
{
    explicit Failure(std::size_t item) : item(item) { ++alive; }
    Failure(const Failure &other) : item(other.item) { ++alive; }
    ~Failure() { --alive; }
    std::size_t item;
    static std::atomic<int> alive;
};
std::atomic<int> Failure::alive{0};

} // namespace

class TestSharedRanges : public QObject
{
    Q_OBJECT

private slots:
    void fullPoolLeavesTheWorkToTheCaller();
    void fullPoolFromAPoolTask();
    void firstFailureStopsTheRest();
    void topDownWorkKeepsEachNodeBetweenItsParentAndItsSubtree_data();
    void topDownWorkKeepsEachNodeBetweenItsParentAndItsSubtree();
};

void TestSharedRanges::fullPoolLeavesTheWorkToTheCaller()
{
    const std::size_t n = 1000;
    {
        // Every pool thread busy: the GUI thread does it all, at once.
        PoolFill fill(2, 2);
        Runs runs(n);
        shareOut(n, runs);
        QVERIFY(runs.allOn(QThread::currentThread()));
    }
    // A free pool: every item once, whichever thread.
    PoolFill free(4, 0);
    Runs runs(n);
    shareOut(n, runs);
    for (const auto &ran : runs.threads)
        QVERIFY(ran.load() != nullptr);
}

void TestSharedRanges::fullPoolFromAPoolTask()
{
    // One thread held, the other runs the task that shares work out: the
    // pool is full while it does.
    const std::size_t n = 1000;
    PoolFill fill(2, 1);
    Runs runs(n);
    QThread *taskThread = nullptr;
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        taskThread = QThread::currentThread();
        shareOut(n, runs);
        done.release();
    });
    const bool finished = done.tryAcquire(1, TestSupport::scaledTimeout(30000));
    if (!finished) {
        // Let the blocker go so that the task ends before its state does.
        fill.open();
        done.acquire();
    }
    QVERIFY(finished);
    QVERIFY(runs.allOn(taskThread));
}

void TestSharedRanges::firstFailureStopsTheRest()
{
    const std::size_t n = 1000;
    {
        // On a full pool the ranges (of 125 items on a pool of two) run in
        // order on the caller: item 130 throws, and nothing after it runs.
        PoolFill fill(2, 2);
        std::vector<int> ran(n, 0);
        std::size_t caught = 0;
        try {
            SharedRanges::forEach(n, n, 0, [](std::size_t) { return 1; }, [&ran](std::size_t i) {
                ran[i] = 1;
                if (i == 130 || i == 400 || i == 900)
                    throw Failure(i);
            });
        } catch (const Failure &failure) {
            caught = failure.item;
        }
        QCOMPARE(caught, std::size_t(130));
        QCOMPARE(std::count(ran.begin(), ran.begin() + 131, 1), 131);
        QCOMPARE(std::count(ran.begin() + 131, ran.end(), 1), 0);
    }
    QCOMPARE(Failure::alive.load(), 0);

    // Shared out over free threads, one item in fifty throws: the caller
    // gets the first item's failure, nothing is still running once it has
    // it, and what the other ranges threw is freed.
    PoolFill free(4, 0);
    std::atomic<int> inFlight{0};
    std::atomic<int> afterward{0};
    std::atomic<bool> returned{false};
    std::size_t caught = 0;
    try {
        SharedRanges::forEach(n, n, 0, [](std::size_t) { return 1; }, [&](std::size_t i) {
            if (returned.load())
                ++afterward;
            ++inFlight;
            std::this_thread::yield();
            --inFlight;
            if (i % 50 == 7)
                throw Failure(i);
        });
    } catch (const Failure &failure) {
        caught = failure.item;
        returned.store(true);
        QCOMPARE(inFlight.load(), 0);
    }
    QCOMPARE(caught, std::size_t(7));
    QCOMPARE(afterward.load(), 0);
    QCOMPARE(Failure::alive.load(), 0);
}

void TestSharedRanges::topDownWorkKeepsEachNodeBetweenItsParentAndItsSubtree_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("fanOut");
    QTest::addColumn<int>("levels");
    // Wide enough to share out at every pool size; a chain, worked level by
    // level to its end; a lone node.
    for (const int threads : {1, 2, 4}) {
        QTest::addRow("wide, %d threads", threads) << threads << 6 << 7;
        QTest::addRow("chain, %d threads", threads) << threads << 1 << 3000;
        QTest::addRow("one node, %d threads", threads) << threads << 1 << 1;
    }
}

void TestSharedRanges::topDownWorkKeepsEachNodeBetweenItsParentAndItsSubtree()
{
    QFETCH(int, threads);
    QFETCH(int, fanOut);
    QFETCH(int, levels);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    pool->setMaxThreadCount(threads);
    const auto restore = qScopeGuard([pool, before] { pool->setMaxThreadCount(before); });

    // A complete tree: node i's children are fanOut * i + 1 to fanOut * i + fanOut.
    std::size_t n = 0;
    for (std::size_t width = 1, level = 0; level < std::size_t(levels); ++level, width *= std::size_t(fanOut))
        n += width;
    const auto childrenOf = [n, fanOut](std::size_t i) {
        std::vector<std::size_t> children;
        for (std::size_t k = 1; k <= std::size_t(fanOut) && std::size_t(fanOut) * i + k < n; ++k)
            children.push_back(std::size_t(fanOut) * i + k);
        return children;
    };
    std::vector<std::atomic<int>> steps(n);
    std::vector<std::atomic<int>> dones(n);
    std::atomic<int> faults{0};
    struct Tally
    {
        std::size_t nodes = 0;
        Tally &operator+=(const Tally &other)
        {
            nodes += other.nodes;
            return *this;
        }
    };
    Tally tally;
    int topLevelsDone = 0;
    Restructuring::workTopDown(
        std::size_t(0), tally,
        [&](std::size_t i, std::vector<std::size_t> &next, Tally &counted) {
            ++counted.nodes;
            ++steps[i];
            for (const std::size_t child : childrenOf(i))
                next.push_back(child);
        },
        [&](std::size_t i) {
            // Done once, after its own step and after its whole subtree.
            if (steps[i].load() != 1 || dones[i].load() != 0)
                ++faults;
            for (const std::size_t child : childrenOf(i))
                if (dones[child].load() != 1)
                    ++faults;
            ++dones[i];
        },
        [&](Tally &) {
            // Before any node below the top levels is worked.
            ++topLevelsDone;
            if (std::size_t(std::count_if(steps.begin(), steps.end(), [](const std::atomic<int> &s) { return s > 0; }))
                != tally.nodes)
                ++faults;
        });
    QCOMPARE(topLevelsDone, 1);
    QCOMPARE(faults.load(), 0);
    QCOMPARE(tally.nodes, n);
    for (std::size_t i = 0; i < n; ++i) {
        QCOMPARE(steps[i].load(), 1);
        QCOMPARE(dones[i].load(), 1);
    }
}

CORVETH_TEST_MAIN(TestSharedRanges)
#include "tst_sharedranges.moc"
