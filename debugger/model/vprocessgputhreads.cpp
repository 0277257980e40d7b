// Choosing a GPU thread of a kernel in a set of processes: by its index
// or by its place in the kernel's progress, selected at once in the
// current process when it runs the kernel.

#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessinternal.h"

#include "debugger/model/vprocesslistener.h"
#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/kernelprogressresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/threadresponse.h"

#include <functional>

using namespace VProcessInternal;

namespace {

bool allNonNegative(const GpuThreadIdx &index)
{
    return index.blockX() >= 0 && index.blockY() >= 0 && index.blockZ() >= 0 && index.threadX() >= 0
        && index.threadY() >= 0 && index.threadZ() >= 0;
}

// The GPU threads part of thread i of the process when that thread runs
// the kernel; null otherwise.
GpuThreadsResponse *kernelPart(VProcess *process, ThreadIndex i, const QString &kernel)
{
    ThreadResponse *thread = process->hasValidThreads() ? process->threadAt(i) : nullptr;
    GpuThreadsResponse *part = thread ? thread->gpuThreads() : nullptr;
    if (!part)
        return nullptr;
    const QString name = part->kernel() ? part->kernel()->function() : QString();
    return name == kernel ? part : nullptr;
}

// Which GPU thread of a part running the kernel is chosen: false when the
// part cannot take the choice; an index left unset selects the thread
// without changing its GPU thread.
using GpuThreadChoice = std::function<bool(const GpuThreadsResponse &part, GpuThreadIdx &chosen)>;

// Selects the GPU thread in the current process: 1 in its current thread,
// 2 in another, 0 when none takes the choice.
int selectGpuThreadHere(const QString &kernel, const GpuThreadChoice &choose)
{
    VProcess *process = VProcess::current();
    if (!process)
        return 0;
    const auto select = [process, &kernel, &choose](ThreadIndex i) {
        GpuThreadsResponse *part = kernelPart(process, i, kernel);
        GpuThreadIdx chosen;
        if (!part || !choose(*part, chosen))
            return false;
        if (allNonNegative(chosen))
            part->selectThread(chosen);
        process->setThread(i);
        return true;
    };
    const ThreadIndex current = process->currentThreadIndex();
    if (select(current))
        return 1;
    for (ThreadIndex i = 0; i < process->threadListCount(); ++i) {
        if (i != current && select(i))
            return 2;
    }
    return 0;
}

Command gpuThreadCommand(const ProcessSet &paused, const QString &kernel, Action *action)
{
    Command command = setCommand("set gpu thread", paused, true, action);
    command.setArgument(QStringLiteral("kernel"), kernel);
    command.setArgument(QStringLiteral("current proc"), currentProcessRank());
    return command;
}

} // namespace

int VProcess::setGpuThread(const ProcessSet &set, const QString &kernel, const GpuThreadIdx &index, Action *action)
{
    const ProcessSet paused = pausedSubset(set);
    Command command = gpuThreadCommand(paused, kernel, action);
    if (allNonNegative(index))
        index.addToCommand(command);
    const auto holdsIndex = [&index](const GpuThreadsResponse &part, GpuThreadIdx &chosen) {
        if (!allNonNegative(index))
            return true;
        if (!part.containsThread(index))
            return false;
        chosen = index;
        return true;
    };
    const int selected = paused.contains(currentProcessRank()) ? selectGpuThreadHere(kernel, holdsIndex) : 0;
    sendCommand(command);
    return selected;
}

int VProcess::setGpuThreadByProgress(const ProcessSet &set, const QString &kernel, int progress,
                                     const DimensionMap &dimensions, Action *action)
{
    const ProcessSet paused = pausedSubset(set);
    Command command = gpuThreadCommand(paused, kernel, action);
    command.setArgument(QStringLiteral("progress"), progress);
    command.setArgument(QStringLiteral("dimensions"), QVariant::fromValue(dimensions));
    // The GPU thread at that place of the kernel's launch, as the window's
    // kernel progress view knows the launch's dimensions.
    const auto atProgress = [&kernel, progress](const GpuThreadsResponse &part, GpuThreadIdx &chosen) {
        VProcessListener *listener = VProcess::listener();
        const GpuThreadIdx launch = listener ? listener->getGpuKernelDimensions(kernel) : GpuThreadIdx();
        if (!allNonNegative(launch))
            return false;
        chosen = gpuThreadInProgressSlot(progress, launch, part);
        return allNonNegative(chosen);
    };
    const int selected = paused.contains(currentProcessRank()) ? selectGpuThreadHere(kernel, atProgress) : 0;
    sendCommand(command);
    return selected;
}
