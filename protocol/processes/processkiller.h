#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <climits>

// One process registered with a ProcessKiller: a QProcess the program
// started, or a process id, with its own terminate delay and how far its
// ending has gone.
class PendingProcess : public QObject
{
    Q_OBJECT
public:
    enum State { Pending = 0, TerminateSent = 1, KillSent = 2, Gone = 3 };

    PendingProcess(int pid, int terminateDelay);
    PendingProcess(QProcess *process, int terminateDelay);

    bool isRunning();

    QProcess *process() const { return m_process.data(); }
    int pid() const { return m_pid; }
    qint64 shownPid() const { return m_shownPid; }
    int terminateDelay() const { return m_terminateDelay; }
    int state() const { return m_state; }

    // The process group led by this entry's process, signalled together
    // with it so that descendants started after registration, or left
    // behind by a parent that died, end with it. 0 for none.
    void setProcessGroup(int group) { m_group = group; }
    int processGroup() const { return m_group; }

public slots:
    bool terminate();
    bool kill();
    void start();

private:
    bool processRuns() const;
    bool groupAlive();
    bool signalGroup(int signal);
    bool sendSignal(int signal);

    QPointer<QProcess> m_process;
    int m_pid = 0;
    qint64 m_shownPid = 0;
    int m_terminateDelay = 0;
    int m_state = Pending;
    int m_group = 0;
};

// Ends a set of processes in order: asks each to terminate, keeps checking
// which are still alive and kills what remains after a time-out. Emits
// allProcessesExited() once, when nothing it registered is alive any more.
class ProcessKiller : public QObject
{
    Q_OBJECT
public:
    explicit ProcessKiller(QObject *parent = nullptr);
    ~ProcessKiller() override;

    bool addPid(int pid, int terminateDelay);
    void addPids(const QList<int> &pids, int terminateDelay);
    void addPidWithTree(int pid, int terminateDelay);
    void addProcess(QProcess *process, int terminateDelay);
    void addProcessWithTree(QProcess *process, int terminateDelay);

    void removePid(int pid);
    void removePids(const QList<int> &pids);
    void removeProcess(QProcess *process);

    // -1 disables the kill timer; any other value enables it with that
    // interval (milliseconds).
    void setKillTimeout(int msec);
    int killTimeout() const;

    int runningCount();
    int terminate();
    void reportProcesses(bool all);

    // Interval of the wait timer that emits waitTimeout() after start()
    // (2200 ms) and of the check timer (1000 ms).
    void setWaitTimeout(int msec) { m_waitTimer.setInterval(msec); }
    void setCheckInterval(int msec) { m_checkTimer.setInterval(msec); }

    // Each makes a parentless killer that deletes itself once everything it
    // registered has ended, registers the process (with its descendants for
    // the tree forms), terminates at once and kills what is left after
    // killTimeout milliseconds. Need an event loop on the calling thread.
    static void terminateAndKillPid(int pid, int killTimeout);
    static void terminateAndKillPidWithTree(int pid, int killTimeout);
    static void terminateAndKillProcess(QProcess *process, int killTimeout);
    static void terminateAndKillProcessWithTree(QProcess *process, int killTimeout);

    const QList<PendingProcess *> &entries() const { return m_entries; }

signals:
    void allProcessesExited();
    void waitTimeout();

public slots:
    virtual void start();
    virtual void terminateAndKill(int killTimeout = 2000);
    void check();
    int kill();

private:
    void maybeEmitAllProcessesExited();
    bool registerProcess(QProcess *process, int terminateDelay);
    void addDescendants(int pid);
    void markProcessGroup(PendingProcess *entry, int pid);
    bool tracing() const;

    QList<PendingProcess *> m_entries;
    QTimer m_checkTimer;
    QTimer m_waitTimer;
    QTimer m_killTimer;
    bool m_emitted = false;
    bool m_killTimerEnabled = false;
};

// Terminates the process and all its descendants at once and kills what is
// still alive after killTimeout milliseconds; returns at once.
inline void killProcessTree(int processId, int killTimeout)
{
    ProcessKiller::terminateAndKillPidWithTree(processId, killTimeout);
}
