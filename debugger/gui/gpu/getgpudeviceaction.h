#pragma once

// One "get gpu devices" request of the GPU device actor: it merges every
// process's reply into the one it collects and has the actor show the
// devices as the processes answer. The tree is rebuilt once for all the
// replies that arrive in one pass of the event loop (and once more when the
// request ends with a rebuild pending): rebuilding it for each of many
// thousand replies would cost the square of the job's size.

#include "gui/actoraction.h"

#include <QPointer>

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
    void scheduleShow();
    void showNow();

    QPointer<GpuDeviceActor> mDeviceActor;
    bool mShowPending = false;
    std::unique_ptr<GpuDeviceResponse> mCollected;
};
