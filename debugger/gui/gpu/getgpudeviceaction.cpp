/*
 * Folds each reply into one collected response and defers the redraw through a queued call, so
 * replies handled before that call runs share one rebuild. The mShowPending flag ties scheduling,
 * showing and destruction together.
 */
#include "debugger/gui/gpu/getgpudeviceaction.h"

#include "debugger/gui/gpu/gpudeviceactor.h"
#include "protocol/commands/command.h"
#include "protocol/replies/gpudeviceresponse.h"

GetGpuDeviceAction::GetGpuDeviceAction(GpuDeviceActor *actor)
    : ActorAction(actor, true), mDeviceActor(actor), mCollected(std::make_unique<GpuDeviceResponse>())
{
}

GetGpuDeviceAction::~GetGpuDeviceAction()
{
    // Qt drops queued calls to a destroyed object, so a pending rebuild has to happen here.
    if (mShowPending)
        showNow();
}

void GetGpuDeviceAction::handleResponse(Command *command, Response *response)
{
    ActorAction::handleResponse(command, response);
    if (!response)
        return;
    mCollected->merge(command, response);
    scheduleShow();
}

void GetGpuDeviceAction::scheduleShow()
{
    if (mShowPending)
        return;
    mShowPending = true;
    QMetaObject::invokeMethod(this, [this] { showNow(); }, Qt::QueuedConnection);
}

void GetGpuDeviceAction::showNow()
{
    if (!mShowPending)
        return;
    mShowPending = false;
    if (mDeviceActor)
        mDeviceActor->showDevices(mCollected.get());
}
