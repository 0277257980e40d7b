#include "portal/portalservices.h"

#include "portal/buildcommandimpl.h"
#include "portal/debuggersimpl.h"
#include "portal/findtoolimpl.h"
#include "portal/getremotedirectoryinfoworkerimpl.h"
#include "portal/portalprocinfoimpl.h"
#include "portal/portalutilsimpl.h"
#include "portal/remotefilesystemwatcherimpl.h"
#include "portal/repeatcommandimpl.h"
#include "portal/serviceregistry.h"
#include "portal/testobjectimpl.h"

void registerPortalServices()
{
    ServiceRegistry::add<BuildCommandImpl>(QStringLiteral("BuildCommandImpl"));
    ServiceRegistry::add<FindToolImpl>(QStringLiteral("FindToolImpl"));
    ServiceRegistry::add<GetRemoteDirectoryInfoWorkerImpl>(QStringLiteral("GetRemoteDirectoryInfoWorkerImpl"));
    ServiceRegistry::add<PortalProcInfoImpl>(QStringLiteral("PortalProcInfoImpl"));
    ServiceRegistry::add<portal::internal::PortalUtilsImpl>(QStringLiteral("portal::internal::PortalUtilsImpl"));
    ServiceRegistry::add<RepeatCommandImpl>(QStringLiteral("RepeatCommandImpl"));
    ServiceRegistry::add<portal::internal::DebuggersImpl>(QStringLiteral("portal::internal::DebuggersImpl"));
    ServiceRegistry::add<RemoteFileSystemWatcherImpl>(QStringLiteral("RemoteFileSystemWatcherImpl"));
    ServiceRegistry::add<TestObjectImpl>(QStringLiteral("TestObjectImpl"));
}
