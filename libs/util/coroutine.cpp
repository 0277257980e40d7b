/*
 * Runs coroutines by switching between fibres on one thread, with a thread-local state naming the
 * one that runs now. cont() records its caller as the resumer, makes the target current and
 * switches to it; yieldHelper() undoes this and switches back, so nested resumes unwind like
 * calls. If A resumes B and B resumes C, a yield in C returns to B. The signal helper, wait
 * condition and mutex are built on this pair, so waking a waiter runs it at once, inside the
 * waking call.
 */
#include "libs/util/coroutine.h"

#include "platform/fibre.h"

#include <QThreadStorage>

namespace {

const int kDefaultStackSize = 0x100000;

// The coroutines of one thread: the one running and the thread's root.
struct ThreadState
{
    Coroutine *current = nullptr;
    Coroutine *root = nullptr;

    ~ThreadState()
    {
        // Both fields are cleared before the delete, so that nothing reached through this state
        // sees the root while it is being destroyed.
        Coroutine *r = root;
        root = nullptr;
        current = nullptr;
        delete r;
    }
};

// QThreadStorage deletes the state when its thread ends, and the root coroutine goes with it.
QThreadStorage<ThreadState *> sThreadState;

// Unlike currentCoroutine(), this never creates a root, so a destructor can ask without starting
// one.
ThreadState *existingState()
{
    return sThreadState.hasLocalData() ? sThreadState.localData() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- Coroutine

Coroutine::Coroutine(QObject *parent)
    : QObject(parent)
{
    // Gives the thread its root before a coroutine can be resumed on it.
    currentCoroutine();
}

Coroutine::~Coroutine()
{
    if (m_fibre) {
        if (m_threadFibre) {
            Fibre::destroy(m_fibre);
        } else {
            // Unwinding a suspended stack runs the destructors of the
            // objects on it; they see this coroutine as the current one.
            ThreadState *state = existingState();
            Coroutine *previous = state ? state->current : nullptr;
            if (state)
                state->current = this;
            Fibre::destroy(m_fibre);
            if (state)
                state->current = previous;
        }
        m_fibre = nullptr;
    }
    freeStack();
}

Coroutine *Coroutine::currentCoroutine()
{
    if (sThreadState.hasLocalData())
        return sThreadState.localData()->current;

    auto *state = new ThreadState;
    // Must be stored before the root is constructed: the Coroutine constructor calls this function
    // again and would otherwise recurse without end.
    sThreadState.setLocalData(state);
    auto *root = new Coroutine; // finds the state and returns at once
    state->current = root;
    state->root = root;
    root->m_status = Running;
    root->m_fibre = Fibre::fromThread();
    root->m_threadFibre = true;
    root->initializeStackLimits();
    return root;
}

bool Coroutine::isRootCoroutine() const
{
    return m_threadFibre;
}

Coroutine::Status Coroutine::status() const
{
    return m_status;
}

bool Coroutine::autoDelete() const
{
    return m_autoDelete;
}

void Coroutine::setAutoDelete(bool autoDelete)
{
    m_autoDelete = autoDelete;
}

// Allowed only before the first run. A second call then replaces the earlier stack, and a size of
// zero or less selects the default.
void Coroutine::createStack(int size)
{
    if (m_threadFibre || m_status != NotStarted) {
        qWarning("Coroutine::createStack: the coroutine has already run");
        return;
    }
    if (m_fibre)
        Fibre::destroy(m_fibre);
    m_fibre = Fibre::create(std::size_t(size > 0 ? size : kDefaultStackSize), &Coroutine::entryPoint, this);
    if (!m_fibre) {
        qWarning("Coroutine::createStack: could not make a stack of %d bytes", size);
        // A null stack pointer marks the stack as absent, so a later cont() tries again with the
        // default size.
        m_stackBase = m_stackTop = m_stackPointer = nullptr;
        m_stackSize = 0;
        return;
    }
    initializeStackLimits();
}

void Coroutine::setStack(void *stack, int size)
{
    Q_UNUSED(stack);
    Q_UNUSED(size);
    qCritical("Coroutine::setStack is not supported on Windows.");
}

void Coroutine::stackInfo(void **base, quint64 *size, void **top, void **stackPointer) const
{
    if (base)
        *base = m_stackBase;
    if (size)
        *size = m_stackSize;
    if (top)
        *top = m_stackTop;
    if (stackPointer)
        *stackPointer = m_stackPointer;
}

Coroutine *Coroutine::build(void (*function)())
{
    return new StoredFunctorCall0(function);
}

bool Coroutine::cont()
{
    if (m_threadFibre) {
        qWarning("Coroutine::cont: a thread's root coroutine cannot be resumed");
        return false;
    }
    // Running also covers a coroutine that is waiting inside its own cont(): if A resumed B, B
    // cannot resume A and has to yield instead.
    if (m_status == Running) {
        qWarning("Coroutine::cont: the coroutine is running already");
        return false;
    }
    if (m_status == Finished) {
        qWarning("Coroutine::cont: the coroutine has finished");
        return false;
    }
    if (!m_stackPointer)
        createStack(kDefaultStackSize);
    if (!m_fibre)
        return false;

    Coroutine *resumer = currentCoroutine();
    ThreadState *state = existingState();
    m_status = Running;
    m_resumer = resumer;
    // Set before the switch, because code on the other stack finds itself through
    // currentCoroutine().
    state->current = this;

    // The address of a local marks roughly how deep the resumer's stack is at this switch;
    // stackInfo() reports it.
    int frameMarker = 0;
    resumer->m_stackPointer = &frameMarker;
    if (Fibre::Handle *running = Fibre::current())
        resumer->m_fibre = running;
    Fibre::switchTo(resumer->m_fibre, m_fibre);

    // Control comes back here when the coroutine yields or finishes. Deletion happens on the
    // resumer's stack, since a coroutine cannot free the stack it stands on. With autoDelete set,
    // the caller must not use the pointer after a finishing cont().
    if (m_status == Finished) {
        if (m_autoDelete)
            delete this;
        return false;
    }
    return true;
}

void Coroutine::yield()
{
    yieldHelper(Yielded);
}

// The default body is empty, so a plain Coroutine finishes on its first cont().
void Coroutine::run()
{
}

void Coroutine::entryPoint(void *data)
{
    auto *self = static_cast<Coroutine *>(data);
    self->initializeStackLimits();
    self->run();
    // A finished coroutine is never resumed; its stack goes with it.
    for (;;)
        yieldHelper(Finished);
}

void Coroutine::yieldHelper(Status status)
{
    Coroutine *self = currentCoroutine();
    Coroutine *resumer = self->m_resumer;
    // Only cont() sets a resumer, so a root coroutine ends up here and carries on without being
    // suspended.
    if (!resumer) {
        qWarning("Coroutine::yield: not called inside a coroutine that was resumed with cont()");
        return;
    }
    self->m_status = status;
    self->m_resumer = nullptr;
    existingState()->current = resumer;

    int frameMarker = 0;
    self->m_stackPointer = &frameMarker;
    if (Fibre::Handle *running = Fibre::current())
        self->m_fibre = running;
    Fibre::switchTo(self->m_fibre, resumer->m_fibre);
}

// The base is the lowest address and the top lies one past the end: base 0x200000 with size
// 0x100000 gives top 0x300000. If the limits cannot be had, the fields keep their values.
void Coroutine::initializeStackLimits()
{
    void *base = nullptr;
    std::size_t size = 0;
    if (!Fibre::stackLimits(m_fibre, &base, &size))
        return;
    m_stackBase = base;
    m_stackSize = size;
    m_stackTop = static_cast<char *>(base) + size;
    m_stackPointer = m_stackTop;
}

void Coroutine::freeStack()
{
    if (!m_ownsStack)
        return;
    m_stackBase = m_stackTop = m_stackPointer = nullptr;
    m_stackSize = 0;
    m_ownsStack = false;
}

void StoredFunctorCall0::run()
{
    // A null function pointer becomes an empty std::function, and calling that would throw.
    if (m_function)
        m_function();
}

// ---------------------------------------------------------------- CoroutineCont

CoroutineCont::CoroutineCont(Coroutine *coroutine, QObject *parent)
    : QObject(parent), m_coroutine(coroutine)
{
}

void CoroutineCont::cont()
{
    // The resumed coroutine may return from yieldUntil() and destroy this object before the call
    // comes back, so no member may be used after it.
    if (m_coroutine)
        m_coroutine->cont();
}

void CoroutineCont::yieldUntil(QObject *sender, const char *signal)
{
    // Lives on the suspended coroutine's own stack. Leaving the function destroys it and drops the
    // connections, so a later emission resumes nothing.
    CoroutineCont resume(Coroutine::currentCoroutine());
    connect(sender, signal, &resume, SLOT(cont()));
    Coroutine::yield();
}

void CoroutineCont::yieldUntil(QObject *sender, const char *signal, const char *signal2)
{
    CoroutineCont resume(Coroutine::currentCoroutine());
    connect(sender, signal, &resume, SLOT(cont()));
    connect(sender, signal2, &resume, SLOT(cont()));
    Coroutine::yield();
}

void CoroutineCont::yieldUntil(QObject *sender, const char *signal, QObject *sender2, const char *signal2)
{
    CoroutineCont resume(Coroutine::currentCoroutine());
    connect(sender, signal, &resume, SLOT(cont()));
    connect(sender2, signal2, &resume, SLOT(cont()));
    Coroutine::yield();
}

// ---------------------------------------------------------------- CoroutineWaitCondition

CoroutineWaitCondition::~CoroutineWaitCondition()
{
    wakeAll();
}

void CoroutineWaitCondition::wait()
{
    Coroutine *self = Coroutine::currentCoroutine();
    if (self->isRootCoroutine()) {
        qWarning("CoroutineWaitCondition::wait: not called inside a coroutine");
        return;
    }
    // Queued before yielding, as a waker can only find coroutines that are in the list.
    m_waiters.append(self);
    Coroutine::yield();
}

void CoroutineWaitCondition::wakeOne()
{
    while (!m_waiters.isEmpty()) {
        // Taken off the list before it is resumed, since it may wait here again at once. Deleted
        // waiters are skipped: with a deleted A ahead of B and C, B is resumed and C stays queued.
        const QPointer<Coroutine> waiter = m_waiters.takeFirst();
        if (waiter) {
            waiter->cont();
            return;
        }
    }
}

void CoroutineWaitCondition::wakeAll()
{
    // The list is emptied first, so a coroutine that waits again while being woken joins the new
    // list and is not resumed twice by this call.
    const QList<QPointer<Coroutine>> waiters = std::exchange(m_waiters, {});
    for (const QPointer<Coroutine> &waiter : waiters) {
        if (waiter)
            waiter->cont();
    }
}

bool CoroutineWaitCondition::hasWaiters() const
{
    for (const QPointer<Coroutine> &waiter : m_waiters) {
        if (waiter)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- CoroutineMutex

CoroutineMutex::~CoroutineMutex()
{
    m_waiters.wakeAll();
}

void CoroutineMutex::lock()
{
    if (m_holder)
        m_waiters.wait();
    m_holder = Coroutine::currentCoroutine();
}

void CoroutineMutex::unlock()
{
    commonUnlock();
}

Coroutine *CoroutineMutex::remoteUnlock()
{
    // Read before unlocking, because the next waiter may already be the holder when commonUnlock()
    // returns.
    Coroutine *previous = m_holder;
    commonUnlock();
    return previous;
}

Coroutine *CoroutineMutex::holder() const
{
    return m_holder;
}

void CoroutineMutex::commonUnlock()
{
    // The order matters: wakeOne() runs the next waiter straight away, and its lock() stores the
    // new holder, which clearing afterwards would wipe out.
    m_holder = nullptr;
    m_waiters.wakeOne();
}

#include "moc_coroutine.cpp"
