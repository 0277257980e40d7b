#pragma once

// Work on the merged trees' nodes shared out over the global thread pool:
// items 0..n-1 cut into ranges of about the same weight, each range worked
// through in order by one thread. The calling thread takes ranges too, and
// only pool threads that are free at once help it: nothing is queued behind
// other work, so a call never waits for the pool, from the GUI thread or
// from a pool task, however busy the pool is. Work that is too small to
// share, or a pool of one thread, runs here in order. Each item must touch
// only what is its own.

#include <QThreadPool>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace SharedRanges {

using Range = std::pair<std::size_t, std::size_t>;

// Runs work(from, to) once for each of `ranges`, on this thread and on at
// most helpers pool threads that tryStart finds free. Once a range throws,
// no range is started any more; the ranges started before it end, and the
// exception of the first range in order that threw is rethrown here (what
// the others threw is dropped).
void workThrough(const std::vector<Range> &ranges, int helpers,
                 const std::function<void(std::size_t from, std::size_t to)> &work);

// weight(i) is item i's share of totalWeight; nothing is shared below
// sharedFrom. A range that throws stops there and no further range starts;
// the exception of the first item in order that threw reaches the caller,
// as it would have from the loop.
template<typename Weight, typename Work>
void forEach(std::size_t n, std::size_t totalWeight, std::size_t sharedFrom, Weight weight, Work work)
{
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    if (totalWeight < sharedFrom || threads < 2 || n < 2) {
        for (std::size_t i = 0; i < n; ++i)
            work(i);
        return;
    }
    const std::size_t perRange = std::max<std::size_t>(totalWeight / (std::size_t(threads) * 4), 1);
    std::vector<Range> ranges;
    std::size_t from = 0;
    std::size_t held = 0;
    for (std::size_t i = 0; i < n; ++i) {
        held += std::size_t(weight(i));
        if (held >= perRange) {
            ranges.emplace_back(from, i + 1);
            from = i + 1;
            held = 0;
        }
    }
    if (from < n)
        ranges.emplace_back(from, n);
    workThrough(ranges, threads - 1, [&work](std::size_t first, std::size_t end) {
        for (std::size_t i = first; i < end; ++i)
            work(i);
    });
}

} // namespace SharedRanges
