#pragma once

// What the project files index needs of the background task manager, which
// lives in a room above the GUI shell: starting its far-side tasks,
// cancelling them, and the modal progress dialog of the wait. The
// program's start-up installs the manager's implementation; without one
// the index starts no task (and so never becomes busy through a task).

#include <QString>
#include <QVariantMap>

class ProgressObject;
class TaskProgressDialog;
class QObject;
class QWidget;

class ProjectFilesTaskService
{
public:
    virtual ~ProjectFilesTaskService();

    // A thread task of the class `taskClass`, its inputs set from
    // `properties` by name, run as a project files indexing task. The
    // results come to the receiver's slots named `finishedSlot` (QVariant,
    // bool) and `partialSlot` (QVariant; may be null). Returns the task's
    // progress object, owned by the caller; null when it could not start.
    virtual ProgressObject *startTask(const QString &taskClass, const QVariantMap &properties,
                                      const QString &title, const QString &pleaseWaitText, QObject *receiver,
                                      const char *finishedSlot, const char *partialSlot) = 0;
    // Asks the task of a progress object to stop; nothing once finished.
    virtual void cancelTask(ProgressObject *progress) = 0;
    // The modal progress dialog of the wait.
    virtual TaskProgressDialog *createProgressDialog(QWidget *parent) = 0;

    static void install(ProjectFilesTaskService *service);
    static ProjectFilesTaskService *installed();
};
