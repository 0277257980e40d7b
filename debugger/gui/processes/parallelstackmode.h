#pragma once

// The scope of the debugger's stack view.
enum ParallelStackMode {
    AllProcesses = 0,   // the paused processes of the session
    CurrentGroup = 1,   // the paused processes of the current group
    CurrentProcess = 2, // every thread of the current process
    CurrentThread = 3,  // the current thread, built locally
};
