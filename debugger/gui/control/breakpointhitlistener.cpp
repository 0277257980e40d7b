/*
 * Gives the listener interface its virtual destructor, defined out of line.
 */
#include "debugger/gui/control/breakpointhitlistener.h"

BreakpointHitListener::~BreakpointHitListener() = default;
