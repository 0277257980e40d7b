#include "common/tasks/canceller.h"

#include <QMutexLocker>

Canceller::Canceller(QObject *parent) : QObject(parent) {}

void Canceller::cancel()
{
    QMutexLocker locker(&mMutex);
    mCancelled = true;
    emit cancelled();
}

#include "moc_canceller.cpp"
