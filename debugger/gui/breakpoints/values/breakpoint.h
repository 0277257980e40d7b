#pragma once

// A breakpoint, watchpoint or tracepoint of the session: its record plus
// where it is in place, who refused it, the answers still awaited and a
// hold count. The processes and process groups it names are the system
// model's; this class only points at them.
//
// Sending the breakpoint to its processes and deleting it there belong to
// the breakpoint views, which derive from this class; here both do nothing.

#include "common/processset.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"

#include <QObject>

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

    virtual void sendToProcesses(bool log);
    virtual void removeFromProcesses(bool log);

signals:
    void conditionChanged();
    void scopeChanged();
    void locationChanged();

private:
    ProcessSet m_added;
    ProcessSet m_failed;
    VProcess *m_process = nullptr;
    VProcessGroup *m_group = nullptr;
    int m_threadId = -1;
    int m_editorLine = 0;
    int m_awaited = 0;
    int m_holds = 0;
    bool m_pendingRetry = false;
    static inline FocusTest s_focusTest = nullptr;
    bool m_deleteAsked = false;
};
