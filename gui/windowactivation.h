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

// Asks the window manager to activate the top-level window of the local
// process `pid`, restoring it when it is minimised. Returns whether the
// request was sent: false where there is no X11 display, no window manager
// that lists its windows, or no such window.
bool activateWindowOfProcess(qint64 pid);

} // namespace WindowActivation
