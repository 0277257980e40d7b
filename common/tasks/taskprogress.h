#pragma once

#include "common/tasks/progressobject.h"

// The progress of a started background task as the one who started it
// holds it: besides following it, the task can be cancelled and its modal
// progress dialog opened. The task manager's progress objects are these.
class TaskProgress : public ProgressObject
{
    Q_OBJECT

public:
    using ProgressObject::ProgressObject;
    ~TaskProgress() override;

public slots:
    virtual void cancel() = 0;
    // Runs the dialog modally and returns when it closes (the task's end
    // closes it).
    virtual void showPleaseWait() = 0;
};
