#pragma once

// Hands POSIX signals over to an event loop through a self-pipe: the
// handler only writes the signal number into the pipe (or re-raises the
// signal), and the loop reads the pipe when its descriptor is readable.
namespace SignalPipe {

// Decides in the handler whether a signal goes to the pipe (true) or is
// raised again with its default action (false). It runs in signal context
// and may only use async-signal-safe operations (lock-free atomics).
using ForwardCheck = bool (*)(int signal);

void setForwardCheck(ForwardCheck check);

// Installs the one-shot handler for `signal`: the default action returns
// before the handler runs, and no further signal is masked while it runs.
// Signal number -1 stands for a signal this platform lacks: nothing is
// installed and 0 is returned. Returns -1 when the handler could not be
// installed or the pipe could not be made.
int installOneShot(int signal);

// The reading end of the pipe (non-blocking), made on first use; -1 when
// it could not be made.
int readDescriptor();

// The next signal number waiting in the pipe, or 0 when there is none.
int takeSignal();

} // namespace SignalPipe
