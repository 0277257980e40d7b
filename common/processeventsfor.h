#pragma once

// A timed event pump and calls deferred until it ends.
//
// processEventsFor() runs the event loop for a given time. Code that must not
// run inside such a pump (because it would start something the pump's caller
// does not expect) asks isProcessingEventsFor() and, when a pump is running,
// hands its call over by name with deferUntilEventsProcessed(). The deferred
// calls are made as queued calls, in the order they were deferred, when the
// outermost pump ends. Pumps may nest. GUI thread only.

#include <QEventLoop>
#include <QObject>

// Runs the event loop for about `milliseconds`, processing events with the
// given flags, then returns. A negative or zero time processes the pending
// events once.
void processEventsFor(int milliseconds, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// True while a processEventsFor() pump runs.
bool isProcessingEventsFor();

// Records a call of the slot or invokable method `member` (its plain name,
// such as "doPendingForward") on `object`, to be made as a queued call when
// the outermost pump ends. Without a running pump the call is queued at once.
// A call whose object is destroyed before then is dropped.
void deferUntilEventsProcessed(QObject *object, const char *member);
