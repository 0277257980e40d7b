#include "app/services.h"

#include "common/tasks/taskservices.h"
#include "gui/guiservices.h"
#include "launch/launchservices.h"
#include "portal/portalservices.h"
#include "remote/remoteservices.h"

void registerProgramServices()
{
    registerPortalServices();
    registerRemoteServices();
    registerLaunchServices();
    registerSessionLaunchService();
    registerTaskServices();
    registerGuiServices();
}
