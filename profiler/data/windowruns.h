#pragma once

// A sparse array with one value per sample window, stored as runs of
// consecutive windows. A merged stack-tree node is usually sampled in a few
// stretches of the selection only, so windows outside every run cost nothing:
// they read as the one empty value. Runs never overlap, are ordered by their
// first window and may be adjacent; every run holds at least one value.
// Memory grows with the windows that hold data. A store of one run keeps
// that run in itself, and only a store of two runs or more keeps a run list
// on the heap: most nodes of a tree of many distinct call paths lie in one
// window or two, and the list's block took about 48 bytes a store. A store
// takes 24 bytes: its run's values are a pointer and two 32-bit counts, and
// its window count fills the room beside the run's first window.
//
// A read looks first at the run the last read found and the one after it
// (reads in window order), then guesses the run from the window's place
// between the first and the last window stored and searches outwards from
// the guess, so that runs spread evenly are found in one step and any layout
// in a logarithmic number.
//
// Iteration visits the stored windows in window order and skips the values
// that WindowValueTraits<T>::isNull calls null: by default those whose
// isEmpty() is true when the type has one (maps, lists), none otherwise;
// counts with no hits and empty glyph bins specialise it.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace WindowRunsDetail {
template<typename T, typename = void>
struct HasIsEmpty : std::false_type
{
};
template<typename T>
struct HasIsEmpty<T, std::void_t<decltype(std::declval<const T &>().isEmpty())>> : std::true_type
{
};
// The run a read last found. Only a hint, checked before use, so readers on
// several threads may overwrite each other's; copies take the value.
class RunHint
{
public:
    RunHint() = default;
    RunHint(const RunHint &other) : m_run(other.get()) {}
    RunHint &operator=(const RunHint &other)
    {
        set(other.get());
        return *this;
    }
    int get() const { return m_run.load(std::memory_order_relaxed); }
    void set(int run) const { m_run.store(run, std::memory_order_relaxed); }

private:
    mutable std::atomic<int> m_run{0};
};

// The values of one run: the operations of a std::vector that the runs use,
// with its growth, in 16 bytes (a pointer and two 32-bit counts), so that a
// store that keeps its one run in itself takes 24.
template<typename T>
class RunValues
{
public:
    RunValues() = default;
    RunValues(const RunValues &other) { assignCopy(other); }
    RunValues(RunValues &&other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0u)),
          m_capacity(std::exchange(other.m_capacity, 0u))
    {
    }
    // Into the block held when the values fit, as a std::vector copies.
    RunValues &operator=(const RunValues &other)
    {
        if (this == &other)
            return *this;
        if (other.m_size > m_capacity) {
            release();
            assignCopy(other);
            return *this;
        }
        std::destroy(m_data, m_data + m_size);
        m_size = 0;
        std::uninitialized_copy(other.m_data, other.m_data + other.m_size, m_data);
        m_size = other.m_size;
        return *this;
    }
    RunValues &operator=(RunValues &&other) noexcept
    {
        if (this != &other) {
            release();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0u);
            m_capacity = std::exchange(other.m_capacity, 0u);
        }
        return *this;
    }
    ~RunValues() { release(); }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    T *data() { return m_data; }
    const T *data() const { return m_data; }
    T *begin() { return m_data; }
    T *end() { return m_data + m_size; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }
    T &operator[](std::size_t at) { return m_data[at]; }
    const T &operator[](std::size_t at) const { return m_data[at]; }
    T &front() { return m_data[0]; }
    const T &front() const { return m_data[0]; }

    // Room for exactly `count` values when there is less.
    void reserve(std::size_t count)
    {
        if (count > m_capacity)
            reallocate(count);
    }
    void resize(std::size_t count) { resizeWith(count, [](T *at) { new (at) T(); }); }
    void resize(std::size_t count, const T &value)
    {
        resizeWith(count, [&value](T *at) { new (at) T(value); });
    }
    void push_back(const T &value)
    {
        if (m_size == m_capacity) {
            // Made before the block moves: the value may lie in it.
            T copy(value);
            reallocate(grown(1));
            new (m_data + m_size) T(std::move(copy));
        } else {
            new (m_data + m_size) T(value);
        }
        ++m_size;
    }
    void shrink_to_fit()
    {
        if (m_capacity > m_size)
            reallocate(m_size);
    }

private:
    // A std::vector's room for `more` values beyond the size: the size
    // again, or `more` where that is larger.
    std::size_t grown(std::size_t more) const { return m_size + std::max<std::size_t>(m_size, more); }
    template<typename Make>
    void resizeWith(std::size_t count, Make make)
    {
        if (count <= m_size) {
            std::destroy(m_data + count, m_data + m_size);
            m_size = unsigned(count);
            return;
        }
        if (count > m_capacity)
            reallocate(std::max(grown(count - m_size), count));
        for (; m_size < count; ++m_size)
            make(m_data + m_size);
    }
    void reallocate(std::size_t capacity)
    {
        if (capacity > 0xffffffffu)
            throw std::length_error("WindowRuns: a run of more than 2^32 - 1 windows");
        T *moved = capacity ? static_cast<T *>(::operator new(capacity * sizeof(T))) : nullptr;
        std::uninitialized_move(m_data, m_data + m_size, moved);
        const unsigned size = m_size;
        release();
        m_data = moved;
        m_size = size;
        m_capacity = unsigned(capacity);
    }
    void assignCopy(const RunValues &other)
    {
        if (other.m_size == 0)
            return;
        T *copied = static_cast<T *>(::operator new(other.m_size * sizeof(T)));
        try {
            std::uninitialized_copy(other.m_data, other.m_data + other.m_size, copied);
        } catch (...) {
            ::operator delete(copied);
            throw;
        }
        m_data = copied;
        m_size = other.m_size;
        m_capacity = other.m_size;
    }
    void release() noexcept
    {
        std::destroy(m_data, m_data + m_size);
        ::operator delete(m_data);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    T *m_data = nullptr;
    unsigned m_size = 0;
    unsigned m_capacity = 0;
};
} // namespace WindowRunsDetail

template<typename T>
struct WindowValueTraits
{
    static bool isNull(const T &value)
    {
        if constexpr (WindowRunsDetail::HasIsEmpty<T>::value)
            return value.isEmpty();
        else
            return false;
    }
};

template<typename T>
class WindowRuns
{
public:
    struct WindowRun
    {
        // The word of a store that keeps this run in itself (see
        // WindowRuns::storeWord()): it belongs to the place, so that a copy
        // or a move of a run leaves the target's as it is; 0 in a list.
        unsigned storeWord = 0;
        int firstWindow = 0;
        WindowRunsDetail::RunValues<T> values;

        WindowRun() = default;
        WindowRun(const WindowRun &other) : firstWindow(other.firstWindow), values(other.values) {}
        WindowRun(WindowRun &&other) noexcept : firstWindow(other.firstWindow), values(std::move(other.values)) {}
        WindowRun &operator=(const WindowRun &other)
        {
            firstWindow = other.firstWindow;
            values = other.values;
            return *this;
        }
        WindowRun &operator=(WindowRun &&other) noexcept
        {
            firstWindow = other.firstWindow;
            values = std::move(other.values);
            return *this;
        }

        int size() const { return int(values.size()); }
        int lastWindow() const { return firstWindow + size() - 1; }
        // The run lies wholly before the window.
        bool endsBefore(int window) const { return window >= firstWindow + size(); }
    };

    // The runs in window order, read-only; valid until the store changes.
    class RunList
    {
    public:
        using value_type = WindowRun;
        using const_iterator = const WindowRun *;
        using iterator = const_iterator;

        RunList() = default;
        RunList(const WindowRun *first, int count) : mFirst(first), mCount(count) {}
        const WindowRun *begin() const { return mFirst; }
        const WindowRun *end() const { return mFirst + mCount; }
        int size() const { return mCount; }
        bool empty() const { return mCount == 0; }
        const WindowRun &operator[](int at) const { return mFirst[at]; }
        const WindowRun &front() const { return mFirst[0]; }
        const WindowRun &back() const { return mFirst[mCount - 1]; }

    private:
        const WindowRun *mFirst = nullptr;
        int mCount = 0;
    };

    // A position in the run list; runCount() is the end ("no run").
    using RunPosition = int;

    explicit WindowRuns(int windowCount = 0) : mSingle()
    {
        mSingle.storeWord = unsigned(std::max(windowCount, 0)) << 1;
    }
    WindowRuns(const WindowRuns &other)
    {
        if (other.onHeap()) {
            auto runs = std::make_unique<HeapRuns>(*other.mHeap.runs);
            new (&mHeap) HeapForm{other.storeWord(), 0, runs.release()};
        } else {
            new (&mSingle) WindowRun(other.mSingle);
            mSingle.storeWord = other.storeWord();
        }
    }
    WindowRuns(WindowRuns &&other) noexcept { takeRuns(other); }
    WindowRuns &operator=(const WindowRuns &other)
    {
        if (this == &other)
            return *this;
        // A list over a list, or a run over a run, reuses the blocks held.
        if (onHeap() && other.onHeap()) {
            *mHeap.runs = *other.mHeap.runs;
        } else if (!onHeap() && !other.onHeap() && other.hasRuns()) {
            mSingle = other.mSingle;
        } else {
            WindowRuns copy(other);
            destroyRuns();
            takeRuns(copy);
        }
        setWindowCount(other.windowCount());
        return *this;
    }
    WindowRuns &operator=(WindowRuns &&other) noexcept
    {
        if (this == &other)
            return *this;
        destroyRuns();
        takeRuns(other);
        return *this;
    }
    ~WindowRuns() { destroyRuns(); }

    int windowCount() const { return int(storeWord() >> 1); }
    // The value of every window that no run holds.
    const T &emptyValue() const { return empty(); }
    RunList runs() const { return RunList(runData(), runCount()); }
    int runCount() const { return onHeap() ? int(mHeap.runs->list.size()) : (mSingle.values.empty() ? 0 : 1); }
    bool hasRuns() const { return runCount() > 0; }
    // Windows held by runs (null values included).
    int storedWindowCount() const
    {
        int n = 0;
        for (const WindowRun &run : runs())
            n += run.size();
        return n;
    }

    // Finds the run of a window. On return, when a run holds the window,
    // hint and found are both that run; otherwise found is the first run
    // after the window (or the end) and hint the last run before it (or the
    // end). The hint may be any position on entry; when it starts at or
    // before the window only the runs from it on are searched.
    void findChunk(int window, RunPosition &hint, RunPosition &found) const
    {
        const WindowRun *const runs = runData();
        const int end = runCount();
        int from = 0;
        if (hint >= 0 && hint < end && runs[hint].firstWindow <= window) {
            if (window <= runs[hint].lastWindow()) {
                found = hint;
                return;
            }
            from = hint;
        }
        const WindowRun *const c = std::partition_point(runs + from, runs + end, [window](const WindowRun &run) {
            return run.endsBefore(window);
        });
        const int at = int(c - runs);
        found = at;
        if (at < end && runs[at].firstWindow <= window)
            hint = at;
        else
            hint = at > 0 ? at - 1 : end;
    }

    // The value of a window, the empty value when no run holds it (also for
    // windows outside 0..windowCount-1).
    const T &valueAt(int window) const
    {
        if (!onHeap())
            return singleHolds(window) ? mSingle.values[std::size_t(window - mSingle.firstWindow)] : empty();
        const HeapRuns &heap = *mHeap.runs;
        const int at = runHoldingIn(heap, window);
        if (at < 0)
            return empty();
        const WindowRun &run = heap.list[std::size_t(at)];
        return run.values[std::size_t(window - run.firstWindow)];
    }
    bool isStored(int window) const { return runHolding(window) >= 0; }
    // The value of the one window stored, null unless exactly one is.
    const T *soleValue() const { return !onHeap() && mSingle.values.size() == 1 ? mSingle.values.data() : nullptr; }

    // The position of the run that holds the window, -1 when none does.
    int runHolding(int window) const
    {
        if (!onHeap())
            return singleHolds(window) ? 0 : -1;
        return runHoldingIn(*mHeap.runs, window);
    }
    // The value of a window, created empty when no run holds it. A window
    // one or two past the end of the run before it extends that run (the gap
    // filled with empty values); otherwise a new run starts at the window.
    // extra (below 0 counts as 0) asks for that many more windows at once,
    // up to the next run or the last window. Windows outside
    // 0..windowCount-1 throw std::out_of_range.
    T &at(int window, int extra = -1) { return valueMade(window, extra, 0); }

    // The windows first..last (first <= last) come next, written in window
    // order: the value of first is made as at() makes it, and the run that
    // holds it gets room for the windows up to last at once (up to the next
    // run or the last window), so that writing them moves no value. A run
    // that starts at first gets that room and no more.
    T &reserveAhead(int first, int last)
    {
        T &value = valueMade(first, -1, last - first + 1);
        const int held = runHolding(first);
        WindowRun &run = runData()[std::size_t(held)];
        const int limit = held + 1 < runCount() ? runData()[std::size_t(held + 1)].firstWindow : windowCount();
        const int reach = std::min(last, limit - 1) - run.firstWindow + 1;
        if (reach > int(run.values.capacity())) {
            run.values.reserve(std::size_t(reach));
            return run.values[std::size_t(first - run.firstWindow)];
        }
        return value;
    }

    // Drops every window.
    void clear() { dropRuns(); }
    // Drops the windows at windowCount and above and sets the count; growing
    // only raises the count.
    void resize(int windowCount)
    {
        windowCount = std::max(windowCount, 0);
        if (onHeap()) {
            std::vector<WindowRun> &list = mHeap.runs->list;
            while (!list.empty() && list.back().firstWindow >= windowCount)
                list.pop_back();
            if (list.size() < 2)
                moveListInline();
        } else if (hasRuns() && mSingle.firstWindow >= windowCount) {
            dropRuns();
        }
        if (hasRuns()) {
            WindowRun &run = runData()[runCount() - 1];
            if (run.lastWindow() >= windowCount) {
                run.values.resize(std::size_t(windowCount - run.firstWindow));
                run.values.shrink_to_fit();
            }
        }
        setWindowCount(windowCount);
    }

    // For every stored non-null window of source, applies
    // combiner(target value, source value) to the same window here (created
    // when missing). Windows beyond this array's count are ignored.
    template<typename U, typename Combiner>
    void combine(const WindowRuns<U> &source, Combiner combiner)
    {
        for (auto it = source.begin(); it != source.end(); ++it) {
            if (it.window() >= windowCount())
                break;
            combiner(at(it.window()), *it);
        }
    }

    // Stored non-null values in window order.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;

        const T &operator*() const { return value(); }
        const T *operator->() const { return &value(); }
        const T &value() const { return mRuns[mRun].values[std::size_t(mOffset)]; }
        // The window index of the current value.
        int window() const { return mRuns[mRun].firstWindow + mOffset; }

        const_iterator &operator++()
        {
            step();
            skipNull();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator &other) const
        {
            return mOwner == other.mOwner && mRun == other.mRun && mOffset == other.mOffset;
        }
        bool operator!=(const const_iterator &other) const { return !(*this == other); }

    private:
        friend class WindowRuns;

        const_iterator(const WindowRuns *owner, int run, int offset)
            : mOwner(owner), mRuns(owner->runs()), mRun(run), mOffset(offset)
        {
            normalise();
            skipNull();
        }
        bool atEnd() const { return mRun >= mRuns.size(); }
        // Moves past a run's end to the next run's start.
        void normalise()
        {
            while (!atEnd() && mOffset >= mRuns[mRun].size()) {
                ++mRun;
                mOffset = 0;
            }
            if (atEnd()) {
                mRun = mRuns.size();
                mOffset = 0;
            }
        }
        void step()
        {
            ++mOffset;
            normalise();
        }
        void skipNull()
        {
            while (!atEnd() && WindowValueTraits<T>::isNull(value()))
                step();
        }

        const WindowRuns *mOwner = nullptr;
        // The owner's runs, read while it does not change.
        RunList mRuns;
        int mRun = 0;
        int mOffset = 0;
    };

    const_iterator begin() const { return const_iterator(this, 0, 0); }
    const_iterator end() const { return const_iterator(this, runCount(), 0); }
    // The first stored non-null value whose window is the given one or later.
    const_iterator lowerBound(int window) const
    {
        const WindowRun *const runs = runData();
        const WindowRun *const last = runs + runCount();
        const WindowRun *const c = std::partition_point(runs, last, [window](const WindowRun &run) {
            return run.endsBefore(window);
        });
        if (c == last)
            return end();
        const int offset = std::max(0, window - c->firstWindow);
        return const_iterator(this, int(c - runs), offset);
    }

private:
    // The runs of a store of two or more, and the run the last read found.
    struct HeapRuns
    {
        std::vector<WindowRun> list;
        WindowRunsDetail::RunHint lastFound;
    };
    struct HeapForm
    {
        unsigned storeWord;
        int unused;
        HeapRuns *runs;
    };
    // The run in the store holds the window (never when it holds none).
    bool singleHolds(int window) const
    {
        return window >= mSingle.firstWindow && window - mSingle.firstWindow < mSingle.size();
    }
    // runHolding() over the list on the heap.
    static int runHoldingIn(const HeapRuns &heap, int window)
    {
        const WindowRun *const runs = heap.list.data();
        const int count = int(heap.list.size());
        const WindowRunsDetail::RunHint &lastFound = heap.lastFound;
        const int last = lastFound.get();
        if (last < count) {
            const WindowRun &run = runs[std::size_t(last)];
            if (window >= run.firstWindow) {
                if (window - run.firstWindow < run.size())
                    return last;
                // In the gap after the run, or in the next run.
                if (last + 1 == count)
                    return -1;
                const WindowRun &next = runs[std::size_t(last + 1)];
                if (window < next.firstWindow)
                    return -1;
                if (window - next.firstWindow < next.size()) {
                    lastFound.set(last + 1);
                    return last + 1;
                }
            }
        }
        const int at = firstRunNotBefore(runs, count, window);
        if (at == count || runs[std::size_t(at)].firstWindow > window)
            return -1;
        lastFound.set(at);
        return at;
    }

    // The first run that does not end before the window (runCount() when
    // none): a guess from the window's place between the first and the last
    // stored window, then steps of doubling length away from the guess to
    // bound the answer, then a search by halves within the bound.
    static int firstRunNotBefore(const WindowRun *runs, int count, int window)
    {
        const auto before = [runs, window](int at) { return runs[std::size_t(at)].endsBefore(window); };
        if (count == 0 || !before(0))
            return 0;
        if (before(count - 1))
            return count;
        // Now run 0 ends before the window and the last run does not.
        const long long first = runs[0].firstWindow;
        const long long span = runs[count - 1].lastWindow() - first + 1;
        int guess = int((window - first) * count / span);
        guess = std::min(std::max(guess, 1), count - 1);
        int low = 0;     // ends before the window
        int high = count - 1; // does not
        if (before(guess)) {
            low = guess;
            for (int step = 1; low + step < high; step *= 2) {
                if (!before(low + step)) {
                    high = low + step;
                    break;
                }
                low += step;
            }
        } else {
            high = guess;
            for (int step = 1; high - step > low; step *= 2) {
                if (before(high - step)) {
                    low = high - step;
                    break;
                }
                high -= step;
            }
        }
        // before(low) and !before(high); the answer lies in (low, high].
        while (high - low > 1) {
            const int middle = low + (high - low) / 2;
            if (before(middle))
                low = middle;
            else
                high = middle;
        }
        return high;
    }

    // at() with the room a new run starts with: `room` windows when above 0
    // (up to the next run or the last window), else up to ten.
    T &valueMade(int window, int extra, int room)
    {
        if (window < 0 || window >= windowCount())
            throw std::out_of_range("WindowRuns::at: window " + std::to_string(window) + " outside 0.."
                                    + std::to_string(windowCount() - 1));
        if (extra < 0)
            extra = 0;
        // Writers fill windows in order, so the search starts at the last run.
        WindowRun *const runs = runData();
        const int count = runCount();
        RunPosition hint = count - 1;
        if (hint < 0)
            hint = count;
        RunPosition found = count;
        findChunk(window, hint, found);
        if (hint != count && hint == found)
            return runs[found].values[std::size_t(window - runs[found].firstWindow)];
        const int limit = found < count ? runs[found].firstWindow : windowCount();
        if (hint != count && window < runs[hint].firstWindow + runs[hint].size() + 2)
            return extendRun(runs[hint], window, extra, limit);
        return insertRun(found, window, extra, limit, room);
    }

    T &extendRun(WindowRun &run, int window, int extra, int limit)
    {
        const int newLast = std::min(window + extra, limit - 1);
        const int newSize = newLast - run.firstWindow + 1;
        // Doubling, but never past the windows the run can reach: a run that
        // grows to the last window ends with no spare room to trim.
        if (std::size_t(newSize) > run.values.capacity()) {
            const std::size_t reach = std::size_t(windowCount() - run.firstWindow);
            run.values.reserve(std::max(std::size_t(newSize), std::min(2 * run.values.capacity(), reach)));
        }
        if (newSize == run.size() + 1)
            run.values.push_back(empty());
        else
            run.values.resize(std::size_t(newSize), empty());
        if (run.firstWindow + run.size() >= windowCount())
            run.values.shrink_to_fit();
        return run.values[std::size_t(window - run.firstWindow)];
    }

    T &insertRun(RunPosition before, int window, int extra, int limit, int room)
    {
        if (before > 0)
            runData()[std::size_t(before - 1)].values.shrink_to_fit();
        WindowRun run;
        run.firstWindow = window;
        run.values.reserve(
            std::size_t(room > 0 ? std::min(limit - window, room) : std::min(windowCount() - window, 10)));
        run.values.resize(std::size_t(std::min(extra + 1, limit - window)), empty());
        if (onHeap()) {
            std::vector<WindowRun> &list = mHeap.runs->list;
            const auto inserted = list.insert(list.begin() + before, std::move(run));
            return inserted->values.front();
        }
        if (!hasRuns()) {
            mSingle = std::move(run);
            return mSingle.values.front();
        }
        // The second run: the list moves to the heap.
        auto heap = std::make_unique<HeapRuns>();
        heap->list.reserve(2);
        heap->list.push_back(std::move(mSingle));
        heap->list.insert(heap->list.begin() + before, std::move(run));
        const unsigned word = storeWord();
        mSingle.~WindowRun();
        new (&mHeap) HeapForm{word | OnHeapBit, 0, heap.release()};
        return mHeap.runs->list[std::size_t(before)].values.front();
    }

    // The one empty value of all arrays of the type: a merged tree keeps six
    // arrays in each of its million nodes, most of them without a run.
    static const T &empty()
    {
        static const T value{};
        return value;
    }

    const WindowRun *runData() const { return onHeap() ? mHeap.runs->list.data() : &mSingle; }
    WindowRun *runData() { return onHeap() ? mHeap.runs->list.data() : &mSingle; }

    // The store's word: its window count, shifted, and whether its runs lie
    // on the heap. Both forms of the store begin with it, so that it reads
    // alike through either.
    static constexpr unsigned OnHeapBit = 1;
    unsigned storeWord() const { return mSingle.storeWord; }
    bool onHeap() const { return (storeWord() & OnHeapBit) != 0; }
    void setStoreWord(unsigned word)
    {
        if (onHeap())
            mHeap.storeWord = word;
        else
            mSingle.storeWord = word;
    }
    void setWindowCount(int windowCount)
    {
        setStoreWord((unsigned(windowCount) << 1) | (storeWord() & OnHeapBit));
    }

    // Ends the list or run held and leaves none.
    void destroyRuns() noexcept
    {
        if (onHeap())
            delete mHeap.runs;
        else
            mSingle.~WindowRun();
    }
    // Drops every run, the list's and the run's blocks freed.
    void dropRuns() noexcept
    {
        const unsigned word = storeWord() & ~OnHeapBit;
        destroyRuns();
        new (&mSingle) WindowRun();
        mSingle.storeWord = word;
    }
    // Takes the runs and the window count of other, which is left with no
    // runs and its count; here nothing is held (destroyRuns() or not yet
    // made).
    void takeRuns(WindowRuns &other) noexcept
    {
        if (other.onHeap()) {
            new (&mHeap) HeapForm{other.storeWord(), 0, other.mHeap.runs};
            const unsigned word = other.storeWord() & ~OnHeapBit;
            new (&other.mSingle) WindowRun();
            other.mSingle.storeWord = word;
        } else {
            new (&mSingle) WindowRun(std::move(other.mSingle));
            mSingle.storeWord = other.storeWord();
            other.mSingle = WindowRun();
        }
    }
    // A heap list of one run or none goes back into the store.
    void moveListInline() noexcept
    {
        WindowRun run;
        std::vector<WindowRun> &list = mHeap.runs->list;
        if (!list.empty())
            run = std::move(list.front());
        const unsigned word = storeWord() & ~OnHeapBit;
        delete mHeap.runs;
        new (&mSingle) WindowRun(std::move(run));
        mSingle.storeWord = word;
    }

    // One run in the store itself (none when its values are empty), or, on
    // the heap, a list of two runs or more.
    union {
        WindowRun mSingle;
        HeapForm mHeap;
    };
};
