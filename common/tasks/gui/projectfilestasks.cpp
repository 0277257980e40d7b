/*
 * Connects the project files index to the background task manager. Once install has registered the
 * single instance, starting and cancelling go through to the manager's tasks, and waits get its
 * dialog.
 */
#include "common/tasks/gui/projectfilestasks.h"

#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/tasks/gui/backgroundtaskprogress.h"
#include "common/tasks/gui/backgroundtaskprogressdialog.h"

void ProjectFilesTasks::install()
{
    // Built on the first call and kept until the program exits, so the registered pointer does not
    // dangle after this function returns.
    static ProjectFilesTasks tasks;
    ProjectFilesTaskService::install(&tasks);
}

ProgressObject *ProjectFilesTasks::startTask(const QString &taskClass, const QVariantMap &properties,
                                             const QString &title, const QString &pleaseWaitText, QObject *receiver,
                                             const char *finishedSlot, const char *partialSlot)
{
    return BackgroundTaskManager::instance()->startTask(BackgroundTaskManager::ProjectFilesIndexing, taskClass,
                                                        properties, title, pleaseWaitText, receiver, finishedSlot,
                                                        partialSlot, true);
}

void ProjectFilesTasks::cancelTask(ProgressObject *progress)
{
    // Null or a progress object of another type gives a null cast and is ignored.
    if (auto *task = qobject_cast<BackgroundTaskProgress *>(progress))
        task->cancel();
}

TaskProgressDialog *ProjectFilesTasks::createProgressDialog(QWidget *parent)
{
    return new BackgroundTaskProgressDialog(parent);
}
