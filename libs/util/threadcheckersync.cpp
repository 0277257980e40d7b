// Under the thread checker (clang's -fsanitize=thread), Qt's own library is
// not instrumented: a QMutex, a QWaitCondition, a QSemaphore, a task handed
// to the thread pool or a future's end order our threads inside code the
// checker never sees, and every access they guard would be reported. This
// file stands in for the Qt functions that the project's code calls and
// forwards each to Qt, telling the checker what it orders: a lock or a
// successful acquire takes what the last unlock or release of the same
// object gave; a task handed to the pool starts with what its starter had
// done; waiting for a future, or seeing it finished, takes what its task had
// done; an event or a queued call is delivered with what its poster had
// done (a queued signal, with what its sender had done when it emitted
// and the copies of its arguments the emission made);
// a thread that is waited for ends with what it had done. Calls inside Qt's
// library are bound within it and stay as they are.
//
// It is compiled only into the thread checker's build (scripts/dev tsan).
// This library comes before Qt's in the program's and the test programs'
// search order, so its definitions are the ones their calls find; each
// finds Qt's own as the next definition.

#include "libs/util/threadchecker.h"

#ifdef CORVETH_THREAD_CHECKER

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFutureInterfaceBase>
#include <QMutex>
#include <QReadWriteLock>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <QtCore/private/qobject_p.h>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Qt's own definition of the function of mangled name `name`.
template<typename Function>
Function qtFunction(const char *name)
{
    void *found = dlsym(RTLD_NEXT, name);
    if (!found) {
        std::fprintf(stderr, "The thread checker's build finds no %s in Qt\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

#define CORVETH_QT(type, name) static const auto real = qtFunction<type>(name)

void acquired(const void *object) { __tsan_acquire(const_cast<void *>(object)); }
void released(const void *object) { __tsan_release(const_cast<void *>(object)); }

// What a sender gives when it emits is kept under an address of this table,
// not the sender's own: the sender may be gone (a task's wrapper ends with
// its thread) before its queued calls are delivered, and the checker drops
// what was kept under an object's address when the object is freed. Two
// senders that share an address here only order more than they must.
char senderOrders[4096];

std::size_t senderIndex(const QObject *sender)
{
    return (reinterpret_cast<quintptr>(sender) >> 4) % sizeof senderOrders;
}

const void *senderOrder(const QObject *sender)
{
    return &senderOrders[senderIndex(sender)];
}

// The arguments of a queued call are copied by Qt inside the emission,
// after its start gave what the sender had done, and the call is posted
// before the emission ends: the emission's end gives the copies. A
// delivery in another thread can begin before that end, so it waits for
// the emissions under way at its sender's address in other threads (the
// counts below; an atomic's release and acquire order them for the
// checker too). It waits a fifth of a second at most: the emission of a
// blocking queued call ends only after its delivery.
std::atomic<int> emissionsUnderWay[sizeof senderOrders];
thread_local std::vector<std::size_t> ownEmissions;

class Emission
{
public:
    explicit Emission(const QObject *sender) : m_index(senderIndex(sender))
    {
        released(&senderOrders[m_index]);
        emissionsUnderWay[m_index].fetch_add(1, std::memory_order_relaxed);
        ownEmissions.push_back(m_index);
    }
    ~Emission()
    {
        ownEmissions.pop_back();
        released(&senderOrders[m_index]);
        emissionsUnderWay[m_index].fetch_sub(1, std::memory_order_release);
    }
    Emission(const Emission &) = delete;
    Emission &operator=(const Emission &) = delete;

private:
    std::size_t m_index;
};

void awaitEmissionsOfOthers(const QObject *sender)
{
    const std::size_t index = senderIndex(sender);
    const auto own = std::count(ownEmissions.begin(), ownEmissions.end(), index);
    const QDeadlineTimer deadline(200);
    while (emissionsUnderWay[index].load(std::memory_order_acquire) > own && !deadline.hasExpired())
        std::this_thread::yield();
}

// A task of the pool's that deletes itself, run through a stand-in that
// starts with what its starter had done.
class HandedOver;

// The stand-ins of tasks their starters keep, until they begin: a starter
// may take its task back from the pool's queue (QThreadPool::tryTake).
std::mutex keptTasksMutex;
std::unordered_map<QRunnable *, HandedOver *> keptTasks;

class HandedOver : public QRunnable
{
public:
    explicit HandedOver(QRunnable *task) : m_task(task) { setAutoDelete(true); }
    ~HandedOver() override
    {
        if (m_owned)
            delete m_task;
    }
    void run() override
    {
        // What the starter did, this stand-in's fields included, comes first.
        acquired(this);
        if (!m_owned) {
            const std::lock_guard<std::mutex> lock(keptTasksMutex);
            const auto kept = keptTasks.find(m_task);
            if (kept != keptTasks.end() && kept->second == this)
                keptTasks.erase(kept);
        }
        m_task->run();
    }
    void disown() { m_owned = false; }

private:
    QRunnable *m_task;
    bool m_owned = true;
};

// A task its starter keeps (not deleted by the pool), run through a
// stand-in that does not own it and that tryTake finds.
HandedOver *standInForKept(QRunnable *runnable)
{
    auto *stand = new HandedOver(runnable);
    stand->disown();
    const std::lock_guard<std::mutex> lock(keptTasksMutex);
    keptTasks[runnable] = stand;
    return stand;
}

void forgetKept(QRunnable *runnable, HandedOver *stand)
{
    const std::lock_guard<std::mutex> lock(keptTasksMutex);
    const auto kept = keptTasks.find(runnable);
    if (kept != keptTasks.end() && kept->second == stand)
        keptTasks.erase(kept);
}

// A function for the pool, made into a task here rather than inside Qt, so
// that everything the worker reads of it was written before the hand-over.
class FunctionTask : public QRunnable
{
public:
    explicit FunctionTask(std::function<void()> function) : m_function(std::move(function)) { setAutoDelete(true); }
    void run() override
    {
        acquired(this);
        m_function();
    }

private:
    std::function<void()> m_function;
};

using StartTask = void (*)(QThreadPool *, QRunnable *, int);
using TryStartTask = bool (*)(QThreadPool *, QRunnable *);

StartTask qtStart()
{
    static const auto real = qtFunction<StartTask>("_ZN11QThreadPool5startEP9QRunnablei");
    return real;
}

TryStartTask qtTryStart()
{
    static const auto real = qtFunction<TryStartTask>("_ZN11QThreadPool8tryStartEP9QRunnable");
    return real;
}

// Every event Qt delivers, in any thread, passes here first: the delivery
// takes what the event's poster gave (postEvent), and a queued call what its
// sender gave when it emitted and what was given to its receiver
// (invokeMethod).
bool eventDelivered(void **data)
{
    auto *receiver = static_cast<QObject *>(data[0]);
    auto *event = static_cast<QEvent *>(data[1]);
    if (event) {
        acquired(event);
        if (event->type() == QEvent::MetaCall) {
            auto *call = static_cast<QMetaCallEvent *>(event);
            if (const QObject *sender = call->sender()) {
                awaitEmissionsOfOthers(sender);
                acquired(senderOrder(sender));
            }
            acquired(receiver);
        }
    }
    return false;
}

[[maybe_unused]] const bool eventHookInstalled = QInternal::registerCallback(QInternal::EventNotifyCallback, eventDelivered);

const char threadEndProperty[] = "_corveth_thread_checker_end";

} // namespace

// A signal's emission gives what its sender had done, and at its end the
// copies of its arguments, to the queued calls it makes (direct calls run
// in the emitting thread anyway).
void QMetaObject::activate(QObject *sender, const QMetaObject *meta, int localSignalIndex, void **argv)
{
    CORVETH_QT(void (*)(QObject *, const QMetaObject *, int, void **), "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    const Emission emission(sender);
    real(sender, meta, localSignalIndex, argv);
}

void QMetaObject::activate(QObject *sender, int signalOffset, int localSignalIndex, void **argv)
{
    CORVETH_QT(void (*)(QObject *, int, int, void **), "_ZN11QMetaObject8activateEP7QObjectiiPPv");
    const Emission emission(sender);
    real(sender, signalOffset, localSignalIndex, argv);
}

void QCoreApplication::postEvent(QObject *receiver, QEvent *event, int priority)
{
    CORVETH_QT(void (*)(QObject *, QEvent *, int), "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    released(event);
    real(receiver, event, priority);
}

bool QMetaObject::invokeMethodImpl(QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type,
                                   void *ret)
{
    CORVETH_QT(bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *),
               "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    released(object);
    return real(object, slot, type, ret);
}

// A thread ends by emitting finished() in itself, before Qt wakes those that
// wait for it: that emission gives what the thread did to the wait.
void QThread::start(Priority priority)
{
    CORVETH_QT(void (*)(QThread *, Priority), "_ZN7QThread5startENS_8PriorityE");
    if (!property(threadEndProperty).toBool()) {
        setProperty(threadEndProperty, true);
        connect(this, &QThread::finished, this, [this] { released(this); }, Qt::DirectConnection);
    }
    released(this);
    real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    CORVETH_QT(bool (*)(QThread *, QDeadlineTimer), "_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(this, deadline);
    if (ended)
        acquired(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    CORVETH_QT(bool (*)(QThread *, unsigned long), "_ZN7QThread4waitEm");
    const bool ended = real(this, time);
    if (ended)
        acquired(this);
    return ended;
}

void QMutex::lock() noexcept
{
    CORVETH_QT(void (*)(QMutex *), "_ZN6QMutex4lockEv");
    real(this);
    acquired(this);
}

bool QMutex::tryLock(int timeout) noexcept
{
    CORVETH_QT(bool (*)(QMutex *, int), "_ZN6QMutex7tryLockEi");
    const bool locked = real(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    CORVETH_QT(void (*)(QMutex *), "_ZN6QMutex6unlockEv");
    released(this);
    real(this);
}

// QBasicMutex::lock() and unlock() are inline: their uncontended path is an
// atomic operation the checker sees, the contended one calls these.
void QBasicMutex::lockInternal() noexcept
{
    CORVETH_QT(void (*)(QBasicMutex *), "_ZN11QBasicMutex12lockInternalEv");
    real(this);
    acquired(this);
}

bool QBasicMutex::lockInternal(int timeout) noexcept
{
    CORVETH_QT(bool (*)(QBasicMutex *, int), "_ZN11QBasicMutex12lockInternalEi");
    const bool locked = real(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    CORVETH_QT(void (*)(QBasicMutex *), "_ZN11QBasicMutex14unlockInternalEv");
    released(this);
    real(this);
}

void QReadWriteLock::lockForRead()
{
    CORVETH_QT(void (*)(QReadWriteLock *), "_ZN14QReadWriteLock11lockForReadEv");
    real(this);
    acquired(this);
}

void QReadWriteLock::lockForWrite()
{
    CORVETH_QT(void (*)(QReadWriteLock *), "_ZN14QReadWriteLock12lockForWriteEv");
    real(this);
    acquired(this);
}

bool QReadWriteLock::tryLockForRead()
{
    CORVETH_QT(bool (*)(QReadWriteLock *), "_ZN14QReadWriteLock14tryLockForReadEv");
    const bool locked = real(this);
    if (locked)
        acquired(this);
    return locked;
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    CORVETH_QT(bool (*)(QReadWriteLock *, int), "_ZN14QReadWriteLock14tryLockForReadEi");
    const bool locked = real(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

bool QReadWriteLock::tryLockForWrite()
{
    CORVETH_QT(bool (*)(QReadWriteLock *), "_ZN14QReadWriteLock15tryLockForWriteEv");
    const bool locked = real(this);
    if (locked)
        acquired(this);
    return locked;
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    CORVETH_QT(bool (*)(QReadWriteLock *, int), "_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool locked = real(this, timeout);
    if (locked)
        acquired(this);
    return locked;
}

// Readers release too: a writer that follows takes what every reader did.
void QReadWriteLock::unlock()
{
    CORVETH_QT(void (*)(QReadWriteLock *), "_ZN14QReadWriteLock6unlockEv");
    released(this);
    real(this);
}

// A wait lets the mutex go and takes it again inside Qt.
bool QWaitCondition::wait(QMutex *lockedMutex, QDeadlineTimer deadline)
{
    CORVETH_QT(bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer), "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    released(lockedMutex);
    const bool woken = real(this, lockedMutex, deadline);
    acquired(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QMutex *lockedMutex, unsigned long time)
{
    CORVETH_QT(bool (*)(QWaitCondition *, QMutex *, unsigned long), "_ZN14QWaitCondition4waitEP6QMutexm");
    released(lockedMutex);
    const bool woken = real(this, lockedMutex, time);
    acquired(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock *lockedReadWriteLock, QDeadlineTimer deadline)
{
    CORVETH_QT(bool (*)(QWaitCondition *, QReadWriteLock *, QDeadlineTimer),
               "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    released(lockedReadWriteLock);
    const bool woken = real(this, lockedReadWriteLock, deadline);
    acquired(lockedReadWriteLock);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock *lockedReadWriteLock, unsigned long time)
{
    CORVETH_QT(bool (*)(QWaitCondition *, QReadWriteLock *, unsigned long), "_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    released(lockedReadWriteLock);
    const bool woken = real(this, lockedReadWriteLock, time);
    acquired(lockedReadWriteLock);
    return woken;
}

void QSemaphore::acquire(int n)
{
    CORVETH_QT(void (*)(QSemaphore *, int), "_ZN10QSemaphore7acquireEi");
    real(this, n);
    acquired(this);
}

bool QSemaphore::tryAcquire(int n)
{
    CORVETH_QT(bool (*)(QSemaphore *, int), "_ZN10QSemaphore10tryAcquireEi");
    const bool got = real(this, n);
    if (got)
        acquired(this);
    return got;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    CORVETH_QT(bool (*)(QSemaphore *, int, int), "_ZN10QSemaphore10tryAcquireEii");
    const bool got = real(this, n, timeout);
    if (got)
        acquired(this);
    return got;
}

void QSemaphore::release(int n)
{
    CORVETH_QT(void (*)(QSemaphore *, int), "_ZN10QSemaphore7releaseEi");
    released(this);
    real(this, n);
}

// A task that the pool deletes is run through a stand-in; one its starter
// keeps is handed over as it is (its run cannot be reached from here).
void QThreadPool::start(QRunnable *runnable, int priority)
{
    if (!runnable) {
        qtStart()(this, runnable, priority);
        return;
    }
    auto *stand = runnable->autoDelete() ? new HandedOver(runnable) : standInForKept(runnable);
    released(stand);
    qtStart()(this, stand, priority);
}

bool QThreadPool::tryStart(QRunnable *runnable)
{
    if (!runnable)
        return qtTryStart()(this, runnable);
    const bool kept = !runnable->autoDelete();
    auto *stand = kept ? standInForKept(runnable) : new HandedOver(runnable);
    released(stand);
    if (qtTryStart()(this, stand))
        return true;
    if (kept)
        forgetKept(runnable, stand);
    stand->disown();
    delete stand;
    return false;
}

// A kept task not begun yet is taken back through its stand-in.
bool QThreadPool::tryTake(QRunnable *runnable)
{
    CORVETH_QT(bool (*)(QThreadPool *, QRunnable *), "_ZN11QThreadPool7tryTakeEP9QRunnable");
    HandedOver *stand = nullptr;
    {
        const std::lock_guard<std::mutex> lock(keptTasksMutex);
        const auto kept = keptTasks.find(runnable);
        if (kept != keptTasks.end())
            stand = kept->second;
    }
    if (!stand)
        return real(this, runnable);
    if (!real(this, stand))
        return false;
    forgetKept(runnable, stand);
    delete stand;
    return true;
}

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    if (!functionToRun)
        return;
    auto *task = new FunctionTask(std::move(functionToRun));
    released(task);
    qtStart()(this, task, priority);
}

bool QThreadPool::tryStart(std::function<void()> functionToRun)
{
    if (!functionToRun)
        return false;
    auto *task = new FunctionTask(std::move(functionToRun));
    released(task);
    if (qtTryStart()(this, task))
        return true;
    delete task;
    return false;
}

// A future's state is shared by its copies; its mutex stands for it.
void QFutureInterfaceBase::reportFinished()
{
    CORVETH_QT(void (*)(QFutureInterfaceBase *), "_ZN20QFutureInterfaceBase14reportFinishedEv");
    released(mutex());
    real(this);
}

void QFutureInterfaceBase::waitForFinished()
{
    CORVETH_QT(void (*)(QFutureInterfaceBase *), "_ZN20QFutureInterfaceBase15waitForFinishedEv");
    real(this);
    acquired(mutex());
}

void QFutureInterfaceBase::waitForResult(int resultIndex)
{
    CORVETH_QT(void (*)(QFutureInterfaceBase *, int), "_ZN20QFutureInterfaceBase13waitForResultEi");
    real(this, resultIndex);
    acquired(mutex());
}

bool QFutureInterfaceBase::isFinished() const
{
    CORVETH_QT(bool (*)(const QFutureInterfaceBase *), "_ZNK20QFutureInterfaceBase10isFinishedEv");
    const bool finished = real(this);
    if (finished)
        acquired(mutex());
    return finished;
}

#endif
