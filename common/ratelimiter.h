#pragma once

// Keeps a repeated warning cheap: lets at most `burst` events through in
// any window of `windowMs` milliseconds (counted from the first event let
// through in the window) and counts the others, so that the next event let
// through can say how many were held back.
//
//     if (limiter.allow()) {
//         const int held = limiter.takeHeldBack();
//         ...
//     }

#include <QElapsedTimer>
#include <QtGlobal>

class RateLimiter
{
public:
    RateLimiter(int burst, qint64 windowMs);

    // Whether an event at `nowMs` (any monotonic clock) may be reported; a
    // refused event is counted as held back.
    bool allow(qint64 nowMs);
    // The same on the limiter's own monotonic clock.
    bool allow();
    // The events held back since the count was last taken; taking it sets
    // it to 0.
    int takeHeldBack();

private:
    int m_burst = 1;
    qint64 m_windowMs = 0;
    qint64 m_windowStart = 0;
    int m_allowedInWindow = 0;
    int m_heldBack = 0;
    bool m_started = false;
    QElapsedTimer m_clock;
};
