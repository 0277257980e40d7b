#pragma once

// How the process model tells the main GUI what happened to processes and
// asks it what the user sees. The main GUI implements it and registers
// itself with VProcess::setListener. Every operation does nothing (or
// answers "nothing") here, so that a listener overrides what it needs.
//
// Replies whose classes the model does not name (output, raw output, file
// lists, breakpoint confirmations) arrive as their base Response.

#include "protocol/replies/gputhreadidx.h"
#include "common/processset.h"

#include <QString>

class Breakpoint;
class QObject;
class Response;
class StopResponse;
class ThreadsResponse;
class VProcess;

class VProcessListener
{
public:
    virtual ~VProcessListener();

    virtual QString localPathFor(const QString &backendPath);
    virtual GpuThreadIdx getGpuKernelDimensions(const QString &kernelName);
    // Counted from the outermost frame; -1 when the GUI selects none.
    virtual int getStackDepthOfCurrentFrame();
    virtual QObject *currentCodeEditor();
    virtual bool isPythonFileShown();
    virtual bool isDebuggingInAssemblyMode();
    virtual void processPlayed(VProcess *process);
    virtual void processesPlayed(const ProcessSet &processes);
    virtual void updateWatchpointView(Breakpoint *watchpoint);
    virtual void receiveStop(StopResponse *stop);
    virtual void receiveRawResponse(Response *rawOutput);
    virtual void receiveOutput(Response *output);
    virtual void receiveFileList(Response *files);
    // `threads` may be null (a process that did not answer in time).
    virtual void receiveThreads(VProcess *process, ThreadsResponse *threads, bool allowFrameAdjust);
    virtual void breakpointFailed(Response *added);
    virtual void tracepointFailed(Response *added);
    virtual void conditionFailed(Response *added);
    virtual void watchFailed(Response *added);
};
