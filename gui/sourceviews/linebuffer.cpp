/*
 * Records, for one source file, which processes and threads have a stack frame on each line and
 * how deep that frame lies. The group part is filled from a tree of stack items by
 * rebuildGroupMarkers, and a separate part for each process from its threads' stacks by
 * rebuildProcess. Callers count lines from 1, while the tables hold a line at index line - 1.
 * Depth 1 is the top frame and 0 means no frame. Rebuilding adds to what is held, so
 * clearGroupMarkers or removeProcess has to come first for a fresh start.
 */
#include "gui/sourceviews/linebuffer.h"

#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"
#include "libs/util/pathstring.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <limits>

namespace {

VProcess *currentGroupProcess()
{
    VProcessGroup *group = VProcessGroup::current();
    return group ? group->currentProcess() : nullptr;
}

template <typename Vector>
const typename Vector::value_type *entryAt(const Vector &vector, int line)
{
    return line >= 1 && line <= int(vector.size()) ? &vector[line - 1] : nullptr;
}

} // namespace

LineBuffer::LineBuffer(const QString &file)
    : m_file(file)
{
}

LineBuffer::~LineBuffer()
{
    clearGroupMarkers();
}

// Keeps the smallest depth seen. The test for 0 is needed because an unset entry would otherwise
// beat every real depth.
void LineBuffer::setMinDepth(LineDepths &depths, int i, int d)
{
    grow(depths, i);
    int &entry = depths[i];
    if (entry == 0 || d < entry)
        entry = d;
}

// An exact match returns before the remembered path is touched, so frames alternating between this
// file and one other still compare file names just once.
bool LineBuffer::namesThisFile(const QString &path) const
{
    if (path.isEmpty())
        return false;
    if (path == m_file)
        return true;
    // The frames of a stack name few files, each many times over: the last
    // other path's answer saves comparing file names again.
    if (path != m_lastOtherPath) {
        m_lastOtherPath = path;
        m_lastOtherMatches = PathString::fileNamesEqual(path, m_file);
    }
    return m_lastOtherMatches;
}

// --- Group part ---------------------------------------------------------------

void LineBuffer::clearGroupMarkers()
{
    m_groupDepths.resize(0);
    m_topProcesses.resize(0);
    m_callerProcesses.resize(0);
}

// The root itself stands for no frame, so the walk starts at its children.
void LineBuffer::rebuildGroupMarkers(PSVModelItem *root)
{
    if (!root)
        return;
    for (int i = 0, n = root->childCount(); i < n; ++i)
        addStackItem(root->child(i));
}

// The item's depth: 1 for a leaf, and for an item some of whose threads end
// here (its smallest child holds fewer threads than it does); else one more
// than its shallowest child.
LineBuffer::StackItemDepth LineBuffer::addStackItem(PSVModelItem *item)
{
    auto *kyrItem = dynamic_cast<KyrPSVModelItem *>(item);
    const qint64 threads = kyrItem ? kyrItem->threadCount() : 0;
    int depth = 1;
    if (const int childCount = item->childCount()) {
        int smallestDepth = std::numeric_limits<int>::max();
        qint64 smallestThreads = std::numeric_limits<qint64>::max();
        for (int i = 0; i < childCount; ++i) {
            // Children are visited before this item's file is checked, so frames in other files
            // still count towards the depth of their callers.
            const StackItemDepth child = addStackItem(item->child(i));
            smallestDepth = std::min(smallestDepth, child.depth);
            smallestThreads = std::min(smallestThreads, child.threads);
        }
        depth = smallestThreads < threads ? 1 : smallestDepth + 1;
    }

    // A GPU kernel's entry frame right under the root stands for the GPU
    // threads, whose lines the GPU thread records give.
    PSVModelItem *parent = item->parent();
    const bool kernelEntry = parent && !parent->parent() && kyrItem && kyrItem->gpuThreadCount() > 0;
    const Position &position = item->position();
    // Even an item that marks no line here returns its depth and threads, which its parent needs
    // for its own.
    if (kernelEntry || position.line <= 0 || !kyrItem || !namesThisFile(position.file.filePath()))
        return {depth, threads};

    const int i = position.line - 1;
    LineSets &sets = depth == 1 ? m_topProcesses : m_callerProcesses;
    grow(sets, i);
    sets[i].unite(kyrItem->processSet());
    // The process sets take in every item, but the depths only those of the current group.
    if (kyrItem->isCurrentGroup())
        setMinDepth(m_groupDepths, i, depth);
    return {depth, threads};
}

// --- Process part ---------------------------------------------------------------

ProcessLineBuffer *LineBuffer::processBuffer(VProcess *process)
{
    if (!process)
        return nullptr;
    // The lookup itself creates the entry on first use, so readers that pass through here may
    // leave an empty buffer behind. A caller's pointer stays valid when other processes are added,
    // because the map holds only the owning pointer.
    std::unique_ptr<ProcessLineBuffer> &buffer = m_processBuffers[process];
    if (!buffer)
        buffer = std::make_unique<ProcessLineBuffer>();
    return buffer.get();
}

void LineBuffer::removeProcess(VProcess *process)
{
    m_processBuffers.erase(process);
}

// Reads the rank of every process held, so those processes must still exist when this is called.
void LineBuffer::removeProcesses(const ProcessSet &ranks)
{
    for (auto it = m_processBuffers.begin(); it != m_processBuffers.end();) {
        if (it->first && ranks.contains(it->first->rank()))
            it = m_processBuffers.erase(it);
        else
            ++it;
    }
}

void LineBuffer::recordGpuFrames(VProcess *process, int thread, const GpuThreadRange &range)
{
    StackResponse *stack = range.stack();
    if (!stack)
        return;
    const QVector<PositionResponse *> &frames = stack->frameVector();
    // The outermost frame of a range is the kernel's launch, not a line of
    // the GPU threads.
    for (int j = 0; j + 1 < frames.size(); ++j) {
        const PositionResponse *frame = frames[j];
        if (!frame || frame->line() <= 0 || !namesThisFile(frame->file()))
            continue;
        const int i = frame->line() - 1;
        ProcessLineBuffer *buffer = processBuffer(process);
        auto &maps = j == 0 ? buffer->topGpuThreads : buffer->callerGpuThreads;
        grow(maps, i);
        if (!maps[i])
            maps[i] = std::make_unique<GpuThreadMap>();
        (*maps[i])[thread].append(range);
        // GPU frames go into the same depth tables as ordinary ones, so the depth readers need not
        // tell them apart.
        setMinDepth(buffer->processDepths, i, j + 1);
        setMinDepth(buffer->threadDepths[thread], i, j + 1);
    }
}

void LineBuffer::rebuildProcess(VProcess *process)
{
    ThreadsResponse *threads = process ? process->threadsResponse() : nullptr;
    if (!threads)
        return;
    for (int t = 0, n = threads->count(); t < n; ++t) {
        ThreadResponse *thread = threads->at(t);
        if (!thread)
            continue;
        // A thread with GPU records is described by their ranges alone; its own stack is skipped.
        if (GpuThreadsResponse *gpu = thread->gpuThreads()) {
            for (const GpuThreadRange &range : gpu->ranges())
                recordGpuFrames(process, t, range);
            continue;
        }
        StackResponse *stack = thread->stack();
        if (!stack)
            continue;
        const QVector<PositionResponse *> &frames = stack->frameVector();
        for (int j = 0; j < frames.size(); ++j) {
            const PositionResponse *frame = frames[j];
            if (!frame || frame->line() <= 0 || !namesThisFile(frame->file()))
                continue;
            const int i = frame->line() - 1;
            const int d = j + 1;
            // Fetched only once a frame matches, so a process without frames in this file gets no
            // buffer here.
            ProcessLineBuffer *buffer = processBuffer(process);
            setMinDepth(buffer->processDepths, i, d);
            // Depths are keyed by the thread's index in the response, the sets below by its thread
            // ID; the two must not be mixed up.
            setMinDepth(buffer->threadDepths[t], i, d);
            LineSets &sets = d == 1 ? buffer->topThreads : buffer->callerThreads;
            grow(sets, i);
            sets[i].add(process->threadIdAt(t));
        }
    }
}

// --- Readers ----------------------------------------------------------------------

ProcessSet LineBuffer::processesAtLine(int line, bool top) const
{
    const ProcessSet *set = entryAt(top ? m_topProcesses : m_callerProcesses, line);
    return set ? *set : ProcessSet();
}

// Not const, because processBuffer may create the process's buffer.
ProcessSet LineBuffer::threadsAtLine(VProcess *process, int line, bool top)
{
    ProcessLineBuffer *buffer = processBuffer(process);
    if (!buffer)
        return ProcessSet();
    const ProcessSet *set = entryAt(top ? buffer->topThreads : buffer->callerThreads, line);
    return set ? *set : ProcessSet();
}

// The reference points into the process's buffer or to a shared empty map, so it must not be kept
// after the process is removed.
const GpuThreadMap &LineBuffer::gpuThreadsAtLine(VProcess *process, int line, bool top)
{
    ProcessLineBuffer *buffer = processBuffer(process);
    if (!buffer)
        return m_noGpuThreads;
    const std::unique_ptr<GpuThreadMap> *map = entryAt(top ? buffer->topGpuThreads : buffer->callerGpuThreads, line);
    return map && *map ? **map : m_noGpuThreads;
}

const LineDepths *LineBuffer::currentProcessDepths(int lineCount)
{
    ProcessLineBuffer *buffer = processBuffer(currentGroupProcess());
    if (!buffer)
        return nullptr;
    // Grows the table to the last line's index, so that a reader can index any line up to
    // lineCount.
    grow(buffer->processDepths, lineCount - 1);
    return &buffer->processDepths;
}

const LineDepths *LineBuffer::currentThreadDepths(int lineCount)
{
    VProcess *process = currentGroupProcess();
    ProcessLineBuffer *buffer = processBuffer(process);
    if (!buffer)
        return nullptr;
    // Uses find instead of indexing, so that asking adds no entry: null means the current thread
    // has no recorded frame in this file.
    auto it = buffer->threadDepths.find(process->currentThreadIndex());
    if (it == buffer->threadDepths.end())
        return nullptr;
    grow(*it, lineCount - 1);
    return &*it;
}

// Picks the depths that match the focus mode. Group focus always yields a table, while process and
// thread focus can yield null, so callers must check.
const LineDepths *LineBuffer::focusDepths(int lineCount)
{
    switch (Morphable::focusMode()) {
    case 0:
        grow(m_groupDepths, lineCount - 1);
        return &m_groupDepths;
    case 1:
        return currentProcessDepths(lineCount);
    case 2:
        return currentThreadDepths(lineCount);
    default:
        return nullptr;
    }
}
