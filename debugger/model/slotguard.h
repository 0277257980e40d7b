#pragma once

// Slots that the event loop calls must not let an exception escape: an
// exception thrown through Qt's event dispatch cannot be caught in order.
// runGuarded() runs a slot's work and catches whatever it raises there: the
// program-wide Exception (thrown as a pointer, deleted here) is logged as
// "Trace: <codes>\nMessage: <messages>" at critical level, anything else
// with the slot's name; then the program ends through a queued exit (exit
// code 1), so that the event loop returns and the shutdown runs in order.

#include <functional>

// True when the work ran to its end.
bool runGuarded(const char *slotName, const std::function<void()> &work);
