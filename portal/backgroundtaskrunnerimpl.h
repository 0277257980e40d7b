#pragma once

// The background-task service as the local portal creates it by name. The
// task operations themselves belong to the task subsystem and join this
// class there.

#include "objectlooker.h"

class BackgroundTaskRunnerImpl : public ObjectLooker
{
    Q_OBJECT

public:
    BackgroundTaskRunnerImpl() : ObjectLooker(nullptr) {}
    ~BackgroundTaskRunnerImpl() override = default;
};
