#include "platform/fibre.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <pthread.h>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define CORVETH_FIBRE_VALGRIND 1
#endif

namespace Fibre {

struct Handle
{
    boost::context::fiber context; // the suspended fibre; empty while it runs
    Entry entry = nullptr;
    void *data = nullptr;
    void *stackBase = nullptr;
    std::size_t stackSize = 0;
    bool threadFibre = false;
};

namespace {

thread_local Handle *tCurrent = nullptr;

// Guarded stacks that record their limits in the handle.
class RecordingStack
{
public:
    RecordingStack(Handle *handle, std::size_t size) : m_handle(handle), m_stack(size) {}

    boost::context::stack_context allocate()
    {
        boost::context::stack_context sctx = m_stack.allocate();
        // The lowest page is the guard page; the usable stack lies above it.
        const std::size_t guard = boost::context::stack_traits::page_size();
        m_handle->stackSize = sctx.size - guard;
        m_handle->stackBase = static_cast<char *>(sctx.sp) - m_handle->stackSize;
#ifdef CORVETH_FIBRE_VALGRIND
        // Lets memory checkers follow the switches onto this stack.
        m_valgrindId = VALGRIND_STACK_REGISTER(m_handle->stackBase, sctx.sp);
#endif
        return sctx;
    }

    void deallocate(boost::context::stack_context &sctx) noexcept
    {
#ifdef CORVETH_FIBRE_VALGRIND
        VALGRIND_STACK_DEREGISTER(m_valgrindId);
#endif
        m_stack.deallocate(sctx);
    }

private:
    Handle *m_handle;
    boost::context::protected_fixedsize_stack m_stack;
    unsigned m_valgrindId = 0;
};

bool threadStack(void **base, std::size_t *size)
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return false;
    void *addr = nullptr;
    std::size_t length = 0;
    const bool ok = pthread_attr_getstack(&attr, &addr, &length) == 0;
    pthread_attr_destroy(&attr);
    if (!ok)
        return false;
    *base = addr;
    *size = length;
    return true;
}

} // namespace

Handle *fromThread()
{
    auto *handle = new Handle;
    handle->threadFibre = true;
    threadStack(&handle->stackBase, &handle->stackSize);
    if (!tCurrent)
        tCurrent = handle;
    return handle;
}

Handle *create(std::size_t stackSize, Entry entry, void *data)
{
    auto *handle = new Handle;
    handle->entry = entry;
    handle->data = data;
    try {
        handle->context = boost::context::fiber(
            std::allocator_arg, RecordingStack(handle, stackSize),
            [handle](boost::context::fiber &&caller) -> boost::context::fiber {
                // The switch that started this fibre has stored its caller.
                handle->entry(handle->data);
                return std::move(caller);
            });
    } catch (...) {
        delete handle;
        return nullptr;
    }
    return handle;
}

Handle *current()
{
    return tCurrent;
}

void switchTo(Handle *from, Handle *to)
{
    tCurrent = to;
    boost::context::fiber back = std::move(to->context).resume_with(
        [from](boost::context::fiber &&caller) -> boost::context::fiber {
            from->context = std::move(caller);
            return boost::context::fiber();
        });
    // Resumed: whoever switched here stored its own fibre the same way.
    tCurrent = from;
    (void)back;
}

void destroy(Handle *fibre)
{
    if (!fibre)
        return;
    if (fibre->threadFibre) {
        if (tCurrent == fibre)
            tCurrent = nullptr;
        delete fibre;
        return;
    }
    // Destroying a suspended boost fibre unwinds its stack on that stack;
    // for that while the running fibre is the one being unwound.
    Handle *running = tCurrent;
    tCurrent = fibre;
    fibre->context = boost::context::fiber();
    tCurrent = running;
    delete fibre;
}

bool stackLimits(const Handle *fibre, void **base, std::size_t *size)
{
    if (!fibre || !fibre->stackBase)
        return false;
    *base = fibre->stackBase;
    *size = fibre->stackSize;
    return true;
}

} // namespace Fibre
