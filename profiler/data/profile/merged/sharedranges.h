#pragma once

// Work on the merged trees' nodes shared out over the global thread pool:
// items 0..n-1 cut into ranges of about the same weight, each range worked
// through in order by one thread (the calling thread takes ranges too).
// Work that is too small to share, or a pool of one thread, runs here in
// order. Each item must touch only what is its own.

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

namespace SharedRanges {

// weight(i) is item i's share of totalWeight; nothing is shared below
// sharedFrom. A range that throws stops there; the first range's exception
// (in item order) reaches the caller, as it would have from the loop.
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
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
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
    std::vector<std::exception_ptr> failures(ranges.size());
    QtConcurrent::blockingMap(ranges, [&](const std::pair<std::size_t, std::size_t> &range) {
        try {
            for (std::size_t i = range.first; i < range.second; ++i)
                work(i);
        } catch (...) {
            failures[std::size_t(&range - ranges.data())] = std::current_exception();
        }
    });
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace SharedRanges
