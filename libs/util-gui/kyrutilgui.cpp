#include "libs/util-gui/kyrutilgui_global.h"

// The widgets of this library are added as the GUI grows; the library is
// already part of every installation so that the program links against it.
KYR_UTIL_GUI_EXPORT int kyrUtilGuiLoaded()
{
    return 1;
}
