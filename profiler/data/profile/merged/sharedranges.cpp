#include "profiler/data/profile/merged/sharedranges.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>

namespace SharedRanges {

namespace {

// What the caller and its helpers share. The mutex also hands the caller's
// state to a helper (the caller releases it before starting one, the helper
// takes it first) and each helper's results back to the caller, in a way a
// thread checker sees without knowing the pool.
struct Sharing
{
    Sharing(const std::vector<Range> &ranges, const std::function<void(std::size_t, std::size_t)> &work)
        : ranges(ranges), work(work)
    {
    }

    const std::vector<Range> &ranges;
    const std::function<void(std::size_t, std::size_t)> &work;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};

    std::mutex mutex;
    std::condition_variable helperEnded;
    int helpersRunning = 0;
    std::exception_ptr failure;
    std::size_t failedRange = std::numeric_limits<std::size_t>::max();
};

void fail(Sharing &sharing, std::size_t range, std::exception_ptr exception)
{
    std::lock_guard<std::mutex> lock(sharing.mutex);
    // The first range in order that threw is the one the loop would have
    // met first: every range before it was taken before it, and a range
    // once taken is worked to its end.
    if (range < sharing.failedRange) {
        sharing.failedRange = range;
        sharing.failure = std::move(exception);
    }
    sharing.failed.store(true, std::memory_order_release);
}

void takeRanges(Sharing &sharing)
{
    const std::size_t count = sharing.ranges.size();
    while (!sharing.failed.load(std::memory_order_acquire)) {
        const std::size_t range = sharing.next.fetch_add(1, std::memory_order_relaxed);
        if (range >= count)
            return;
        try {
            sharing.work(sharing.ranges[range].first, sharing.ranges[range].second);
        } catch (...) {
            fail(sharing, range, std::current_exception());
        }
    }
}

void helpOut(Sharing &sharing)
{
    {
        std::lock_guard<std::mutex> lock(sharing.mutex);
    }
    takeRanges(sharing);
    // Notified under the lock: the caller cannot end the wait, and free the
    // shared state, before this thread has let go of it.
    std::lock_guard<std::mutex> lock(sharing.mutex);
    --sharing.helpersRunning;
    sharing.helperEnded.notify_all();
}

// Starts helpers while the pool has a free thread for one; a helper that
// cannot start at once is not waited for.
void startHelpers(Sharing &sharing, int helpers)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int wanted = int(std::min<std::size_t>(std::size_t(std::max(helpers, 0)), sharing.ranges.size() - 1));
    for (int h = 0; h < wanted; ++h) {
        {
            std::lock_guard<std::mutex> lock(sharing.mutex);
            ++sharing.helpersRunning;
        }
        bool started = false;
        try {
            started = pool->tryStart([&sharing] { helpOut(sharing); });
        } catch (...) {
            // No memory for the task: the caller works on alone.
        }
        if (!started) {
            std::lock_guard<std::mutex> lock(sharing.mutex);
            --sharing.helpersRunning;
            return;
        }
    }
}

} // namespace

void workThrough(const std::vector<Range> &ranges, int helpers,
                 const std::function<void(std::size_t, std::size_t)> &work)
{
    if (ranges.empty())
        return;
    Sharing sharing(ranges, work);
    startHelpers(sharing, helpers);
    takeRanges(sharing);
    std::unique_lock<std::mutex> lock(sharing.mutex);
    sharing.helperEnded.wait(lock, [&sharing] { return sharing.helpersRunning == 0; });
    if (sharing.failure) {
        std::exception_ptr failure = std::move(sharing.failure);
        lock.unlock();
        std::rethrow_exception(failure);
    }
}

} // namespace SharedRanges
