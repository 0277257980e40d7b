/*
 * Carries a task's progress from the manager to a modal dialog and its cancel requests back. A
 * direct call or the single-shot timer opens the dialog, which is filled from the current state
 * and then follows this object's signals. Its nested event loop holds the caller until the dialog
 * closes.
 */
#include "common/tasks/gui/backgroundtaskprogress.h"

#include "common/tasks/gui/backgroundtaskmanager.h"
#include "common/tasks/gui/backgroundtaskprogressdialog.h"
#include "gui/mainwindow.h"

#include <QPointer>

BackgroundTaskProgress::BackgroundTaskProgress(int taskId, const QString &name,
                                               const QString &pleaseWaitText, QObject *parent)
    : TaskProgress(name, pleaseWaitText, parent), taskId(taskId)
{
    pleaseWaitTimer.setSingleShot(true);
    connect(&pleaseWaitTimer, &QTimer::timeout, this, &BackgroundTaskProgress::showPleaseWait);
    connect(this, &ProgressObject::finished, &pleaseWaitTimer, &QTimer::stop);
}

BackgroundTaskProgress::~BackgroundTaskProgress() = default;

void BackgroundTaskProgress::showPleaseWaitAfter(int msec)
{
    pleaseWaitTimer.start(msec);
}

void BackgroundTaskProgress::cancel()
{
    // Closing the dialog at the task's end also emits its cancel signal; this check drops that
    // call once isFinished is set.
    if (isFinished)
        return;
    BackgroundTaskManager::instance()->cancel(taskId);
    receiveProgressUpdated(-1, QStringLiteral(""), QStringLiteral("Cancelling..."));
}

void BackgroundTaskProgress::showPleaseWait()
{
    if (isFinished)
        return;
    // A delay still pending would otherwise fire inside exec() and open a second dialog.
    pleaseWaitTimer.stop();
    // So that the task's time-out opens no second dialog.
    BackgroundTaskManager::instance()->markProgressShown(taskId);

    // The main window owns the dialog and may delete it during exec(); the pointer then turns null
    // and the delete below does nothing.
    QPointer<BackgroundTaskProgressDialog> dialog = new BackgroundTaskProgressDialog(MainWindow::instance());
    dialog->setName(name);
    if (!pleaseWaitText.isEmpty())
        dialog->setPleaseWaitText(pleaseWaitText);
    if (!statusText.isEmpty())
        dialog->setDetailText(statusText);
    else if (isRunning)
        dialog->setDetailText(QStringLiteral("Waiting to start"));

    // Signals bring only later changes, hence the texts set above.
    connect(this, &ProgressObject::progressChanged, dialog.data(), &BackgroundTaskProgressDialog::setProgress);
    connect(this, &ProgressObject::pleaseWaitTextChanged, dialog.data(),
            &BackgroundTaskProgressDialog::setPleaseWaitText);
    connect(this, &ProgressObject::statusTextChanged, dialog.data(), &BackgroundTaskProgressDialog::setDetailText);
    connect(this, &ProgressObject::finished, dialog.data(), &QWidget::close);
    connect(dialog.data(), &BackgroundTaskProgressDialog::cancel, this, &BackgroundTaskProgress::cancel);

    dialog->exec();
    delete dialog.data();
}

#include "moc_backgroundtaskprogress.cpp"
