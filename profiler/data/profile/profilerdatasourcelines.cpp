// The source-lines request: a placeholder until the source-lines cache
// lands. Nothing is started and a result is dropped.

#include "profiler/data/profile/profilerdata.h"

#include "common/tasks/progressobject.h"

std::unique_ptr<ProgressObject> ProfilerData::requestSourceLines(ProjectFilesIndex *, SourceLinesCacheReceiver *)
{
    return nullptr;
}

void ProfilerData::receiveReadSourceLinesFinished(const QVariant &, bool)
{
}
