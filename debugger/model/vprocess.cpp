#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessinternal.h"

#include "common/envswitches.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vprocesslistener.h"
#include "debugger/model/vsystem2.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>

namespace VProcessInternal {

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

void sendCommand(Command &command)
{
    if (VSystem2 *system = VSystem2::instance())
        system->sendCommand(&command);
}

Command setCommand(const char *name, const ProcessSet &set, bool response, Action *action,
                   const char *target)
{
    Command command(QLatin1String(name), QLatin1String(target), action);
    if (response)
        command.setResponseRequired(true);
    command.setProcesses(set);
    return command;
}

// Takes breakpoints that went away with their process or thread out of the
// breakpoint model and out of the processes.
void removeBreakpointsFromModel(const QList<Breakpoint *> &breakpoints)
{
    for (Breakpoint *breakpoint : breakpoints)
        BreakpointModel::instance()->removeBreakpoint(breakpoint, true, true);
}

} // namespace VProcessInternal

using namespace VProcessInternal;

namespace {

int readProcessTimeout()
{
    const QString text = envString(envSwitchName("PROCESS_TIMEOUT"));
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || value > qulonglong(std::numeric_limits<int>::max()))
        return 15000;
    return int(value);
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

#include "moc_vprocess.cpp"
