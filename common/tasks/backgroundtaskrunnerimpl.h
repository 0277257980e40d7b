#pragma once

// Runs background tasks on the side of the portal where the files are: a
// process task runs one command line and reports its merged output and exit
// code; a thread task runs a named task class on the global thread pool and
// reports its progress, partial results, abort, exception and outcome. Each
// task runs under an id chosen by the caller.
//
// The thread tasks themselves belong to the task library, above the portal;
// it installs the way they are made with setThreadTaskFactory() at start-up.
// Without it every thread task ends as failed.

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "protocol/exceptionbase.h"
#include "protocol/objectlooker.h"

class BackgroundTaskThread;

class BackgroundTaskRunnerImpl : public ObjectLooker
{
    Q_OBJECT

public:
    // Makes the object that runs one thread task.
    using ThreadTaskFactory = BackgroundTaskThread *(*)(int taskId, const QString &className,
                                                        const QVariantMap &properties);
    static void setThreadTaskFactory(ThreadTaskFactory factory);

    explicit BackgroundTaskRunnerImpl(QObject *parent = nullptr);
    // Ends the processes and cancels the thread tasks still known.
    ~BackgroundTaskRunnerImpl() override;

signals:
    void processTaskFinished(int id, const QStringList &output, int exitcode, bool normalExit);
    void threadTaskFinished(int id, const QVariant &output, bool success);
    void errorReport(int id, const QString &function, const QString &message);
    void exceptionReport(int id, const ExceptionBase &e);
    void abortReport(int id, const QString &reason, const QString &details);
    void progressUpdate(int id, int progress, const QString &statusText,
                        const QString &pleaseWaitText);
    void partialResult(int id, const QVariant &result);

public slots:
    bool doProcessTask(int id, const QString &cmd);
    bool doThreadTask(int id, const QString &bgTaskName, const QVariantMap &properties);
    void cancelTask(int id);
    void shutdown();

private slots:
    QProcess *processForId(int id);
    void receiveProcessError(QProcess::ProcessError error);
    void receiveProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void receiveThreadFinished(int taskId, bool success, const QVariant &output);
    void receiveThreadAborted(int taskId, const QString &reason, const QString &details);
    void receiveThreadException(int taskId, const ExceptionBase &e);

private:
    QMap<QProcess *, int> mProcessToId;
    QMap<int, BackgroundTaskThread *> mIdToThread;
    bool mShuttingDown = false;
};

