#pragma once

// A breakpoint, watchpoint or tracepoint of the session: its record plus
// where it is in place, who refused it, the answers still awaited and a
// lock count. The processes and process groups it names are the system
// model's; this class only points at them.
//
// Sending the breakpoint to its processes and deleting it there go through
// the process link the system model installs (BreakpointProcessLink); with
// none installed both do nothing.

#include "common/processset.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"

#include <QObject>
#include <QPointer>

class VProcess;
class VProcessGroup;

class Breakpoint : public QObject, public SimpleBreakpoint
{
    Q_OBJECT

public:
    explicit Breakpoint(QObject *parent = nullptr);
    ~Breakpoint() override;

    // The process of a process- or thread-scoped breakpoint, else null.
    VProcess *process() const { return m_process; }
    void setProcess(VProcess *process) { m_process = process; }
    // The thread's display id, -1 unless thread-scoped. This hides
    // QObject::thread(); the object's own thread is QObject::thread().
    int thread() const { return m_threadId; }
    void setThreadId(int threadId) { m_threadId = threadId; }
    bool isThreadScoped() const { return m_process && m_threadId != -1; }
    // The process group of a group-scoped breakpoint, else null.
    VProcessGroup *group() const { return m_group; }
    void setGroup(VProcessGroup *group) { m_group = group; }

    // The processes it was sent to and that have not refused it.
    ProcessSet addedTo() const { return m_addedTo; }
    bool isAdded() const { return !m_addedTo.isEmpty(); }
    void addAddedProcesses(const ProcessSet &set);
    ProcessSet failedProcesses() const { return m_failed; }
    bool hasFailed() const { return !m_failed.isEmpty(); }
    bool isAddedTo(int rank) const { return m_addedTo.contains(rank); }
    void removeProcesses(const ProcessSet &set);
    void markFailed(const ProcessSet &set);

    // Lowers the count of awaited answers by n; returns what remains.
    int responsesReceived(int n);
    int awaitedAnswers() const { return m_awaited; }
    void setAwaitedAnswers(int count) { m_awaited = count; }

    // Code that may take the breakpoint out while it works locks it.
    void lock() { ++m_lockCount; }
    // Deletes the breakpoint when its deletion was asked for while locked
    // and this was the last lock.
    void unlock();
    int lockCount() const { return m_lockCount; }
    // Deletes now, or on the last unlock while locked.
    void release();

    bool tryPending() const { return m_tryPending; }
    void setTryPending(bool on) { m_tryPending = on; }

    // The ranks of the scope: the group's processes, or the process's rank.
    ProcessSet scopeProcesses() const;
    // Sends the breakpoint to the processes of its scope that do not hold
    // it yet (never to finished ones) and counts the answers it awaits;
    // with `log` the action goes to the logbook.
    virtual void addToProcesses(bool log);
    // Deletes it in the processes that hold it; the refused set stays.
    // The line at which an editor now shows the breakpoint; 0 until one
    // does.
    int editorLine() const { return m_editorLine; }
    void setEditorLine(int line) { m_editorLine = line; }

    // Whether the breakpoint's scope covers the debugger's current focus
    // (group, process or thread). The system model above answers through
    // the test it installs; without one (no session, no current group or
    // process) the answer is false.
    using FocusTest = bool (*)(const Breakpoint *breakpoint);
    bool appliesToCurrentFocus() const { return s_focusTest ? s_focusTest(this) : false; }
    static void setFocusTest(FocusTest test) { s_focusTest = test; }

    // Who the breakpoint is for: the group's name, "process N" or "thread
    // N.T". With terms, the session's own words for process and thread
    // (the lower-case singular words the installed function gives; "process"
    // and "thread" without one).
    QString scopeText(bool withTerms) const;
    // 1 process, 2 thread.
    using ScopeTermFunction = QString (*)(int kind);
    static void setScopeTermFunction(ScopeTermFunction function) { s_scopeTerm = function; }

    virtual void removeFromProcesses(bool log);

    // The requested condition becomes the confirmed one.
    void commitCondition();
    // The confirmed condition is requested again; when the two are equal
    // both are cleared. Emits conditionChanged.
    void revertCondition();

    // A watchpoint's pinned address and type as a process reported them;
    // processes that disagree give "<multiple addresses>" and "<multiple
    // types>". Unpinning keeps the texts.
    void setPinned(bool pinned, const QString &address, const QString &type);
    using SimpleBreakpoint::setPinned;

    // Where the backend placed the breakpoint (the local path of its file).
    // Emit locationChanged when they change.
    void setActualLocation(const QString &file, int line);
    void setResolvedFunction(const QString &function);
    int actualLine() const { return m_actualLine; }
    QString resolvedFunction() const { return m_resolvedFunction; }

    // The breakpoint an edit replaced with this one; null when none or once
    // it is deleted.
    Breakpoint *replaces() const { return m_replaces.data(); }
    void setReplaces(Breakpoint *replaced) { m_replaces = replaced; }

public slots:
    // Clears the refusals and sends it again as a pending breakpoint.
    void retryAsPending();
    // Takes it out of the breakpoint model, out of its processes first,
    // and deletes it.
    void removeFromModel();

signals:
    void conditionChanged();
    void scopeChanged();
    void locationChanged();

private:
    // Stores the condition and asks the processes that hold the breakpoint
    // for it (a watchpoint is set again instead).
    void requestCondition(const QString &condition);
    void logAction(bool adding) const;

    QPointer<Breakpoint> m_replaces;
    QString m_resolvedFunction;
    ProcessSet m_addedTo;
    ProcessSet m_failed;
    VProcess *m_process = nullptr;
    VProcessGroup *m_group = nullptr;
    int m_threadId = -1;
    int m_editorLine = 0;
    int m_awaited = 0;
    int m_actualLine = 0;
    int m_lockCount = 0;
    bool m_tryPending = false;
    bool m_pendingDelete = false;
    static inline FocusTest s_focusTest = nullptr;
    static inline ScopeTermFunction s_scopeTerm = nullptr;
};
