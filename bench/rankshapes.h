#pragma once

// What the process-set and process-map benchmarks share: the rank patterns
// they run on, a stop watch that sums the time of ours and of the bare
// baseline separately, and a count of the heap bytes a container holds.
//
// Include this from the one source file of a benchmark only: it replaces the
// global allocation functions so that live heap bytes can be counted.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <random>
#include <utility>
#include <vector>

namespace rankshapes {

// Half-open ranges [first, second), sorted, disjoint and not touching: what a
// bare baseline holds in a plain vector.
using Ranges = std::vector<std::pair<int, int>>;

enum Shape { Contiguous = 0, EveryOther = 1, Random = 2 };

inline const char *shapeName(int shape)
{
    switch (shape) {
    case Contiguous:
        return "contiguous";
    case EveryOther:
        return "every other rank";
    default:
        return "random";
    }
}

// The members of a job of `ranks` processes whose ranks start at `offset`:
// all of them, the even ones, or each one with probability 1/2 (seeded, so
// every run sees the same sets).
inline std::vector<int> members(int shape, int ranks, int offset, unsigned seed)
{
    std::vector<int> out;
    std::mt19937 random(seed);
    for (int i = 0; i < ranks; ++i) {
        const int rank = offset + i;
        if (shape == Contiguous || (shape == EveryOther && rank % 2 == 0)
            || (shape == Random && (random() & 1u)))
            out.push_back(rank);
    }
    return out;
}

inline Ranges rangesOf(const std::vector<int> &sortedMembers)
{
    Ranges out;
    for (int m : sortedMembers) {
        if (!out.empty() && out.back().second == m)
            ++out.back().second;
        else
            out.emplace_back(m, m + 1);
    }
    return out;
}

// The two operands of the set operations: the shape over [0, ranks) and the
// same shape over [ranks / 2, ranks * 3 / 2), so that half of each overlaps
// the other.
inline Ranges operandA(int shape, int ranks)
{
    return rangesOf(members(shape, ranks, 0, 11));
}

inline Ranges operandB(int shape, int ranks)
{
    return rangesOf(members(shape, ranks, ranks / 2, 23));
}

// Sizes and shapes every benchmark of this kind runs at.
inline void shapesAndSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"shape", "ranks"});
    b->ArgsProduct({{Contiguous, EveryOther, Random}, {1000, 10000, 100000, 1000000}});
}

// How many times one timed block repeats an operation: enough for a block of
// `work` (one run of our road) to last 200 microseconds, so that reading the
// clock costs little beside it.
template <typename Work>
int repeatsFor(Work &&work)
{
    for (int n = 1;; n *= 2) {
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (seconds >= 200e-6 || n >= (1 << 20))
            return n;
    }
}

// Sums the processor time of this thread between start() and stop(), so that
// time the thread spends waiting for a processor on a busy machine counts for
// neither road.
class StopWatch
{
public:
    void start() { m_started = now(); }
    // Adds the time since start() and returns it in seconds.
    double stop()
    {
        const double s = now() - m_started;
        m_total += s;
        return s;
    }
    double total() const { return m_total; }

private:
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    double m_started = 0;
    double m_total = 0;
};

// Reports the ratio ours / baseline and the time of one operation of each
// (an iteration runs `operations` of them on each road).
inline void report(benchmark::State &state, const StopWatch &ours, const StopWatch &bare, int shape,
                   int operations)
{
    state.counters["ratio"] = bare.total() > 0 ? ours.total() / bare.total() : 0;
    const double done = double(state.iterations()) * operations;
    if (done > 0) {
        state.counters["ns_per_op"] = ours.total() * 1e9 / done;
        state.counters["bare_ns_per_op"] = bare.total() * 1e9 / done;
    }
    state.SetLabel(shapeName(shape));
}

// ---------------------------------------------------------- heap bytes

inline std::atomic<long long> &liveHeapBytes()
{
    static std::atomic<long long> bytes{0};
    return bytes;
}

// Heap bytes allocated with operator new and not yet freed.
inline long long heapBytesNow()
{
    return liveHeapBytes().load(std::memory_order_relaxed);
}

} // namespace rankshapes

// Each block carries its size in front, so that the deallocation can take it
// off the count whatever form of operator delete is called.
namespace rankshapes_detail {
constexpr std::size_t Header = alignof(std::max_align_t);

inline void *allocate(std::size_t size)
{
    void *block = std::malloc(size + Header);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t *>(block) = size;
    rankshapes::liveHeapBytes().fetch_add((long long)size, std::memory_order_relaxed);
    return static_cast<char *>(block) + Header;
}

inline void release(void *p)
{
    if (!p)
        return;
    void *block = static_cast<char *>(p) - Header;
    rankshapes::liveHeapBytes().fetch_sub((long long)*static_cast<std::size_t *>(block),
                                          std::memory_order_relaxed);
    std::free(block);
}
} // namespace rankshapes_detail

void *operator new(std::size_t size)
{
    return rankshapes_detail::allocate(size);
}
void *operator new[](std::size_t size)
{
    return rankshapes_detail::allocate(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return rankshapes_detail::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return rankshapes_detail::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void *p) noexcept
{
    rankshapes_detail::release(p);
}
void operator delete[](void *p) noexcept
{
    rankshapes_detail::release(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    rankshapes_detail::release(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    rankshapes_detail::release(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    rankshapes_detail::release(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    rankshapes_detail::release(p);
}
