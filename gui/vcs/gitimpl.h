#pragma once

// The Git version-control service as the local portal creates it by name.
// Its operations belong to the version-control subsystem and join this
// class there.

#include "protocol/objectlooker.h"

namespace version_control {

class GitImpl : public ObjectLooker
{
    Q_OBJECT

public:
    GitImpl() : ObjectLooker(nullptr) {}
    ~GitImpl() override = default;
};

} // namespace version_control
