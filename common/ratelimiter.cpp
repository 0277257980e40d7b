/*
 * Counts events in windows that open with an event, and refuses and tallies those beyond the
 * burst.
 */
#include "common/ratelimiter.h"

RateLimiter::RateLimiter(int burst, qint64 windowMs)
    : m_burst(qMax(1, burst)), m_windowMs(qMax<qint64>(0, windowMs))
{
    m_clock.start();
}

bool RateLimiter::allow(qint64 nowMs)
{
    // A clock that steps back opens a new window too. With a window of 0 ms every call does, so
    // nothing is held back.
    if (!m_started || nowMs - m_windowStart >= m_windowMs || nowMs < m_windowStart) {
        m_started = true;
        m_windowStart = nowMs;
        m_allowedInWindow = 0;
    }
    if (m_allowedInWindow >= m_burst) {
        ++m_heldBack;
        return false;
    }
    ++m_allowedInWindow;
    return true;
}

bool RateLimiter::allow()
{
    return allow(m_clock.elapsed());
}

int RateLimiter::takeHeldBack()
{
    const int held = m_heldBack;
    m_heldBack = 0;
    return held;
}
