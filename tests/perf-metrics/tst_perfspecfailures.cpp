// A parse that meets a failure other than a syntax error (here: memory
// that cannot be allocated, at every allocation of a parse in turn) ends
// with -1 and the text that says so, never with the end of the program.

#include "profiler/data/perfmetricsspec.h"
#include "testmain.h"

#include <QTest>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// -1: allocations succeed; n >= 0: the allocation after n more fails.
std::atomic<long> failingAllocation{-1};

void *allocate(std::size_t size)
{
    if (failingAllocation.load() >= 0 && failingAllocation.fetch_sub(1) == 0)
        throw std::bad_alloc();
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

} // namespace

// Every form of new and delete of this program (the whole test folder's)
// goes to malloc and free, so that each allocation is freed as it was made.
void *operator new(std::size_t size)
{
    return allocate(size);
}

void *operator new[](std::size_t size)
{
    return allocate(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}

class PerfSpecFailuresTest : public QObject
{
    Q_OBJECT

private slots:
    void everyAllocationFailureEndsTheParseOnly()
    {
        const std::string text = "[target='myhost-cpu-with-a-long-name']\n"
                                 "some_long_event_name{0x3c/0x1,raw}[report(max,mean,lines)];cycles";
        PerfMetricsSpec spec;
        int failures = 0;
        for (long allocation = 0;; ++allocation) {
            failingAllocation = allocation;
            const int result = spec.parse(text);
            const bool failed = failingAllocation.exchange(-1) == -1;
            if (!failed) {
                QCOMPARE(result, 0);
                break;
            }
            ++failures;
            QCOMPARE(result, -1);
            const std::string &message = spec.errorMessage();
            QVERIFY2(message.rfind("Exception when parsing ", 0) == 0, message.c_str());
            const std::string tail = " :\n    " + text + "\n";
            QVERIFY2(message.size() > tail.size() && message.compare(message.size() - tail.size(), tail.size(), tail) == 0,
                     message.c_str());
        }
        QVERIFY(failures > 5);
        QCOMPARE(spec.events().size(), size_t(2));
    }
};

CORVETH_TEST_APPLESS_MAIN(PerfSpecFailuresTest)
#include "tst_perfspecfailures.moc"
