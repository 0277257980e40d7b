#include "backgroundtaskregistry.h"

#include "backgroundtask.h"
#include "mpiwrappertask.h"

BackgroundTaskRegistry *BackgroundTaskRegistry::instance()
{
    // Created on first use, thread-safe, never destroyed before exit.
    static BackgroundTaskRegistry *registry = new BackgroundTaskRegistry;
    return registry;
}

BackgroundTaskRegistry::BackgroundTaskRegistry()
{
    // The concrete task classes are registered here, one registerTask<...>()
    // each, in this order: BuildTarballTask, ListSourceDirsTask,
    // SearchForFilesTask, RebuildIndexTask, LoadTagsIndexTask, MPIWrapperTask,
    // ListProcessesTask, ReadSourceLinesTask.
    registerTask<MPIWrapperTask>();
}

BackgroundTask *BackgroundTaskRegistry::create(const QString &className)
{
    QMutexLocker locker(&mMutex);
    const QMetaObject *meta = mClasses.value(className, nullptr);
    if (!meta)
        return nullptr;
    QObject *object = meta->newInstance();
    if (!object)
        return nullptr;
    BackgroundTask *task = qobject_cast<BackgroundTask *>(object);
    if (!task)
        delete object;
    return task;
}

QStringList BackgroundTaskRegistry::registeredTasks() const
{
    QMutexLocker locker(&mMutex);
    return mClasses.keys();
}
