#pragma once

// Brings the window of another program that this one started (the help
// viewer) to the front: restored when it is minimised, raised and active.
//
// The help viewer raises and activates its own window with each page it is
// sent, but has no command that restores it: a minimised window is
// unmapped, and activating it waits until it is mapped again. Another
// program's window only the window manager brings back, so the window is
// asked for as pagers and task bars ask for one, through the window manager
// hints standard: the window manager's list of its windows
// (_NET_CLIENT_LIST) gives the window whose process id (_NET_WM_PID) on
// this machine (WM_CLIENT_MACHINE) is the program's, and a
// _NET_ACTIVE_WINDOW message to the root window asks for it, with the time
// of the user's last action in this program, so that a window manager that
// keeps programs from stealing the focus sees the user's request.
//
// Where the program does not run on an X11 display (offscreen, Wayland), or
// no window manager lists its windows, nothing is asked.

#include <QtGlobal>

namespace WindowActivation {

// Whether windows can be asked for here: the program runs on an X11
// display.
bool isAvailable();

// The time of the user's last key press or click in this program, else of
// the last event it had from the X server; 0 (the server's current time)
// where there is no X11 display. Taken when the user asks for a window that
// only shows later, it is the time of that request.
quint32 userTime();

// Asks the window manager to activate the top-level window of the local
// process `pid`, restoring it when it is minimised, on behalf of the user's
// action at `userTime` (0: the user's last action now). Returns whether the
// request was sent: false where there is no X11 display, no window manager
// that lists its windows, or no such window.
bool activateWindowOfProcess(qint64 pid, quint32 userTime = 0);

} // namespace WindowActivation
