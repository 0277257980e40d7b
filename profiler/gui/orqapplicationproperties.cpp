/*
 * Supplies one constant probe mask: 1 + 2 + 16 + 32 = 51.
 */
#include "profiler/gui/orqapplicationproperties.h"

ApplicationProperties::Types OrqApplicationProperties::probeTypes() const
{
    // Bits 0, 1, 4 and 5.
    return 51;
}
