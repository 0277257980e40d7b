// A process's threads and frames: the thread list it last reported and
// the table made from it, the current thread and frame, their selection,
// and stacks synchronised across processes.

#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessinternal.h"

#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/action.h"
#include "debugger/model/vprocesslistener.h"
#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/threadresponse.h"

using namespace VProcessInternal;

namespace {

// Exact, case-sensitive comparison. Any other architecture, an empty one included, is handled as
// an ordinary thread, which decides whether setThreadByStack looks at GPU ranges or at the
// thread's own stack.
bool isGpuArchitecture(const QString &architecture)
{
    return architecture == QLatin1String("cuda") || architecture == QLatin1String("rocm");
}

// Where a GPU thread's ranges stand on a stack: the first range whose
// stack matches it, the innermost frame's address included. Nothing to
// change when no range matches or the matching range already holds the
// current GPU thread; otherwise the range's first GPU thread is the one to
// move to, and `frame` the frame of its stack that matches.
struct GpuRangeMatch
{
    bool change = false;
    int frame = -1;
    GpuThreadIdx target;
};

// The search ends at the first range whose stack matches, even if that range needs no change. If
// the second of three ranges matches and already holds the current GPU thread, the third is not
// tried and the result keeps its defaults: no change, frame -1.
GpuRangeMatch matchGpuRange(const GpuThreadsResponse &part, const QList<Position> &targetStack)
{
    GpuRangeMatch match;
    for (const GpuThreadRange &range : part.ranges()) {
        int frame = -1;
        if (!range.stack() || !range.stack()->matchesPositions(targetStack, true, &frame))
            continue;
        if (!range.contains(part.current(), part.dimensions())) {
            match.change = true;
            match.frame = frame;
            match.target = range.low();
        }
        break;
    }
    return match;
}

} // namespace

// ------------------------------------------------------------- the threads

bool VProcess::hasValidThreads() const
{
    return m_threads && model().threadsValid.contains(rank()) && !isFinished();
}

// Drops the list and the table together. clearThreadsResponse, by contrast, keeps the table, so
// the table queries go on answering from the last known threads.
void VProcess::releaseThreads()
{
    m_threads.reset();
    m_threadTable.clear();
}

// The way to the list for readers: null unless it is valid, so stale threads are not shown.
// m_threads keeps its reference, and the plain pointer should not be held beyond the next change
// of the list.
ThreadsResponse *VProcess::threadsResponse() const
{
    return hasValidThreads() ? m_threads.data() : nullptr;
}

// Takes the list over and brings everything derived from it in line: the validity mark, the
// current thread and frame, and the table. `threads` must not be null.
void VProcess::setThreadsResponse(ThreadsResponse *threads)
{
    // The stored list may be passed in again, for instance to refresh what is derived from it; it
    // is then kept as it is.
    if (threads != m_threads.data())
        m_threads = QExplicitlySharedDataPointer<ThreadsResponse>(threads);
    model().threadsValid.add(rank());
    // An index outside the list is replaced by 0 in the response itself, so later readers of
    // currentIndex() see the corrected value as well. With 4 threads, both -1 and 4 become 0.
    if (threads->currentIndex() < 0 || threads->currentIndex() >= threads->count()) {
        qWarning("Warning: Received invalid thread id");
        threads->setCurrentIndex(0);
    }
    m_currentThread = threads->currentIndex();
    if (ThreadResponse *thread = threads->at(m_currentThread)) {
        // A current thread without a stack leaves m_currentFrame at its former value.
        if (StackResponse *stack = thread->stack())
            m_currentFrame = stack->currentFrame();
    }
    rebuildThreadTable();
}

void VProcess::clearThreadsResponse()
{
    model().threadsValid.remove(rank());
    m_threads.reset();
}

// Remakes the table from the stored list and finds out which threads have disappeared. Every old
// id starts out as gone and is struck off when it turns up again: old ids 1, 2, 3 and new ids 1,
// 3, 4 leave only 2, whose breakpoints are then removed from the breakpoint model.
void VProcess::rebuildThreadTable()
{
    if (!m_threads)
        return;
    QList<int> goneThreadIds;
    // Must run before the table is cleared, as the old ids are recorded nowhere else.
    for (const ThreadTableEntry &entry : qAsConst(m_threadTable))
        goneThreadIds.append(entry.threadId);
    m_threadTable.clear();
    for (int i = 0; i < m_threads->count(); ++i) {
        const ThreadResponse *thread = m_threads->at(i);
        ThreadTableEntry entry;
        entry.architecture = thread->architecture();
        // The key is the response's id() and threadId is its displayId(). They are separate
        // numbers with separate lookups, indexOfThreadKey and indexOfThreadId.
        entry.key = thread->id();
        entry.threadId = thread->displayId();
        entry.gid = thread->gid();
        entry.modelId = thread->modelId();
        if (const StackResponse *stack = thread->stack()) {
            for (const PositionResponse *frame : stack->frameVector()) {
                // One frame with both a file name and a positive line number is enough.
                if (!frame->file().isEmpty() && frame->line() > 0) {
                    entry.hasSourceFrame = true;
                    break;
                }
            }
        }
        entry.ompControl = thread->isOmpControl();
        // Set for "cuda" only; a "rocm" thread is still a GPU thread for isGpuThreadAt but does
        // not get this mark.
        entry.cudaGpuThread = thread->gpuThreads() && thread->architecture() == QLatin1String("cuda");
        entry.systemThread = thread->isSystem();
        m_threadTable.append(entry);
        goneThreadIds.removeAll(entry.threadId);
    }
    if (!BreakpointModel::hasInstance())
        return;
    for (int threadId : qAsConst(goneThreadIds))
        removeBreakpointsFromModel(BreakpointModel::instance()->breakpointsOfThread(this, threadId));
}

// Completes the request begun by getThreads. The listener is told last, so that it finds the list,
// the table and the current thread already up to date when it asks this process about them.
void VProcess::receiveThreads(ThreadsResponse *threads)
{
    stopTimeout();
    const bool allowFrameAdjust = m_allowFrameAdjust;
    // The flag holds for one reply. It goes back to true here, so a list that arrives without a
    // new getThreads call allows the frame to be adjusted.
    m_allowFrameAdjust = true;
    setThreadsResponse(threads);
    resendPendingBreakpoints();
    listenerOrNone().receiveThreads(this, m_threads.data(), allowFrameAdjust);
}

ThreadResponse *VProcess::threadAt(ThreadIndex index) const
{
    ThreadsResponse *threads = threadsResponse();
    return threads ? threads->at(index) : nullptr;
}

int VProcess::threadListCount() const
{
    ThreadsResponse *threads = threadsResponse();
    return threads ? threads->count() : 0;
}

int VProcess::hiddenThreadCount() const
{
    ThreadsResponse *threads = threadsResponse();
    return threads ? threads->hiddenCount() : 0;
}

// Counts the table, not the list as threadListCount does. After clearThreadsResponse this still
// gives the last known number, while threadListCount gives 0.
int VProcess::threadCount() const
{
    return isFinished() ? 0 : m_threadTable.size();
}

// Returns null for an index outside the table. The pointer refers into m_threadTable and is no
// longer usable once the table is rebuilt or cleared, so it should not be kept.
const ThreadTableEntry *VProcess::entryAt(ThreadIndex index) const
{
    if (index < 0 || index >= m_threadTable.size())
        return nullptr;
    return &m_threadTable.at(index);
}

int VProcess::threadIdAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return entry ? entry->threadId : -1;
}

int VProcess::gidAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return entry && !isFinished() ? entry->gid : -1;
}

int VProcess::indexOfThreadId(int threadId) const
{
    if (isFinished())
        return -1;
    for (int i = 0; i < m_threadTable.size(); ++i) {
        if (m_threadTable.at(i).threadId == threadId)
            return i;
    }
    return -1;
}

bool VProcess::isValidThreadIndex(ThreadIndex index) const
{
    return !isFinished() && index >= 0 && index < m_threadTable.size();
}

bool VProcess::isGpuThreadAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return entry && isGpuArchitecture(entry->architecture);
}

// GPU threads get a "K" in front: id 12 reads "K12" for a GPU thread and "12" otherwise. An index
// outside the table gives "-1".
QString VProcess::threadLabel(ThreadIndex index) const
{
    const QString id = QString::number(threadIdAt(index));
    return isGpuThreadAt(index) ? QStringLiteral("K") + id : id;
}

ThreadResponse *VProcess::currentThread() const
{
    return threadAt(m_currentThread);
}

StackResponse *VProcess::currentStack() const
{
    ThreadResponse *thread = currentThread();
    return thread ? thread->stack() : nullptr;
}

// Answered from the table, so it still works while the thread list is not valid. currentThreadGid
// below needs a valid list and gives -1 without one.
int VProcess::currentThreadId() const
{
    if (isFinished() || m_currentThread < 0 || m_currentThread >= m_threadTable.size())
        return -1;
    return m_threadTable.at(m_currentThread).threadId;
}

int VProcess::currentThreadGid() const
{
    ThreadResponse *thread = currentThread();
    return thread ? thread->gid() : -1;
}

// Converts the frame index into a depth counted from the end of the frame vector: with 5 frames,
// index 4 is depth 0 and index 1 is depth 3. setFrameByDepth does the reverse.
int VProcess::currentFrameDepth() const
{
    StackResponse *stack = currentStack();
    if (!stack)
        return -1;
    const int frames = stack->frameVector().size();
    if (m_currentFrame >= frames)
        return -1;
    return frames - m_currentFrame - 1;
}

// Follows the list's own current thread and that stack's current frame, not m_currentThread and
// m_currentFrame. An empty Position means that there is no valid list, no stack or no such frame.
Position VProcess::currentPosition() const
{
    ThreadsResponse *threads = threadsResponse();
    ThreadResponse *thread = threads ? threads->current() : nullptr;
    StackResponse *stack = thread ? thread->stack() : nullptr;
    if (!stack)
        return Position();
    const int index = stack->currentFrame();
    if (index < 0 || index >= stack->frameVector().size())
        return Position();
    const PositionResponse *frame = stack->frameVector().at(index);
    // An address of -1 means none and has to become 0 before the conversion, because -1 as an
    // unsigned 64-bit number would be the highest possible address.
    const quint64 address = frame->address() == -1 ? 0 : quint64(frame->address());
    return Position(frame->function(), frame->file(), frame->line(), -1, address);
}

qint64 VProcess::currentFrameAddress() const
{
    ThreadsResponse *threads = threadsResponse();
    ThreadResponse *thread = threads ? threads->current() : nullptr;
    StackResponse *stack = thread ? thread->stack() : nullptr;
    if (!stack)
        return -1;
    const int index = stack->currentFrame();
    if (index < 0 || index >= stack->frameVector().size())
        return -1;
    return stack->frameVector().at(index)->address();
}

// ------------------------------------------------------- threads and frames

void VProcess::setThread(ThreadIndex thread)
{
    if (!isPaused() || !hasValidThreads() || thread < 0 || thread >= m_threads->count())
        return;
    ThreadResponse *response = m_threads->at(thread);
    m_master->setThread(response->gid());
    // Has to be set before setFrame is called, since setFrame applies to whatever m_currentThread
    // names.
    m_currentThread = thread;
    if (StackResponse *stack = response->stack()) {
        m_threads->setCurrentIndex(thread);
        // The frame asked for is the one the stack already has, so setFrameInThread only copies it
        // into m_currentFrame and sends nothing more.
        setFrame(stack->currentFrame());
    }
}

void VProcess::setFrame(int frame, bool silent)
{
    if (isPaused())
        setFrameInThread(frame, m_currentThread, silent);
}

// Records the frame in the thread's stack and, unless silent, tells the master. A thread without a
// stack can still be asked for: nothing is recorded in a stack then, but the request goes out.
void VProcess::setFrameInThread(int frame, ThreadIndex thread, bool silent)
{
    if (thread < 0 || frame < 0 || !isPaused() || !hasValidThreads() || thread >= m_threads->count())
        return;
    ThreadResponse *response = m_threads->at(thread);
    StackResponse *stack = response->stack();
    // A stack that has no such frame: nothing to select, nothing to ask.
    if (stack && frame >= stack->frameVector().size())
        return;
    // The stack already stands on this frame, so no message is needed. m_currentFrame may still
    // belong to a thread selected earlier, which is why it is brought in line for the current
    // thread.
    if (stack && frame == stack->currentFrame()) {
        if (thread == m_currentThread)
            m_currentFrame = frame;
        return;
    }
    if (stack)
        stack->setCurrentFrame(frame);
    if (thread == m_currentThread) {
        m_currentFrame = frame;
        if (!silent)
            m_master->setFrame(frame);
    } else if (!silent) {
        // Another thread's frame is chosen by naming that thread's gid; m_currentFrame stays as it
        // is, because it describes the current thread only.
        m_master->setFrameInThread(frame, response->gid());
    }
}

// With 6 frames, depth 2 becomes index 3. A negative depth gives an index past the last frame,
// which setFrameInThread refuses.
void VProcess::setFrameInThreadByDepth(int depth, ThreadIndex thread)
{
    if (!isPaused() || !hasValidThreads() || thread < 0 || thread >= m_threads->count())
        return;
    StackResponse *stack = m_threads->at(thread)->stack();
    if (!stack || depth >= stack->frameVector().size())
        return;
    setFrameInThread(stack->frameVector().size() - depth - 1, thread, false);
}

// Uses the stored stack when it reaches that deep. Otherwise the master is asked by depth, as no
// index can be worked out here; a silent call then does nothing.
void VProcess::setFrameByDepth(int depth, bool silent)
{
    if (!isPaused())
        return;
    StackResponse *stack = currentStack();
    if (stack && depth < stack->frameVector().size())
        setFrame(stack->frameVector().size() - depth - 1, silent);
    else if (!silent)
        m_master->setDepth(depth);
}

// Moves this process to the place named by the stack. Each ordinary thread that matches gets its
// frame set; the current thread is kept if it is among them, otherwise the first other match
// becomes current. With thread 2 current, matches at 0 and 2 keep thread 2, while matches at 0 and
// 3 switch to 0. When changeThread is false, the current thread and its frame stay as they are.
void VProcess::setThreadByStack(const QList<Position> &targetStack, bool changeThread)
{
    if (isRunning()) {
        qWarning("%s", qPrintable(QStringLiteral("Rank: %1: Can't synchronize stack frames - the process is not "
                                                 "paused.")
                                      .arg(rank())));
        return;
    }
    if (!hasValidThreads()) {
        QString reason;
        if (isFinished())
            reason = QStringLiteral("Rank %1: Can't synchronize stack frames - the process has finished.");
        else if (!m_threads)
            reason = QStringLiteral("Rank %1: Can't synchronize stack frames - no threads data for process.");
        else
            reason = QStringLiteral("Rank %1: Can't synchronize stack frames - threads cache is invalid.");
        qWarning("%s", qPrintable(reason.arg(rank())));
        return;
    }
    // A second reference that keeps this list alive through the loop, whatever the calls made
    // inside it do to m_threads.
    const QExplicitlySharedDataPointer<ThreadsResponse> threads = m_threads;
    const int cur = threads->currentIndex();
    bool curMatched = false;
    int otherMatch = -1;
    // Remembers whether the current thread matched and, of the others, only the first one.
    const auto noteMatch = [&](int i) {
        if (i == cur)
            curMatched = true;
        else if (otherMatch < 0)
            otherMatch = i;
    };
    for (int i = 0; i < threads->count(); ++i) {
        ThreadResponse *thread = threads->at(i);
        if (isGpuArchitecture(thread->architecture())) {
            GpuThreadsResponse *part = thread->gpuThreads();
            if (part && moveGpuThreadToStack(i, *part, targetStack, changeThread))
                noteMatch(i);
            continue;
        }
        StackResponse *stack = thread->stack();
        int frame = -1;
        if (!stack || !stack->matchesPositions(targetStack, false, &frame))
            continue;
        if (changeThread || i != cur)
            setFrameInThread(frame, i, false);
        noteMatch(i);
    }
    if (changeThread && !curMatched && otherMatch >= 0)
        setThread(otherMatch);
}

// Applies the result of matchGpuRange to one GPU entry. True means that the matching range differs
// from the one now selected, even when the current thread is left alone because changeThread is
// false.
bool VProcess::moveGpuThreadToStack(ThreadIndex i, GpuThreadsResponse &part, const QList<Position> &targetStack,
                                    bool changeThread)
{
    const GpuRangeMatch match = matchGpuRange(part, targetStack);
    if (!match.change)
        return false;
    if (!changeThread && i == m_threads->currentIndex())
        return true;
    // The thread stands on the matching range from now on, so that the
    // frame is chosen in that range's stack; the backend is told below.
    if (changeThread)
        part.selectThread(match.target);
    setFrameInThread(match.frame, i, false);
    if (changeThread) {
        // A missing kernel is passed on as an empty name.
        const QString kernel = part.kernel() ? part.kernel()->function() : QString();
        setGpuThread(ProcessSet(rank()), kernel, match.target, new Action(this));
    }
    return true;
}

// Processes with a valid thread list are matched here one by one; the rest share one command that
// carries the stack. The current process is called with changeThread false, so that the place the
// user is looking at does not move.
void VProcess::setThreadByStack(const ProcessSet &set, const QList<Position> &targetStack)
{
    const ProcessSet paused = pausedSubset(set);
    ProcessSet others;
    VProcess *currentProcess = current();
    for (int r : paused) {
        VProcess *process = fromRank(r);
        if (process && model().threadsValid.contains(r))
            process->setThreadByStack(targetStack, process != currentProcess);
        else
            others.add(r);
    }
    if (others.isEmpty())
        return;
    Command command = setCommand("set thread by stack", others, false);
    command.setArgument(QStringLiteral("stack"), QVariant::fromValue(targetStack));
    sendCommand(command);
}

// Takes the current process's stack down to its selected frame as the pattern for all processes.
// The current process is in that set too, but the call above leaves its current thread and frame
// alone.
void VProcess::syncFramesFromCurrent()
{
    VProcess *process = current();
    ThreadsResponse *threads = process ? process->threadsResponse() : nullptr;
    if (!threads || threads->currentIndex() < 0 || threads->currentIndex() >= threads->count())
        return;
    StackResponse *stack = threads->at(threads->currentIndex())->stack();
    if (!stack || stack->isEmpty())
        return;
    // A stack without frames names no place for the others to stand.
    const QList<Position> positions = stack->positionsToCurrentFrame();
    if (positions.isEmpty())
        return;
    setThreadByStack(allProcesses(), positions);
}

// ------------------------------------------------- thread table queries

int VProcess::threadKeyAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return entry && !isFinished() ? entry->key : -1;
}

int VProcess::modelIdAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return entry ? entry->modelId : -1;
}

int VProcess::indexOfThreadKey(int key) const
{
    if (isFinished())
        return -1;
    for (int i = 0; i < m_threadTable.size(); ++i) {
        if (m_threadTable.at(i).key == key)
            return i;
    }
    return -1;
}

bool VProcess::isOmpControlThreadAt(ThreadIndex index) const
{
    return m_threadTable.at(index).ompControl;
}

// Answers true when there is nothing to look up, either because the process has finished or
// because the index is outside the table, so such a thread is treated like a system thread.
bool VProcess::isSystemThreadAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return isFinished() || !entry || entry->systemThread;
}

bool VProcess::isThreadAtBreakpoint(ThreadIndex index) const
{
    ThreadResponse *thread = hasValidThreads() ? threadAt(index) : nullptr;
    return thread && thread->atBreakpoint();
}

// Turns the gid into a number that starts at 1: gid 10005 gives 5 and then 6. A gid of 9999 or
// less is not reduced; 42 is reported in a warning and gives 43. Ordinary threads and unknown
// indexes give -1.
int VProcess::gpuThreadNumberAt(ThreadIndex index) const
{
    ThreadResponse *thread = hasValidThreads() ? threadAt(index) : nullptr;
    if (!thread || !thread->gpuThreads() || !isGpuArchitecture(thread->architecture()))
        return -1;
    int gid = gidAt(index);
    if (gid > 9999)
        gid -= 10000;
    else
        qWarning("Invalid thread gid: %d", gid);
    return gid + 1;
}

bool VProcess::hasGpuThreads() const
{
    ThreadsResponse *threads = threadsResponse();
    return threads && threads->hasGpuThreads();
}

GpuThreadsResponse *VProcess::currentGpuThreads() const
{
    ThreadResponse *thread = currentThread();
    return thread ? thread->gpuThreads() : nullptr;
}

QString VProcess::currentKernelName() const
{
    GpuThreadsResponse *part = currentGpuThreads();
    return part && part->kernel() ? part->kernel()->function() : QString();
}

// Sets the bracket in the model shared by all processes, not in this one alone. A null frame
// leaves the former bracket in place.
void VProcess::setBracketFromFile(const PositionResponse *frame)
{
    if (frame)
        model().bracket = bracketForFile(frame->file());
}
