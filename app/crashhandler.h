#pragma once

// Signal and crash handling of an interactive run.
//
// The handlers themselves only make async-signal-safe calls. The interrupt
// handler (SIGINT, SIGTERM) writes the signal number into the self-pipe;
// the GUI thread reads it, records the signal in the shutdown group and
// makes the application exit, so that the orderly shutdown runs and the
// signal is raised again at the end.
//
// A crash signal (SIGILL, SIGFPE, SIGSEGV, SIGABRT) is handed over through a
// pipe of its own to a watcher thread, and the crashed thread waits in its
// handler for the verdict. A crash on another thread is handled on the GUI
// thread, without the crash dialog: the restart, or the fatal report with
// the gdb backtrace and the orderly shutdown; a signal sent to the idle
// watcher itself takes the same road. A crash on the GUI thread itself
// leaves no thread that may touch the GUI: the watcher then writes the
// backtrace (or restarts the program) without a dialog and without the
// orderly shutdown, ends in its place the children the program runs, with
// the groups they lead (the session's launcher and root tree server among
// them: ChildProcesses), and the signal ends the process. It cannot reach a
// session's far side behind a remote connection, which only sees its
// connection end. The crashed thread may
// hold any lock (the allocator's among them), so that report takes none: it
// is made ready when the handlers are installed and runs on system calls
// alone. A crashed thread's wait for the verdict is bounded, so that a
// handling blocked for good on something the crashed thread holds still
// ends the process.

#include <QString>

class QMessageBox;

// Installs the handlers (and the watcher thread). GUI thread, once.
void installSignalHandlers();

// The text of a signal number ("SIGSEGV", ...); null text for others.
QString signalName(int signalNumber);

// The crash dialog for a signal. Returns when Exit was chosen or no dialog
// could be shown; the caller then makes the fatal report. Continue returns
// with *continued set; Restart restarts the program.
void showCrashDialog(int signalNumber, bool *continued = nullptr);

// The clock of the crash dialog's rapid-crash rule, in milliseconds from
// any fixed point: a monotonic clock unless another is set (null restores
// it). Set it before the first dialog; tests use their own to place the
// dialogs in time without waiting.
using CrashDialogClock = qint64 (*)();
void setCrashDialogClock(CrashDialogClock clock);

// How long a crashed thread waits for the handling of its crash: the
// watcher's handling of a crash on the GUI thread (30 s unless set), the GUI
// thread's handling of a crash on another thread (300 s). The crash dialog's
// wait for the user, while its event loop runs, a self-debugging gdb, and
// the backtrace's gdb while the thread that waits for it lives do not
// count, nor does time the crashed thread spends stopped or waiting for a
// processor. Past it the signal ends the process. A crash on another thread
// goes to the watcher's handling when the GUI thread has not taken it
// within guiAcceptMs. Set before the handlers are installed; tests shorten
// them.
void setCrashHandlingBounds(int watcherMs, int guiMs, int guiAcceptMs = 30000);

// The backtrace's gdb is killed once it has used no processor time and
// written nothing for this long (120 s unless set): a limit on its progress,
// not on its run, which on a loaded machine takes many times as long.
void setBacktraceSilenceLimit(int ms);

// The orderly shutdown, then the program file "corveth.bin" of the
// libexec directory is run in place of this process, without arguments.
// Returns only when that failed.
void restartAfterCrash(int signalNumber);

// The last resort: apology, backtrace, shutdown, then the recorded signal
// ends the process. GUI thread.
void fatalCrashReport(int signalNumber);

// Runs gdb on this process and appends its output to the file, after the
// version information. False when gdb is missing or the file could not be
// opened.
bool saveGdbBacktrace(const QString &filePath);

// The backtrace file: KYR_BACKTRACE_FILE, else "backtrace" in the per-user
// configuration directory.
QString backtraceFilePath();

// The gdb program used for backtraces: "gdb" in the libexec directory when
// it is there and executable, else gdb from PATH; null when there is none.
QString gdbProgram();

// The arguments of the gdb run for a process and program file.
QStringList gdbBacktraceArguments(const QString &programFile, qint64 processId, bool installationGdb);
