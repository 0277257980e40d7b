#pragma once

// One "get gpu devices" request of the GPU device actor: it merges every
// process's reply into the one it collects and has the actor show the
// devices after each reply, so the tree grows as the processes answer.

#include "gui/actoraction.h"

#include <memory>

class GpuDeviceActor;
class GpuDeviceResponse;

class GetGpuDeviceAction : public ActorAction
{
    Q_OBJECT
    Q_DISABLE_COPY(GetGpuDeviceAction)

public:
    explicit GetGpuDeviceAction(GpuDeviceActor *actor);
    ~GetGpuDeviceAction() override;

    void handleResponse(Command *command, Response *response) override;

    GpuDeviceResponse *collected() const { return mCollected.get(); }

private:
    GpuDeviceActor *mDeviceActor = nullptr;
    std::unique_ptr<GpuDeviceResponse> mCollected;
};
