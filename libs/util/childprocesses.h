#pragma once

// The children of this process that its QProcessGroupProcess objects run:
// the session's launcher, root tree server and remote shells, a build.
// Most lead a group of their own, so that what they start ends with them;
// the others are recorded alone.
//
// A crash that leaves no thread free to run the orderly shutdown ends them
// here instead, as that shutdown would: endAll() takes no lock and
// allocates nothing, so that it may run while the crashed thread holds any
// lock, the allocator's among them. It reaches only processes on this
// machine that are recorded children or still in a recorded child's group:
// not a session's far side behind a remote connection, a process that left
// its group (a daemon, a batch system's job), or a child started another
// way.

#include "libs/util/kyrutil_global.h"

#include <QtGlobal>

namespace ChildProcesses {

// Records a running child; `leadsGroup` when its id is its group's. Any
// thread. False when the record is full (the child is then not ended by
// endAll).
KYR_UTIL_EXPORT bool add(qint64 pid, bool leadsGroup);
// Forgets the child once it has ended. Any thread.
KYR_UTIL_EXPORT void remove(qint64 pid);

// Sends SIGTERM to every recorded child (to the whole group of one that
// leads a group), waits up to graceMs for them to end and sends SIGKILL to
// those still there. It reaps the children, which only the process's last
// moments may do. Returns the number of children it reached. System calls
// only.
KYR_UTIL_EXPORT int endAll(int graceMs);

} // namespace ChildProcesses
