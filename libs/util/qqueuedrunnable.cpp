#include "libs/util/qqueuedrunnable.h"

#include <QMetaObject>
#include <QTimer>

QQueuedRunnable::QQueuedRunnable(QObject *parent)
    : QObject(parent)
{
}

QQueuedRunnable::~QQueuedRunnable() = default;

void QQueuedRunnable::enqueue(int msec)
{
    if (msec != 0)
        QTimer::singleShot(msec, this, SLOT(runAndDelete()));
    else
        QMetaObject::invokeMethod(this, "runAndDelete", Qt::QueuedConnection);
}

void QQueuedRunnable::runAndDelete()
{
    run();
    if (autoDelete())
        deleteLater();
}

#include "moc_qqueuedrunnable.cpp"
