#pragma once

// What the profiler asks a probe of the program to find: the tool
// libraries linked in, static linking and the stack-unwind section besides
// the programming models.

#include "gui/frontendapplicationproperties.h"

class OrqApplicationProperties : public FrontendApplicationProperties
{
public:
    ApplicationProperties::Types probeTypes() const override;
};
