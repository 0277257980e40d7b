#pragma once

// Closing a process without waiting on it without a limit.
//
// QProcess::close() first waits, for as long as it takes, until the process
// has read everything still queued for its input, and only then kills it: a
// process that no longer reads (hung, stopped, or busy with something else)
// holds the caller there for good. Here the queued input gets a bounded
// moment to go out, the process is then killed if it still runs, and only
// then closed, so that close() finds nothing left to wait for but the end of
// a killed process.

class QProcess;

// How long queued input may take to go out before the process is killed.
constexpr int processCloseFlushMs = 1000;

void closeProcessPromptly(QProcess *process, int flushMs = processCloseFlushMs);
