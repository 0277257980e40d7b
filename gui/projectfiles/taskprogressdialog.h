#pragma once

// The modal progress dialog of a wait for background tasks, as the project
// files index drives it while it is busy: the background task manager's
// dialog implements it (ProjectFilesTaskService::createProgressDialog).

#include "config/fixedheightdialog.h"

#include <QString>

class TaskProgressDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    using FixedHeightDialog::FixedHeightDialog;

signals:
    // The user asks for the tasks to stop.
    void cancel();

public slots:
    // Negative: busy; otherwise 0..100.
    virtual void setProgress(int percent) = 0;
    virtual void setPleaseWaitText(const QString &text) = 0;
    virtual void setDetailText(const QString &text) = 0;
    // The window title.
    virtual void setName(const QString &text) = 0;
};
