#pragma once

// The front end's handle on one connection path of the backend: a debugged
// process (to which the process model attaches a VProcess), or an auxiliary
// process of the session (such as the MPI starter) that stays hidden.
//
// Every request to that process is one Command built by a slot here and
// handed to the session's VSystem2. A request is addressed to the master's
// rank, to a rank set the caller gives, or (for play, pause and target
// input of a master without a process) to its connection path. Masters
// build their requests without looking at the process's state; the process
// model decides what makes sense.
//
// Two process-wide tables: rank -> master and the set of hidden masters. The
// rank table is an array from rank -5 up; the ranks of further hidden
// masters (the sixth of a session is numbered -6) are kept in a map beside
// it. A master holds at most one place in them: the one it was last
// registered at, which it leaves when registered elsewhere or destroyed.

#include "common/processset.h"
#include "config/startuphandler.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <limits>

class Action;
class ArrayExpression;
class Command;
class MemoryType;
class VProcess;

// 0 machine instruction, 1 source line.
typedef int ExecuteThreadsStepType;
// 0 without stacks, 1 with stacks.
typedef int GetThreadsStackMode;
// The debugger's id of a thread ("gid").
typedef int ThreadDebuggerId;
typedef int ThreadMode;

class VMaster : public QObject, public StartupMaster
{
    Q_OBJECT

public:
    // 0: a hidden master that the session pauses and plays with its other
    // hidden masters; 1: a hidden master that its owner plays itself; 2: a
    // visible master.
    typedef int Disposition;

    explicit VMaster(const QString &path);
    ~VMaster() override;

    // The master registered for the rank, or null.
    static VMaster *fromRank(int rank);
    // Whether the master is in the process-wide set of hidden masters.
    static bool isInHiddenSet(const VMaster *master);
    // The masters of the hidden set (in no particular order).
    static QList<VMaster *> hiddenSet();
    // Empties the rank table and the hidden set.
    static void clearTables();
    // The size of the rank table (rank + 6 of the highest rank registered).
    static int rankTableSize();
    // The number of entries the rank table has room for.
    static int rankTableCapacity();

    QString path() const { return m_path; }
    int rank() const { return m_rank; }
    // With `registerRank`, also enters the master in the rank table (in
    // place of where it was entered before).
    void setRank(int rank, bool registerRank);
    QStringList names() const { return m_names; }
    void setNames(const QStringList &names) { m_names = names; }
    QString hostName() const { return m_names.value(0); }
    int pid() const { return m_pid; }
    void setPid(int pid) { m_pid = pid; }
    QString executable() const { return m_executable; }
    // The executable's path is interned: the masters of one program share
    // one text, which the system model recognises by its address.
    void setExecutable(const QString &executable);
    QString mainThread() const { return m_mainThread; }
    void setMainThread(const QString &mainThread) { m_mainThread = mainThread; }
    // The node's architecture as the backend reported it.
    QString architecture() const { return m_architecture; }
    void setArchitecture(const QString &architecture) { m_architecture = architecture; }
    VProcess *vprocess() const { return m_vprocess; }

    // "set language" with the language word; no argument for 0 (auto).
    void setLanguage(int language);

public slots:
    void setVProcess(VProcess *process) { m_vprocess = process; }
    bool isHidden() const { return m_hidden; }
    // Hiding a master that was not hidden gives it disposition 0 and enters
    // it in the hidden set; showing gives disposition 2 and removes it.
    void setHidden(bool hidden) override;
    Disposition getDisposition() const { return m_disposition; }
    void setDisposition(Disposition disposition) override { m_disposition = disposition; }
    // Reports that the process does not answer (code 5024).
    void showTimeoutError();
    // "set node id" written directly, without uid, processes or reply.
    void setNodeId(int nodeid);

    // Execution control, threads and frames.
    void play(Action *action = nullptr);
    // The start-up handlers' play of a held MPI starter.
    void playStarter() override { play(); }
    void pause();
    void stepInto(Action *action, ExecuteThreadsStepType stepType);
    void stepOver(Action *action, ExecuteThreadsStepType stepType);
    void stepOverFrame(int frame, Action *action = nullptr, ExecuteThreadsStepType stepType = 1);
    void stepOverDepth(int depth, Action *action = nullptr, ExecuteThreadsStepType stepType = 1);
    void stepOut(Action *action = nullptr);
    void stepOutOfFrame(int frame, Action *action = nullptr);
    void stepOutOfDepth(int depth, Action *action = nullptr);
    void detach(Action *action = nullptr);
    void reattach(Action *action = nullptr);
    void checkpoint(ProcessRankSet ranks, int checkpointId, Action *action = nullptr);
    void restore(ProcessRankSet ranks, int checkpointId, Action *action = nullptr);
    void getStatus();
    void checkVersion(Action *action);
    void getThreads(Action *action = nullptr, GetThreadsStackMode mode = 1, bool allowFrameAdjust = true);
    void setThread(ThreadDebuggerId thread);
    void setFrame(int frame);
    void setFrameInThread(int frame, ThreadDebuggerId thread);
    void setDepth(int depth);
    void setThreadMode(ThreadMode mode);
    void setStopOnFork(bool on);
    void setStopOnExec(bool on);
    void getSignalList(Action *action = nullptr);
    void ignoreSignal();
    void sendSignal(int signal, bool allThreads = false);
    void sendSignal(ProcessRankSet ranks, int signal, const QString &signalTarget);
    void sendToTarget(const QString &text);
    void delBreakpoint(int id);
    void delBreakpoint(const QString &file, int line);
    void setCondition(int breakpointId, const QString &file, int line, const QString &condition);

    // Data and expressions.
    void getVariables(Action *action = nullptr);
    void setVariable(const QString &variable, const QString &value, Action *action = nullptr);
    void getType(const QString &variable, Action *action = nullptr);
    void getType(const QString &variable, bool resolveTypedefs, Action *action = nullptr);
    void getArrayDefinition(const QString &variable, Action *action = nullptr);
    void getExpression(const QString &expression, bool disableFunctions, Action *action);
    void getRawExpression(const QString &expression, Action *action);
    void getExpressionWithType(const QString &expression, Action *action);
    void getExpressionWithLimits(const QString &expression, int limit, Action *action);
    void getExpressionList(const QStringList &expressions, Action *action);
    void getExpressionListSilent(const QStringList &expressions, Action *action);
    void getExpressionListWithTags(const QStringList &expressions, const QList<int> &tags, int limit,
                                   Action *action);
    void getOfflineExpressionListWithTags(const QStringList &expressions, const QList<int> &tags, int limit,
                                          Action *action);
    void getBlock(const QString &location, int count, Action *action = nullptr);
    void getLocationInformation(const QStringList &addresses, Action *action = nullptr);
    void findFunction(const QString &function, Action *action = nullptr);
    void fixupAddress(const QString &address, bool freed);
    void getRegisters(Action *action);
    void getFiles();
    void getModules(Action *action);
    void getModuleInfo(const QString &module, Action *action);
    void getLineMap(const QString &fileName, Action *action = nullptr);
    void getMessages(const QStringList &libraryList, Action *action = nullptr);

    // Comparison across processes and threads.
    void getExpressionForCPC(const QString &expression, const QString &syncFrame, const QString &filter,
                             int sigFigs, Action *action);
    void getExpressionForCPC(ProcessRankSet ranks, const QString &expression, const QString &filter, int sigFigs,
                             bool allRanks, Action *action);
    void getExpressionForCPC(ProcessRankSet ranks, const QString &expression, const QString &filter,
                             const QString &min, const QString &max, int sigFigs, bool allRanks, Action *action);
    void getExpressionListForGroupCompare(ProcessRankSet ranks, const QStringList &expressions,
                                          const QList<int> &tags, const QStringList &baseLineValues,
                                          Action *action = nullptr);
    void getExpressionListForThreadCompare(int rank, const QStringList &expressions, const QList<int> &tags,
                                           const QStringList &baseLineValues, Action *action = nullptr);
    void sampleExpression(ProcessRankSet ranks, const QString &expression, const QString &filter,
                          double probability, Action *action);
    void fillCPCBuckets(ProcessRankSet ranks, const QString &expression, const QString &filter,
                        const QStringList &buckets, Action *action);

    // Memory debugging; a memory type adds its "kind" and "device_id".
    void getPointerDetails(const QString &pointer, Action *action = nullptr);
    void getMemoryStatistics(const MemoryType &type, ProcessRankSet ranks, int limit, Action *action = nullptr);
    void getMemoryUsage(const MemoryType &type, ProcessRankSet ranks, int limit, const QStringList &customAllocators,
                        Action *action = nullptr, bool leakReport = false, int locusLimit = 0, int traceLimit = 0);
    void getPointersForAddress(const MemoryType &type, const QString &key, int limit, int siteLimit,
                               Action *action = nullptr);

    // Multi-dimensional arrays of the processes of the set.
    void evaluateArrayExpression(ProcessRankSet ranks, const QString &filter, const ArrayExpression &array,
                                 const QList<quint64> &ymins, const QList<quint64> &ymaxs,
                                 const QList<quint64> &yfrom, const QList<quint64> &yextents, bool progress,
                                 bool sparse, bool singleDimensionBlocks, bool binary, bool convertToDouble,
                                 bool forceRowMajor, bool extend, Action *action = nullptr);
    void evaluateArrayExpressionStatistics(ProcessRankSet ranks, const QString &filter, const ArrayExpression &array,
                                           Action *action = nullptr);

private:
    enum Addressing { ToRank, ToRankOrPath };

    void leaveRankTable();

    void send(Command &command);
    void sendTo(Command &command, Addressing addressing);
    void sendToSet(Command &command, const ProcessSet &ranks);
    Command cpcBase(const QString &expression, const QString &filter, Action *action) const;

    QString m_path;
    int m_rank = -6;
    // The rank the master is entered in the rank table under.
    int m_tableRank = NotInTable;
    static constexpr int NotInTable = std::numeric_limits<int>::min();
    VProcess *m_vprocess = nullptr;
    QStringList m_names;
    int m_pid = -1;
    QString m_executable;
    QString m_mainThread;
    bool m_hidden = false;
    Disposition m_disposition = 2;
    QString m_architecture;
};
