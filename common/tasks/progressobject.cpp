/*
 * Turns each report about a job into stored state plus a signal. The receive slots write the
 * fields before they emit, so a view that reads the object from inside a signal already sees the
 * new values. Console text is the exception: it is passed on and not kept.
 */
#include "common/tasks/progressobject.h"

#include <QPointer>

ProgressObject::ProgressObject(const QString &name, const QString &pleaseWaitText, QObject *parent)
    : QObject(parent), name(name), pleaseWaitText(pleaseWaitText)
{
}

ProgressObject::~ProgressObject() = default;

void ProgressObject::receiveConsoleText(const QString &lines)
{
    emit newConsoleText(lines);
}

void ProgressObject::receiveProgressUpdated(int newProgress, const QString &newStatusText,
                                            const QString &newPleaseWaitText)
{
    // -1 or 101, for example, changes neither the stored progress nor emits progressChanged, so a
    // caller can send texts alone.
    const bool progressValid = newProgress >= 0 && newProgress <= 100;
    if (progressValid)
        progress = newProgress;
    if (!newStatusText.isNull())
        statusText = newStatusText;
    if (!newPleaseWaitText.isNull())
        pleaseWaitText = newPleaseWaitText;

    // A view that shows a text may run the event loop, in which the
    // object's owner may delete it (an index that restarts its search):
    // what was not told yet is then told to nobody.
    const QPointer<ProgressObject> alive(this);
    if (!newStatusText.isNull())
        emit statusTextChanged(newStatusText);
    if (alive && !newPleaseWaitText.isNull())
        emit pleaseWaitTextChanged(newPleaseWaitText);
    if (alive && progressValid)
        emit progressChanged(newProgress);
}

void ProgressObject::receiveAborted(const QString &reason, const QString &details)
{
    isAborted = true;
    abortReason = reason;
    abortDetails = details;
    emit aborted();
}

void ProgressObject::receiveFinished()
{
    isRunning = false;
    isFinished = true;
    // A view of progressChanged may delete this object, so finished() is emitted only if it still
    // exists.
    const QPointer<ProgressObject> alive(this);
    if (progress != 100) {
        progress = 100;
        emit progressChanged(100);
    }
    if (alive)
        emit finished();
}

void ProgressObject::receiveCancelled()
{
    isCancelled = true;
    emit cancelled();
}

// Clears the marks and reasons of an earlier run so that the object can be used again. Progress
// and texts keep their last values.
void ProgressObject::receiveRunning()
{
    isRunning = true;
    isCancelled = false;
    isFinished = false;
    isAborted = false;
    abortReason.clear();
    abortDetails.clear();
    emit running();
}

#include "moc_progressobject.cpp"
