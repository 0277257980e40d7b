#include "debugger/gui/breakpoints/values/simplebreakpoint.h"

SimpleBreakpoint::~SimpleBreakpoint() = default;

void SimpleBreakpoint::setHitCounts(int startAfter, int triggerEvery, int stopAfter)
{
    m_startAfter = startAfter;
    m_triggerEvery = triggerEvery;
    m_stopAfter = stopAfter;
}
