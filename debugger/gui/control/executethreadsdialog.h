#pragma once

// Steps or plays the threads of one process together: with the process's
// debugger in thread mode 1, each thread in turn becomes the debugger's
// current thread and is played or stepped, until every thread has done its
// step. The dialog stays hidden while the threads finish promptly; a thread
// that keeps others waiting is paused and tried again after them, and once
// that has happened ten times the dialog shows itself, so that the user can
// wait, skip the thread, try it later or skip all the threads left.
//
// There is at most one such dialog at a time (runningDialog); it deletes
// itself when closed, and its destructor puts the process back into thread
// mode 0 with the thread current at the start made current again.

#include "debugger/model/vmaster.h"
#include "gui/actorbase.h"
#include "protocol/replies/response.h"

#include <QDialog>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>

class ActorAction;
class Command;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class ReadOnlySelectionTreeWidget;
class SimpleBreakpoint;
class ThreadsResponse;
class VProcess;

// 0 play, 1 step into, 2 step over, 3 step out.
typedef int ExecuteThreadsOperation;
// The key of a thread in its process's thread table.
typedef int ThreadUniqueId;

// One thread of the dialog.
struct ExecuteThreadsInfo
{
    // 0 not finished (waiting or playing), 1 done, 2 skipped.
    typedef int ExecuteThreadsState;

    ExecuteThreadsInfo() = default;
    ExecuteThreadsInfo(ThreadUniqueId id, int threadNumber) : uniqueId(id), number(threadNumber) {}

    ThreadUniqueId uniqueId = -1;
    int number = -1;
    ExecuteThreadsState state = 0;
    // Automatic deferrals counted against the thread.
    int tries = 0;
    // The thread's row, owned by the tree; null until one is made.
    QTreeWidgetItem *item = nullptr;
};

Q_DECLARE_METATYPE(ExecuteThreadsInfo)

// The window and its thread list; the driving is done by the subclass.
class ExecuteThreadsDialogBase : public QDialog
{
    Q_OBJECT

public:
    ExecuteThreadsDialogBase(QWidget *parent, const QString &name, bool modal);
    ~ExecuteThreadsDialogBase() override;

    ReadOnlySelectionTreeWidget *threadTree() const { return mTreeWidget; }

signals:
    void launchAssistant(const QString &page);

public slots:
    virtual void setMode(ExecuteThreadsOperation op);
    virtual void updateThreadListWidget(const QList<ExecuteThreadsInfo> &threadList);
    virtual void setThreadDone(ThreadUniqueId uniqueId);
    virtual void setThreadSkipped(ThreadUniqueId uniqueId);
    virtual void moveThreadToEnd(ThreadUniqueId uniqueId);
    virtual void setCurrentThread(ThreadUniqueId uniqueId);
    virtual void skipClicked() = 0;
    virtual void tryLaterClicked() = 0;
    virtual void skipAllClicked() = 0;

    void showHelp();
    void setThreadStatus(ThreadUniqueId uniqueId, ExecuteThreadsInfo::ExecuteThreadsState status,
                         const QString &statusText);

protected:
    void addThread(const ExecuteThreadsInfo &info);

    // Every thread shown, with its row.
    QMap<ThreadUniqueId, ExecuteThreadsInfo> m_threads;
    // The label's text as built; "X" stands for the thread number.
    QString m_verboseTemplate;

    QLabel *mVerboseLabel = nullptr;
    ReadOnlySelectionTreeWidget *mTreeWidget = nullptr;
    QPushButton *mSkipButton = nullptr;
    QPushButton *mTryLaterButton = nullptr;
    QPushButton *mSkipAllButton = nullptr;

private:
    Q_DISABLE_COPY(ExecuteThreadsDialogBase)
};

class ExecuteThreadsDialog : public ExecuteThreadsDialogBase, public ActorBase
{
    Q_OBJECT

public:
    ExecuteThreadsDialog(QWidget *parent, VProcess *process, ExecuteThreadsOperation operation,
                         SimpleBreakpoint *breakpoint);
    ~ExecuteThreadsDialog() override;

    void setStepType(ExecuteThreadsStepType type) { m_stepType = type; }
    ExecuteThreadsStepType stepType() const { return m_stepType; }
    ExecuteThreadsOperation operation() const { return m_operation; }

    // The running execute-threads dialog, or null.
    static ExecuteThreadsDialog *runningDialog();
    // The older name of runningDialog.
    static ExecuteThreadsDialog *instance() { return runningDialog(); }

public slots:
    void tryLaterTimer();
    void stopResponseReceived(Command *command, Response *stop);
    void threadsResponseReceived(Command *command, Response *threads);

    void skipClicked() override;
    void tryLaterClicked() override;
    void skipAllClicked() override;

private:
    void recordDepths(ThreadsResponse *threadList);
    void buildQueue(bool breakpointThreadsFirst);
    void enqueue(int index, QList<ExecuteThreadsInfo> &infos);
    void executeNextThread();
    void finishRunningThread();
    bool atEnd() const { return m_next >= m_queue.size(); }
    ActorAction *newAction(void (ExecuteThreadsDialog::*slot)(Command *, Response *));

    // A stop at this breakpoint does not end the dialog; may be null.
    SimpleBreakpoint *m_breakpoint = nullptr;
    ExecuteThreadsStepType m_stepType = 1;
    QTimer m_tryAgainTimer;
    QExplicitlySharedDataPointer<Response> m_lastStop;
    QPointer<VProcess> m_process;
    // The order in which the threads run; the one running is before m_next.
    QList<ThreadUniqueId> m_queue;
    int m_next = 0;
    QList<int> m_deletedWatchpoints;
    QMap<ThreadUniqueId, int> m_startDepths;
    ExecuteThreadsOperation m_operation = 0;
    // What happens to the running thread when its stop arrives: 0 done, 1
    // skipped, 2 done (it could not be found), 3 deferred to the end.
    int m_pendingAction = 0;
    // The debugger id of the thread current at the start, -1 when none.
    int m_initialThread = -1;
    // A one-thread play waits for the thread list that follows it.
    bool m_awaitingThreadList = false;
    bool m_autoRetry = false;

    Q_DISABLE_COPY(ExecuteThreadsDialog)
};
