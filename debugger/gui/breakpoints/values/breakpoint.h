#pragma once

// A breakpoint, watchpoint or tracepoint of the session: its record plus
// where it is in place, who refused it, the answers still awaited and a
// hold count. The processes and process groups it names are the system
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
    // -1 unless thread-scoped.
    int threadId() const { return m_threadId; }
    void setThreadId(int threadId) { m_threadId = threadId; }
    bool isThreadScoped() const { return m_process && m_threadId != -1; }
    // The process group of a group-scoped breakpoint, else null.
    VProcessGroup *group() const { return m_group; }
    void setGroup(VProcessGroup *group) { m_group = group; }

    // The processes it was sent to and that have not refused it.
    ProcessSet addedProcesses() const { return m_added; }
    bool hasAddedProcesses() const { return !m_added.isEmpty(); }
    void addAddedProcesses(const ProcessSet &set);
    ProcessSet failedProcesses() const { return m_failed; }
    bool hasFailedProcesses() const { return !m_failed.isEmpty(); }
    bool appliesTo(int rank) const { return m_added.contains(rank); }
    void removeAddedProcesses(const ProcessSet &set);
    void markFailed(const ProcessSet &set);

    // Lowers the count of awaited answers by n; returns what remains.
    int countAnswers(int n);
    int awaitedAnswers() const { return m_awaited; }
    void setAwaitedAnswers(int count) { m_awaited = count; }

    void hold() { ++m_holds; }
    // Deletes the breakpoint when its deletion was asked for while held
    // and this was the last hold.
    void release();
    int holdCount() const { return m_holds; }
    // Deletes now, or on the last release while held.
    void deleteWhenReleased();

    bool pendingRetry() const { return m_pendingRetry; }
    void setPendingRetry(bool on) { m_pendingRetry = on; }

    // The ranks of the scope: the group's processes, or the process's rank.
    ProcessSet scopeProcesses() const;
    // Sends the breakpoint to the processes of its scope that do not hold
    // it yet (never to finished ones) and counts the answers it awaits;
    // with `log` the action goes to the logbook.
    virtual void sendToProcesses(bool log);
    // Deletes it in the processes that hold it; the refused set stays.
    virtual void removeFromProcesses(bool log);

    // The requested condition becomes the confirmed one.
    void acceptCondition();
    // The confirmed condition is requested again; when the two are equal
    // both are cleared. Emits conditionChanged.
    void revertCondition();

    // A watchpoint's pinned address and type as a process reported them;
    // processes that disagree give "<multiple addresses>" and "<multiple
    // types>". Unpinning keeps the texts.
    void setPinnedAddress(bool pinned, const QString &address, const QString &type);

    // Where the backend placed the breakpoint (the local path of its file).
    // Emit locationChanged when they change.
    void setResolvedLocation(const QString &file, int line);
    void setResolvedFunction(const QString &function);
    int actualLine() const { return m_actualLine; }
    QString resolvedFunction() const { return m_resolvedFunction; }

    // The breakpoint an edit replaced with this one; null when none or once
    // it is deleted.
    Breakpoint *replacedBreakpoint() const { return m_replaced.data(); }
    void setReplacedBreakpoint(Breakpoint *replaced) { m_replaced = replaced; }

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

    QPointer<Breakpoint> m_replaced;
    QString m_resolvedFunction;
    ProcessSet m_added;
    ProcessSet m_failed;
    VProcess *m_process = nullptr;
    VProcessGroup *m_group = nullptr;
    int m_threadId = -1;
    int m_awaited = 0;
    int m_actualLine = 0;
    int m_holds = 0;
    bool m_pendingRetry = false;
    bool m_deleteAsked = false;
};
