#pragma once

// The window a dialog belongs to for the window system: the window it was
// opened from. A window manager hands the keyboard back to that window when
// a modal dialog closes, and keeps the dialog above it.
//
// Qt tells the window system that a dialog belongs to its parent's window
// (its transient parent). A dialog the main window owns, opened from
// another dialog (Options from Run or Attach, Memory Debugging Options
// from Run), would then give the keyboard to the main window as it closes,
// which the open dialog blocks: the dialog the user was in stays
// inactive, Escape no longer closes it and typed text goes nowhere until
// it is clicked. So it is made to belong to the dialog it was opened from,
// for that opening; its parent, which owns it and which it is placed over,
// stays.

class QWidget;

namespace DialogOwner {

// Makes `dialog` belong, for the window system, to the window of `opener`
// when that is shown, else to its parent's window, until it is next given
// another. Called before the dialog is shown or run.
void belongTo(QWidget *dialog, QWidget *opener);

} // namespace DialogOwner
