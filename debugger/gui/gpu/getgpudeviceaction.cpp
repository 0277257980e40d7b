#include "debugger/gui/gpu/getgpudeviceaction.h"

#include "debugger/gui/gpu/gpudeviceactor.h"
#include "protocol/commands/command.h"
#include "protocol/replies/gpudeviceresponse.h"

GetGpuDeviceAction::GetGpuDeviceAction(GpuDeviceActor *actor)
    : ActorAction(actor, true), mDeviceActor(actor), mCollected(std::make_unique<GpuDeviceResponse>())
{
}

GetGpuDeviceAction::~GetGpuDeviceAction() = default;

void GetGpuDeviceAction::handleResponse(Command *command, Response *response)
{
    ActorAction::handleResponse(command, response);
    if (!response)
        return;
    mCollected->merge(command, response);
    if (mDeviceActor)
        mDeviceActor->showDevices(mCollected.get());
}
