#include "backgroundtaskprogress.h"

#include "backgroundtaskprogressdialog.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

namespace {

QWidget *applicationMainWindow()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (qobject_cast<QMainWindow *>(widget))
            return widget;
    }
    return nullptr;
}

} // namespace

BackgroundTaskProgress::BackgroundTaskProgress(int taskId, const QString &name,
                                               const QString &pleaseWaitText, QObject *parent)
    : ProgressObject(name, pleaseWaitText, parent), taskId(taskId)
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
    if (isFinished)
        return;
    // The task manager is asked to cancel task `taskId` here once it exists
    // in this library.
    receiveProgressUpdated(-1, QStringLiteral(""), QStringLiteral("Cancelling..."));
}

void BackgroundTaskProgress::showPleaseWait()
{
    if (isFinished)
        return;
    pleaseWaitTimer.stop();
    // The task manager is told here that a dialog shows task `taskId`, so that
    // its time-out opens no second one, once it exists in this library.

    QPointer<BackgroundTaskProgressDialog> dialog = new BackgroundTaskProgressDialog(applicationMainWindow());
    dialog->setName(name);
    if (!pleaseWaitText.isEmpty())
        dialog->setPleaseWaitText(pleaseWaitText);
    if (!statusText.isEmpty())
        dialog->setDetailText(statusText);
    else if (isRunning)
        dialog->setDetailText(QStringLiteral("Waiting to start"));

    connect(this, &ProgressObject::progressChanged, dialog.data(), &BackgroundTaskProgressDialog::setProgress);
    connect(this, &ProgressObject::pleaseWaitTextChanged, dialog.data(),
            &BackgroundTaskProgressDialog::setPleaseWaitText);
    connect(this, &ProgressObject::statusTextChanged, dialog.data(), &BackgroundTaskProgressDialog::setDetailText);
    connect(this, &ProgressObject::finished, dialog.data(), &QWidget::close);
    connect(dialog.data(), &BackgroundTaskProgressDialog::cancel, this, &BackgroundTaskProgress::cancel);

    dialog->exec();
    delete dialog.data();
}
