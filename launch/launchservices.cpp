#include "launch/launchservices.h"

#include "launch/launchcontextimpl.h"
#include "launch/lsystem2impl.h"
#include "launch/remoteprocesslistimpl.h"
#include "launch/sessionlaunchimpl.h"
#include "portal/serviceregistry.h"

void registerLaunchServices()
{
    ServiceRegistry::add<launch::internal::LaunchContextImpl>(QStringLiteral("launch::internal::LaunchContextImpl"));
    ServiceRegistry::add<launch::internal::LSystem2Impl>(QStringLiteral("launch::internal::LSystem2Impl"));
    ServiceRegistry::add<launch::internal::RemoteProcessListImpl>(
        QStringLiteral("launch::internal::RemoteProcessListImpl"));
}

void registerSessionLaunchService()
{
    ServiceRegistry::add<launch::internal::SessionLaunchImpl>(QStringLiteral("launch::internal::SessionLaunchImpl"));
}
