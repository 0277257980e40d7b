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
    // The record the text parser makes: enabled, not pending, language 0,
    // the scope from the current focus.
    Breakpoint(const QString &file, int line, const QString &function, const QString &condition, int type);
    // Emits destroying first.
    ~Breakpoint() override;

    // The factories give every new breakpoint the next id of one counter
    // that starts at 1, so ids are never reused within a run. The scope
    // comes from the debugger's current focus, or from a scope text (a
    // group name, "process N" or "thread N.T"); when it cannot be resolved
    // the breakpoint is invalid and the model refuses it.
    static Breakpoint *createBreakpoint(const QString &file, int line, const QString &function, int language,
                                        bool pending, bool enabled);
    static Breakpoint *createBreakpoint(const QString &file, int line, const QString &function,
                                        const QString &condition, const QString &scopeText, int language,
                                        bool pending, bool enabled);
    static Breakpoint *createTracepoint(const QString &file, int line, const QString &function,
                                        const QStringList &variables, bool enabled);
    static Breakpoint *createTracepoint(const QString &file, int line, const QString &function,
                                        const QStringList &variables, const QString &scopeText,
                                        const QString &condition, int language, bool enabled);
    // A watchpoint keeps its watched expression as its condition; the
    // function names the frame in whose scope it is evaluated.
    static Breakpoint *createWatchpoint(int watchpointType, const QString &condition, const QString &scopeText,
                                        const QString &function, int language, bool enabled);
    // A breakpoint (kind 0) or tracepoint (kind 2) from its command-line
    // text: LOCATION[ if CONDITION][,START:EVERY:STOP][,VARIABLE]...
    // Null on error; `error` receives "no error" or the reason.
    static Breakpoint *createFromString(const QString &text, int kind, QString *error = nullptr);

    // The function field, or the function the backend resolved when the
    // field is empty.
    QString function() const override;

    bool isValid() const { return m_valid; }
    // Same kind, place, condition, limits, language and scope.
    bool isSameAs(const Breakpoint *other) const;
    // The function is an address ("*0x...").
    bool isAddressBreakpoint() const;

    // How scopes are resolved: installed by the debugger's main window,
    // which knows the focus and the process groups. Without one no scope
    // resolves.
    struct ScopeResolver
    {
        bool (*fromFocus)(Breakpoint *breakpoint);
        bool (*fromText)(Breakpoint *breakpoint, const QString &scopeText);
    };
    static void setScopeResolver(const ScopeResolver &resolver) { s_scopeResolver = resolver; }
    bool scopeFromFocus();
    bool parseScope(const QString &scopeText);

    // The process of a process- or thread-scoped breakpoint, else null.
    VProcess *process() const { return m_process; }
    // The thread's display id, -1 unless thread-scoped. This hides
    // QObject::thread(); the object's own thread is QObject::thread().
    int thread() const { return m_threadId; }
    void setThreadId(int threadId) { m_threadId = threadId; }
    bool isThreadScoped() const { return m_threadId != -1; }
    bool isProcessScoped() const { return m_process && m_threadId == -1; }
    // The process group of a group-scoped breakpoint, else null.
    VProcessGroup *group() const { return m_group; }
    bool hasGroup() const { return m_group != nullptr; }
    // Each sets its scope and clears the other (and the thread); a
    // breakpoint already in place somewhere is sent again. Emit
    // scopeChanged.
    void setGroup(VProcessGroup *group);
    void setProcess(VProcess *process);
    // Whether the breakpoint's scope holds the process: it is the process,
    // or its group contains it.
    bool appliesToProcess(const VProcess *process) const;

    // The processes it was sent to and that have not refused it.
    ProcessSet addedTo() const { return m_addedTo; }
    bool isAdded() const { return !m_addedTo.isEmpty(); }
    void addAddedProcesses(const ProcessSet &set);
    ProcessSet failedProcesses() const { return m_failed; }
    bool hasFailed() const { return !m_failed.isEmpty(); }
    bool isAddedTo(int rank) const { return m_addedTo.contains(rank); }
    // Takes the set out of addedTo; emits scopeChanged.
    void removeProcesses(const ProcessSet &set);
    void markFailed(const ProcessSet &set);
    // Ranks renumbered: both sets follow the map (ranks without an entry
    // keep their number).
    void mapRanks(const QMap<int, int> &oldToNew);

    // The count of answers still awaited from processes.
    void expectResponses(int n) { m_awaited += n; }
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
    // nothing while disabled. With `log` the action goes to the logbook.
    virtual void addToProcesses(bool log);
    // Deletes it in the processes that hold it; the refused set stays.
    virtual void removeFromProcesses(bool log);

    // Enabling sends it, disabling deletes it where it is in place; emits
    // toggled. Nothing when unchanged.
    void setEnabled(bool enabled);
    // Stores the condition and asks the processes that hold the breakpoint
    // for it (a watchpoint is set again instead); emits conditionChanged.
    void setCondition(const QString &condition);
    // Stores the limits and sends them where it is in place; emits
    // hitcountLimitChanged.
    void setHitCountLimits(int startAfter, int triggerEvery, int stopAfter) override;
    // Stores the variables and sends them where it is in place; emits
    // variablesChanged.
    void setVariables(const QStringList &variables);

    // The line at which an editor now shows the breakpoint (0 until one
    // moves it), and that line as of the file's last save.
    int editedLine() const { return m_editedLine; }
    void setEditedLine(int line) { m_editedLine = line; }
    int savedLine() const { return m_savedLine; }
    void setSavedLine(int line) { m_savedLine = line; }

    // Whether the breakpoint's scope covers the debugger's current focus
    // (group, process or thread). The system model above answers through
    // the test it installs; without one (no session, no current group or
    // process) the answer is false.
    using FocusTest = bool (*)(const Breakpoint *breakpoint);
    bool appliesToFocus() const { return s_focusTest ? s_focusTest(this) : false; }
    static void setFocusTest(FocusTest test) { s_focusTest = test; }

    // Who the breakpoint is for: the group's name, "process N" or "thread
    // N.T". With terms, the session's own words for process and thread
    // (the lower-case singular words the installed function gives; "process"
    // and "thread" without one).
    QString scopeText(bool withTerms) const;
    // The table's process column: the group's name, or "process N".
    QString processText() const;
    // The table's thread column: "all" for a group or process, "thread T"
    // for a thread, else empty.
    QString threadText() const;
    // The watchpoint column: "*(type)address (was expression)" when pinned,
    // else the expression.
    QString expressionText() const;
    // 1 process, 2 thread.
    using ScopeTermFunction = QString (*)(int kind);
    static void setScopeTermFunction(ScopeTermFunction function) { s_scopeTerm = function; }

    // The requested condition becomes the confirmed one.
    void commitCondition();
    // The confirmed condition is requested again; when the two are equal
    // both are cleared. Emits conditionChanged.
    void revertCondition();

    // A watchpoint's pinned address and type as a process reported them;
    // processes that disagree give "<multiple addresses>" and "<multiple
    // types>". Unpinning keeps the texts. Emits changed.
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
    // Follows every other change signal.
    void changed();
    void toggled(bool enabled);
    void destroying();
    void variablesChanged();
    void hitcountLimitChanged();
    // The file or the line of the record took a new value (also before
    // locationChanged, and for edits that emit nothing else).
    void placeChanged();

protected:
    void placeSet() override { emit placeChanged(); }

private:
    void connectChanged();
    void logAction(bool adding) const;
    void logTracepoint(bool editing) const;

    QPointer<Breakpoint> m_replaces;
    QString m_resolvedFunction;
    ProcessSet m_addedTo;
    ProcessSet m_failed;
    VProcess *m_process = nullptr;
    VProcessGroup *m_group = nullptr;
    int m_threadId = -1;
    int m_editedLine = 0;
    int m_savedLine = 0;
    int m_awaited = 0;
    int m_actualLine = 0;
    int m_lockCount = 0;
    bool m_tryPending = false;
    bool m_pendingDelete = false;
    bool m_valid = true;
    static inline FocusTest s_focusTest = nullptr;
    static inline ScopeTermFunction s_scopeTerm = nullptr;
    static inline ScopeResolver s_scopeResolver = {nullptr, nullptr};
};
