#include "morphable.h"

#include "vsystem2.h"

int Morphable::s_threadFilter = Morphable::HideNone;

void Morphable::setThreadFilter(int filter)
{
    s_threadFilter = (filter == HideOpenMpControl || filter == HideSystem) ? filter : HideNone;
}

int Morphable::threadFilter()
{
    return s_threadFilter;
}

bool Morphable::isMultiProcess()
{
    const VSystem2 *system = VSystem2::instance();
    return system && system->expectedProcessCount() > 1;
}
