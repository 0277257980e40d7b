#include "debugger/model/vprocess.h"

#include "debugger/model/vsystem2.h"

namespace {

int s_processCount = 0;
int s_finishedCount = 0;
int s_awaitedCount = 0;

} // namespace

bool VProcess::allFinished()
{
    if (!VSystem2::instance())
        return false;
    return s_processCount > 0 && s_finishedCount >= s_processCount && s_awaitedCount == 0;
}

int VProcess::processCount()
{
    return VSystem2::instance() ? s_processCount : 0;
}

void VProcess::setSessionState(int processCount, int finishedCount, int awaitedCount)
{
    s_processCount = processCount;
    s_finishedCount = finishedCount;
    s_awaitedCount = awaitedCount;
}
