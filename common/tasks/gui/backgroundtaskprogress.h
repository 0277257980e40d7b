#pragma once

#include "common/tasks/taskprogress.h"

#include <QTimer>

// The progress object of one background task, as handed to the caller that
// asked for progress: it knows the task's number, can cancel the task and can
// open the modal progress dialog, at once or after a delay. Once finished it
// neither cancels nor opens a dialog.
class BackgroundTaskProgress : public TaskProgress
{
    Q_OBJECT

public:
    BackgroundTaskProgress(int taskId, const QString &name, const QString &pleaseWaitText,
                           QObject *parent = nullptr);
    ~BackgroundTaskProgress() override;

    int taskId;
    QTimer pleaseWaitTimer;  // single-shot

public slots:
    void cancel() override;
    void showPleaseWait() override;
    void showPleaseWaitAfter(int msec);
};
