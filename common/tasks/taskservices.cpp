#include "common/tasks/taskservices.h"

#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/backgroundtaskthread.h"
#include "portal/serviceregistry.h"

void registerTaskServices()
{
    ServiceRegistry::add<BackgroundTaskRunnerImpl>(QStringLiteral("BackgroundTaskRunnerImpl"));
    // The runner starts its thread tasks (reading source lines, listing
    // files) as the task library's runnables.
    BackgroundTaskThread::installInRunner();
}
