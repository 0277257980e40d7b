#include "gui/morphable.h"

int Morphable::s_threadFilter = Morphable::HideNone;
bool Morphable::s_multiProcess = false;
bool Morphable::s_coreFileMode = false;
bool Morphable::s_watchesSupported = false;
bool Morphable::s_signalDispositionsSupported = false;

void Morphable::setThreadFilter(int filter)
{
    s_threadFilter = (filter == HideOpenMpControl || filter == HideSystem) ? filter : HideNone;
}

int Morphable::threadFilter()
{
    return s_threadFilter;
}

void Morphable::applySingleProcessOption(bool singleProcess)
{
    s_multiProcess = !singleProcess;
    s_coreFileMode = false;
    s_watchesSupported = true;
    s_signalDispositionsSupported = true;
}
