#pragma once

// The session state that many widgets change their shape with: whether the
// job has more than one process, core files, the debug interface's
// capabilities, the chosen focus, the thread filter, GPU debugging and
// whether a blocking operation has taken the process controls away.
//
// The state is process-wide (GUI thread only). A widget that follows it
// derives from Morphable beside its QObject or QWidget base, overrides the
// morph operations it cares about and calls morph() at the end of its own
// constructor. Every change schedules one update through the event loop;
// that update calls the thirteen operations of every registered object with
// the values current at that moment, and only once the current tool's main
// GUI has been built. Only setBlockingOperation() reaches the objects at
// once.
//
// The thread filter is also the value that the configuration reads and
// writes as "hide threads" of the section "thread manager".

#include <QList>
#include <QObject>
#include <QString>

class Morphable
{
public:
    enum ThreadFilter { HideNone = 0, HideOpenMpControl = 1, HideSystem = 2 };
    enum FocusMode { GroupFocus = 0, ProcessFocus = 1, ThreadFocus = 2 };

    Morphable();
    virtual ~Morphable();

    // Applies the current state to this object at once (nothing before the
    // main GUI is built). Derived constructors call it last.
    void morph();

    virtual void morphMultiProcess(bool multiProcess) {}
    virtual void morphSingleProcessMode(bool singleProcessMode) {}
    virtual void morphCoreMode(bool coreMode) {}
    virtual void morphWatchpointsAvailable(bool available) {}
    virtual void morphInputEnabled(bool enabled) {}
    virtual void morphFocusMode(int mode) {}
    virtual void morphSchedulerLockingSupported(bool supported) {}
    virtual void morphThreadFilter(int filter) {}
    virtual void morphForkExecCatchSupported(bool supported) {}
    virtual void morphBlockingOperation(bool active, const QString &message) {}
    virtual void morphGpuDebugging(bool gpuDebugging) {}
    virtual void morphCudaDebugging(bool cudaDebugging) {}
    virtual void morphSignalDispositionSupported(bool supported) {}

    // The state. Setters schedule an update unless said otherwise.
    static bool isMultiProcess();
    // On: single-process mode off and a process focus becomes the group
    // focus; off: a group focus becomes the process focus. Schedules only
    // when the value changed.
    static void setMultiProcess(bool on);
    // Kept in the debugger configuration. On: multi-process off and a group
    // focus becomes the process focus.
    static bool isSingleProcessMode();
    static void setSingleProcessMode(bool on);
    // On: multi-process off and the focus on the process. Schedules unless
    // suppressCoreModeMorph is raised.
    static bool isCoreMode();
    static void setCoreMode(bool on);
    static void setWatchesSupported(bool on);
    // Watches supported and not core mode.
    static bool areWatchpointsAvailable();
    static bool isInputEnabled();
    static void setInputEnabled(bool on);
    // Records the focus message in the logbook, also for an unchanged mode.
    static int focusMode();
    static void setFocusMode(int mode);
    // Off clears step threads together.
    static bool isSchedulerLockingSupported();
    static void setSchedulerLockingSupported(bool on);
    // 1 hides OpenMP control threads, 2 hides system threads, any other
    // value hides nothing (stored as 0). With a system model the filter
    // goes to the debugger first; an unchanged filter does nothing.
    static int threadFilter();
    static void setThreadFilter(int filter);
    static void setForkExecCatchSupported(bool on);
    // Stores both and tells every registered object at once; schedules
    // nothing.
    static bool isBlockingOperationActive();
    static QString blockingOperationMessage();
    static void setBlockingOperation(bool active, const QString &message);
    static bool isCudaDebugging();
    static void setCudaDebugging(bool on);
    static bool isRocmDebugging();
    static void setRocmDebugging(bool on);
    // CUDA or ROCm debugging.
    static bool isGpuDebugging();
    static void setSignalDispositionSupported(bool on);
    // The user's stepping choice; stored here, passed to no operation, and
    // schedules nothing.
    static bool isStepThreadsTogether();
    static void setStepThreadsTogether(bool on);

    // Raised by the system model only while its shutdown resets core mode.
    static bool suppressCoreModeMorph;

    // Queues one update unless one is queued already.
    static void scheduleMorph();
    // Runs a pending update over the registry (the proxy's slot).
    static void morphAll();
    // Runs a pending update now; the queued one then finds nothing to do.
    static void morphNow();
    static void applyState(Morphable *object);

    // "process group", "process" or "thread" in the session's words (lower
    // case, singular); empty for any other mode.
    static QString focusTerm(int mode);
    static QString stepThreadsTogetherToolTip();

    // The state at the start of a session run from the command line.
    static void resetSessionState(bool singleProcess);
    // The start-up's name for resetSessionState().
    static void applySingleProcessOption(bool singleProcess) { resetSessionState(singleProcess); }
    static bool isCoreFileMode() { return isCoreMode(); }
    static bool areWatchesSupported();
    static bool areSignalDispositionsSupported();

    // The registered objects in construction order (for tests).
    static QList<Morphable *> registered();
    static bool isMorphPending();

private:
    Q_DISABLE_COPY(Morphable)
};

// Runs one function from the event loop: the queued half of the update.
class MorphableProxy : public QObject
{
    Q_OBJECT

public:
    typedef void (*Function)();
    explicit MorphableProxy(Function function);

public slots:
    void changed();

private:
    Function m_function = nullptr;
};
