#include "common/tasks/taskservices.h"

#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "portal/serviceregistry.h"

void registerTaskServices()
{
    ServiceRegistry::add<BackgroundTaskRunnerImpl>(QStringLiteral("BackgroundTaskRunnerImpl"));
}
