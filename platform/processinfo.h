#pragma once

// Queries about the processes of the local machine, read from /proc, and the
// process-group signalling that tree kills rely on.

#include <QList>
#include <QString>

namespace PlatformProcess {

// True while a process with this id exists and has not ended (a zombie that
// waits to be reaped counts as ended).
bool exists(int pid);

// The full path of the process's executable, or an empty text when it cannot
// be read (no such process, no permission, a kernel thread).
QString executablePath(int pid);

// The process's parent id, or -1 when the process cannot be read.
int parentId(int pid);

// The id of the process's group, or -1 when the process cannot be read.
int groupId(int pid);

// The ids of all processes (thread-group leaders), in ascending order.
QList<int> allIds();

// The live processes (zombies excluded) whose group id is `group`.
QList<int> groupMembers(int group);

// The process group of the calling process.
int ownGroupId();

// The number of cores the calling process may run on (its affinity mask),
// at least 1.
int usableCores();

// Cuts Qt's global thread pool down to usableCores() where it has more
// threads (Qt counts every core of the machine), so that work shared out
// over the pool is shared for the cores that can run it. Called once at
// start-up.
void fitThreadPoolToUsableCores();

// Has the allocator join each small block, as it is freed, to the free
// blocks beside it, where it would keep the small blocks of each size in a
// list of their own and join them all at the next large request or release
// of freed memory, on the thread that asks, with the heap held. A tree of a
// big profile frees hundreds of thousands of small blocks at once as it is
// folded or replaced, on the pool's threads: they are joined there, as
// they are freed, and releaseFreedMemory() after a build no longer joins
// them all on one thread. Called once at start-up.
void joinFreedBlocksAtOnce();

// While one lasts, each heap the allocator makes for a thread other than
// the main one is writable in whole from when it is made: the allocator
// otherwise makes such a heap's address space writable a page at a time as
// it grows, a system call for every page, which holds up the page faults of
// every other thread (most of a tree build's system time). Untouched pages
// stay non-resident, and a heap keeps its writable span after it. Once the
// last one ends, the allocator keeps its usual padding again, so that the
// memory freed later is not held back as padding at the top of each heap.
// For the work that fills heaps on several threads: reading a profile's
// windows, merging them into a tree.
class HeapGrowth
{
public:
    HeapGrowth();
    ~HeapGrowth();
    HeapGrowth(const HeapGrowth &) = delete;
    HeapGrowth &operator=(const HeapGrowth &) = delete;
};

// Gives the pages the heap holds free back to the system. Work spread over
// several threads leaves freed memory in the heap of each; this keeps it
// from staying resident once that work is done.
void releaseFreedMemory();

// Sends `signal` to every process of `group` (kill(2) with -group). Returns 0
// on success, -1 with errno set otherwise. Groups below 2 are refused.
int signalGroup(int group, int signal);

} // namespace PlatformProcess
