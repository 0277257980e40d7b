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
        QTimer::singleShot(msec, this, &QQueuedRunnable::runAndDelete);
    else
        QMetaObject::invokeMethod(this, &QQueuedRunnable::runAndDelete, Qt::QueuedConnection);
}

void QQueuedRunnable::runAndDelete()
{
    run();
    if (autoDelete())
        deleteLater();
}

#include "moc_qqueuedrunnable.cpp"
