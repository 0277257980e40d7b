#pragma once

// Brings the program up to date with the window system in the midst of long
// work on the GUI thread, between two of its steps.
//
// On X11 the window system's events reach the GUI thread through a thread
// of the platform's own, which reads them from the connection and queues
// them; a run of the events handles what it has queued by then. On a busy
// machine that thread can wait for a core longer than a step of the work
// takes, and a click the server had long before (a Cancel pressed as a
// progress window first showed), or the window manager's answer to a
// window's show, would be handled only after the work. A catch-up sends a
// marker to one of the program's own windows through the server, which
// hands it over behind every event it had for the program, and runs the
// events until the marker has come: everything the server had for the
// program when it was called has been handled then, and everything the
// program had sent the server (a window's paint) has reached the screen.
// Waiting for the marker leaves the core to that thread. It costs a round
// trip to the server (some tens of microseconds on a local display).
//
// Elsewhere (offscreen, Wayland), or without a window of the program's own
// on the server, there is nothing to catch up with. GUI thread only.

#include <QEventLoop>

namespace WindowSystemCatchUp {

// Runs the events with `flags` until every event the window system had for
// the program when called has been handled, or for `timeoutMs` at most.
// Returns whether it caught up: false on the time-out, and where there is
// nothing to catch up with, without running the events.
bool catchUp(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents, int timeoutMs = 1000);

// Runs the pending events with `flags` once, caught up with the window
// system where there is one to catch up with: a hand-over of long work to
// the events.
void runEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

} // namespace WindowSystemCatchUp
