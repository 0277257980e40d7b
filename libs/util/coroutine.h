#pragma once

#include "libs/util/kyrutil_global.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

namespace Fibre {
struct Handle;
}

// A body of code on a stack of its own. cont() runs it until it calls
// Coroutine::yield() (cont() returns true) or until run() returns (false).
// All coroutines of a thread run cooperatively on that thread; the first
// use on a thread gives the thread a root coroutine.
class KYR_UTIL_EXPORT Coroutine : public QObject
{
    Q_OBJECT

public:
    enum Status { NotStarted = 0, Running = 1, Yielded = 2, Finished = 3 };

    explicit Coroutine(QObject *parent = nullptr);
    ~Coroutine() override;

    static void yield();
    static Coroutine *currentCoroutine();

    bool isRootCoroutine() const;
    Status status() const;
    bool autoDelete() const;
    void setAutoDelete(bool autoDelete);

    // Makes the coroutine's stack; cont() makes one of 1 MiB when none was
    // made before.
    void createStack(int size);
    void setStack(void *stack, int size);
    void stackInfo(void **base, quint64 *size, void **top, void **stackPointer) const;

    static Coroutine *build(void (*function)());
    template <typename Function>
    static Coroutine *build(Function function);
    template <typename Function, typename Arg1>
    static Coroutine *build(Function function, const Arg1 &arg1);
    template <typename Function, typename Arg1, typename Arg2>
    static Coroutine *build(Function function, const Arg1 &arg1, const Arg2 &arg2);
    template <typename Class, typename Object, typename Result>
    static Coroutine *build(Object *object, Result (Class::*function)());
    template <typename Class, typename Object, typename Result, typename Param1, typename Arg1>
    static Coroutine *build(Object *object, Result (Class::*function)(Param1), const Arg1 &arg1);

public slots:
    bool cont();

protected:
    virtual void run();

private:
    static void entryPoint(void *data);
    static void yieldHelper(Status status);
    void initializeStackLimits();
    void freeStack();

    void *m_stackBase = nullptr;
    quint64 m_stackSize = 0;
    void *m_stackTop = nullptr;
    void *m_stackPointer = nullptr;
    Fibre::Handle *m_fibre = nullptr;
    Coroutine *m_resumer = nullptr;
    Status m_status = NotStarted;
    bool m_threadFibre = false;
    bool m_autoDelete = false;
    bool m_ownsStack = false;
};

// Body: a callable without arguments.
class KYR_UTIL_EXPORT StoredFunctorCall0 : public Coroutine
{
public:
    explicit StoredFunctorCall0(std::function<void()> function) : m_function(std::move(function)) {}

protected:
    void run() override;

private:
    std::function<void()> m_function;
};

template <typename Function, typename Arg1>
class StoredFunctorCall1 : public Coroutine
{
public:
    StoredFunctorCall1(Function function, const Arg1 &arg1) : m_function(function), m_arg1(arg1) {}

protected:
    void run() override { m_function(m_arg1); }

private:
    Function m_function;
    Arg1 m_arg1;
};

template <typename Function, typename Arg1, typename Arg2>
class StoredFunctorCall2 : public Coroutine
{
public:
    StoredFunctorCall2(Function function, const Arg1 &arg1, const Arg2 &arg2)
        : m_function(function), m_arg1(arg1), m_arg2(arg2)
    {
    }

protected:
    void run() override { m_function(m_arg1, m_arg2); }

private:
    Function m_function;
    Arg1 m_arg1;
    Arg2 m_arg2;
};

template <typename Class, typename Object, typename Result>
class StoredMemberFunctionPointerCall0 : public Coroutine
{
public:
    StoredMemberFunctionPointerCall0(Object *object, Result (Class::*function)())
        : m_object(object), m_function(function)
    {
    }

protected:
    void run() override { (m_object->*m_function)(); }

private:
    Object *m_object;
    Result (Class::*m_function)();
};

template <typename Class, typename Object, typename Result, typename Param1, typename Arg1>
class StoredMemberFunctionPointerCall1 : public Coroutine
{
public:
    StoredMemberFunctionPointerCall1(Object *object, Result (Class::*function)(Param1), const Arg1 &arg1)
        : m_object(object), m_function(function), m_arg1(arg1)
    {
    }

protected:
    void run() override { (m_object->*m_function)(m_arg1); }

private:
    Object *m_object;
    Result (Class::*m_function)(Param1);
    std::decay_t<Param1> m_arg1;
};

template <typename Function>
Coroutine *Coroutine::build(Function function)
{
    return new StoredFunctorCall0(std::function<void()>(std::move(function)));
}

template <typename Function, typename Arg1>
Coroutine *Coroutine::build(Function function, const Arg1 &arg1)
{
    return new StoredFunctorCall1<Function, Arg1>(function, arg1);
}

template <typename Function, typename Arg1, typename Arg2>
Coroutine *Coroutine::build(Function function, const Arg1 &arg1, const Arg2 &arg2)
{
    return new StoredFunctorCall2<Function, Arg1, Arg2>(function, arg1, arg2);
}

template <typename Class, typename Object, typename Result>
Coroutine *Coroutine::build(Object *object, Result (Class::*function)())
{
    return new StoredMemberFunctionPointerCall0<Class, Object, Result>(object, function);
}

template <typename Class, typename Object, typename Result, typename Param1, typename Arg1>
Coroutine *Coroutine::build(Object *object, Result (Class::*function)(Param1), const Arg1 &arg1)
{
    return new StoredMemberFunctionPointerCall1<Class, Object, Result, Param1, Arg1>(object, function, arg1);
}

// Resumes a coroutine when its cont() slot is called, typically from a
// signal. A coroutine waits for a signal by connecting it to a
// CoroutineCont and yielding (yieldUntil does both).
class KYR_UTIL_EXPORT CoroutineCont : public QObject
{
    Q_OBJECT

public:
    explicit CoroutineCont(Coroutine *coroutine, QObject *parent = nullptr);

    // Suspend the current coroutine until one of the signals (SIGNAL()
    // form) is emitted.
    static void yieldUntil(QObject *sender, const char *signal);
    static void yieldUntil(QObject *sender, const char *signal, const char *signal2);
    static void yieldUntil(QObject *sender, const char *signal, QObject *sender2, const char *signal2);

public slots:
    void cont();

private:
    QPointer<Coroutine> m_coroutine;
};

// Coroutines of one thread waiting for a wake-up, in arrival order.
class KYR_UTIL_EXPORT CoroutineWaitCondition
{
public:
    CoroutineWaitCondition() = default;
    CoroutineWaitCondition(const CoroutineWaitCondition &) = default;
    CoroutineWaitCondition &operator=(const CoroutineWaitCondition &) = default;
    ~CoroutineWaitCondition();

    void wait();
    void wakeOne();
    void wakeAll();
    bool hasWaiters() const;

private:
    QList<QPointer<Coroutine>> m_waiters;
};

// Mutual exclusion between the coroutines of one thread.
class KYR_UTIL_EXPORT CoroutineMutex
{
public:
    CoroutineMutex() = default;
    CoroutineMutex(const CoroutineMutex &) = default;
    CoroutineMutex &operator=(const CoroutineMutex &) = default;
    ~CoroutineMutex();

    void lock();
    void unlock();
    // Unlocks on behalf of the holder; returns the coroutine that held it.
    Coroutine *remoteUnlock();
    Coroutine *holder() const;

private:
    void commonUnlock();

    CoroutineWaitCondition m_waiters;
    QPointer<Coroutine> m_holder;
};
