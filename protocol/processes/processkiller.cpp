#include "protocol/processes/processkiller.h"

#include "common/envswitches.h"
#include "common/syscalls.h"
#include "platform/processinfo.h"
#include "protocol/processes/processtree.h"
#include "protocol/processes/procinfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QMetaType>

#include <csignal>
#include <unistd.h>

// ---------------------------------------------------------------------------
// PendingProcess

PendingProcess::PendingProcess(int pid, int terminateDelay)
    : QObject(nullptr), m_pid(pid), m_shownPid(pid), m_terminateDelay(terminateDelay)
{
}

PendingProcess::PendingProcess(QProcess *process, int terminateDelay)
    : QObject(nullptr),
      m_process(process),
      m_pid(0),
      m_shownPid(process ? process->processId() : 0),
      m_terminateDelay(terminateDelay)
{
}

bool PendingProcess::processRuns() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

bool PendingProcess::groupAlive()
{
    if (m_group == 0)
        return false;
    if (!PlatformProcess::groupMembers(m_group).isEmpty())
        return true;
    // Once empty, the group's id may be handed out again: never signal it.
    m_group = 0;
    return false;
}

bool PendingProcess::signalGroup(int signal)
{
    return m_group != 0 && groupAlive() && PlatformProcess::signalGroup(m_group, signal) == 0;
}

bool PendingProcess::isRunning()
{
    if (m_state == Gone)
        return false;
    bool alive = false;
    if (m_pid != 0)
        alive = ProcInfo::exists(m_pid);
    else if (m_process)
        alive = m_process->state() != QProcess::NotRunning;
    if (!alive)
        alive = groupAlive();
    if (!alive)
        m_state = Gone;
    return alive;
}

bool PendingProcess::sendSignal(int signal)
{
    // A group that still holds this entry's process is signalled as a whole,
    // the process with it; otherwise the process is signalled on its own.
    const qint64 own = m_pid != 0 ? m_pid : (m_process ? m_process->processId() : 0);
    const bool groupSent = signalGroup(signal);
    if (groupSent && own > 0 && PlatformProcess::groupId(int(own)) == m_group)
        return true;
    bool sent = false;
    if (m_pid == 0) {
        if (processRuns()) {
            if (signal == SIGKILL)
                m_process->kill();
            else
                m_process->terminate();
            sent = true;
        }
    } else {
        sent = sc_kill(m_pid, signal) == 0;
    }
    return sent || groupSent;
}

bool PendingProcess::terminate()
{
    if (m_state != Pending)
        return isRunning();
    const bool sent = sendSignal(SIGTERM);
    m_state = sent ? TerminateSent : Gone;
    return sent;
}

bool PendingProcess::kill()
{
    if (m_state == KillSent || m_state == Gone)
        return isRunning();
    const bool sent = sendSignal(SIGKILL);
    m_state = sent ? KillSent : Gone;
    return sent;
}

void PendingProcess::start()
{
    if (m_state == Gone)
        return;
    if (m_terminateDelay == 0)
        terminate();
    else if (m_terminateDelay != INT_MAX)
        QTimer::singleShot(m_terminateDelay, this, [this] { terminate(); });
}

// ---------------------------------------------------------------------------
// ProcessKiller

ProcessKiller::ProcessKiller(QObject *parent)
    : QObject(parent)
{
    m_checkTimer.setInterval(1000);
    connect(&m_checkTimer, &QTimer::timeout, this, &ProcessKiller::check);

    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(2200);
    connect(&m_waitTimer, &QTimer::timeout, this, &ProcessKiller::waitTimeout);

    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(2000);
    connect(&m_killTimer, &QTimer::timeout, this, [this] { terminateAndKill(); });
}

ProcessKiller::~ProcessKiller()
{
    if (tracing())
        qDebug("ProcessKiller::~ProcessKiller");
    // Nothing is emitted from here; whatever is still alive is killed.
    m_emitted = true;
    kill();
    qDeleteAll(m_entries);
    m_entries.clear();
}

bool ProcessKiller::tracing() const
{
    return debugEnabled(envSwitchName("DEBUG_SHUTDOWN"));
}

bool ProcessKiller::addPid(int pid, int terminateDelay)
{
    // No process has an id of 0 or below; a negative id would name a whole
    // process group to kill(2).
    if (pid <= 0)
        return false;
    for (PendingProcess *entry : qAsConst(m_entries)) {
        QProcess *process = entry->process();
        if ((process && process->processId() == pid) || entry->pid() == pid)
            return false;
    }
    m_entries.append(new PendingProcess(pid, terminateDelay));
    return true;
}

void ProcessKiller::addPids(const QList<int> &pids, int terminateDelay)
{
    const int self = int(::getpid());
    for (int pid : pids) {
        if (pid != self)
            addPid(pid, terminateDelay);
    }
}

void ProcessKiller::markProcessGroup(PendingProcess *entry, int pid)
{
    // A process that leads a group of its own (launchers are started that
    // way) is ended together with its group. Our own group is never one.
    const int group = PlatformProcess::groupId(pid);
    if (group == pid && group > 1 && group != PlatformProcess::ownGroupId())
        entry->setProcessGroup(group);
}

void ProcessKiller::addDescendants(int pid)
{
    markProcessGroup(m_entries.last(), pid);
    ProcessTree tree(pid);
    addPids(tree.pids(), INT_MAX);
    if (tracing())
        reportProcesses(true);
}

void ProcessKiller::addPidWithTree(int pid, int terminateDelay)
{
    if (tracing())
        qDebug("ProcessKiller::addPidWithTree (%d)", pid);
    if (addPid(pid, terminateDelay))
        addDescendants(pid);
}

bool ProcessKiller::registerProcess(QProcess *process, int terminateDelay)
{
    if (!process)
        return false;
    const qint64 p = process->processId();
    for (int i = 0; i < m_entries.size();) {
        PendingProcess *entry = m_entries.at(i);
        QProcess *existing = entry->process();
        if (existing == process || (p != 0 && existing && existing->processId() == p))
            return false;
        if (p != 0 && entry->pid() == p) {
            m_entries.removeAt(i);
            delete entry;
            continue;
        }
        ++i;
    }
    m_entries.append(new PendingProcess(process, terminateDelay));
    return true;
}

void ProcessKiller::addProcess(QProcess *process, int terminateDelay)
{
    registerProcess(process, terminateDelay);
}

void ProcessKiller::addProcessWithTree(QProcess *process, int terminateDelay)
{
    if (!process)
        return;
    const qint64 pid = process->processId();
    if (tracing())
        qDebug("ProcessKiller::addProcessWithTree (%lld)", static_cast<long long>(pid));
    if (pid < INT_MIN || pid > INT_MAX) {
        qCritical("ProcessKiller::addProcessWithTree(): pid %lld is outside pid_t range",
                  static_cast<long long>(pid));
        return;
    }
    if (!registerProcess(process, terminateDelay))
        return;
    if (pid != 0)
        addDescendants(int(pid));
    else if (tracing())
        reportProcesses(true);
}

void ProcessKiller::removePid(int pid)
{
    for (int i = 0; i < m_entries.size();) {
        PendingProcess *entry = m_entries.at(i);
        QProcess *process = entry->process();
        if (entry->pid() == pid || (process && process->processId() == pid)) {
            m_entries.removeAt(i);
            delete entry;
        } else {
            ++i;
        }
    }
}

void ProcessKiller::removePids(const QList<int> &pids)
{
    for (int pid : pids)
        removePid(pid);
}

void ProcessKiller::removeProcess(QProcess *process)
{
    if (!process)
        return;
    const qint64 p = process->processId();
    for (int i = 0; i < m_entries.size();) {
        PendingProcess *entry = m_entries.at(i);
        QProcess *existing = entry->process();
        const bool match = existing == process
                           || (p != 0 && ((existing && existing->processId() == p) || entry->pid() == p));
        if (match) {
            m_entries.removeAt(i);
            delete entry;
        } else {
            ++i;
        }
    }
}

void ProcessKiller::setKillTimeout(int msec)
{
    if (msec == -1) {
        m_killTimerEnabled = false;
        m_killTimer.stop();
        return;
    }
    m_killTimerEnabled = true;
    m_killTimer.setInterval(msec);
}

int ProcessKiller::killTimeout() const
{
    return m_killTimerEnabled ? m_killTimer.interval() : -1;
}

int ProcessKiller::runningCount()
{
    int count = 0;
    for (PendingProcess *entry : qAsConst(m_entries)) {
        if (entry->isRunning())
            ++count;
    }
    if (count == 0)
        maybeEmitAllProcessesExited();
    return count;
}

void ProcessKiller::reportProcesses(bool all)
{
    qDebug("%d processes are still running:", runningCount());
    for (PendingProcess *entry : qAsConst(m_entries)) {
        const bool alive = entry->isRunning();
        if (!all && !alive)
            continue;
        const int pid = int(entry->shownPid());
        const QString name = ProcInfo::getName(pid);
        const QString exe = QFileInfo(ProcInfo::getExe(pid)).fileName();
        qDebug("[%lld] %s (%s) is %s", static_cast<long long>(entry->shownPid()),
               qPrintable(name), qPrintable(exe), alive ? "alive" : "dead");
    }
}

void ProcessKiller::maybeEmitAllProcessesExited()
{
    const bool trace = tracing();
    if (m_emitted) {
        if (trace)
            qDebug("ProcessKiller::maybeEmitAllProcessesExited: already emitted");
        return;
    }
    if (trace)
        qDebug("ProcessKiller::maybeEmitAllProcessesExited: all processes exited");
    m_emitted = true;
    m_checkTimer.stop();
    emit allProcessesExited();
    if (trace)
        qDebug("ProcessKiller::maybeEmitAllProcessesExited: done");
}

void ProcessKiller::start()
{
    const bool trace = tracing();
    if (trace) {
        qDebug("ProcessKiller::start");
        reportProcesses(true);
    }
    m_waitTimer.start();
    if (m_killTimerEnabled)
        m_killTimer.start();
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    // A copy: an entry's start() may run a terminate that ends the killer's
    // last process, and a receiver of allProcessesExited() may change the
    // list.
    const QList<PendingProcess *> entries = m_entries;
    for (PendingProcess *entry : entries) {
        entry->isRunning();
        QProcess *process = entry->process();
        if (process && process->state() != QProcess::NotRunning)
            connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                    &ProcessKiller::check, Qt::UniqueConnection);
        entry->start();
    }
    m_checkTimer.start();
    if (trace)
        qDebug("ProcessKiller::start: done");
}

void ProcessKiller::check()
{
    if (tracing()) {
        qDebug("ProcessKiller::check");
        reportProcesses(true);
    }
    if (runningCount() == 0)
        maybeEmitAllProcessesExited();
}

int ProcessKiller::terminate()
{
    const bool trace = tracing();
    if (trace) {
        qDebug("ProcessKiller::terminate");
        reportProcesses(true);
    }
    int count = 0;
    const QList<PendingProcess *> entries = m_entries;
    for (PendingProcess *entry : entries) {
        if (entry->terminate())
            ++count;
    }
    if (count == 0)
        maybeEmitAllProcessesExited();
    if (trace)
        qDebug("ProcessKiller::terminate: done");
    return count;
}

int ProcessKiller::kill()
{
    const bool trace = tracing();
    if (trace) {
        qDebug("ProcessKiller::kill");
        reportProcesses(true);
    }
    int count = 0;
    const QList<PendingProcess *> entries = m_entries;
    for (PendingProcess *entry : entries) {
        if (entry->kill())
            ++count;
    }
    // A kill is taken to end the processes.
    maybeEmitAllProcessesExited();
    if (trace)
        qDebug("ProcessKiller::kill: done");
    return count;
}

void ProcessKiller::terminateAndKill(int killTimeout)
{
    const bool trace = tracing();
    if (trace) {
        qDebug("ProcessKiller::terminateAndKill");
        reportProcesses(false);
    }
    terminate();
    QTimer::singleShot(killTimeout, this, [this] { kill(); });
    if (trace)
        qDebug("ProcessKiller::terminateAndKill done");
}

namespace {

ProcessKiller *selfDeletingKiller()
{
    ProcessKiller *killer = new ProcessKiller;
    QObject::connect(killer, &ProcessKiller::allProcessesExited, killer, &QObject::deleteLater);
    return killer;
}

} // namespace

void ProcessKiller::terminateAndKillPid(int pid, int killTimeout)
{
    ProcessKiller *killer = selfDeletingKiller();
    killer->addPid(pid, INT_MAX);
    killer->terminateAndKill(killTimeout);
}

void ProcessKiller::terminateAndKillPidWithTree(int pid, int killTimeout)
{
    ProcessKiller *killer = selfDeletingKiller();
    killer->addPidWithTree(pid, INT_MAX);
    killer->terminateAndKill(killTimeout);
}

void ProcessKiller::terminateAndKillProcess(QProcess *process, int killTimeout)
{
    ProcessKiller *killer = selfDeletingKiller();
    killer->addProcess(process, INT_MAX);
    killer->terminateAndKill(killTimeout);
}

void ProcessKiller::terminateAndKillProcessWithTree(QProcess *process, int killTimeout)
{
    ProcessKiller *killer = selfDeletingKiller();
    killer->addProcessWithTree(process, INT_MAX);
    killer->terminateAndKill(killTimeout);
}

#include "moc_processkiller.cpp"
