// Requests to one process and to sets of processes: execution, pauses,
// values, arrays, kernels, signals and settings. A request a process
// cannot take settles its action instead.

#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessinternal.h"

#include "config/kyrconfig.h"
#include "debugger/model/action.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/vprocesslistener.h"
#include "debugger/model/vsystem2.h"

using namespace VProcessInternal;

namespace {

// Translates `text` in the VProcess context at the moment of logging. The callers' strings are
// marked with QT_TRANSLATE_NOOP under the same context name, and that name has to match or the
// lookup finds no translation.
void logEvent(int kind, const char *text, const ProcessSet &ranks)
{
    ModelHooks::instance()->logEvent(kind, VProcess::tr(text), ranks);
}

// The execution requests of a set: play, step into, step over, step out.
struct Execution
{
    const char *name;
    // The kinds here (1, 2, 4, 5) are the same numbers that play(), stepinto(), stepover() and
    // stepout() pass for a single process. Change both places together, or one operation will be
    // logged under two kinds.
    int logKind;
    const char *logText;
    // True for the two steps that distinguish instruction from source line. For the others the
    // step type handed to executeProcesses is ignored, which is why their callers can pass a plain
    // 1.
    bool hasStepType;
};

const Execution playExecution = {"play", 1, QT_TRANSLATE_NOOP("VProcess", "Play"), false};
const Execution stepIntoExecution = {"step into", 2, QT_TRANSLATE_NOOP("VProcess", "Step Into"), true};
const Execution stepOverExecution = {"step over", 4, QT_TRANSLATE_NOOP("VProcess", "Step Over"), true};
const Execution stepOutExecution = {"step out", 5, QT_TRANSLATE_NOOP("VProcess", "Step Out"), false};

// Narrows the set to its paused members and uses that subset for the command, the log entry and
// the state change alike. With ranks 0 to 3 requested and 2 running, only 0, 1 and 3 are logged,
// marked running and sent the command.
void executeProcesses(const ProcessSet &set, const Execution &execution, ExecuteThreadsStepType stepType,
                      int depth, bool log)
{
    const ProcessSet paused = VProcess::pausedSubset(set);
    // With nobody paused there is no log entry and no command either.
    if (paused.isEmpty())
        return;
    Command command = setCommand(execution.name, paused, true);
    // A depth of -1 means that the caller gave none, so the argument is left out instead of being
    // sent as -1.
    if (depth != -1)
        command.setArgument(QStringLiteral("depth"), depth);
    // Step type 0 becomes "instruction"; any other value becomes "sourceline".
    if (execution.hasStepType)
        command.setArgument(QStringLiteral("step type"),
                            stepType == 0 ? QStringLiteral("instruction") : QStringLiteral("sourceline"));
    if (log)
        logEvent(execution.logKind, execution.logText, paused);
    // The state changes before the command goes out. `paused` is a copy taken earlier, so marking
    // its members as running does not empty the set being addressed.
    VProcess::setProcessesRunning(paused, true);
    sendCommand(command);
}

} // namespace

// ------------------------------------------------------ requests of one process

void settleAction(Action *action)
{
    if (action && action->isComplete()) {
        action->finish(nullptr);
        delete action;
    }
}

// Guard for requests that carry an action. False means the process is paused and has a master, so
// the caller may go on and use m_master. True means the request is over: the action has been
// through settleAction and may already be deleted.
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

// The pattern of the value requests in this file: the action goes either to the master or to
// settleUnlessPaused, not to both, so it is not ended twice.
void VProcess::getVariables(Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getVariables(action);
}

// Starts a round trip that receiveThreads completes: that method stops the timeout started here
// and reads back m_allowFrameAdjust to tell the listener whether the frame may be adjusted.
void VProcess::getThreads(bool allowFrameAdjust)
{
    if (!isPaused())
        return;
    m_master->getThreads(nullptr, 1, allowFrameAdjust);
    // Kept on the process because receiveThreads gets only the thread list, not the options of the
    // request that led to it.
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

// Passes a fixed true as the master's second argument; callers of this method have no way to
// choose it.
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

// Needs only a process that has not finished and has a master, so unlike most requests here it
// also goes to a running process.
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

// The paused check has to come before setRunning(true), since it tests the very state that call
// changes. After a detach the process counts as running, which is the state reattach() requires.
void VProcess::detach(Action *action)
{
    if (settleUnlessPaused(action))
        return;
    setRunning(true);
    m_master->detach(action);
}

// The reverse of detach(): accepted only while the process counts as running, and it marks the
// process as not running before the request goes out. Otherwise the action is settled here, as
// there is no request left to end it.
void VProcess::reattach(Action *action)
{
    if (!isRunning() || !m_master) {
        settleAction(action);
        return;
    }
    setRunning(false);
    m_master->reattach(action);
}

// Log, mark as running, then send, in the same order as the two stepping methods and stepout()
// below. Once the process is marked as running, a second call stops at the isPaused() check and
// cannot send the request twice.
void VProcess::play()
{
    if (!isPaused())
        return;
    logEvent(1, QT_TRANSLATE_NOOP("VProcess", "Play"), ProcessSet(rank()));
    setRunning(true);
    m_master->play();
}

// Unlike stepIntoProcesses this takes no depth, and the step type goes to the master as it is
// instead of as a word.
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

// A pause is a request, not a state change: the process stays marked as running and its rank is
// added to the shared pausePending set. While the rank is in that set further calls return at
// once, so repeated clicks do not send or log more pauses.
void VProcess::pause()
{
    if (!isRunning() || isFinished() || isPausePending())
        return;
    logEvent(7, QT_TRANSLATE_NOOP("VProcess", "Pause"), ProcessSet(rank()));
    model().pausePending.add(rank());
    m_master->pause();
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

// The 1 fills the step type parameter, which stepOutExecution does not use; only the depth can
// reach the command.
void VProcess::stepOutProcesses(const ProcessSet &set, int depth)
{
    executeProcesses(set, stepOutExecution, 1, depth, true);
}

// Set version of pause(), sharing its pausePending set. With set {0, 1, 2}, running {1, 2} and
// pending {2}, only rank 1 is paused, logged and added to the pending ranks.
void VProcess::pauseProcesses(const ProcessSet &set, bool liveSnapshot)
{
    ProcessModel &state = model();
    const ProcessSet pausing = set.intersected(state.running).subtracted(state.pausePending);
    if (pausing.isEmpty())
        return;
    state.pausePending.unite(pausing);
    // The snapshot flag affects the log entry only; the command sent is the same "pause" in both
    // cases.
    if (liveSnapshot)
        logEvent(8, QT_TRANSLATE_NOOP("VProcess", "Live Snapshot"), pausing);
    else
        logEvent(7, QT_TRANSLATE_NOOP("VProcess", "Pause"), pausing);
    Command command = setCommand("pause", pausing, false);
    sendCommand(command);
}

// Input for the debugger itself can set a process going, so the paused members are marked as
// running before the text is sent. If none is paused, the action is settled and no command is
// made.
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

// The set is used as given, without narrowing it to paused processes, so running ones are
// addressed too.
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

// Finished processes are taken out of the set, matching the isFinished() check of setThreadMode().
void VProcess::setThreadModeForProcesses(const ProcessSet &set, ThreadMode mode)
{
    Command command = setCommand("thread mode", set.subtracted(model().finished), false);
    command.setArgument(QStringLiteral("mode"), mode);
    sendCommand(command);
}

// The paused subset is worked out first and then used for both the state change and the command.
// Taken after setProcessesRunning, it would no longer contain these processes.
void VProcess::detach(const ProcessSet &set)
{
    const ProcessSet paused = pausedSubset(set);
    setProcessesRunning(paused, true);
    Command command = setCommand("detach", paused, true);
    sendCommand(command);
}

// Asks for the merged stacks of the whole set, without narrowing it to paused processes. The
// optional arguments are added only when they apply, so their absence carries meaning as well.
void VProcess::getParallelStackModel(const ProcessSet &set, const ProcessSet &currentGroupRanks, bool full,
                                     Action *action)
{
    Command command = setCommand("get parallel stack model", set, true, action);
    command.setArgument(QStringLiteral("full"), yesNo(full));
    command.setArgument(QStringLiteral("currentGroupRanks"), currentGroupRanks.toString());
    // Worked out once, on the first call, and kept for the rest of the run. A launch configuration
    // changed after that does not alter the answer.
    static const bool offlineFrames = KyrConfig::instance() && KyrConfig::instance()->launchConfig().offlineFrames() > 0;
    if (offlineFrames)
        command.setArgument(QStringLiteral("current_rank"), currentProcessRank());
    if (VProcessListener *listener = model().listener) {
        // Sent only in assembly mode and never as "no", so the receiver has to take a missing
        // argument as the ordinary case.
        if (listener->isDebuggingInAssemblyMode())
            command.setArgument(QStringLiteral("merge uses address"), QStringLiteral("yes"));
    }
    // The position in this array is the focus mode's number, so the order must follow the
    // numbering used by focusMode(). Mode 1 gives "process"; a value outside 0 to 2, such as 3,
    // gives "unknown" instead of reading past the array.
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

// The set is narrowed to paused processes, but an empty result is not caught here: the command is
// still made, and the action travels with it.
void VProcess::getMessages(const ProcessSet &set, const QStringList &searchPath, Action *action)
{
    Command command = setCommand("get messages", pausedSubset(set), true, action);
    command.setArgument(QStringLiteral("search path"), searchPath);
    sendCommand(command);
}

namespace {

// Shared body of the three stop settings below. The state is sent as the word from yesNo(), while
// setContinueOnDetach sends a plain boolean under "value"; the two forms are not interchangeable.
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

// Does nothing when there is no VSystem2 instance, as do the other methods here that begin with
// this check.
void VProcess::setContinueOnDetach(const ProcessSet &set, bool on)
{
    if (!VSystem2::instance())
        return;
    Command command = setCommand("set continue on detach", set, false, nullptr, "zozaz");
    command.setArgument(QStringLiteral("value"), on);
    sendCommand(command);
}

namespace {

// Adds one space when the text ends in a backslash, so the value sent never ends in one: `C:\dir\`
// goes out with a space after its last backslash, while `x\y` is unchanged. Used for variable
// values and breakpoint conditions.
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

// The limits and the breakpoint number travel as decimal strings here, whereas deleteBreakpoint
// and setCondition send the breakpoint as an integer.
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

// Splits the paused processes in two. Those with a valid thread list choose the frame locally and
// silently, with no message per process; the rest are gathered into a single "set depth" command.
// With ranks 0 to 3 paused and valid lists for 0 and 1, the command goes to {2, 3}.
void VProcess::setDepthForProcesses(const ProcessSet &set, int depth)
{
    const ProcessSet paused = pausedSubset(set);
    ProcessSet others;
    for (int r : paused) {
        VProcess *process = fromRank(r);
        // The rank must be marked valid, because setFrameByDepth looks the frame up in the stored
        // stack and, being silent, would do nothing without one.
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

// Withdraws commands by name: withdrawnRequests() supplies the names and the set limits which
// processes are affected. A new request that should be cancellable has to have its name in that
// list.
void VProcess::cancelRequests(const ProcessSet &set)
{
    if (VSystem2 *system = VSystem2::instance())
        system->cancelCommandsNamed(withdrawnRequests(), set);
}

// ------------------------------------------- more requests to one process

void VProcess::getOfflineExpressionListWithTags(const QStringList &expressions, const QList<int> &tags, int limit,
                                                Action *action)
{
    if (!settleUnlessPaused(action))
        m_master->getOfflineExpressionListWithTags(expressions, tags, limit, action);
}

// Builds its command directly for this one rank instead of going through the master, and does not
// check that the process is paused. The interleaved form is a different command name and carries
// no symbol, so `symbol` is then ignored.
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

// Only the paused members take part, and they are passed to the master along with the array, so it
// matters little which of them lends its master. Without a master the action is settled here,
// since nothing else would end it.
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

// Sends only what was given. A null settings string is left out, but an empty one that is not null
// is still sent. An empty suppression list is left out too, so this call cannot be used to send an
// explicitly empty list.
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
    // Always present; it is false when there is no configuration object.
    command.setArgument(QStringLiteral("cuda"), config && config->isCudaActive());
    sendCommand(command);
}
