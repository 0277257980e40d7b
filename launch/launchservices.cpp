#include "launch/launchservices.h"

#include "launch/launchcontextimpl.h"
#include "portal/serviceregistry.h"

void registerLaunchServices()
{
    ServiceRegistry::add<launch::internal::LaunchContextImpl>(QStringLiteral("launch::internal::LaunchContextImpl"));
}
