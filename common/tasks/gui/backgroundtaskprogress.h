#pragma once

#include "common/tasks/progressobject.h"

#include <QTimer>

// The progress object of one background task, as handed to the caller that
// asked for progress: it knows the task's number, can cancel the task and can
// open the modal progress dialog, at once or after a delay. Once finished it
// neither cancels nor opens a dialog.
class BackgroundTaskProgress : public ProgressObject
{
    Q_OBJECT

public:
    BackgroundTaskProgress(int taskId, const QString &name, const QString &pleaseWaitText,
                           QObject *parent = nullptr);
    ~BackgroundTaskProgress() override;

    int taskId;
    QTimer pleaseWaitTimer;  // single-shot

public slots:
    void cancel();
    // Runs the dialog modally and returns when it closes (the task's end
    // closes it).
    void showPleaseWait();
    void showPleaseWaitAfter(int msec);
};
