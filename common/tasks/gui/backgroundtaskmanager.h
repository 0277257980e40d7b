#pragma once

// The front end's single entry point for long-running jobs.
//
// A caller asks the manager to start a task and names slots of its own that
// receive the results, called by name on the receiver:
//   finishedSlot(QStringList output, int exitcode, bool success)  process task
//   finishedSlot(QVariant output, bool success)                    thread task
//   partialResultSlot(QVariant result)                             thread task
// success is false whenever the task was cancelled. Destroying the receiver
// cancels its tasks.
//
// Every task runs on one of two runners with the same operations and
// reports: the in-process runner, which the manager owns and calls
// directly, or the portal runner, a proxy of the runner on the current
// portal's side (the remote daemon while a remote host is connected). Where
// a task runs is decided once, when it is started. Task numbers start at 0
// and are never reused, across both runners.
//
// Far-side failures become Exception objects with the codes 5081 (an
// exception in a task), 5082 (an error report) and 5083 (a task aborted),
// announced through reportException; the manager shows nothing itself. A
// node scan's abort is left to its requester, which shows it.
//
// A task's abort reaches its requester whichever comes first, the abort or
// the task's end: an abort that comes after a thread task ended without
// success and without a known cause (the portal may hand over a far call's
// notifications ahead of earlier ones) is still reported and marked on the
// task's progress object, which its requester keeps for it.
//
// When the portal is about to change, the tasks running on the old portal
// runner can no longer report: they finish at once as failed (their
// receivers get a failed result), and queued tasks move up. Queued tasks for
// the portal runner wait until the new portal runner is in place.
//
// A process-wide singleton on the GUI thread, never destroyed.

#include <QHash>
#include <QList>
#include <QMap>
#include <functional>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "protocol/exceptionbase.h"

class BackgroundTaskProgress;
class BackgroundTaskRunner;
class BackgroundTaskRunnerImpl;
class Exception;
class ProgressObject;

namespace BackgroundTaskInternal {
class BackgroundTaskHandle;
}

class BackgroundTaskManager : public QObject
{
    Q_OBJECT

public:
    // The kinds callers pass to startTask. Kinds 0 and 9 queue once four
    // tasks run; 4 and 7 always run in process; any other value behaves
    // like 2.
    enum TaskKind {
        StaticCodeCheck = 0,
        ProjectFilesIndexing = 1,
        MpiWrapper = 3,
        BackendArchive = 5,
        NodeScan = 6,
        SourceLines = 8,
        TorsampCheck = 9,
    };

    // The manager, created on first use (on the GUI thread).
    static BackgroundTaskManager *instance();
    // Empties the queue, starts nothing more and shuts both runners down.
    // Running tasks are left as they are. Does nothing when no manager was
    // ever created.
    static void shutdown();

    // A process task: `command` is split into words (double quotes group)
    // and run without a shell. Returns the progress object when
    // `showProgress` is set (the caller owns it), else null.
    BackgroundTaskProgress *startTask(int kind, const QString &command, const QString &name,
                                      const QString &pleaseWaitText, QObject *receiver,
                                      const char *finishedSlot, bool showProgress = false);
    // A thread task of the registered class `taskClassName`, its inputs set
    // from `properties` by name.
    BackgroundTaskProgress *startTask(int kind, const QString &taskClassName, const QVariantMap &properties,
                                      const QString &name, const QString &pleaseWaitText, QObject *receiver,
                                      const char *finishedSlot, const char *partialResultSlot,
                                      bool showProgress);

    void cancel(int id);
    void cancelAllOfKind(int kind);
    void cancelAllOfKindFor(int kind, QObject *receiver);
    // Marks that a progress dialog shows the task, so that its time-out
    // opens no second one.
    void markProgressShown(int id);
    // The status text of the running tasks: the last running task's status
    // text, or its name while it has none; null with no task running.
    QString statusText() const { return m_statusText; }

    // For tests: kinds that have a time-out use `ms` instead of their
    // built-in one; a negative value restores it.
    void setTimeoutOverride(int kind, int ms);

    // For tests and diagnostics.
    int runningCount() const { return m_running.size(); }
    int queuedCount() const { return m_queue.size(); }
    BackgroundTaskRunner *portalRunner() const { return m_runner; }
    BackgroundTaskRunnerImpl *localRunner() const { return m_localRunner; }

signals:
    void statusTextChanged(const QString &text);
    // The exception lives only during the emission.
    void reportException(Exception *e);

public slots:
    void onPortalConnectionAboutToChange();
    void onPortalConnectionChanged();
    void receiveProcessFinished(int id, const QStringList &output, int exitcode, bool normalExit);
    void receiveTaskProgressUpdate(int id, int progress, const QString &statusText,
                                   const QString &pleaseWaitText);
    void receiveTaskAborted(int id, const QString &reason, const QString &details);
    void receiveTaskPartialResult(int id, const QVariant &result);
    void receiveTaskFinished(int id, const QVariant &output, bool success);
    void receiveTaskTimedOut();
    void receiveErrorReport(int id, const QString &function, const QString &message);
    void receiveExceptionReport(int id, const ExceptionBase &e);
    void staticCheckTimeoutBoxClosed(int result);
    void killAllFor(QObject *obj);

private:
    using Handle = BackgroundTaskInternal::BackgroundTaskHandle;

    BackgroundTaskManager();

    BackgroundTaskProgress *start(Handle *handle, bool showProgress);
    bool runsThroughPortal(int kind) const;
    // Without a handle: the first queued one, when it can start now.
    void runTask(Handle *handle = nullptr);
    // Ends a running task: stops its timer, removes it, marks it finished,
    // calls the receiver (a process task's with output, exit code and
    // success, a thread task's with output and success), deletes it and
    // lets one queued task start.
    void finishTask(Handle *handle, const QStringList &output, int exitcode, const QVariant &value, bool success);
    void finishFailed(Handle *handle, int exitcode);
    void cancelMatching(const std::function<bool(Handle *, bool queued)> &matches);
    void updateStatusText();
    // The in-process service and the portal's proxy have the same reports.
    template <typename Runner>
    void connectRunner(Runner *runner);
    // A new portal runner on the current portal, connected; none when no
    // portal can be had.
    void createPortalRunner();
    Handle *findRunning(int id) const;
    Handle *findRunning(QObject *timer) const;
    BackgroundTaskProgress *createProgress(Handle *handle);
    int timeoutFor(int kind) const;
    void showStaticCheckTimeoutBox();
    // The report of an abort (5083).
    void reportAbort(const QString &reason, const QString &details);
    // An abort that came after its task's end, which found no cause.
    void abortAfterEnd(int id, const QString &reason, const QString &details);
    // Runs a call of the portal runner; a far exception is reported through
    // reportException and gives false.
    bool guardedPortalCall(const std::function<bool()> &call);

    // A thread task that ended without success while neither its abort nor
    // a cancel was known: its abort may still come.
    struct Unexplained
    {
        int kind = 0;
        QPointer<ProgressObject> progress;
    };

    int m_nextId = 0;
    int m_maxRunning = 4;
    QList<Handle *> m_queue;
    QList<Handle *> m_running;
    BackgroundTaskRunner *m_runner = nullptr;
    BackgroundTaskRunnerImpl *m_localRunner = nullptr;
    bool m_staticCheckBoxShown = false;
    QString m_statusText;
    bool m_shuttingDown = false;
    QMap<int, int> m_timeoutOverrides;
    QHash<int, Unexplained> m_unexplained;

    static BackgroundTaskManager *s_instance;
};
