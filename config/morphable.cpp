#include "morphable.h"

int Morphable::s_threadFilter = Morphable::HideNone;
bool Morphable::s_multiProcess = false;

void Morphable::setThreadFilter(int filter)
{
    s_threadFilter = (filter == HideOpenMpControl || filter == HideSystem) ? filter : HideNone;
}

int Morphable::threadFilter()
{
    return s_threadFilter;
}
