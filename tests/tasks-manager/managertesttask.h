#pragma once

// A thread task for the manager tests, registered by the tests and by the
// task daemon peer. Its "mode" says what doTask does:
//   "progress"  reports progress and texts, `count` partial results 0..n-1,
//               returns "done"
//   "wait"      waits until cancelled or until the file `path` exists,
//               returns "stopped"
//   "abort"     aborts with "reason" / "details"
//   "exception" throws an ExceptionBase with code 7, "went wrong"
//   otherwise   returns `count`

#include "common/tasks/backgroundtask.h"
#include "protocol/exceptionbase.h"

#include <QFile>
#include <QThread>

// The name under which the test task is registered.
inline const QString managerTestTaskName = QStringLiteral("ManagerTestTask");

class ManagerTestTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString mode MEMBER mMode)
    Q_PROPERTY(int count MEMBER mCount)
    Q_PROPERTY(QString path MEMBER mPath)

public:
    Q_INVOKABLE ManagerTestTask() = default;

    QVariant doTask() override
    {
        if (mMode == QLatin1String("progress")) {
            emit progressUpdate(10, QStringLiteral("status one"), QStringLiteral("wait text"));
            emit progressUpdate(60);
            for (int i = 0; i < mCount; ++i)
                emit partialResult(i);
            return QStringLiteral("done");
        }
        if (mMode == QLatin1String("wait")) {
            // Polls: the far side of the portal tests has no other channel.
            while (!isCancelled() && !(mPath.size() && QFile::exists(mPath)))
                QThread::msleep(5);
            return QStringLiteral("stopped");
        }
        if (mMode == QLatin1String("abort"))
            abortTask(QStringLiteral("reason"), QStringLiteral("details"));
        if (mMode == QLatin1String("exception"))
            throw new ExceptionBase(7, QStringLiteral("went wrong"));
        return mCount;
    }

private:
    QString mMode;
    int mCount = 0;
    QString mPath;
};
