#pragma once

// Lives on the pool thread for one run of a thread task: creates the task by
// class name, applies its properties and turns its outcome into reports.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "protocol/exceptionbase.h"

class BackgroundTask;
class Canceller;

class BackgroundTaskThreadWrapper : public QObject
{
    Q_OBJECT

public:
    BackgroundTaskThreadWrapper(const QString &className, const QVariantMap &properties,
                                Canceller *canceller);
    // Deletes the task under the canceller's lock, so that no cancel request
    // reaches a task that is going away.
    ~BackgroundTaskThreadWrapper() override;

    bool hasTask() const { return mTask != nullptr; }
    // Runs the task once; ends with exactly one taskFinished.
    void runTask();

signals:
    void progressUpdate(int progress, const QString &statusText, const QString &pleaseWaitText);
    void progressUpdate(int progress);
    void statusTextUpdate(const QString &text);
    void pleaseWaitTextUpdate(const QString &text);
    void partialResult(const QVariant &result);
    void taskStarted();
    void taskHitException(const ExceptionBase &e);
    void taskFinished(bool success, const QVariant &output);
    void taskAborted(const QString &reason, const QString &details);

public slots:
    void cancel();

private:
    QString mClassName;
    QVariantMap mProperties;
    BackgroundTask *mTask = nullptr; // owned
    Canceller *mCanceller = nullptr; // not owned
};
