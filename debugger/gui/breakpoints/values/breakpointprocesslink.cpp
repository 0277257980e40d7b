#include "debugger/gui/breakpoints/values/breakpointprocesslink.h"

namespace {
BreakpointProcessLink *g_breakpointProcessLink = nullptr;
}

BreakpointProcessLink::~BreakpointProcessLink() = default;

BreakpointProcessLink *BreakpointProcessLink::instance()
{
    return g_breakpointProcessLink;
}

void BreakpointProcessLink::install(BreakpointProcessLink *link)
{
    g_breakpointProcessLink = link;
}
