#pragma once

// The front end's model of one debugged process, and through its static
// members the process model of the session: the table of processes, the
// state sets (all, running, pause pending, finished, failed, interrupted,
// threads valid), the one registered listener and the requests that act on
// processes.
//
// A process is running when its rank is in the running set, finished when
// it is in the finished set, and paused otherwise. Only paused processes get
// most requests; a request that is not sent settles its action (an action
// that already counts as complete is finished and deleted).
//
// GUI thread only. The table and the sets outlive a session; the shutdown
// empties them with deleteAllProcesses().

#include "common/position.h"
#include "common/processset.h"
#include "debugger/model/vmaster.h"
#include "protocol/commands/commandargs.h"
#include "protocol/replies/gputhreadidx.h"
#include "protocol/replies/threadsresponse.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class Action;
class Breakpoint;
class SimpleBreakpoint;
class GpuThreadsResponse;
class PositionResponse;
class QTimer;
class Response;
class StackResponse;
class StopResponse;
class ThreadResponse;
class VProcessListener;

typedef int ProcessIndex;
typedef int ThreadIndex;

// One thread of the last thread list, in list order.
struct ThreadTableEntry
{
    QString architecture;
    int key = -1;
    int threadId = -1;
    int gid = -1;
    int modelId = -1;
    bool hasSourceFrame = false;
    bool ompControl = false;
    bool cudaGpuThread = false;
    bool systemThread = false;
};

class VProcess : public QObject
{
    Q_OBJECT

public:
    ~VProcess() override;

    // --- The process table ---------------------------------------------------

    // Grows the table to `count` processes (it never shrinks).
    static void createProcesses(int count);
    static int tableCount();
    static void deleteAllProcesses();
    // Attaches the master (owned by the process from then on) and registers
    // its rank.
    static void setVMaster(VProcess *process, VMaster *master);
    // Renumbers the processes and every set but the failed one.
    static void remapRanks(const QMap<int, int> &map);
    // The process of the rank; null for a negative rank or without one.
    static VProcess *fromRank(int rank);
    static int highestRank();
    static void setListener(VProcessListener *listener);
    static VProcessListener *listener();

    // --- Process states ----------------------------------------------------------

    static ProcessSet allProcesses();
    static ProcessSet runningProcesses();
    static ProcessSet pausePendingProcesses();
    static ProcessSet finishedProcesses();
    static ProcessSet failedProcesses();
    static ProcessSet interruptedProcesses();
    static ProcessSet threadsValidProcesses();
    static ProcessSet pausedProcesses();
    static ProcessSet exitedProcesses();
    // The set minus the running and the finished processes.
    static ProcessSet pausedSubset(const ProcessSet &set);
    static int pausedCount(const ProcessSet &set);
    static int runningCount(const ProcessSet &set);
    static int finishedCount(const ProcessSet &set);
    // Every process has finished and at least one has exited. Before the
    // process model holds any process, the summary given to
    // setSessionState answers (with the processes still awaited counted as
    // not finished); false outside a session.
    static bool allFinished();
    static bool allFinishedWithoutFailure();
    static bool someExited();
    static bool anyRunning();
    // The number of processes of the session; 0 outside a session.
    static int processCount();
    // The summary of a session whose processes are not modelled here.
    static void setSessionState(int processCount, int finishedCount, int awaitedCount);

    static void setProcessesRunning(const ProcessSet &set, bool running);
    // Gives the processes up: finished and failed, their threads released,
    // and a stop with state 13 told to the listener.
    static void markFinished(const ProcessSet &set);
    static void markFailed(const ProcessSet &set, bool failed);

    // The current group's current process, or null.
    static VProcess *current();
    static VProcess *currentOrFirstPaused();

    // '(' or '[': the character that opens an array index.
    static QChar indexBracket();
    static void setLanguage(int language);
    static QChar bracketForFile(const QString &fileName);

    // --- Replies no action took ------------------------------------------------------

    static void receiveResponse(Response *response);

    // --- One process ------------------------------------------------------------------

    VMaster *master() const { return m_master; }
    ProcessIndex tableIndex() const { return m_tableIndex; }
    int rank() const;
    QString hostName() const;
    int pid() const;
    QString executable() const;
    QString mainThread() const;

    bool isRunning() const;
    bool isFinished() const;
    bool isPausePending() const;
    bool isInterrupted() const;
    bool isPaused() const { return !isRunning() && !isFinished(); }
    bool hasValidThreads() const;
    void setRunning(bool running);

    ThreadsResponse *threadsResponse() const;
    void setThreadsResponse(ThreadsResponse *threads);
    // Forgets the thread list, as a process that plays does: its rank
    // leaves the set of processes whose threads are known.
    void clearThreadsResponse();
    void receiveThreads(ThreadsResponse *threads);
    ThreadResponse *threadAt(ThreadIndex index) const;
    int threadListCount() const;
    int hiddenThreadCount() const;
    int threadCount() const;
    const ThreadTableEntry *entryAt(ThreadIndex index) const;
    int threadIdAt(ThreadIndex index) const;
    int gidAt(ThreadIndex index) const;
    int indexOfThreadId(int threadId) const;
    bool isValidThreadIndex(ThreadIndex index) const;
    bool isGpuThreadAt(ThreadIndex index) const;
    QString threadLabel(ThreadIndex index) const;
    // The thread table's key and model id at the index; -1 when absent or
    // finished.
    int threadKeyAt(ThreadIndex index) const;
    int modelIdAt(ThreadIndex index) const;
    // The first entry with that key; -1 when none or finished.
    int indexOfThreadKey(int key) const;
    // The index must lie within the table.
    bool isOmpControlThreadAt(ThreadIndex index) const;
    // True when finished or absent.
    bool isSystemThreadAt(ThreadIndex index) const;
    // The thread of the valid list stopped at a breakpoint.
    bool isThreadAtBreakpoint(ThreadIndex index) const;
    // The GPU thread's number counted from 1 (its gid less 10000, plus 1);
    // -1 for a thread that is no GPU thread.
    int gpuThreadNumberAt(ThreadIndex index) const;
    // Some thread of the held list has a GPU-threads part.
    bool hasGpuThreads() const;
    // The GPU-threads part of the current thread, or null; its kernel's
    // name, empty without one.
    GpuThreadsResponse *currentGpuThreads() const;
    QString currentKernelName() const;
    // The index bracket for the file of a selected frame.
    static void setBracketFromFile(const PositionResponse *frame);

    ThreadIndex currentThreadIndex() const { return m_currentThread; }
    int currentFrame() const { return m_currentFrame; }
    ThreadResponse *currentThread() const;
    StackResponse *currentStack() const;
    int currentThreadId() const;
    int currentThreadGid() const;
    int currentFrameDepth() const;
    Position currentPosition() const;
    qint64 currentFrameAddress() const;
    bool frameAdjustAllowed() const { return m_allowFrameAdjust; }

    void startTimeout();
    void stopTimeout();
    // Whether the process times out; its timer is made when first started.
    bool hasTimer() const { return m_timesOut; }
    static int processTimeout();

    // Requests to this process (see the class comment for the rules).
    void getExpression(const QString &expression, Action *action);
    void getExpressionList(const QStringList &expressions, Action *action);
    void getExpressionListSilent(const QStringList &expressions, Action *action);
    void getExpressionListWithTags(const QStringList &expressions, const QList<int> &tags, int limit,
                                   Action *action);
    void getType(const QString &expression, Action *action);
    void getType(const QString &expression, bool resolveTypedefs, Action *action);
    void getArrayDefinition(const QString &expression, Action *action);
    void findFunction(const QString &function, Action *action);
    void setVariable(const QString &variable, const QString &value);
    void setThreadMode(ThreadMode mode);
    void sendToTarget(const QString &text);
    void setFrameByDepth(int depth, bool silent);
    void getOfflineExpressionListWithTags(const QStringList &expressions, const QList<int> &tags, int limit,
                                          Action *action);
    // "disassemble /m" (interleaved) or "disassemble" of the symbol, to
    // this process whatever its state.
    void disassemble(const QString &symbol, Action *action, bool interleaved);

    // --- Requests to sets of processes -----------------------------------------

    // Arrays of the paused members; with none paused the action settles.
    static void evaluateArrayExpression(const ProcessSet &set, const QString &filter, const ArrayExpression &array,
                                        const QList<quint64> &ymins, const QList<quint64> &ymaxs,
                                        const QList<quint64> &yfrom, const QList<quint64> &yextents,
                                        bool progress, bool sparse, bool singleDimensionBlocks, bool binary,
                                        bool convertToDouble, bool forceRowMajor, bool extend, Action *action);
    static void evaluateArrayExpressionStatistics(const ProcessSet &set, const QString &filter,
                                                  const ArrayExpression &array, Action *action);
    static void getKernelProgress(const ProcessSet &set, const DimensionMap &dimensions, Action *action);
    static void getMaxKernelDimensions(const ProcessSet &set, Action *action);
    static void setMemoryDebuggingSettings(const ProcessSet &set, const QString &settings,
                                           const QStringList &suppressions);
    // "set gpu thread" to the paused members; when they hold the current
    // process, the thread is selected here too: 1 in its current thread, 2
    // in another thread, 0 when none holds it.
    static int setGpuThread(const ProcessSet &set, const QString &kernel, const GpuThreadIdx &index,
                            Action *action);
    static int setGpuThreadByProgress(const ProcessSet &set, const QString &kernel, int progress,
                                      const DimensionMap &dimensions, Action *action);

    static void stepIntoProcesses(const ProcessSet &set, ExecuteThreadsStepType stepType, int depth);
    static void stepOverProcesses(const ProcessSet &set, ExecuteThreadsStepType stepType, int depth);
    static void stepOutProcesses(const ProcessSet &set, int depth);
    static void sendRawInput(const ProcessSet &set, const QString &text, Action *action);
    static void sendSignalToProcesses(const ProcessSet &set, int signum);
    static void sendToTargetProcesses(const ProcessSet &set, const QString &text);
    static void setThreadModeForProcesses(const ProcessSet &set, ThreadMode mode);
    static void getParallelStackModel(const ProcessSet &set, const ProcessSet &currentGroupRanks, bool full,
                                      Action *action);
    static void getGpuDevices(const ProcessSet &set, Action *action);
    static void getMemoryTypes(const ProcessSet &set, Action *action);
    static void getMessages(const ProcessSet &set, const QStringList &searchPath, Action *action);
    static void setStopOnCudaKernelLaunch(const ProcessSet &set, bool on);
    static void setStopOnExec(const ProcessSet &set, bool on);
    static void setStopOnFork(const ProcessSet &set, bool on);
    static void setContinueOnDetach(const ProcessSet &set, bool on);
    static void setVariableForProcesses(const ProcessSet &set, const QString &variable, const QString &value);
    static void deleteBreakpoint(const ProcessSet &set, int id);
    static void sendBreakpoint(const ProcessSet &set, Breakpoint *breakpoint);
    // A breakpoint the front end sets for itself: the action owns the
    // answers.
    static void sendBreakpoint(const ProcessSet &set, const SimpleBreakpoint *record, Action *action);
    static void sendWatchpoint(const ProcessSet &set, Breakpoint *watchpoint);
    // Plain breakpoints of the groups meeting the set and of the set's
    // processes come out before a synchronisation and go back after it.
    static void disableBreakpointsForSync(const ProcessSet &set);
    static void enableBreakpointsAfterSync(const ProcessSet &set);
    // Deletes the breakpoint in this process and forgets it if it waits.
    void removeBreakpoint(Breakpoint *breakpoint);
    QList<Breakpoint *> pendingBreakpoints() const;
    static void setDepthForProcesses(const ProcessSet &set, int depth);
    static void cancelRequests(const ProcessSet &set);

public slots:
    void getStatus();
    void getVariables(Action *action = nullptr);
    void getThreads(bool allowFrameAdjust = true);
    void getFiles();
    void getModules(Action *action);
    void getModuleInfo(const QString &module, Action *action);
    void getLineMap(const QString &fileName, Action *action = nullptr);
    void ignoreSignal();
    void fixupAddress(const QString &address, bool freed);
    void setCondition(int breakpointId, const QString &file, int line, const QString &condition);
    // Sets the breakpoint (or tracepoint) in this process; one scoped to a
    // thread not yet listed waits for the thread list that shows it.
    void addBreakpoint(Breakpoint *breakpoint);
    void addTracepoint(Breakpoint *breakpoint);
    void detach(Action *action = nullptr);
    void reattach(Action *action = nullptr);

    void play();
    void stepinto(ExecuteThreadsStepType stepType);
    void stepover(ExecuteThreadsStepType stepType);
    void stepout();
    void pause();

    void setThread(ThreadIndex thread);
    void setFrame(int frame, bool silent = false);
    void setFrameInThread(int frame, ThreadIndex thread, bool silent = false);
    void setFrameInThreadByDepth(int depth, ThreadIndex thread);
    void setThreadByStack(const QList<Position> &targetStack, bool changeThread = true);
    void syncFramesFromCurrent();

private slots:
    void timeout();

public:
    // Set-level requests.
    static void playProcesses(const ProcessSet &set, bool logEvent);
    static void pauseProcesses(const ProcessSet &set, bool liveSnapshot);
    static void detach(const ProcessSet &set);
    static void setCondition(const ProcessSet &set, int id, const QString &file, int line,
                             const QString &condition);
    static void setVariables(const ProcessSet &set, int id, const QStringList &variables);
    static void setHitCountLimits(const ProcessSet &set, int frontendBreakpointId, int startAfter,
                                  int triggerEvery, int stopAfter);
    static void setThreadByStack(const ProcessSet &set, const QList<Position> &targetStack);

private:
    VProcess(ProcessIndex index, bool timesOut);

    void setRank(int rank);
    void rebuildThreadTable();
    // One GPU thread synchronised with a stack: when one of its ranges
    // matches the stack and does not hold its current GPU thread, the
    // matching frame is selected and (with changeThread) the GPU thread
    // moves to that range; true then.
    bool moveGpuThreadToStack(ThreadIndex thread, GpuThreadsResponse &part, const QList<Position> &targetStack,
                              bool changeThread);
    void releaseThreads();
    bool settleUnlessPaused(Action *action) const;
    void resendPendingBreakpoints();

    QTimer *m_timer = nullptr;
    VMaster *m_master = nullptr;
    // False when deleteAllProcesses deletes the master after the processes.
    bool m_deletesMaster = true;
    QExplicitlySharedDataPointer<ThreadsResponse> m_threads;
    QVector<ThreadTableEntry> m_threadTable;
    ThreadIndex m_currentThread = 0;
    int m_currentFrame = 0;
    ProcessIndex m_tableIndex;
    bool m_allowFrameAdjust = true;
    bool m_timesOut = false;
    QList<QPointer<Breakpoint>> m_pendingBreakpoints;
};

// The process at the table index, or null.
VProcess *vprocessAt(ProcessIndex index);
// The current group's current process rank; -6 without a current group.
int currentProcessRank();
// Settles an action whose request is not sent: finished and deleted when
// it already counts as complete.
void settleAction(Action *action);
