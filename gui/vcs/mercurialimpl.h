#pragma once

// The Mercurial version-control service as the local portal creates it by name.
// Its operations belong to the version-control subsystem and join this
// class there.

#include "protocol/objectlooker.h"

namespace version_control {

class MercurialImpl : public ObjectLooker
{
    Q_OBJECT

public:
    MercurialImpl() : ObjectLooker(nullptr) {}
    ~MercurialImpl() override = default;
};

} // namespace version_control
