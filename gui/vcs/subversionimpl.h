#pragma once

// The Subversion version-control service as the local portal creates it by name.
// Its operations belong to the version-control subsystem and join this
// class there.

#include "protocol/objectlooker.h"

namespace version_control {

class SubversionImpl : public ObjectLooker
{
    Q_OBJECT

public:
    SubversionImpl() : ObjectLooker(nullptr) {}
    ~SubversionImpl() override = default;
};

} // namespace version_control
