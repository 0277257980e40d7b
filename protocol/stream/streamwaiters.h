#pragma once

// Small Qt objects of the stream library: an event-loop watchdog, a signal
// notifier, a waiter woken from other threads and a semaphore releaser.

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

class QSemaphore;
class QSocketNotifier;

// Watches the event dispatcher of the thread that makes it. The time-out
// comes from the switch KYR_EVENT_LOOP_WATCHDOG_TIMEOUT (default 10).
class EventLoopWatchdog : public QObject
{
    Q_OBJECT
public:
    EventLoopWatchdog();
    int timeout() const { return m_timeout; }

public slots:
    void aboutToBlock();
    void awake();

private:
    int m_timeout;
};

// Reports signals delivered to the process. Nothing in this build delivers
// through it: it never emits activated().
class SignalNotifier : public QObject
{
    Q_OBJECT
public:
    explicit SignalNotifier(QObject *parent = nullptr);
    ~SignalNotifier() override;

signals:
    void activated();

private slots:
    void notifierActivated();
};

// Blocks a thread in wait() until another thread calls wakeOne() or
// wakeAll(), directly or as slots.
class WaitForSignal : public QObject
{
    Q_OBJECT
public:
    explicit WaitForSignal(QObject *parent = nullptr);
    ~WaitForSignal() override;

    void wait();

public slots:
    void wakeOne();
    void wakeAll();

private:
    QMutex m_mutex;
    QWaitCondition m_condition;
};

// Releases a semaphore (not owned) from whichever thread runs the slot.
class ReleaseSemaphore : public QObject
{
    Q_OBJECT
public:
    ReleaseSemaphore(QSemaphore *semaphore, QObject *parent = nullptr);

public slots:
    void release(int n = 1);

private:
    QSemaphore *m_semaphore;
};
