/*
 * Lets signals free blocked threads: the wake slots end waits on a condition variable and the
 * release slot raises a semaphore, while the watchdog hooks the dispatcher of its constructing
 * thread.
 */
#include "protocol/stream/streamwaiters.h"

#include "common/envswitches.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QSemaphore>

EventLoopWatchdog::EventLoopWatchdog()
    : QObject(nullptr), m_timeout(envInt(envSwitchName("EVENT_LOOP_WATCHDOG_TIMEOUT"), 10))
{
    // instance() is null in a thread that has no event dispatcher yet; then nothing is connected.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, &EventLoopWatchdog::awake);
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &EventLoopWatchdog::aboutToBlock);
    }
}

void EventLoopWatchdog::aboutToBlock()
{
}

void EventLoopWatchdog::awake()
{
}

SignalNotifier::SignalNotifier(QObject *parent)
    : QObject(parent)
{
}

SignalNotifier::~SignalNotifier() = default;

void SignalNotifier::notifierActivated()
{
}

WaitForSignal::WaitForSignal(QObject *parent)
    : QObject(parent)
{
}

WaitForSignal::~WaitForSignal()
{
    wakeAll();
}

void WaitForSignal::wait()
{
    QMutexLocker locker(&m_mutex);
    // The wait gives up the mutex while it blocks, so wakers can lock it. Wakes are not counted:
    // one that comes before this call does not end it.
    m_condition.wait(&m_mutex, QDeadlineTimer(QDeadlineTimer::Forever));
}

void WaitForSignal::wakeOne()
{
    QMutexLocker locker(&m_mutex);
    m_condition.wakeOne();
}

void WaitForSignal::wakeAll()
{
    QMutexLocker locker(&m_mutex);
    m_condition.wakeAll();
}

ReleaseSemaphore::ReleaseSemaphore(QSemaphore *semaphore, QObject *parent)
    : QObject(parent), m_semaphore(semaphore)
{
}

void ReleaseSemaphore::release(int n)
{
    if (m_semaphore)
        m_semaphore->release(n);
}

#include "moc_streamwaiters.cpp"
