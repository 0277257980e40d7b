#pragma once

// A spy on a signal that another thread emits. QSignalSpy records each
// emission in the thread that emits it, while the test reads and waits on
// its list in its own: a stale count, a lost wake-up, or a read of a list
// being reallocated. This spy has each emission queued to the thread it
// lives in (the test's) and records it there, so that its list is touched
// by that thread alone. Emissions reach it in the order they were made, and
// after those of the same thread to other objects of the test's thread.
//
// Only for signals of another thread: one emitted in the test's own thread
// is recorded once the event loop runs.

#include "testsupport.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <type_traits>

namespace TestSupport {

class QueuedSignalSpy : public QObject, public QList<QList<QVariant>>
{
public:
    template <typename Sender, typename Base, typename... Args>
    QueuedSignalSpy(const Sender *sender, void (Base::*signal)(Args...))
    {
        record<Sender, Base, Args...>(sender, signal);
    }
    template <typename Sender, typename Base, typename... Args>
    QueuedSignalSpy(const Sender *sender, void (Base::*signal)(Args...) const)
    {
        record<Sender, Base, Args...>(sender, signal);
    }

    // Waits until `count` emissions in all are recorded (see waitForSignals).
    bool wait(int count = 1, int timeoutMs = 60000)
    {
        return waitUntil([this, count] { return size() >= count; }, timeoutMs);
    }

private:
    template <typename Sender, typename Base, typename... Args, typename Signal>
    void record(const Sender *sender, Signal signal)
    {
        static_assert(std::is_base_of<Base, Sender>::value, "the signal is not the sender's");
        connect(
            sender, signal, this,
            [this](Args... args) { append(QList<QVariant>{QVariant::fromValue<std::decay_t<Args>>(args)...}); },
            Qt::QueuedConnection);
    }
};

inline bool waitForSignals(QueuedSignalSpy &spy, int count = 1, int timeoutMs = 60000)
{
    return spy.wait(count, timeoutMs);
}

} // namespace TestSupport
