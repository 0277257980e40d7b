#pragma once

// The project files index's tasks on the background task manager: its
// far-side tasks start as project files indexing tasks with a progress
// object, and its waits show the manager's progress dialog.

#include "gui/projectfiles/projectfilestaskservice.h"

class ProjectFilesTasks : public ProjectFilesTaskService
{
public:
    // The process-wide service, installed for the index.
    static void install();

    ProgressObject *startTask(const QString &taskClass, const QVariantMap &properties, const QString &title,
                              const QString &pleaseWaitText, QObject *receiver, const char *finishedSlot,
                              const char *partialSlot) override;
    void cancelTask(ProgressObject *progress) override;
    TaskProgressDialog *createProgressDialog(QWidget *parent) override;
};
