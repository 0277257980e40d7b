#pragma once

// Keys pressed through the X server, as a keyboard presses them (the XTEST
// extension): the server hands them to the window that has the input focus
// there, which under a window manager is the one it activated. A test that
// asks where the keyboard went after a dialog closed presses real keys, since
// QTest's key events go to the widget the test names, whichever window the
// user would be typing into.
//
// Only on the xcb platform (an X server of the test's own, xvfbtesting.h).

#include <Qt>

class QPoint;
class QWidget;

namespace TestSupport {
namespace RealInput {

// Whether real keys can be pressed here: the xcb platform with XTEST.
bool available();

// Presses and releases `key` with `modifiers` held (Shift, Control, Alt),
// then waits until the program has had the events the server sent it.
// Keys: letters, digits, space, Escape, Return, Enter (the keypad's),
// Backspace, Tab, Backtab (Shift+Tab), the arrows, Home, End, F1. false
// for a key it cannot press.
bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The pointer moved to `global` (the screen's coordinates), a button
// pressed or released where it is, as a mouse does it, each followed by a
// wait until the program has had the events the server sent it: the window
// under the pointer gets them, or the window manager where it is over its
// frame. A drag is a press, moves and a release. false where the server
// cannot be reached.
bool movePointer(const QPoint &global);
bool pressButton(Qt::MouseButton button = Qt::LeftButton);
bool releaseButton(Qt::MouseButton button = Qt::LeftButton);

// The window the window manager says is active (_NET_ACTIVE_WINDOW), as the
// top-level widget of this program that owns it, or nullptr (none of ours).
QWidget *activeWindowOfWindowManager();

// Runs the events until the window manager has made `window` active and Qt
// agrees (QApplication::activeWindow()), or `milliseconds` (scaled) have
// passed; returns whether it did.
bool waitForActive(QWidget *window, int milliseconds = 5000);

// Runs the events until the window manager has let the hidden `window` go
// (its WM_STATE gone or withdrawn, and the window out of the manager's
// frame), or `milliseconds` (scaled) have passed;
// returns whether it did. A window shown again before the manager has let it
// go can be left unframed, or unmapped, by the manager's late answer to its
// hiding: a test that hides and shows a window at once waits for this in
// between, as no user can be that quick.
bool waitUntilWithdrawn(QWidget *window, int milliseconds = 5000);

// Runs the events until the window manager has put `window` where the
// program last asked (the X server has its inside at the widget's place and
// size) and the reports it sent on the way (a size answered at the place
// the window had before) have come in and left the widget there, or
// `milliseconds` (scaled) have passed; returns whether it did. A window
// the program moves as it resizes it (kept centred as it grows) stands at
// its new place in Qt at once, then, as the manager answers each request
// in its own time, at the old one again for a while: a test that takes the
// window's frame as its start waits for this first.
bool waitUntilPlaced(QWidget *window, int milliseconds = 5000);

} // namespace RealInput
} // namespace TestSupport
