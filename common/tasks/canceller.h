#pragma once

// The way a cancel request reaches a running thread task. It lives on the
// runner's thread; its mutex also guards the check-and-connect at the start
// of a run and the deletion of the task at its end.

#include <QMutex>
#include <QObject>

class Canceller : public QObject
{
    Q_OBJECT

public:
    explicit Canceller(QObject *parent = nullptr);

    // Sets the flag and emits cancelled, both under the mutex.
    void cancel();
    bool isCancelled() const { return mCancelled; } // call with mutex() held
    QMutex *mutex() { return &mMutex; }

signals:
    void cancelled();

private:
    QMutex mMutex;
    bool mCancelled = false;
};
