#include "debugger/model/vprocess.h"
#include "protocol/replies/gputhreadsresponse.h"

#include "common/envswitches.h"
#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/action.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vprocesslistener.h"
#include "debugger/model/vsystem2.h"
#include "common/timinglog.h"
#include "protocol/commands/command.h"
#include "protocol/replies/breakpointaddedresponse.h"
#include "protocol/replies/conditionaddedresponse.h"
#include "protocol/replies/kernelprogressresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/successresponse.h"
#include "protocol/replies/stopresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/watchaddedresponse.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <QAbstractButton>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace {

// The process model's state, kept between sessions.
struct ProcessModel
{
    QVector<VProcess *> table;
    int count = 0;
    ProcessSet all;
    ProcessSet running;
    ProcessSet pausePending;
    ProcessSet finished;
    ProcessSet failed;
    ProcessSet interrupted;
    ProcessSet threadsValid;
    int highestRank = -1;
    int timeout = -1;
    QChar bracket = QLatin1Char('(');
    VProcessListener *listener = nullptr;
    // The summary of a session whose processes are not modelled.
    int summaryCount = 0;
    int summaryFinished = 0;
    int summaryAwaited = 0;
};

ProcessModel &model()
{
    static ProcessModel state;
    return state;
}

VProcessListener &listenerOrNone()
{
    static VProcessListener none;
    return model().listener ? *model().listener : none;
}

const QStringList &withdrawnRequests()
{
    static const QStringList names = {
        QStringLiteral("get threads"), QStringLiteral("play"),          QStringLiteral("step into"),
        QStringLiteral("step over"),   QStringLiteral("step out"),      QStringLiteral("get variables"),
        QStringLiteral("evaluate expression list"),
    };
    return names;
}

void logEvent(int kind, const char *text, const ProcessSet &ranks)
{
    ModelHooks::instance()->logEvent(kind, VProcess::tr(text), ranks);
}

void sendCommand(Command &command)
{
    if (VSystem2 *system = VSystem2::instance())
        system->sendCommand(&command);
}

Command setCommand(const char *name, const ProcessSet &set, bool response, Action *action = nullptr,
                   const char *target = "debugger")
{
    Command command(QLatin1String(name), QLatin1String(target), action);
    if (response)
        command.setResponseRequired(true);
    command.setProcesses(set);
    return command;
}

// The execution requests of a set: play, step into, step over, step out.
struct Execution
{
    const char *name;
    int logKind;
    const char *logText;
    bool hasStepType;
};

const Execution playExecution = {"play", 1, QT_TRANSLATE_NOOP("VProcess", "Play"), false};
const Execution stepIntoExecution = {"step into", 2, QT_TRANSLATE_NOOP("VProcess", "Step Into"), true};
const Execution stepOverExecution = {"step over", 4, QT_TRANSLATE_NOOP("VProcess", "Step Over"), true};
const Execution stepOutExecution = {"step out", 5, QT_TRANSLATE_NOOP("VProcess", "Step Out"), false};

void executeProcesses(const ProcessSet &set, const Execution &execution, ExecuteThreadsStepType stepType,
                      int depth, bool log)
{
    const ProcessSet paused = VProcess::pausedSubset(set);
    if (paused.isEmpty())
        return;
    Command command = setCommand(execution.name, paused, true);
    if (depth != -1)
        command.setArgument(QStringLiteral("depth"), depth);
    if (execution.hasStepType)
        command.setArgument(QStringLiteral("step type"),
                            stepType == 0 ? QStringLiteral("instruction") : QStringLiteral("sourceline"));
    if (log)
        logEvent(execution.logKind, execution.logText, paused);
    VProcess::setProcessesRunning(paused, true);
    sendCommand(command);
}

int readProcessTimeout()
{
    const QString text = envString(envSwitchName("PROCESS_TIMEOUT"));
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || value > qulonglong(std::numeric_limits<int>::max()))
        return 15000;
    return int(value);
}

bool isGpuArchitecture(const QString &architecture)
{
    return architecture == QLatin1String("cuda") || architecture == QLatin1String("rocm");
}

// Takes breakpoints that went away with their process or thread out of the
// breakpoint model and out of the processes.
void removeBreakpointsFromModel(const QList<Breakpoint *> &breakpoints)
{
    for (Breakpoint *breakpoint : breakpoints)
        BreakpointModel::instance()->removeBreakpoint(breakpoint, true, true);
}

} // namespace

// --------------------------------------------------------------- the table

VProcess::VProcess(ProcessIndex index, bool timesOut) : m_tableIndex(index), m_timesOut(timesOut) {}

VProcess::~VProcess()
{
    if (BreakpointModel::hasInstance()) {
        const QList<Breakpoint *> own = BreakpointModel::instance()->breakpointsOfProcess(this);
        removeBreakpointsFromModel(own);
        // They may outlive the process until they are unlocked.
        for (Breakpoint *breakpoint : own)
            breakpoint->setProcess(nullptr);
    }
    if (m_deletesMaster)
        delete m_master;
    m_master = nullptr;
    QCoreApplication::removePostedEvents(this);
    ProcessModel &state = model();
    if (m_tableIndex >= 0 && m_tableIndex < state.table.size() && state.table[m_tableIndex] == this)
        state.table[m_tableIndex] = nullptr;
}

void VProcess::createProcesses(int count)
{
    ProcessModel &state = model();
    if (count <= state.count)
        return;
    // Whether the new processes time out is decided once for all of them;
    // each makes its timer when it first starts it.
    bool timesOut = !envIsEnabled(envSwitchName("NO_TIMEOUT"));
    if (timesOut && state.timeout < 0)
        state.timeout = readProcessTimeout();
    timesOut = timesOut && state.timeout != 0;
    state.table.resize(count);
    for (int i = state.count; i < count; ++i)
        state.table[i] = new VProcess(i, timesOut);
    state.count = count;
}

int VProcess::tableCount()
{
    return model().count;
}

VProcess *vprocessAt(ProcessIndex index)
{
    const ProcessModel &state = model();
    if (index < 0 || index >= state.count)
        return nullptr;
    return state.table.at(index);
}

void VProcess::deleteAllProcesses()
{
    ProcessModel &state = model();
    const QVector<VProcess *> table = state.table;
    // The processes go in the order they were made, and then their masters
    // in the order of their addresses: masters bound in another order than
    // they connected in, freed process by process, would be handed back to
    // the allocator all over its memory, and it pays for each in merging
    // it with its neighbours.
    std::vector<VMaster *> masters;
    masters.reserve(size_t(table.size()));
    for (VProcess *process : table) {
        if (process && process->m_master) {
            masters.push_back(process->m_master);
            process->m_deletesMaster = false;
        }
    }
    for (VProcess *process : table)
        delete process;
    std::sort(masters.begin(), masters.end(), std::less<VMaster *>());
    for (VMaster *master : masters)
        delete master;
    state.table.clear();
    state.count = 0;
    state.highestRank = -1;
    state.all.clear();
    state.running.clear();
    state.pausePending.clear();
    state.finished.clear();
    state.threadsValid.clear();
    state.interrupted.clear();
    state.failed.clear();
}

void VProcess::setVMaster(VProcess *process, VMaster *master)
{
    process->m_master = master;
    if (!master)
        return;
    master->setParent(nullptr); // the process owns it from now on
    master->setVProcess(process);
    process->setRank(master->rank());
    model().all.add(master->rank());
}

void VProcess::setRank(int rank)
{
    if (!m_master)
        return;
    ProcessModel &state = model();
    if (rank > state.highestRank)
        state.highestRank = rank;
    m_master->setRank(rank, true);
}

void VProcess::remapRanks(const QMap<int, int> &map)
{
    ProcessModel &state = model();
    state.highestRank = -1;
    for (int i = 0; i < state.count; ++i) {
        VProcess *process = state.table.at(i);
        if (!process)
            continue;
        const auto found = map.constFind(process->rank());
        if (found != map.constEnd())
            process->setRank(found.value());
        state.highestRank = qMax(state.highestRank, process->rank());
    }
    for (ProcessSet *set : {&state.all, &state.running, &state.pausePending, &state.finished,
                            &state.threadsValid, &state.interrupted})
        set->remapRanks(map);
}

VProcess *VProcess::fromRank(int rank)
{
    if (rank < 0)
        return nullptr;
    VMaster *master = VMaster::fromRank(rank);
    return master ? master->vprocess() : nullptr;
}

int VProcess::highestRank()
{
    return model().highestRank;
}

void VProcess::setListener(VProcessListener *listener)
{
    model().listener = listener;
}

VProcessListener *VProcess::listener()
{
    return model().listener;
}

// ------------------------------------------------------------- the states

ProcessSet VProcess::allProcesses() { return model().all; }
ProcessSet VProcess::runningProcesses() { return model().running; }
ProcessSet VProcess::pausePendingProcesses() { return model().pausePending; }
ProcessSet VProcess::finishedProcesses() { return model().finished; }
ProcessSet VProcess::failedProcesses() { return model().failed; }
ProcessSet VProcess::interruptedProcesses() { return model().interrupted; }
ProcessSet VProcess::threadsValidProcesses() { return model().threadsValid; }

ProcessSet VProcess::pausedProcesses()
{
    return model().all.subtracted(model().running).subtracted(model().finished);
}

ProcessSet VProcess::exitedProcesses()
{
    return model().finished.subtracted(model().failed);
}

ProcessSet VProcess::pausedSubset(const ProcessSet &set)
{
    return set.subtracted(model().running).subtracted(model().finished);
}

int VProcess::pausedCount(const ProcessSet &set)
{
    return pausedSubset(set.intersected(model().all)).size();
}

int VProcess::runningCount(const ProcessSet &set)
{
    return set.intersected(model().running).size();
}

int VProcess::finishedCount(const ProcessSet &set)
{
    return set.intersected(model().finished).size();
}

bool VProcess::allFinished()
{
    if (!VSystem2::instance())
        return false;
    const ProcessModel &state = model();
    if (state.count == 0)
        return state.summaryCount > 0 && state.summaryFinished >= state.summaryCount && state.summaryAwaited == 0;
    return state.finished.size() == state.count && !exitedProcesses().isEmpty();
}

bool VProcess::allFinishedWithoutFailure()
{
    const ProcessModel &state = model();
    return state.count > 0 && state.finished.size() == state.count && state.failed.isEmpty();
}

bool VProcess::someExited()
{
    return !exitedProcesses().isEmpty();
}

bool VProcess::anyRunning()
{
    return !model().running.isEmpty();
}

int VProcess::processCount()
{
    if (!VSystem2::instance())
        return 0;
    const ProcessModel &state = model();
    return state.count > 0 ? state.count : state.summaryCount;
}

void VProcess::setSessionState(int processCount, int finishedCount, int awaitedCount)
{
    ProcessModel &state = model();
    state.summaryCount = processCount;
    state.summaryFinished = finishedCount;
    state.summaryAwaited = awaitedCount;
}

void VProcess::setRunning(bool running)
{
    ProcessModel &state = model();
    const int r = rank();
    state.pausePending.remove(r);
    if (!running) {
        state.running.remove(r);
        return;
    }
    state.running.add(r);
    state.interrupted.remove(r);
    state.threadsValid.remove(r);
    m_threads.reset();
    listenerOrNone().processPlayed(this);
    if (VSystem2 *system = VSystem2::instance())
        system->cancelCommandsNamed(withdrawnRequests(), ProcessSet(r));
}

void VProcess::setProcessesRunning(const ProcessSet &set, bool running)
{
    ProcessModel &state = model();
    state.pausePending.subtract(set);
    if (!running) {
        state.running.subtract(set);
        return;
    }
    state.running.unite(set);
    state.interrupted.subtract(set);
    state.threadsValid.subtract(set);
    listenerOrNone().processesPlayed(set);
    if (VSystem2 *system = VSystem2::instance())
        system->cancelCommandsNamed(withdrawnRequests(), set);
}

void VProcess::markFailed(const ProcessSet &set, bool failed)
{
    ProcessModel &state = model();
    const ProcessSet notFinished = set.subtracted(state.finished);
    if (failed)
        state.failed.unite(notFinished);
    else
        state.failed.subtract(notFinished);
}

void VProcess::markFinished(const ProcessSet &set)
{
    ProcessModel &state = model();
    const ProcessSet givenUp = set.subtracted(state.finished);
    if (givenUp.isEmpty())
        return;
    markFailed(givenUp, true);
    state.pausePending.subtract(givenUp);
    state.running.subtract(givenUp);
    state.finished.unite(givenUp);
    state.interrupted.subtract(givenUp);
    for (int r : givenUp) {
        if (VProcess *process = fromRank(r)) {
            process->stopTimeout();
            process->m_currentFrame = 0;
            process->releaseThreads();
        }
    }
    StopResponse stop;
    auto *status = new StatusResponse;
    status->setState(13);
    stop.setPositionAndStatus(nullptr, status);
    stop.setProcesses(givenUp);
    listenerOrNone().receiveStop(&stop);
}

VProcess *VProcess::current()
{
    VProcessGroup *group = VProcessGroup::current();
    return group ? group->currentProcess() : nullptr;
}

int currentProcessRank()
{
    VProcessGroup *group = VProcessGroup::current();
    return group ? group->currentProcessRank() : -6;
}

VProcess *VProcess::currentOrFirstPaused()
{
    VProcess *process = current();
    if (process && process->isPaused())
        return process;
    const ProcessSet paused = pausedProcesses();
    return paused.isEmpty() ? nullptr : fromRank(paused.first());
}

QChar VProcess::indexBracket()
{
    return model().bracket;
}

void VProcess::setLanguage(int language)
{
    if (language == 1 || language == 2 || language == 4)
        model().bracket = QLatin1Char('[');
    else if (language == 3)
        model().bracket = QLatin1Char('(');
}

QChar VProcess::bracketForFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return model().bracket;
    static const char *const fortranSuffixes[] = {".f", ".f77", ".for", ".f90", ".f95", ".cuf"};
    for (const char *suffix : fortranSuffixes) {
        if (fileName.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return QLatin1Char('(');
    }
    return QLatin1Char('[');
}

// ------------------------------------------------------------ one process

int VProcess::rank() const
{
    return m_master ? m_master->rank() : -1;
}

QString VProcess::hostName() const
{
    return m_master ? m_master->hostName() : QString();
}

int VProcess::pid() const
{
    return m_master ? m_master->pid() : 0;
}

QString VProcess::executable() const
{
    return m_master->executable();
}

QString VProcess::mainThread() const
{
    return m_master ? m_master->mainThread() : QString();
}

bool VProcess::isRunning() const { return model().running.contains(rank()); }
bool VProcess::isFinished() const { return model().finished.contains(rank()); }
bool VProcess::isPausePending() const { return model().pausePending.contains(rank()); }
bool VProcess::isInterrupted() const { return model().interrupted.contains(rank()); }

bool VProcess::hasValidThreads() const
{
    return m_threads && model().threadsValid.contains(rank()) && !isFinished();
}

void VProcess::releaseThreads()
{
    m_threads.reset();
    m_threadTable.clear();
}

ThreadsResponse *VProcess::threadsResponse() const
{
    return hasValidThreads() ? m_threads.data() : nullptr;
}

void VProcess::setThreadsResponse(ThreadsResponse *threads)
{
    if (threads != m_threads.data())
        m_threads = QExplicitlySharedDataPointer<ThreadsResponse>(threads);
    model().threadsValid.add(rank());
    if (threads->currentIndex() < 0 || threads->currentIndex() >= threads->count()) {
        qWarning("Warning: Received invalid thread id");
        threads->setCurrentIndex(0);
    }
    m_currentThread = threads->currentIndex();
    if (ThreadResponse *thread = threads->at(m_currentThread)) {
        if (StackResponse *stack = thread->stack())
            m_currentFrame = stack->currentFrame();
    }
    rebuildThreadTable();
}

void VProcess::clearThreadsResponse()
{
    model().threadsValid.remove(rank());
    m_threads.reset();
}

void VProcess::rebuildThreadTable()
{
    if (!m_threads)
        return;
    QList<int> goneThreadIds;
    for (const ThreadTableEntry &entry : qAsConst(m_threadTable))
        goneThreadIds.append(entry.threadId);
    m_threadTable.clear();
    for (int i = 0; i < m_threads->count(); ++i) {
        const ThreadResponse *thread = m_threads->at(i);
        ThreadTableEntry entry;
        entry.architecture = thread->architecture();
        entry.key = thread->id();
        entry.threadId = thread->displayId();
        entry.gid = thread->gid();
        entry.modelId = thread->modelId();
        if (const StackResponse *stack = thread->stack()) {
            for (const PositionResponse *frame : stack->frameVector()) {
                if (!frame->file().isEmpty() && frame->line() > 0) {
                    entry.hasSourceFrame = true;
                    break;
                }
            }
        }
        entry.ompControl = thread->isOmpControl();
        entry.cudaGpuThread = thread->gpuThreads() && thread->architecture() == QLatin1String("cuda");
        entry.systemThread = thread->isSystem();
        m_threadTable.append(entry);
        goneThreadIds.removeAll(entry.threadId);
    }
    if (!BreakpointModel::hasInstance())
        return;
    for (int threadId : qAsConst(goneThreadIds))
        removeBreakpointsFromModel(BreakpointModel::instance()->breakpointsOfThread(this, threadId));
}

void VProcess::receiveThreads(ThreadsResponse *threads)
{
    stopTimeout();
    const bool allowFrameAdjust = m_allowFrameAdjust;
    m_allowFrameAdjust = true;
    setThreadsResponse(threads);
    resendPendingBreakpoints();
    listenerOrNone().receiveThreads(this, m_threads.data(), allowFrameAdjust);
}

ThreadResponse *VProcess::threadAt(ThreadIndex index) const
{
    ThreadsResponse *threads = threadsResponse();
    return threads ? threads->at(index) : nullptr;
}

int VProcess::threadListCount() const
{
    ThreadsResponse *threads = threadsResponse();
    return threads ? threads->count() : 0;
}

int VProcess::hiddenThreadCount() const
{
    ThreadsResponse *threads = threadsResponse();
    return threads ? threads->hiddenCount() : 0;
}

int VProcess::threadCount() const
{
    return isFinished() ? 0 : m_threadTable.size();
}

const ThreadTableEntry *VProcess::entryAt(ThreadIndex index) const
{
    if (index < 0 || index >= m_threadTable.size())
        return nullptr;
    return &m_threadTable.at(index);
}

int VProcess::threadIdAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return entry ? entry->threadId : -1;
}

int VProcess::gidAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return entry && !isFinished() ? entry->gid : -1;
}

int VProcess::indexOfThreadId(int threadId) const
{
    if (isFinished())
        return -1;
    for (int i = 0; i < m_threadTable.size(); ++i) {
        if (m_threadTable.at(i).threadId == threadId)
            return i;
    }
    return -1;
}

bool VProcess::isValidThreadIndex(ThreadIndex index) const
{
    return !isFinished() && index >= 0 && index < m_threadTable.size();
}

bool VProcess::isGpuThreadAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return entry && isGpuArchitecture(entry->architecture);
}

QString VProcess::threadLabel(ThreadIndex index) const
{
    const QString id = QString::number(threadIdAt(index));
    return isGpuThreadAt(index) ? QStringLiteral("K") + id : id;
}

ThreadResponse *VProcess::currentThread() const
{
    return threadAt(m_currentThread);
}

StackResponse *VProcess::currentStack() const
{
    ThreadResponse *thread = currentThread();
    return thread ? thread->stack() : nullptr;
}

int VProcess::currentThreadId() const
{
    if (isFinished() || m_currentThread < 0 || m_currentThread >= m_threadTable.size())
        return -1;
    return m_threadTable.at(m_currentThread).threadId;
}

int VProcess::currentThreadGid() const
{
    ThreadResponse *thread = currentThread();
    return thread ? thread->gid() : -1;
}

int VProcess::currentFrameDepth() const
{
    StackResponse *stack = currentStack();
    if (!stack)
        return -1;
    const int frames = stack->frameVector().size();
    if (m_currentFrame >= frames)
        return -1;
    return frames - m_currentFrame - 1;
}

Position VProcess::currentPosition() const
{
    ThreadsResponse *threads = threadsResponse();
    ThreadResponse *thread = threads ? threads->current() : nullptr;
    StackResponse *stack = thread ? thread->stack() : nullptr;
    if (!stack)
        return Position();
    const int index = stack->currentFrame();
    if (index < 0 || index >= stack->frameVector().size())
        return Position();
    const PositionResponse *frame = stack->frameVector().at(index);
    const quint64 address = frame->address() == -1 ? 0 : quint64(frame->address());
    return Position(frame->function(), frame->file(), frame->line(), -1, address);
}

qint64 VProcess::currentFrameAddress() const
{
    ThreadsResponse *threads = threadsResponse();
    ThreadResponse *thread = threads ? threads->current() : nullptr;
    StackResponse *stack = thread ? thread->stack() : nullptr;
    if (!stack)
        return -1;
    const int index = stack->currentFrame();
    if (index < 0 || index >= stack->frameVector().size())
        return -1;
    return stack->frameVector().at(index)->address();
}

// ----------------------------------------------------------------- time-out

int VProcess::processTimeout()
{
    return model().timeout;
}

void VProcess::startTimeout()
{
    if (model().timeout <= 0 || !m_timesOut)
        return;
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &VProcess::timeout);
    }
    m_timer->start(model().timeout);
}

void VProcess::stopTimeout()
{
    if (m_timer)
        m_timer->stop();
}

void VProcess::timeout()
{
    if (isFinished() || !m_master)
        return;
    m_master->showTimeoutError();
    setRunning(false);
    listenerOrNone().receiveThreads(this, m_threads.data(), true);
}

// ------------------------------------------------------ requests of one process

void settleAction(Action *action)
{
    if (action && action->isComplete()) {
        action->finish(nullptr);
        delete action;
    }
}

bool VProcess::settleUnlessPaused(Action *action) const
{
    if (isPaused() && m_master)
        return false;
    settleAction(action);
    return true;
}

void VProcess::getStatus()
{
    if (isPaused())
        m_master->getStatus();
}

void VProcess::getVariables(Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getVariables(action);
}

void VProcess::getThreads(bool allowFrameAdjust)
{
    if (!isPaused())
        return;
    m_master->getThreads(nullptr, 1, allowFrameAdjust);
    m_allowFrameAdjust = allowFrameAdjust;
    startTimeout();
}

void VProcess::getFiles()
{
    if (isPaused())
        m_master->getFiles();
}

void VProcess::getModules(Action *action)
{
    if (isPaused())
        m_master->getModules(action);
}

void VProcess::getModuleInfo(const QString &module, Action *action)
{
    if (isPaused())
        m_master->getModuleInfo(module, action);
}

void VProcess::getLineMap(const QString &fileName, Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getLineMap(fileName, action);
}

void VProcess::ignoreSignal()
{
    if (isPaused())
        m_master->ignoreSignal();
}

void VProcess::fixupAddress(const QString &address, bool freed)
{
    if (isPaused())
        m_master->fixupAddress(address, freed);
}

void VProcess::getExpression(const QString &expression, Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getExpression(expression, true, action);
}

void VProcess::getExpressionList(const QStringList &expressions, Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getExpressionList(expressions, action);
}

void VProcess::getExpressionListSilent(const QStringList &expressions, Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getExpressionListSilent(expressions, action);
}

void VProcess::getExpressionListWithTags(const QStringList &expressions, const QList<int> &tags, int limit,
                                         Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getExpressionListWithTags(expressions, tags, limit, action);
}

void VProcess::getType(const QString &expression, Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getType(expression, action);
}

void VProcess::getType(const QString &expression, bool resolveTypedefs, Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getType(expression, resolveTypedefs, action);
}

void VProcess::getArrayDefinition(const QString &expression, Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getArrayDefinition(expression, action);
}

void VProcess::findFunction(const QString &function, Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->findFunction(function, action);
}

void VProcess::setVariable(const QString &variable, const QString &value)
{
    if (isPaused())
        m_master->setVariable(variable, value);
}

void VProcess::setThreadMode(ThreadMode mode)
{
    if (!isFinished() && m_master)
        m_master->setThreadMode(mode);
}

void VProcess::sendToTarget(const QString &text)
{
    m_master->sendToTarget(text);
}

void VProcess::setCondition(int breakpointId, const QString &file, int line, const QString &condition)
{
    m_master->setCondition(breakpointId, file, line, condition);
}

void VProcess::detach(Action *action)
{
    if (settleUnlessPaused(action))
        return;
    setRunning(true);
    m_master->detach(action);
}

void VProcess::reattach(Action *action)
{
    if (!isRunning() || !m_master) {
        settleAction(action);
        return;
    }
    setRunning(false);
    m_master->reattach(action);
}

void VProcess::play()
{
    if (!isPaused())
        return;
    logEvent(1, QT_TRANSLATE_NOOP("VProcess", "Play"), ProcessSet(rank()));
    setRunning(true);
    m_master->play();
}

void VProcess::stepinto(ExecuteThreadsStepType stepType)
{
    if (!isPaused())
        return;
    logEvent(2, QT_TRANSLATE_NOOP("VProcess", "Step Into"), ProcessSet(rank()));
    setRunning(true);
    m_master->stepInto(nullptr, stepType);
}

void VProcess::stepover(ExecuteThreadsStepType stepType)
{
    if (!isPaused())
        return;
    logEvent(4, QT_TRANSLATE_NOOP("VProcess", "Step Over"), ProcessSet(rank()));
    setRunning(true);
    m_master->stepOver(nullptr, stepType);
}

void VProcess::stepout()
{
    if (!isPaused())
        return;
    logEvent(5, QT_TRANSLATE_NOOP("VProcess", "Step Out"), ProcessSet(rank()));
    setRunning(true);
    m_master->stepOut();
}

void VProcess::pause()
{
    if (!isRunning() || isFinished() || isPausePending())
        return;
    logEvent(7, QT_TRANSLATE_NOOP("VProcess", "Pause"), ProcessSet(rank()));
    model().pausePending.add(rank());
    m_master->pause();
}

// ------------------------------------------------------- threads and frames

void VProcess::setThread(ThreadIndex thread)
{
    if (!isPaused() || !hasValidThreads() || thread < 0 || thread >= m_threads->count())
        return;
    ThreadResponse *response = m_threads->at(thread);
    m_master->setThread(response->gid());
    m_currentThread = thread;
    if (StackResponse *stack = response->stack()) {
        m_threads->setCurrentIndex(thread);
        setFrame(stack->currentFrame());
    }
}

void VProcess::setFrame(int frame, bool silent)
{
    if (isPaused())
        setFrameInThread(frame, m_currentThread, silent);
}

void VProcess::setFrameInThread(int frame, ThreadIndex thread, bool silent)
{
    if (thread < 0 || frame < 0 || !isPaused() || !hasValidThreads() || thread >= m_threads->count())
        return;
    ThreadResponse *response = m_threads->at(thread);
    StackResponse *stack = response->stack();
    // A stack that has no such frame: nothing to select, nothing to ask.
    if (stack && frame >= stack->frameVector().size())
        return;
    if (stack && frame == stack->currentFrame()) {
        if (thread == m_currentThread)
            m_currentFrame = frame;
        return;
    }
    if (stack)
        stack->setCurrentFrame(frame);
    if (thread == m_currentThread) {
        m_currentFrame = frame;
        if (!silent)
            m_master->setFrame(frame);
    } else if (!silent) {
        m_master->setFrameInThread(frame, response->gid());
    }
}

void VProcess::setFrameInThreadByDepth(int depth, ThreadIndex thread)
{
    if (!isPaused() || !hasValidThreads() || thread < 0 || thread >= m_threads->count())
        return;
    StackResponse *stack = m_threads->at(thread)->stack();
    if (!stack || depth >= stack->frameVector().size())
        return;
    setFrameInThread(stack->frameVector().size() - depth - 1, thread, false);
}

void VProcess::setFrameByDepth(int depth, bool silent)
{
    if (!isPaused())
        return;
    StackResponse *stack = currentStack();
    if (stack && depth < stack->frameVector().size())
        setFrame(stack->frameVector().size() - depth - 1, silent);
    else if (!silent)
        m_master->setDepth(depth);
}

void VProcess::setThreadByStack(const QList<Position> &targetStack, bool changeThread)
{
    if (isRunning()) {
        qWarning("%s", qPrintable(QStringLiteral("Rank: %1: Can't synchronize stack frames - the process is not "
                                                 "paused.")
                                      .arg(rank())));
        return;
    }
    if (!hasValidThreads()) {
        QString reason;
        if (isFinished())
            reason = QStringLiteral("Rank %1: Can't synchronize stack frames - the process has finished.");
        else if (!m_threads)
            reason = QStringLiteral("Rank %1: Can't synchronize stack frames - no threads data for process.");
        else
            reason = QStringLiteral("Rank %1: Can't synchronize stack frames - threads cache is invalid.");
        qWarning("%s", qPrintable(reason.arg(rank())));
        return;
    }
    // GPU threads follow their own ranges and are left to the GPU views.
    const QExplicitlySharedDataPointer<ThreadsResponse> threads = m_threads;
    const int cur = threads->currentIndex();
    bool curMatched = false;
    int otherMatch = -1;
    for (int i = 0; i < threads->count(); ++i) {
        ThreadResponse *thread = threads->at(i);
        if (isGpuArchitecture(thread->architecture()))
            continue;
        StackResponse *stack = thread->stack();
        int frame = -1;
        if (!stack || !stack->matchesPositions(targetStack, false, &frame))
            continue;
        if (changeThread || i != cur)
            setFrameInThread(frame, i, false);
        if (i == cur)
            curMatched = true;
        else if (otherMatch < 0)
            otherMatch = i;
    }
    if (changeThread && !curMatched && otherMatch >= 0)
        setThread(otherMatch);
}

void VProcess::setThreadByStack(const ProcessSet &set, const QList<Position> &targetStack)
{
    const ProcessSet paused = pausedSubset(set);
    ProcessSet others;
    VProcess *currentProcess = current();
    for (int r : paused) {
        VProcess *process = fromRank(r);
        if (process && model().threadsValid.contains(r))
            process->setThreadByStack(targetStack, process != currentProcess);
        else
            others.add(r);
    }
    if (others.isEmpty())
        return;
    Command command = setCommand("set thread by stack", others, false);
    command.setArgument(QStringLiteral("stack"), QVariant::fromValue(targetStack));
    sendCommand(command);
}

void VProcess::syncFramesFromCurrent()
{
    VProcess *process = current();
    ThreadsResponse *threads = process ? process->threadsResponse() : nullptr;
    if (!threads || threads->currentIndex() < 0 || threads->currentIndex() >= threads->count())
        return;
    StackResponse *stack = threads->at(threads->currentIndex())->stack();
    if (!stack || stack->isEmpty())
        return;
    // A stack without frames names no place for the others to stand.
    const QList<Position> positions = stack->positionsToCurrentFrame();
    if (positions.isEmpty())
        return;
    setThreadByStack(allProcesses(), positions);
}

// ------------------------------------------------------ requests to sets

void VProcess::playProcesses(const ProcessSet &set, bool logEvent)
{
    executeProcesses(set, playExecution, 1, -1, logEvent);
}

void VProcess::stepIntoProcesses(const ProcessSet &set, ExecuteThreadsStepType stepType, int depth)
{
    executeProcesses(set, stepIntoExecution, stepType, depth, true);
}

void VProcess::stepOverProcesses(const ProcessSet &set, ExecuteThreadsStepType stepType, int depth)
{
    executeProcesses(set, stepOverExecution, stepType, depth, true);
}

void VProcess::stepOutProcesses(const ProcessSet &set, int depth)
{
    executeProcesses(set, stepOutExecution, 1, depth, true);
}

void VProcess::pauseProcesses(const ProcessSet &set, bool liveSnapshot)
{
    ProcessModel &state = model();
    const ProcessSet pausing = set.intersected(state.running).subtracted(state.pausePending);
    if (pausing.isEmpty())
        return;
    state.pausePending.unite(pausing);
    if (liveSnapshot)
        logEvent(8, QT_TRANSLATE_NOOP("VProcess", "Live Snapshot"), pausing);
    else
        logEvent(7, QT_TRANSLATE_NOOP("VProcess", "Pause"), pausing);
    Command command = setCommand("pause", pausing, false);
    sendCommand(command);
}

void VProcess::sendRawInput(const ProcessSet &set, const QString &text, Action *action)
{
    const ProcessSet paused = pausedSubset(set);
    if (paused.isEmpty()) {
        settleAction(action);
        return;
    }
    setProcessesRunning(paused, true);
    Command command = setCommand("raw input", paused, true, action);
    command.setArgument(QStringLiteral("debugger cmd"), text);
    sendCommand(command);
}

void VProcess::sendSignalToProcesses(const ProcessSet &set, int signum)
{
    Command command = setCommand("send_signal", set, false, nullptr, "zozaz");
    command.setArgument(QStringLiteral("signum"), signum);
    sendCommand(command);
}

void VProcess::sendToTargetProcesses(const ProcessSet &set, const QString &text)
{
    Command command = setCommand("send_to_target", set, false, nullptr, "zozaz");
    command.setArgument(QStringLiteral("target input"), text);
    sendCommand(command);
}

void VProcess::setThreadModeForProcesses(const ProcessSet &set, ThreadMode mode)
{
    Command command = setCommand("thread mode", set.subtracted(model().finished), false);
    command.setArgument(QStringLiteral("mode"), mode);
    sendCommand(command);
}

void VProcess::detach(const ProcessSet &set)
{
    const ProcessSet paused = pausedSubset(set);
    setProcessesRunning(paused, true);
    Command command = setCommand("detach", paused, true);
    sendCommand(command);
}

void VProcess::getParallelStackModel(const ProcessSet &set, const ProcessSet &currentGroupRanks, bool full,
                                     Action *action)
{
    Command command = setCommand("get parallel stack model", set, true, action);
    command.setArgument(QStringLiteral("full"), yesNo(full));
    command.setArgument(QStringLiteral("currentGroupRanks"), currentGroupRanks.toString());
    static const bool offlineFrames = KyrConfig::instance() && KyrConfig::instance()->launchConfig().offlineFrames() > 0;
    if (offlineFrames)
        command.setArgument(QStringLiteral("current_rank"), currentProcessRank());
    if (VProcessListener *listener = model().listener) {
        if (listener->isDebuggingInAssemblyMode())
            command.setArgument(QStringLiteral("merge uses address"), QStringLiteral("yes"));
    }
    static const char *const focusWords[] = {"group", "process", "thread"};
    const int focus = ModelHooks::instance()->focusMode();
    command.setArgument(QStringLiteral("focus"),
                        QLatin1String(focus >= 0 && focus <= 2 ? focusWords[focus] : "unknown"));
    sendCommand(command);
}

void VProcess::getGpuDevices(const ProcessSet &set, Action *action)
{
    Command command = setCommand("get gpu devices", set, true, action);
    sendCommand(command);
}

void VProcess::getMemoryTypes(const ProcessSet &set, Action *action)
{
    Command command = setCommand("get memory types", set, true, action);
    sendCommand(command);
}

void VProcess::getMessages(const ProcessSet &set, const QStringList &searchPath, Action *action)
{
    Command command = setCommand("get messages", pausedSubset(set), true, action);
    command.setArgument(QStringLiteral("search path"), searchPath);
    sendCommand(command);
}

namespace {

void sendOnOff(const char *name, const ProcessSet &set, bool on)
{
    Command command = setCommand(name, set, false);
    command.setArgument(QStringLiteral("on"), yesNo(on));
    sendCommand(command);
}

} // namespace

void VProcess::setStopOnCudaKernelLaunch(const ProcessSet &set, bool on)
{
    sendOnOff("set stop on cuda kernel launch", set, on);
}

void VProcess::setStopOnExec(const ProcessSet &set, bool on)
{
    sendOnOff("set stop on exec", set, on);
}

void VProcess::setStopOnFork(const ProcessSet &set, bool on)
{
    sendOnOff("set stop on fork", set, on);
}

void VProcess::setContinueOnDetach(const ProcessSet &set, bool on)
{
    if (!VSystem2::instance())
        return;
    Command command = setCommand("set continue on detach", set, false, nullptr, "zozaz");
    command.setArgument(QStringLiteral("value"), on);
    sendCommand(command);
}

namespace {

QString withTrailingBackslashSpaced(const QString &text)
{
    return text.endsWith(QLatin1Char('\\')) ? text + QLatin1Char(' ') : text;
}

} // namespace

void VProcess::setVariableForProcesses(const ProcessSet &set, const QString &variable, const QString &value)
{
    if (!VSystem2::instance())
        return;
    Command command = setCommand("set variable", set, true);
    command.setArgument(QStringLiteral("variable"), variable);
    command.setArgument(QStringLiteral("value"), withTrailingBackslashSpaced(value));
    sendCommand(command);
}

void VProcess::deleteBreakpoint(const ProcessSet &set, int id)
{
    if (!VSystem2::instance())
        return;
    Command command = setCommand("delete breakpoint", set, false);
    command.setArgument(QStringLiteral("breakpoint"), id);
    sendCommand(command);
}

void VProcess::setCondition(const ProcessSet &set, int id, const QString &file, int line, const QString &condition)
{
    Command command = setCommand("set condition", set, true);
    command.setArgument(QStringLiteral("breakpoint"), id);
    if (!file.isEmpty())
        command.setArgument(QStringLiteral("file"), file);
    if (line >= 0)
        command.setArgument(QStringLiteral("line"), line);
    command.setArgument(QStringLiteral("condition"), withTrailingBackslashSpaced(condition));
    sendCommand(command);
}

void VProcess::setVariables(const ProcessSet &set, int id, const QStringList &variables)
{
    Command command = setCommand("set variables", set, false);
    command.setArgument(QStringLiteral("tracepoint id"), id);
    command.setArgument(QStringLiteral("variables"), variables);
    sendCommand(command);
}

void VProcess::setHitCountLimits(const ProcessSet &set, int frontendBreakpointId, int startAfter, int triggerEvery,
                                 int stopAfter)
{
    Command command = setCommand("set hit count limits", set, false);
    command.setArgument(QStringLiteral("breakpoint"), QString::number(frontendBreakpointId));
    command.setArgument(QStringLiteral("startAfter"), QString::number(startAfter));
    command.setArgument(QStringLiteral("triggerEvery"), QString::number(triggerEvery));
    command.setArgument(QStringLiteral("stopAfter"), QString::number(stopAfter));
    sendCommand(command);
}

void VProcess::setDepthForProcesses(const ProcessSet &set, int depth)
{
    const ProcessSet paused = pausedSubset(set);
    ProcessSet others;
    for (int r : paused) {
        VProcess *process = fromRank(r);
        if (process && model().threadsValid.contains(r))
            process->setFrameByDepth(depth, true);
        else
            others.add(r);
    }
    if (others.isEmpty())
        return;
    Command command = setCommand("set depth", others, false);
    command.setArgument(QStringLiteral("depth"), depth);
    sendCommand(command);
}

void VProcess::cancelRequests(const ProcessSet &set)
{
    if (VSystem2 *system = VSystem2::instance())
        system->cancelCommandsNamed(withdrawnRequests(), set);
}

// ----------------------------------------------------- replies no action took

namespace {

void forgetDeletedWatches(const StopResponse *stop);

void receiveStop(StopResponse *stop)
{
    ProcessModel &state = model();
    const ProcessSet processes = stop->processes();
    VProcess::setLanguage(stop->language());
    VProcess::setProcessesRunning(processes, false);
    if (StatusResponse *status = stop->status()) {
        if (status->state() == 3 && status->signal().contains(QLatin1String("SIGINT"))) {
            state.interrupted.unite(processes);
        } else if (status->state() == 1) {
            state.finished.unite(processes);
            state.failed.subtract(processes);
        }
    }
    listenerOrNone().receiveStop(stop);
    forgetDeletedWatches(stop);
}

// A message box shown later from the event loop over the main window, its
// text plain (file names, functions and the backend's words are never
// markup); `wire` connects its answers.
void showQueuedPlainBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                        const QString &objectName, std::function<void(QMessageBox *)> wire = {})
{
    QTimer::singleShot(0, [=] {
        auto *box = new QMessageBox(icon, title, text, buttons, ModelHooks::instance()->mainWindow());
        box->setObjectName(objectName);
        box->setTextFormat(Qt::PlainText);
        box->setDefaultButton(defaultButton);
        box->setAttribute(Qt::WA_DeleteOnClose);
        if (wire)
            wire(box);
        box->show();
    });
}

// A value edit the backend refused: its reason, shown later.
void showRefusedEdit(const SuccessResponse *success)
{
    if (success->command() != QLatin1String("set variable") || success->success()
        || ModelHooks::instance()->isOffline())
        return;
    showQueuedPlainBox(QMessageBox::Warning, VProcess::tr("Edit Value"), success->error(), QMessageBox::Ok,
                       QMessageBox::Ok, QStringLiteral("EditValueMessageBox"));
}

// --- Breakpoint answers -------------------------------------------------------

Breakpoint *modelBreakpoint(int id)
{
    return BreakpointModel::hasInstance() ? BreakpointModel::instance()->breakpointById(id) : nullptr;
}

// Keeps a breakpoint alive while one answer is handled.
class BreakpointAnswerLock
{
public:
    explicit BreakpointAnswerLock(Breakpoint *breakpoint) : m_breakpoint(breakpoint) { m_breakpoint->lock(); }
    ~BreakpointAnswerLock() { m_breakpoint->unlock(); }
    BreakpointAnswerLock(const BreakpointAnswerLock &) = delete;
    BreakpointAnswerLock &operator=(const BreakpointAnswerLock &) = delete;

private:
    Breakpoint *m_breakpoint;
};

QString describeBreakpointRanks(const ProcessSet &set)
{
    return ModelHooks::instance()->describeProcessSet(set, 80);
}

// The condition set with a breakpoint, accepted or put back.
void settleCondition(Breakpoint *breakpoint, ConditionAddedResponse *condition, bool reportUnlessQuiet)
{
    if (condition->conditionSuccess()) {
        breakpoint->commitCondition();
        return;
    }
    if (!reportUnlessQuiet || !breakpoint->isQuiet())
        listenerOrNone().conditionFailed(condition);
    breakpoint->revertCondition();
}

// The question about a breakpoint some processes refused, or in an
// unattended run the same text in the logbook and a retry.
QString refusedBreakpointText(const Breakpoint &breakpoint, bool interactive)
{
    const bool named = !breakpoint.function().isEmpty();
    const QString paragraph = QStringLiteral("\n\n");
    QString text;
    if (breakpoint.isAdded()) {
        const QString failed = describeBreakpointRanks(breakpoint.failedProcesses());
        text = named ? VProcess::tr("The function %1 is not defined for %2.").arg(breakpoint.function(), failed)
                     : VProcess::tr("The source file %1 is not recognised for %2.").arg(breakpoint.fileName(), failed);
        text += QLatin1Char('\n')
            + VProcess::tr("The breakpoint/tracepoint was added for %1.")
                  .arg(describeBreakpointRanks(breakpoint.addedTo()));
        if (interactive)
            text += paragraph + VProcess::tr("Do you want to continue adding the breakpoint/tracepoint anyway?");
    } else {
        text = named ? VProcess::tr("The function %1 is not defined.").arg(breakpoint.function())
                     : VProcess::tr("The source file %1 is not recognised.").arg(breakpoint.fileName());
        if (interactive)
            text += paragraph + VProcess::tr("Do you want to try adding the breakpoint/tracepoint anyway?");
    }
    if (!interactive)
        text += paragraph + VProcess::tr("The breakpoint/tracepoint will be added anyway.");
    if (interactive && named && breakpoint.type() != SimpleBreakpoint::TracepointType)
        text += paragraph + VProcess::tr("If you wish to add a Python function breakpoint, select 'Yes'.");
    text += paragraph + VProcess::tr("Note: It will be applied to any shared objects that are loaded in the future.");
    return text;
}

void askAboutRefusedBreakpoint(Breakpoint *breakpoint)
{
    ModelHooks *hooks = ModelHooks::instance();
    const bool interactive = !hooks->isOffline();
    const QString text = refusedBreakpointText(*breakpoint, interactive);
    if (!interactive) {
        QTimer::singleShot(500, breakpoint, &Breakpoint::retryAsPending);
        hooks->logEvent(27, text, ProcessSet());
        return;
    }
    const QString title = breakpoint->type() == SimpleBreakpoint::TracepointType ? VProcess::tr("Add Tracepoint")
                                                                                 : VProcess::tr("Add Breakpoint");
    const QPointer<Breakpoint> asked(breakpoint);
    showQueuedPlainBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                       QStringLiteral("AddBreakpointMessageBox"), [asked](QMessageBox *box) {
                           if (!asked)
                               return;
                           QObject::connect(box, &QMessageBox::buttonClicked, asked.data(),
                                            [box, asked](QAbstractButton *button) {
                                                if (box->standardButton(button) == QMessageBox::Yes)
                                                    asked->retryAsPending();
                                                else
                                                    asked->removeFromModel();
                                            });
                       });
}

void recordBreakpointPlacement(Breakpoint *breakpoint, const BreakpointAddedResponse &added)
{
    if (added.line() >= 1 && !added.fileName().isEmpty()) {
        const QString local = listenerOrNone().localPathFor(added.fileName());
        if (!local.isNull())
            breakpoint->setActualLocation(local, added.line());
    }
    if (!added.function().isEmpty())
        breakpoint->setResolvedFunction(added.function());
    if (ConditionAddedResponse *condition = added.condition())
        settleCondition(breakpoint, condition, true);
}

void recordBreakpointRefusal(Breakpoint *breakpoint, BreakpointAddedResponse *added)
{
    breakpoint->markFailed(added->processes());
    const bool plainBreakpoint = added->name() == QLatin1String("breakpoint added");
    const VSystem2 *system = VSystem2::instance();
    const bool mayRetry = plainBreakpoint && !breakpoint->isPending() && system
        && system->hasDebuggerFeature(QStringLiteral("pending breakpoints"))
        && (added->undefined() || breakpoint->tryPending());
    if (mayRetry)
        breakpoint->setTryPending(true);
    else if (!breakpoint->isQuiet() && plainBreakpoint)
        listenerOrNone().breakpointFailed(added);
    else if (!breakpoint->isQuiet())
        listenerOrNone().tracepointFailed(added);
}

// Every process has answered: retry, ask, or give the breakpoint up, and
// retire the one it replaces.
void settleBreakpoint(Breakpoint *breakpoint)
{
    if (TimingLog *timing = TimingLog::instance())
        timing->finish(QStringLiteral("breakpoint_add"));
    if (breakpoint->hasFailed()) {
        if (breakpoint->tryPending()) {
            breakpoint->setTryPending(false);
            const bool retryAtOnce = breakpoint->isQuiet()
                || (!breakpoint->function().isEmpty() && breakpoint->type() != SimpleBreakpoint::TracepointType
                    && listenerOrNone().isPythonFileShown());
            if (retryAtOnce)
                breakpoint->retryAsPending();
            else
                askAboutRefusedBreakpoint(breakpoint);
        } else if (!breakpoint->isAdded()) {
            BreakpointModel::instance()->removeBreakpoint(breakpoint, true, true);
            return;
        }
    }
    if (Breakpoint *replaced = breakpoint->replaces())
        BreakpointModel::instance()->removeBreakpoint(replaced, true, true);
}

void receiveBreakpointAdded(BreakpointAddedResponse *added)
{
    const ProcessSet processes = added->processes();
    Breakpoint *breakpoint = modelBreakpoint(added->id());
    if (!breakpoint) {
        if (added->success()) {
            qWarning("Deleted unrecognised breakpoint %s:%d", qPrintable(added->fileName()), added->line());
            VProcess::deleteBreakpoint(processes, added->id());
        } else {
            listenerOrNone().breakpointFailed(added);
        }
        return;
    }
    const BreakpointAnswerLock lock(breakpoint);
    if (added->success())
        recordBreakpointPlacement(breakpoint, *added);
    else
        recordBreakpointRefusal(breakpoint, added);
    if (breakpoint->responsesReceived(processes.size()) == 0)
        settleBreakpoint(breakpoint);
}

void receiveWatchAdded(WatchAddedResponse *added)
{
    const ProcessSet processes = added->processes();
    Breakpoint *watchpoint = modelBreakpoint(added->id());
    if (!watchpoint) {
        if (added->success()) {
            qWarning("Deleted unrecognised watchpoint %d", added->id());
            VProcess::deleteBreakpoint(processes, added->id());
        } else {
            listenerOrNone().watchFailed(added);
        }
        return;
    }
    const BreakpointAnswerLock lock(watchpoint);
    if (added->success()) {
        watchpoint->setHardware(added->hardware());
        listenerOrNone().updateWatchpointView(watchpoint);
        if (!added->pinAddress().isNull())
            watchpoint->setPinned(true, added->pinAddress(), added->pinType());
    } else {
        watchpoint->markFailed(processes);
        if (!watchpoint->isQuiet())
            listenerOrNone().watchFailed(added);
    }
    if (watchpoint->responsesReceived(processes.size()) > 0)
        return;
    if (TimingLog *timing = TimingLog::instance())
        timing->finish(QStringLiteral("watchpoint_add"));
    Breakpoint *retired = watchpoint->isAdded() ? watchpoint->replaces() : watchpoint;
    if (retired)
        BreakpointModel::instance()->removeBreakpoint(retired, true, true);
}

void receiveConditionAdded(ConditionAddedResponse *condition)
{
    if (Breakpoint *breakpoint = modelBreakpoint(condition->oldBreakpoint()))
        settleCondition(breakpoint, condition, false);
}

// Watchpoints the stopped processes dropped (their scope ended there).
void forgetDeletedWatches(const StopResponse *stop)
{
    const ProcessSet processes = stop->processes();
    for (int id : stop->deletedWatches()) {
        Breakpoint *watchpoint = modelBreakpoint(id);
        if (!watchpoint)
            continue;
        watchpoint->removeProcesses(processes);
        if (!watchpoint->isAdded())
            BreakpointModel::instance()->removeBreakpoint(watchpoint, false, true);
    }
}

} // namespace

void VProcess::receiveResponse(Response *response)
{
    const QString &name = response->name();
    const ProcessSet processes = response->processes();
    VProcessListener &listener = listenerOrNone();
    if (name == QLatin1String("stop")) {
        receiveStop(static_cast<StopResponse *>(response));
    } else if (name == QLatin1String("output")) {
        listener.receiveOutput(response);
    } else if (name == QLatin1String("raw output")) {
        listener.receiveRawResponse(response);
    } else if (name == QLatin1String("files")) {
        listener.receiveFileList(response);
    } else if (name == QLatin1String("threads")) {
        auto *threads = static_cast<ThreadsResponse *>(response);
        for (int r : processes) {
            if (VProcess *process = fromRank(r))
                process->receiveThreads(threads);
        }
    } else if (name == QLatin1String("breakpoint added") || name == QLatin1String("tracepoint added")) {
        if (auto *added = dynamic_cast<BreakpointAddedResponse *>(response))
            receiveBreakpointAdded(added);
    } else if (name == QLatin1String("watch added")) {
        if (auto *added = dynamic_cast<WatchAddedResponse *>(response))
            receiveWatchAdded(added);
    } else if (name == QLatin1String("condition added")) {
        if (auto *condition = dynamic_cast<ConditionAddedResponse *>(response))
            receiveConditionAdded(condition);
    } else if (name == QLatin1String("success")) {
        if (auto *success = dynamic_cast<SuccessResponse *>(response))
            showRefusedEdit(success);
    } else if (name == QLatin1String("tracepoints") || name == QLatin1String("tracepoint")
               || name == QLatin1String("progress") || name == QLatin1String("debug output")) {
        // Passed on already, or nothing for the process model.
    } else {
        qWarning("Unhandled '%s' response from rank(s) %s for '%s' command (uid %d).", qPrintable(name),
                 qPrintable(processes.toString()), qPrintable(response->command()), response->uid());
    }
}

VProcessListener::~VProcessListener() = default;
QString VProcessListener::localPathFor(const QString &) { return QString(); }
GpuThreadIdx VProcessListener::getGpuKernelDimensions(const QString &) { return GpuThreadIdx(); }
int VProcessListener::getStackDepthOfCurrentFrame() { return -1; }
QObject *VProcessListener::currentCodeEditor() { return nullptr; }
bool VProcessListener::isPythonFileShown() { return false; }
bool VProcessListener::isDebuggingInAssemblyMode() { return false; }
void VProcessListener::processPlayed(VProcess *) {}
void VProcessListener::processesPlayed(const ProcessSet &) {}
void VProcessListener::updateWatchpointView(Breakpoint *) {}
void VProcessListener::receiveStop(StopResponse *) {}
void VProcessListener::receiveRawResponse(Response *) {}
void VProcessListener::receiveOutput(Response *) {}
void VProcessListener::receiveFileList(Response *) {}
void VProcessListener::receiveThreads(VProcess *, ThreadsResponse *, bool) {}
void VProcessListener::breakpointFailed(Response *) {}
void VProcessListener::tracepointFailed(Response *) {}
void VProcessListener::conditionFailed(Response *) {}
void VProcessListener::watchFailed(Response *) {}

// ------------------------------------------------- thread table queries

int VProcess::threadKeyAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return entry && !isFinished() ? entry->key : -1;
}

int VProcess::modelIdAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return entry ? entry->modelId : -1;
}

int VProcess::indexOfThreadKey(int key) const
{
    if (isFinished())
        return -1;
    for (int i = 0; i < m_threadTable.size(); ++i) {
        if (m_threadTable.at(i).key == key)
            return i;
    }
    return -1;
}

bool VProcess::isOmpControlThreadAt(ThreadIndex index) const
{
    return m_threadTable.at(index).ompControl;
}

bool VProcess::isSystemThreadAt(ThreadIndex index) const
{
    const ThreadTableEntry *entry = entryAt(index);
    return isFinished() || !entry || entry->systemThread;
}

bool VProcess::isThreadAtBreakpoint(ThreadIndex index) const
{
    ThreadResponse *thread = hasValidThreads() ? threadAt(index) : nullptr;
    return thread && thread->atBreakpoint();
}

int VProcess::gpuThreadNumberAt(ThreadIndex index) const
{
    ThreadResponse *thread = hasValidThreads() ? threadAt(index) : nullptr;
    if (!thread || !thread->gpuThreads() || !isGpuArchitecture(thread->architecture()))
        return -1;
    int gid = gidAt(index);
    if (gid > 9999)
        gid -= 10000;
    else
        qWarning("Invalid thread gid: %d", gid);
    return gid + 1;
}

bool VProcess::hasGpuThreads() const
{
    ThreadsResponse *threads = threadsResponse();
    return threads && threads->hasGpuThreads();
}

GpuThreadsResponse *VProcess::currentGpuThreads() const
{
    ThreadResponse *thread = currentThread();
    return thread ? thread->gpuThreads() : nullptr;
}

QString VProcess::currentKernelName() const
{
    GpuThreadsResponse *part = currentGpuThreads();
    return part && part->kernel() ? part->kernel()->function() : QString();
}

void VProcess::setBracketFromFile(const PositionResponse *frame)
{
    if (frame)
        model().bracket = bracketForFile(frame->file());
}

// ------------------------------------------- more requests to one process

void VProcess::getOfflineExpressionListWithTags(const QStringList &expressions, const QList<int> &tags, int limit,
                                                Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getOfflineExpressionListWithTags(expressions, tags, limit, action);
}

void VProcess::disassemble(const QString &symbol, Action *action, bool interleaved)
{
    Command command(interleaved ? QStringLiteral("disassemble /m") : QStringLiteral("disassemble"),
                    QStringLiteral("debugger"), action);
    command.setResponseRequired(true);
    if (!interleaved)
        command.setArgument(QStringLiteral("symbol"), symbol);
    command.setProcess(rank());
    sendCommand(command);
}

// ------------------------------------ arrays, kernels and memory settings

namespace {

// The master through which a request to a set goes out (any master sends
// to the whole set).
VMaster *masterOfFirst(const ProcessSet &set)
{
    VProcess *process = set.isEmpty() ? nullptr : VProcess::fromRank(set.first());
    return process ? process->master() : nullptr;
}

} // namespace

void VProcess::evaluateArrayExpression(const ProcessSet &set, const QString &filter, const ArrayExpression &array,
                                       const QList<quint64> &ymins, const QList<quint64> &ymaxs,
                                       const QList<quint64> &yfrom, const QList<quint64> &yextents, bool progress,
                                       bool sparse, bool singleDimensionBlocks, bool binary, bool convertToDouble,
                                       bool forceRowMajor, bool extend, Action *action)
{
    const ProcessSet paused = pausedSubset(set);
    VMaster *master = masterOfFirst(paused);
    if (!master) {
        settleAction(action);
        return;
    }
    master->evaluateArrayExpression(paused, filter, array, ymins, ymaxs, yfrom, yextents, progress, sparse,
                                    singleDimensionBlocks, binary, convertToDouble, forceRowMajor, extend, action);
}

void VProcess::evaluateArrayExpressionStatistics(const ProcessSet &set, const QString &filter,
                                                 const ArrayExpression &array, Action *action)
{
    const ProcessSet paused = pausedSubset(set);
    VMaster *master = masterOfFirst(paused);
    if (!master) {
        settleAction(action);
        return;
    }
    master->evaluateArrayExpressionStatistics(paused, filter, array, action);
}

void VProcess::getKernelProgress(const ProcessSet &set, const DimensionMap &dimensions, Action *action)
{
    Command command = setCommand("get_kernel_progress_info", pausedSubset(set), true, action);
    command.setArgument(QStringLiteral("dimensions"), QVariant::fromValue(dimensions));
    sendCommand(command);
}

void VProcess::getMaxKernelDimensions(const ProcessSet &set, Action *action)
{
    Command command = setCommand("max_kernel_dimensions", pausedSubset(set), true, action);
    sendCommand(command);
}

void VProcess::setMemoryDebuggingSettings(const ProcessSet &set, const QString &settings,
                                          const QStringList &suppressions)
{
    if (!VSystem2::instance())
        return;
    Command command = setCommand("set memory debugging settings", set, false);
    if (!settings.isNull())
        command.setArgument(QStringLiteral("settings"), settings);
    if (!suppressions.isEmpty())
        command.setArgument(QStringLiteral("suppressions"), suppressions);
    KyrConfig *config = KyrConfig::instance();
    command.setArgument(QStringLiteral("cuda"), config && config->isCudaActive());
    sendCommand(command);
}

namespace {

bool allNonNegative(const GpuThreadIdx &index)
{
    return index.blockX() >= 0 && index.blockY() >= 0 && index.blockZ() >= 0 && index.threadX() >= 0
        && index.threadY() >= 0 && index.threadZ() >= 0;
}

// The GPU threads part of thread i of the process when that thread runs
// the kernel; null otherwise.
GpuThreadsResponse *kernelPart(VProcess *process, ThreadIndex i, const QString &kernel)
{
    ThreadResponse *thread = process->hasValidThreads() ? process->threadAt(i) : nullptr;
    GpuThreadsResponse *part = thread ? thread->gpuThreads() : nullptr;
    if (!part)
        return nullptr;
    const QString name = part->kernel() ? part->kernel()->function() : QString();
    return name == kernel ? part : nullptr;
}

// Which GPU thread of a part running the kernel is chosen: false when the
// part cannot take the choice; an index left unset selects the thread
// without changing its GPU thread.
using GpuThreadChoice = std::function<bool(const GpuThreadsResponse &part, GpuThreadIdx &chosen)>;

// Selects the GPU thread in the current process: 1 in its current thread,
// 2 in another, 0 when none takes the choice.
int selectGpuThreadHere(const QString &kernel, const GpuThreadChoice &choose)
{
    VProcess *process = VProcess::current();
    if (!process)
        return 0;
    const auto select = [process, &kernel, &choose](ThreadIndex i) {
        GpuThreadsResponse *part = kernelPart(process, i, kernel);
        GpuThreadIdx chosen;
        if (!part || !choose(*part, chosen))
            return false;
        if (allNonNegative(chosen))
            part->selectThread(chosen);
        process->setThread(i);
        return true;
    };
    const ThreadIndex current = process->currentThreadIndex();
    if (select(current))
        return 1;
    for (ThreadIndex i = 0; i < process->threadListCount(); ++i) {
        if (i != current && select(i))
            return 2;
    }
    return 0;
}

Command gpuThreadCommand(const ProcessSet &paused, const QString &kernel, Action *action)
{
    Command command = setCommand("set gpu thread", paused, true, action);
    command.setArgument(QStringLiteral("kernel"), kernel);
    command.setArgument(QStringLiteral("current proc"), currentProcessRank());
    return command;
}

} // namespace

int VProcess::setGpuThread(const ProcessSet &set, const QString &kernel, const GpuThreadIdx &index, Action *action)
{
    const ProcessSet paused = pausedSubset(set);
    Command command = gpuThreadCommand(paused, kernel, action);
    if (allNonNegative(index))
        index.addToCommand(command);
    const auto holdsIndex = [&index](const GpuThreadsResponse &part, GpuThreadIdx &chosen) {
        if (!allNonNegative(index))
            return true;
        if (!part.containsThread(index))
            return false;
        chosen = index;
        return true;
    };
    const int selected = paused.contains(currentProcessRank()) ? selectGpuThreadHere(kernel, holdsIndex) : 0;
    sendCommand(command);
    return selected;
}

int VProcess::setGpuThreadByProgress(const ProcessSet &set, const QString &kernel, int progress,
                                     const DimensionMap &dimensions, Action *action)
{
    const ProcessSet paused = pausedSubset(set);
    Command command = gpuThreadCommand(paused, kernel, action);
    command.setArgument(QStringLiteral("progress"), progress);
    command.setArgument(QStringLiteral("dimensions"), QVariant::fromValue(dimensions));
    // The GPU thread at that place of the kernel's launch, as the window's
    // kernel progress view knows the launch's dimensions.
    const auto atProgress = [&kernel, progress](const GpuThreadsResponse &part, GpuThreadIdx &chosen) {
        VProcessListener *listener = VProcess::listener();
        const GpuThreadIdx launch = listener ? listener->getGpuKernelDimensions(kernel) : GpuThreadIdx();
        if (!allNonNegative(launch))
            return false;
        chosen = gpuThreadInProgressSlot(progress, launch, part);
        return allNonNegative(chosen);
    };
    const int selected = paused.contains(currentProcessRank()) ? selectGpuThreadHere(kernel, atProgress) : 0;
    sendCommand(command);
    return selected;
}

void VProcess::addBreakpoint(Breakpoint *breakpoint)
{
    if (!breakpoint)
        return;
    if (!breakpoint->isThreadScoped()) {
        ProcessSet own;
        own.add(rank());
        sendBreakpoint(own, breakpoint);
        return;
    }
    const int index = indexOfThreadId(breakpoint->thread());
    if (!hasValidThreads() || index < 0 || index >= threadListCount()) {
        m_pendingBreakpoints.append(breakpoint);
        return;
    }
    Command command = ModelHooks::instance()->breakpointAddCommand(*breakpoint);
    command.setArgument(QStringLiteral("thread id"), gidAt(index));
    command.setProcess(rank());
    sendCommand(command);
}

void VProcess::addTracepoint(Breakpoint *breakpoint)
{
    addBreakpoint(breakpoint);
}

void VProcess::removeBreakpoint(Breakpoint *breakpoint)
{
    if (!breakpoint)
        return;
    if (VSystem2::instance() && m_master)
        m_master->delBreakpoint(breakpoint->id());
    m_pendingBreakpoints.removeAll(breakpoint);
}

QList<Breakpoint *> VProcess::pendingBreakpoints() const
{
    QList<Breakpoint *> pending;
    for (const QPointer<Breakpoint> &breakpoint : m_pendingBreakpoints) {
        if (breakpoint)
            pending.append(breakpoint.data());
    }
    return pending;
}

void VProcess::resendPendingBreakpoints()
{
    const QList<QPointer<Breakpoint>> taken = std::exchange(m_pendingBreakpoints, {});
    for (const QPointer<Breakpoint> &breakpoint : taken) {
        if (breakpoint && breakpoint->isAddedTo(rank()))
            addBreakpoint(breakpoint.data());
    }
}

void VProcess::sendBreakpoint(const ProcessSet &set, Breakpoint *breakpoint)
{
    if (!breakpoint)
        return;
    Command command = ModelHooks::instance()->breakpointAddCommand(*breakpoint);
    command.setProcesses(set);
    sendCommand(command);
}

void VProcess::sendBreakpoint(const ProcessSet &set, const SimpleBreakpoint *record, Action *action)
{
    if (!record)
        return;
    Command command = ModelHooks::instance()->breakpointAddCommand(*record, action);
    command.setProcesses(set);
    sendCommand(command);
}

void VProcess::sendWatchpoint(const ProcessSet &set, Breakpoint *watchpoint)
{
    if (!watchpoint)
        return;
    Command command = ModelHooks::instance()->watchAddCommand(*watchpoint);
    command.setProcesses(set);
    sendCommand(command);
}

namespace {

// Takes the plain breakpoints of the groups meeting the set, then those of
// the set's own processes, out of their processes or sends them again.
void switchBreakpointsForSync(const ProcessSet &set, bool enable)
{
    if (!BreakpointModel::hasInstance())
        return;
    auto apply = [enable](Breakpoint *breakpoint) {
        if (breakpoint->type() != SimpleBreakpoint::BreakpointType)
            return;
        if (enable)
            breakpoint->addToProcesses(false);
        else
            breakpoint->removeFromProcesses(false);
    };
    for (int i = 0; i < VProcessGroup::count(); ++i) {
        VProcessGroup *group = VProcessGroup::at(i);
        if (group && group->processes().intersects(set)) {
            for (Breakpoint *breakpoint : group->breakpoints())
                apply(breakpoint);
        }
    }
    for (Breakpoint *breakpoint : BreakpointModel::instance()->breakpoints()) {
        if (breakpoint->process() && set.contains(breakpoint->process()->rank()))
            apply(breakpoint);
    }
}

} // namespace

void VProcess::disableBreakpointsForSync(const ProcessSet &set)
{
    switchBreakpointsForSync(set, false);
}

void VProcess::enableBreakpointsAfterSync(const ProcessSet &set)
{
    switchBreakpointsForSync(set, true);
}

#include "moc_vprocess.cpp"
