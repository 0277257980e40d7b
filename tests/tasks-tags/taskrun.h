#pragma once

// Runs one thread task through the runner service and keeps what it
// reported.

#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/backgroundtaskthread.h"
#include "testsupport.h"

#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QVariant>
#include <QVariantMap>

struct TaskRun
{
    explicit TaskRun(BackgroundTaskRunnerImpl &runner) : mRunner(runner)
    {
        QObject::connect(&runner, &BackgroundTaskRunnerImpl::threadTaskFinished, &mContext,
                         [this](int id, const QVariant &out, bool ok) {
                             if (id != mId)
                                 return;
                             finished = true;
                             output = out;
                             success = ok;
                         });
        QObject::connect(&runner, &BackgroundTaskRunnerImpl::abortReport, &mContext,
                         [this](int id, const QString &reason, const QString &details) {
                             if (id != mId)
                                 return;
                             aborts.append({reason, details});
                         });
        QObject::connect(&runner, &BackgroundTaskRunnerImpl::partialResult, &mContext,
                         [this](int id, const QVariant &result) {
                             if (id == mId)
                                 partials.append(result);
                         });
        QObject::connect(&runner, &BackgroundTaskRunnerImpl::progressUpdate, &mContext,
                         [this](int id, int progress, const QString &status, const QString &wait) {
                             if (id != mId)
                                 return;
                             progressValues.append(progress);
                             if (!status.isNull())
                                 statusTexts.append(status);
                             if (!wait.isNull())
                                 pleaseWaitTexts.append(wait);
                         });
    }

    bool start(int id, const QString &className, const QVariantMap &properties)
    {
        mId = id;
        return mRunner.doThreadTask(id, className, properties);
    }

    bool waitForFinished(int timeoutMs = 30000)
    {
        return TestSupport::waitUntil([this] { return finished; }, timeoutMs);
    }

    bool finished = false;
    QVariant output;
    bool success = false;
    QList<QStringList> aborts;
    QVariantList partials;
    QList<int> progressValues;
    QStringList statusTexts;
    QStringList pleaseWaitTexts;

private:
    BackgroundTaskRunnerImpl &mRunner;
    QObject mContext;
    int mId = -1;
};
