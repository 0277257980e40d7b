/*
 * Holds one process-wide pointer to the service, which is borrowed and never deleted here;
 * destroying the installed service resets it, so installed() then returns null.
 */
#include "gui/projectfiles/projectfilestaskservice.h"

namespace {

ProjectFilesTaskService *gProjectFilesTaskService = nullptr;

} // namespace

ProjectFilesTaskService::~ProjectFilesTaskService()
{
    if (gProjectFilesTaskService == this)
        gProjectFilesTaskService = nullptr;
}

void ProjectFilesTaskService::install(ProjectFilesTaskService *service)
{
    gProjectFilesTaskService = service;
}

ProjectFilesTaskService *ProjectFilesTaskService::installed()
{
    return gProjectFilesTaskService;
}
