// task-daemon-peer: the scripted daemon peer with the manager tests' thread
// task registered, so that its local portal's task runner can run it.

#include "common/tasks/backgroundtaskregistry.h"
#include "common/tasks/backgroundtaskthread.h"
#include "common/tasks/taskservices.h"
#include "managertesttask.h"

int daemonPeerMain(int argc, char **argv);

int main(int argc, char **argv)
{
    registerTaskServices();
    BackgroundTaskRegistry::instance()->registerTask<ManagerTestTask>();
    BackgroundTaskThread::installInRunner();
    return daemonPeerMain(argc, argv);
}
