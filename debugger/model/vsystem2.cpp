/*
 * Runs one debugging session between the user interface and the backends: it sends commands
 * through the launch system, matches the replies by uid and hands each on to an action, a
 * listener, the processes or a signal. Two maps keyed by uid, one of the ranks still owing an
 * answer and one of command copies, are filled by sendCommand and drained by final replies and by
 * cancelCommand, which also settles errors and replies that did not read. Incoming text runs from
 * receiveMessage through dispatchMessage, readReply and strikeOff to one of the two deliver
 * methods. Connection replies create and drop the masters, which are filed by path. Errors of the
 * launch, the tree server and lost connections meet in internalException.
 */
#include "debugger/model/vsystem2.h"

#include "common/tasks/taskprogress.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/launchcontext.h"
#include "config/morvanetool.h"
#include "debugger/model/action.h"
#include "debugger/model/actionregistry.h"
#include "debugger/model/lsystem2.h"
#include "debugger/model/modelbreakpointlink.h"
#include "debugger/model/responselistener.h"
#include "debugger/model/sessioncookie.h"
#include "debugger/model/jobsubmittedprogress.h"
#include "debugger/model/shutdownprogress.h"
#include "debugger/model/slotguard.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/versionaction.h"
#include "protocol/replies/versionresponse.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/sessionlaunch.h"
#include "common/envswitches.h"
#include "common/timinglog.h"
#include "protocol/replies/connectionestablishedresponse.h"
#include "protocol/commands/command.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/initstartedresponse.h"
#include "protocol/replies/initsucceededresponse.h"
#include "protocol/replies/outputresponse.h"
#include "protocol/replies/signalsresponse.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/simplecommand.h"
#include "protocol/replies/simpleresponse.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QDomDocument>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QExplicitlySharedDataPointer>

#include <cstdio>

namespace {

// The session that instance() returns, or null when there is none. It is a plain pointer and owns
// nothing.
VSystem2 *s_system = nullptr;

} // namespace

// A listener that goes while the session lives (a profiling run ended
// early) leaves the road, so that a late reply of its namespace does not
// reach it.
ResponseListener::~ResponseListener()
{
    // A listener may outlive the session, and then there is no table left to leave.
    if (s_system)
        s_system->unregisterResponseListener(this);
}

// One incoming reply on its way through receiveMessage.
struct VSystem2::Dispatch
{
    // Holds the reply alive until the dispatch ends, since receivers are handed the bare pointer.
    QExplicitlySharedDataPointer<Response> response;
    QString name;
    // The ranks the reply still speaks for. strikeOff narrows the set to those that owed an
    // answer; left empty there, it means that the reply is dropped.
    ProcessSet processes;
    // With -1 the reply names no command and skips the matching against the pending entries.
    int uid = -1;
    // The pending copy of the command the reply answers; shared so that a
    // receiver that cancels the command re-entrantly cannot free it under
    // the dispatch.
    std::shared_ptr<Command> command;
    // What is wrong with the reply, for its one warning in the session log.
    QStringList problems;
};

VSystem2::VSystem2(const LaunchParams &params, QObject *parent) : QObject(parent), m_params(params)
{
    // The word is a placeholder: selectDebugger replaces it with the default debugger of the far
    // system or, failing that, of the local one.
    construct(QStringLiteral("default"));
}

VSystem2::VSystem2(const LaunchParams &params, const QString &debuggerName, QObject *parent)
    : QObject(parent), m_params(params)
{
    construct(debuggerName);
}

VSystem2::~VSystem2()
{
    // Another session may have taken the pointer over by now, and clearing it regardless would
    // take that session away from the model.
    if (s_system == this)
        s_system = nullptr;
}

void VSystem2::construct(const QString &debuggerName)
{
    // The whole start-up, until every expected process has reported.
    TimingLog::instance()->start(QStringLiteral("start"));
    // Set ahead of the other steps, so that code they reach can already find the session through
    // instance().
    s_system = this;
    ModelBreakpointLink::installForModel();
    m_continueOnFork = envSwitchEnabled("CONTINUE_ON_FORK");
    // A copy that may still gain an entry below, while m_params keeps the environment as it was
    // given.
    m_extraTargetEnvironment = m_params.environment;
    // Before the main GUI's receivers: the support log keeps the text of
    // every error shown.
    connect(this, &VSystem2::reportException, this, &VSystem2::saveForLogging);
    m_criticalTimer = new QTimer(this);
    m_criticalTimer->setSingleShot(true);
    m_criticalTimer->setInterval(2000);
    connect(m_criticalTimer, &QTimer::timeout, this, &VSystem2::reportCriticalExceptions);
    m_startupTimer = new QTimer(this);
    m_startupTimer->setSingleShot(true);
    Portal *portal = Portal::instance();
    // A configuration supplies its own launch context. Without one, a plain context is made on the
    // portal and started with a default LaunchConfig.
    if (KyrConfig *config = KyrConfig::instance()) {
        m_launchContext.reset(config->createLaunchContext());
    } else {
        m_launchContext.reset(new LaunchContext(portal));
        m_launchContext->init(LaunchConfig());
    }
    // Done before the launch system is set up, because a signal emitted with no receiver connected
    // is lost.
    connectLaunchContext();
    m_launchSystem.reset(new LSystem2(portal));
    // The launch system is told of the context by its object id, so the context has to exist by
    // now.
    m_launchSystem->init(m_launchContext->objectId());
    connectLaunchSystem();
    // Comes after connectLaunchSystem, so that whatever the handler sets off finds its receivers
    // in place.
    m_launchSystem->initLaunchHandler();
    // Has to follow the creation of m_launchSystem, which it calls without a check.
    selectDebugger(debuggerName);
    // What an earlier session's backend lacked says nothing of this one's.
    ModelHooks::instance()->resetDebuggerFeatures();
    // The debugger starter makes a connection of its own: 8 processes with a starter give 9
    // expected connections, without one 8.
    m_expectedConnections = m_params.processCount + (usesDebuggerStarter() ? 1 : 0);
    if (KyrConfig *config = KyrConfig::instance())
        config->connectChanged(ConfigKeys::signalDispositions, this, &VSystem2::signalDispositionsChanged);
    // A profiled job runs the ROCm runtime without its interrupts, unless
    // ROCm profiling is off or the user keeps the runtime's own setting.
    const MorvaneTool *tool = MorvaneTool::current();
    // Either switch is enough to leave the environment alone, and so is a tool that is itself a
    // debugger or no tool at all.
    if (tool && !tool->isDebugger() && !envSwitchEnabled("SAMPLER_DISABLE_ROCM_PROFILING")
        && !envSwitchEnabled("NO_HSA_INTERRUPT_ENABLE_0"))
        m_extraTargetEnvironment << QStringLiteral("HSA_ENABLE_INTERRUPT=0");
    if (sessionCookiesSwitchedOff()) {
        // Once now and again for the start-up dialog, which is connected
        // after construction.
        const QString warning = sessionCookiesOffWarning();
        qWarning("%s", qPrintable(warning));
        // A zero timer fires once control is back in the event loop. With the session as its
        // context object it does not fire if the session is gone by then.
        QTimer::singleShot(0, this, [this, warning] { emit startupMessage(warning); });
    }
}

void VSystem2::connectLaunchContext()
{
    LaunchContext *context = m_launchContext.get();
    connect(context, &LaunchContext::reportException, this, &VSystem2::internalLaunchException);
    connect(context, &LaunchContext::startupMessage, this, &VSystem2::startupMessage);
    connect(context, &LaunchContext::attachFailed, this, &VSystem2::attachFailed);
    // This handler and the next run under runGuarded, as the incoming messages do: Qt does not
    // support exceptions that leave a slot through its signal delivery.
    connect(context, &LaunchContext::setAttachList, this, [this](const AttachList &list, bool needBroadcastInit) {
        runGuarded("VSystem2::setAttachList", [&] { setAttachList(list, needBroadcastInit); });
    });
    connect(context, &LaunchContext::beginDebuggerStarter, this, [this](const AttachList &list) {
        runGuarded("VSystem2::beginDebuggerStarter", [&] { beginDebuggerStarter(list); });
    });
    connect(context, &LaunchContext::receiveOutput, this, &VSystem2::receiveAndForwardOutput);
    connect(context, &LaunchContext::shutdown3, this, &VSystem2::shutdown3);
    connect(context, &LaunchContext::queueJobSubmitted, this, &VSystem2::showJobSubmittedDialog);
    connect(context, &LaunchContext::queueSetJobId, this, &VSystem2::setQueueJobId);
    // The session listens to itself here: the first backend connection emits debuggersStarting,
    // and the wait for the queue is then over.
    connect(this, &VSystem2::debuggersStarting, this, &VSystem2::hideJobSubmittedDialog);
}

void VSystem2::showJobSubmittedDialog()
{
    // A second submission replaces the first one's progress.
    hideJobSubmittedDialog();
    auto *progress = new JobSubmittedProgress(m_launchContext.get(), this);
    // Stored before jobSubmitted goes out, so that a receiver that leads straight to setQueueJobId
    // or hideJobSubmittedDialog already finds it.
    m_jobSubmittedProgress = progress;
    LaunchContext *context = m_launchContext.get();
    connect(progress, &JobSubmittedProgress::requestCancel, this, [context] {
        if (context)
            context->emitQueueJobCancelled();
    });
    emit jobSubmitted(progress);
}

void VSystem2::setQueueJobId(const QString &id)
{
    // An id that comes while no progress is up is ignored.
    if (m_jobSubmittedProgress)
        m_jobSubmittedProgress->setJobId(id);
}

void VSystem2::hideJobSubmittedDialog()
{
    if (!m_jobSubmittedProgress)
        return;
    // The member is cleared before emitDone. A receiver that gets back into this method during the
    // signal then finds nothing, and the progress is not deleted twice.
    JobSubmittedProgress *progress = m_jobSubmittedProgress.data();
    m_jobSubmittedProgress.clear();
    progress->emitDone();
    delete progress;
}

void VSystem2::connectLaunchSystem()
{
    LSystem2 *system = m_launchSystem.get();
    connect(system, &LSystem2::treeServerLogName, this, &VSystem2::treeServerLogName);
    connect(system, &LSystem2::treeServerFinished, this, &VSystem2::treeServerFinished);
    connect(system, &LSystem2::treeServerForwardStderr, this, &VSystem2::forwardStderr);
    connect(system, &LSystem2::treeServerRawXmlException, this, &VSystem2::receiveRawXmlException);
    connect(system, &LSystem2::receiveMessage, this, &VSystem2::receiveMessage);
    connect(system, &LSystem2::receiveJunk, this, &VSystem2::receiveJunk);
    // The launch system answers its own signal; the session merely ties the two ends together.
    connect(system, &LSystem2::quotaNeedsReplenishing, system, &LSystem2::replenishQuota);
}

namespace {

// The command line leaves it to the debugger to find the job's GPUs.
bool gpuAutoDetect()
{
    const ArgParser *parser = ArgParser::instance();
    return parser && parser->isGpuAutoDetect();
}

} // namespace

void VSystem2::selectDebugger(const QString &name)
{
    QString chosen = name;
    if (chosen == QLatin1String("default")) {
        // The far system's answer wins. The local default is the fallback when there is no portal,
        // no portal utils or no valid answer.
        Maybe<SystemInfo> far;
        if (Portal *portal = Portal::instance())
            if (PortalUtils *utils = portal->portalUtils())
                far = utils->getSystemInfo();
        chosen = far.isValid() ? far.value().defaultDebugger() : SystemInfo::local()->defaultDebugger();
    }
    // Plain gdb is the one name refined further, and the order of the tests decides: CUDA goes
    // before ROCm, and automatic detection counts when neither is active. So "default" that
    // resolves to "gdb" with ROCm active ends as "rocm-gdb", while a name given as "rocm-gdb"
    // passes through untouched.
    if (chosen == QLatin1String("gdb")) {
        KyrConfig *config = KyrConfig::instance();
        if (config && config->isCudaActive())
            chosen = QStringLiteral("cuda-gdb");
        else if (config && config->isRocmActive())
            chosen = QStringLiteral("rocm-gdb");
        else if ((config && config->launchConfig().coreModeEnabled()) || gpuAutoDetect())
            chosen = QStringLiteral("cuda-gdb-auto");
    }
    // Recorded here and in the launch system together, so that both sides name the same debugger.
    m_debuggerName = chosen;
    m_launchSystem->setDebuggerName(chosen);
}

VSystem2 *VSystem2::instance()
{
    return s_system;
}

void VSystem2::clearInstance()
{
    // Unlike the destructor, this clears the pointer whichever session set it, and the session
    // object itself lives on.
    s_system = nullptr;
}

StartupMaster *VSystem2::startupStarterMaster() const
{
    return m_starterMaster;
}

// ----------------------------------------------------------------- sending

void VSystem2::sendCommand(Command *command)
{
    // The command stays the caller's and may sit on its stack, as the cancel in cancelCommand
    // does. Whatever must outlast this call is copied from it.
    Action *action = command->action();
    // Tells a command with an empty set of ranks, which goes to nobody, from one with no set at
    // all, which is sent but gets no pending entry.
    const bool given = command->processesGiven();
    const ProcessSet processes = command->processes();

    // No reply will ever come to complete the action, so it is finished and deleted here if it
    // waits for nothing else. An action that still expects answers to other commands stays.
    if (given && processes.isEmpty()) {
        if (action && action->isComplete()) {
            action->finish(command);
            delete action;
        }
        return;
    }
    if (action) {
        // Registered before the message leaves, because deliverWithProcesses finds the action by
        // the uid of the reply.
        ActionRegistry::instance().add(command->uid(), action);
        action->addExpectedProcesses(processes);
    }
    if (given && command->responseRequired()) {
        // This set shrinks as ranks answer: sent to ranks 0 to 3 and answered by 1, it holds 0, 2
        // and 3, and the entry goes once it is empty. It must be in place before the message is
        // sent, or strikeOff would drop an early answer as a late one.
        m_pendingReplies.insert(command->uid(), qMakePair(command->name(), processes));
        // The copy keeps the full set of ranks, which strikeOff needs to tell a rank that has
        // already answered from one that was never asked.
        m_pendingCommands.insert(command->uid(), std::make_shared<Command>(*command));
        emit updateIdleStatus();
    }
    sendMessage(command->toXml());
}

void VSystem2::broadcastCommand(Command *command)
{
    // Leaves no pending entry and registers no action, unlike sendCommand. A final reply that
    // names ranks and this uid is therefore dropped by strikeOff.
    sendMessage(command->toXml());
}

void VSystem2::broadcastMessage(const QString &message)
{
    sendMessage(message);
}

void VSystem2::sendMessage(const QString &message)
{
    // Without a launch system the message is dropped silently.
    if (m_launchSystem)
        m_launchSystem->sendMessage(QString(message));
}

void VSystem2::registerResponseListener(ResponseListener *responseListener)
{
    // The namespace is the key by which deliverWithProcesses looks up the receiver of a reply that
    // no action has claimed.
    m_responseListeners.insert(responseListener->responseNamespace(), responseListener);
}

void VSystem2::unregisterResponseListener(ResponseListener *responseListener)
{
    // The search goes by pointer and asks nothing of the listener, which may already be in its
    // destructor. It runs through the whole table, so that no entry for the listener is left
    // behind.
    for (auto it = m_responseListeners.begin(); it != m_responseListeners.end();) {
        if (it.value() == responseListener)
            it = m_responseListeners.erase(it);
        else
            ++it;
    }
}

// -------------------------------------------------------------- cancelling

void VSystem2::dropCommandCopy(int uid)
{
    // Both maps lose the uid together, as sendCommand fills them together. A dispatch that still
    // holds the shared copy keeps it alive.
    m_pendingReplies.remove(uid);
    m_pendingCommands.remove(uid);
}

// Strikes the ranks off the pending entry, tells the backends that have not answered, then
// releases the action. With ranks 0 to 3 owing, 1 and 2 cancelled and 2 already answered, 0 and 3
// stay owing, the cancel goes to 1 alone, and the action stops expecting 1 and 2. With keepAction
// the finished action is left to the caller instead of being deleted.
void VSystem2::cancelCommand(int uid, const ProcessSet &cancelled, const ProcessSet &alreadyAnswered,
                             bool keepAction)
{
    // A copy: callers may pass the pending entry's own set.
    const ProcessSet processes = cancelled;
    if (processes.isEmpty())
        return;
    // Fetched first, because the stored copy may be dropped just below and the action's finish
    // still needs the command.
    const std::shared_ptr<Command> copy = m_pendingCommands.value(uid);
    auto entry = m_pendingReplies.find(uid);
    if (entry == m_pendingReplies.end()) {
        // Only the bookkeeping is skipped: the cancel is still sent, and an action under this uid
        // is still told.
        qWarning("Internal Error: Action (uid %d) was cancelled, but no responses expected.", uid);
    } else {
        entry->second.subtract(processes);
        if (entry->second.isEmpty())
            dropCommandCopy(uid);
    }

    // The cancel is a command of its own and names the one it ends in an argument. If all the
    // cancelled ranks have answered, its set is empty and sendCommand sends nothing.
    Command cancel(QStringLiteral("cancel"), QStringLiteral("debugger"));
    cancel.setProcesses(processes.subtracted(alreadyAnswered));
    cancel.setArgument(QStringLiteral("uid"), uid);
    sendCommand(&cancel);

    // An action may wait for several commands, so losing the ranks of this one does not have to
    // complete it.
    if (Action *action = ActionRegistry::instance().action(uid)) {
        action->removeExpectedProcesses(processes);
        if (action->isComplete()) {
            action->finish(copy.get());
            if (!keepAction)
                delete action;
        }
    }
    emit updateIdleStatus();
}

void VSystem2::cancelAction(Action *action, bool keepAction)
{
    // The uids are a copy of the registry's answer, so the cancels in the loop cannot disturb the
    // walk.
    const QList<int> uids = ActionRegistry::instance().uids(action);
    if (uids.isEmpty()) {
        qWarning("Internal Error: Action was cancelled, but it has already expired.");
        return;
    }
    for (int uid : uids) {
        // No copy means that the command is already settled. Otherwise all the ranks it was sent
        // to are cancelled, not just those still owing.
        const std::shared_ptr<Command> copy = m_pendingCommands.value(uid);
        if (copy)
            cancelCommand(uid, copy->processes(), ProcessSet(), keepAction);
    }
}

void VSystem2::cancelCommandsNamed(const QString &name, const ProcessSet &processes)
{
    // The next entry is taken before cancelling: a cancel may drop the
    // current one.
    const QList<int> uids = m_pendingReplies.keys();
    for (int uid : uids) {
        // Looked up afresh on each turn: finishing an action may have effects that settle other
        // commands from the list of uids.
        const auto entry = m_pendingReplies.constFind(uid);
        if (entry == m_pendingReplies.constEnd() || entry->first != name)
            continue;
        // Touches the ranks that are both asked for and still owing: with 0 to 3 owing and 2 to 5
        // asked for, 2 and 3 are cancelled. An empty overlap makes cancelCommand return at once.
        cancelCommand(uid, processes.intersected(entry->second), ProcessSet(), false);
    }
}

void VSystem2::cancelCommandsNamed(const QStringList &names, const ProcessSet &processes)
{
    for (const QString &name : names)
        cancelCommandsNamed(name, processes);
}

void VSystem2::cancelOutstandingCommands(const ProcessSet &processes)
{
    // The same walk over a snapshot of the uids, whatever the command's name. Commands that
    // required no reply have no entry and are not reached.
    const QList<int> uids = m_pendingReplies.keys();
    for (int uid : uids) {
        const auto entry = m_pendingReplies.constFind(uid);
        if (entry != m_pendingReplies.constEnd())
            cancelCommand(uid, processes.intersected(entry->second), ProcessSet(), false);
    }
}

ProcessSet VSystem2::pendingProcesses() const
{
    // A rank that owes answers to several commands appears once in the union.
    ProcessSet pending;
    for (const auto &entry : m_pendingReplies)
        pending.unite(entry.second);
    return pending;
}

void VSystem2::addMaster(VMaster *master)
{
    fileMaster(master->path(), master);
}

// The table of paths takes the session's connections without growing on
// the way.
void VSystem2::fileMaster(const QString &path, VMaster *master)
{
    if (m_mastersByPath.isEmpty() && m_expectedConnections > 0)
        m_mastersByPath.reserve(m_expectedConnections);
    // A path already in the table has its entry replaced, and the earlier master is not deleted by
    // that. This is why connectionEstablished asks masterForPath first.
    m_mastersByPath.insert(path, master);
}

VMaster *VSystem2::masterForPath(const QString &path) const
{
    // Null for a path that is not filed, so callers have to check.
    return m_mastersByPath.value(path).data();
}

int VSystem2::connectedMasterCount() const
{
    return m_mastersByPath.size();
}

// ------------------------------------------------------ backend connections

namespace {

void startTiming(const char *name)
{
    if (TimingLog *timing = TimingLog::instance())
        timing->start(QLatin1String(name));
}

} // namespace

void VSystem2::connectionEstablished(Response *response)
{
    // The closing reply has this same class, a list of host records; the name of the reply decides
    // which of the two methods gets it.
    auto *reply = dynamic_cast<ConnectionEstablishedResponse *>(response);
    if (!reply)
        return;
    // True for the first connection, and again if all the earlier ones have been dropped since.
    if (m_mastersByPath.isEmpty()) {
        startTiming("connections");
        // The debugger starter's own process has connected; the job's
        // processes follow at their own pace.
        if (usesDebuggerStarter()) {
            const bool express = launchConfig().expressLaunchMode();
            restartStartupTimeout(express ? expressLaunchMpirunTimeoutMs() : startupTimeoutMs(),
                                  QStringLiteral("connectionEstablished"));
        }
    }
    if (!m_debuggersStartingReported) {
        // Set before the signal, so that it goes out once even if a receiver leads back here.
        m_debuggersStartingReported = true;
        emit debuggersStarting();
    }
    for (const ConnectionHost &record : reply->hosts()) {
        // The limit holds only with a known number of connections and the switch set. With 4
        // processes and a starter, 5 are expected: a sixth is skipped under the switch, host names
        // included, and gets a master like the others without it.
        if (m_expectedConnections > 0 && m_mastersByPath.size() >= m_expectedConnections
            && envSwitchEnabled("NO_EXTRA_CONNECTIONS")) {
            qWarning("Internal Error: connection established but VSystem2 is full (%d connections).",
                     int(m_mastersByPath.size()));
            continue;
        }
        // A path announced again keeps its live master: a second one would
        // have no owner.
        if (!masterForPath(record.path)) {
            auto *master = new VMaster(record.path);
            // The session becomes the owner through the parent. connectionClosed deletes earlier
            // those masters that are lost before they have a pid.
            master->setParent(this);
            fileMaster(record.path, master);
        }
        // Also done for a path that was already known, since the record may bring further names.
        for (const QString &name : record.names)
            m_hostsWithDebuggers.insert(name);
    }
    if (m_expectedConnections > 0 && m_mastersByPath.size() >= m_expectedConnections) {
        if (TimingLog *timing = TimingLog::instance())
            timing->finish(QStringLiteral("connections"), true);
    }
    // The launcher came first: its MPI may have a word for the wait until
    // the job's own processes connect.
    if (m_mastersByPath.size() == 1 && usesDebuggerStarter()) {
        // Exactly one master together with a starter means that the starter is the one connected.
        const QString message = mpiVersionInfo().startupMessage();
        if (!message.isEmpty())
            emit startupMessage(message);
        startTiming("mpirun init started");
    }
    emit processesConnected(reply->hosts().size());
}

void VSystem2::connectionClosed(Response *response)
{
    // Sorts the closed connections into the launcher, ranks of the job, hidden masters with a
    // negative rank, and processes that had no pid yet. The first three are collected in the loop
    // and reported after it, one error for each kind however many were lost. The last are removed
    // and merely counted.
    auto *reply = dynamic_cast<ConnectionEstablishedResponse *>(response);
    if (!reply)
        return;
    // Only the launcher's debugger has connected: whatever closes is the
    // launcher's.
    const bool starterOnly = isDebugStarterOnly();
    // Starts out true in that case, so the loss is reported even if no record leads to a known
    // master.
    bool launcherLost = starterOnly;
    ProcessSet lostRanks;
    int hiddenLost = 0;
    int dropped = 0;
    int droppedWithFailure = 0;
    for (const ConnectionHost &record : reply->hosts()) {
        // Such a close is not a failure: it leaves m_failedClients alone and raises no error for a
        // live master.
        const bool ignore = record.reason == QLatin1String("ignore");
        if (!record.reason.isNull() && !ignore) {
            // Show the failure soon rather than after the whole time-out.
            if (m_failedClients.isNull() && isStartupTimerRunning())
                restartStartupTimeout(10000, QStringLiteral("connectionClosed"));
            // Holds the latest reason. Being no longer null, it also keeps later failures from
            // restarting the timer and so pushing the report back.
            m_failedClients = record.reason;
        }
        VMaster *master = record.path.isEmpty() ? nullptr : masterForPath(record.path);
        if (!master)
            continue;
        // Masters that pass this test stay filed and alive after the loss. Only those without a
        // pid go on to be deleted below.
        if (master->pid() != -1 || master == m_launcherMaster || starterOnly) {
            if (ignore)
                continue;
            if (master == m_launcherMaster)
                launcherLost = true;
            else if (master->rank() < 0)
                ++hiddenLost;
            else
                lostRanks.add(master->rank());
            continue;
        }
        ++dropped;
        if (!ignore)
            ++droppedWithFailure;
        // Taken out of the table before the delete, so that no lookup can return the dead master.
        m_mastersByPath.remove(record.path);
        delete master;
    }
    // Comes before the errors are raised, so that whoever handles them already sees these ranks as
    // finished.
    VProcess::markFinished(lostRanks);
    if (launcherLost) {
        // The code tells when the launcher was lost: 5085 before the processes were created, 5062
        // afterwards. The launcher has no rank in the job and is named by -1.
        Exception lost(m_processesCreated ? 5062 : 5085, tr("mpirun corveth-backend connection was closed"));
        lost.setProcesses(ProcessSet(-1));
        internalException(&lost, nullptr, true);
    }
    if (!lostRanks.isEmpty()) {
        Exception lost(5034, tr("corveth-backend connection was closed"));
        lost.setProcesses(lostRanks);
        internalException(&lost, nullptr, true);
    }
    if (hiddenLost > 0) {
        Exception lost(5034, tr("corveth-backend connection was closed"));
        // Hidden masters have no rank to list, so the error carries their number instead.
        lost.setCount(hiddenLost);
        internalException(&lost, nullptr, true);
    }
    if (droppedWithFailure > 0 && !m_processesCreated)
        qDebug("%d process(es) disconnected before startup has finished.", int(reply->hosts().size()));
    if (dropped > 0)
        emit processesDisconnected(dropped);
}

// --------------------------------------------------------------- receiving

bool VSystem2::isNodeToNodeTraffic(const QString &message, const Response *response) const
{
    // The response may be null, and then the head of the text alone decides. Text that gave no
    // reply but names a target path is traffic too and gets no damage warning.
    if (response && !response->hasTargetPath())
        return false;
    const SimpleResponse head(message);
    if (head.isValid() && head.hasTargetPath()) {
        qDebug("Internal Error: Node to node response reached the frontend.");
        return true;
    }
    // Reached with a reply that has a target path but whose head did not read as one: still
    // traffic, just without the log line. With no reply at all the answer is false, and the caller
    // reports the text as unreadable.
    return response != nullptr;
}

// One line in the session log for each damaged reply, at most ten in ten
// seconds; the next line let through counts the ones held back.
void VSystem2::warnDamagedReply(const QString &name, int uid, const QStringList &problems, bool dropped)
{
    if (!m_damagedReplyWarnings.allow())
        return;
    // Name and problems are cut, here to 80 and below to 500 characters, because damaged text can
    // be of any length.
    QString text = QStringLiteral("Warning: damaged reply \"%1\"")
                       .arg(name.isEmpty() ? QStringLiteral("?") : name.left(80));
    if (uid != -1)
        text += QStringLiteral(" (uid %1)").arg(uid);
    text += QStringLiteral(": ") + problems.join(QLatin1String("; ")).left(500);
    text += dropped ? QStringLiteral(". It was dropped.") : QStringLiteral(". It was taken as far as it reads.");
    const int heldBack = m_damagedReplyWarnings.takeHeldBack();
    if (heldBack > 0)
        text += QStringLiteral(" %1 more damaged replies were not logged.").arg(heldBack);
    writeToLog(QString(), text);
}

// A text of which no reply came: its name, when it has one, and why.
void VSystem2::warnUnreadableReply(const QString &message, const QString &whyNone)
{
    const SimpleResponse head(message);
    // Cut first, then simplified, which turns line breaks and runs of blanks into single blanks
    // and keeps the log entry on one line.
    QString excerpt = message.left(80).simplified();
    if (message.size() > 80)
        excerpt += QStringLiteral("...");
    const QString why = whyNone.isEmpty() ? QStringLiteral("no reply could be read") : whyNone;
    const QStringList problems{why + QStringLiteral(" (the text begins \"%1\")").arg(excerpt)};
    // When a command is failed, the warning has been written there, so this one is left out and
    // the text is told of once.
    if (!failCommandOfUnreadReply(message, problems))
        warnDamagedReply(head.name(), -1, problems, true);
}

// A reply that did not read, whose head still names a command that waits
// for it: the command fails for the ranks the head names (all those still
// owing when it names none that owe), so that nothing waits for an answer
// that came and was lost; the session log says so. False when the head
// names no waiting command.
bool VSystem2::failCommandOfUnreadReply(const QString &message, QStringList problems)
{
    const SimpleResponse head(message);
    if (!head.isValid())
        return false;
    bool isNumber = false;
    // The flag matters: a missing or garbled uid converts to 0 and must not be looked up as if it
    // had been sent.
    const int uid = head.attribute(QStringLiteral("uid")).toInt(&isNumber);
    const auto entry = isNumber ? m_pendingReplies.constFind(uid) : m_pendingReplies.constEnd();
    if (entry == m_pendingReplies.constEnd() || entry->second.isEmpty())
        return false;
    // With ranks 0 to 3 owing, a head that names 2 and 7 fails rank 2 alone, and a head that names
    // only 7 fails all four.
    ProcessSet failed = entry->second;
    const ProcessSet named(head.attribute(QStringLiteral("nodes")));
    if (!named.intersected(failed).isEmpty())
        failed = named.intersected(failed);
    // Reads the entry while it exists; the cancel below may remove it.
    problems << QStringLiteral("command \"%1\" failed for ranks %2").arg(entry->first, failed.toString());
    warnDamagedReply(head.name(), uid, problems, true);
    // Those ranks did answer: the cancel goes to none of them.
    cancelCommand(uid, failed, failed, false);
    return true;
}

void VSystem2::receiveJunk(const QString &junk)
{
    runGuarded("VSystem2::receiveJunk", [&] { dispatchJunk(junk); });
}

// Every reply head in the text that answers a waiting command fails it;
// text with none is told once as it is.
void VSystem2::dispatchJunk(const QString &junk)
{
    if (m_quiescing)
        return;
    const QString problem = QStringLiteral("it came outside a frame");
    const QLatin1String start("<response");
    bool failedAny = false;
    // The call stands to the left of the "or" on purpose. The other way round, the first success
    // would short-circuit the rest, and commands named by later heads would go on waiting.
    for (int at = junk.indexOf(start); at >= 0; at = junk.indexOf(start, at + start.size()))
        failedAny = failCommandOfUnreadReply(junk.mid(at), QStringList{problem}) || failedAny;
    if (failedAny)
        return;
    QString excerpt = junk.left(80).simplified();
    if (junk.size() > 80)
        excerpt += QStringLiteral("...");
    warnDamagedReply(SimpleResponse(junk).name(), -1,
                     QStringList{QStringLiteral("%1 characters came outside a frame (the text begins \"%2\")")
                                     .arg(junk.size())
                                     .arg(excerpt)},
                     true);
}

void VSystem2::receiveMessage(const QString &message)
{
    // Receivers run inside the dispatch and may raise far errors.
    runGuarded("VSystem2::receiveMessage", [&] { dispatchMessage(message); });
}

void VSystem2::dispatchMessage(const QString &message)
{
    // Once quiesce() has been called, nothing that comes in is handled any more.
    if (m_quiescing)
        return;
    // The blank is part of the test: an element whose name merely begins with "debug" passes on.
    if (message.startsWith(QLatin1String("<debug ")))
        return;
    const SimpleCommand command(message);
    if (command.isValid() && command.hasSourcePath()) {
        qDebug("Internal Error: Unexpected node to node command reached the frontend.");
        return;
    }

    // Shared by the steps below: readReply fills it, strikeOff narrows it, and the deliver methods
    // read it.
    Dispatch dispatch;
    if (!readReply(dispatch, message))
        return;
    // A reply whose text failed to read before its uid: its head may still
    // name the command that waits for it.
    if (dispatch.uid == -1 && dispatch.response->isEmpty() && !dispatch.problems.isEmpty()
        && failCommandOfUnreadReply(message, dispatch.problems))
        return;
    // Branches off before the strike-off, because dispatchException settles the pending entry
    // itself through cancelCommand. Struck off first, the sending ranks would be gone from it.
    if (dispatch.name == QLatin1String("exception")) {
        warnIfDamaged(dispatch, false);
        dispatchException(dispatch.response.data());
        return;
    }
    // Only a final reply settles anything. A part with more to come leaves its ranks owing and is
    // delivered with a null command, since strikeOff is what fills that in.
    if (!dispatch.processes.isEmpty() && dispatch.uid != -1 && !dispatch.response->more()) {
        strikeOff(dispatch);
        // Empty now means that strikeOff found nobody who still owed this answer.
        if (dispatch.processes.isEmpty()) {
            warnIfDamaged(dispatch, true);
            return;
        }
    }
    if (dispatch.name == QLatin1String("stop") && !dispatch.processes.isEmpty()) {
        // Unknown ranks are only noted for the warning; the stop is delivered all the same.
        const ProcessSet unknown = dispatch.processes.subtracted(VProcess::allProcesses());
        if (!unknown.isEmpty())
            dispatch.problems << QStringLiteral("ranks %1 are no processes of this session").arg(unknown.toString());
    }
    warnIfDamaged(dispatch, false);
    // "init succeeded" may name ranks, yet it is for the session itself, which handles it in
    // masterInit.
    if (!dispatch.processes.isEmpty() && dispatch.name != QLatin1String("init succeeded"))
        deliverWithProcesses(dispatch, message);
    else
        deliverWithoutProcesses(dispatch);
    emit updateIdleStatus();
}

// Builds the reply and reads its name, processes, uid and damage. False
// when there is nothing to dispatch: no reply came of the text (told in the
// session log), or it is traffic between backend nodes.
bool VSystem2::readReply(Dispatch &dispatch, const QString &message)
{
    QString whyNone;
    // The pointer takes over the new reply and is null when the text made none; whyNone then holds
    // the reason, if there is one.
    dispatch.response = QExplicitlySharedDataPointer<Response>(ResponseFactory::createResponse(message, &whyNone));
    // Has to come before the null check, or unreadable traffic between nodes would be logged as a
    // damaged reply.
    if (isNodeToNodeTraffic(message, dispatch.response.data()))
        return false;
    if (!dispatch.response) {
        warnUnreadableReply(message, whyNone);
        return false;
    }
    dispatch.name = dispatch.response->name();
    dispatch.processes = dispatch.response->processes();
    dispatch.uid = dispatch.response->uid();
    if (!dispatch.response->damage().isEmpty())
        dispatch.problems << dispatch.response->damage();
    return true;
}

void VSystem2::warnIfDamaged(const Dispatch &dispatch, bool dropped)
{
    if (!dispatch.problems.isEmpty())
        warnDamagedReply(dispatch.name, dispatch.uid, dispatch.problems, dropped);
}

void VSystem2::dispatchException(Response *response)
{
    // An error from some ranks ends the command for all that still owe. With 0 to 3 owing and an
    // error from 1, all four are struck off and the cancel goes to 0, 2 and 3.
    const int uid = response->uid();
    if (uid != -1) {
        const auto entry = m_pendingReplies.constFind(uid);
        if (entry != m_pendingReplies.constEnd())
            cancelCommand(uid, entry->second, response->processes(), false);
    }
    // Reported after the command is settled, so receivers of the error no longer find it pending.
    if (auto *exception = dynamic_cast<Exception *>(response))
        internalException(exception, nullptr, false);
}

// Matches a final reply to its pending entry. Leaves the dispatch's
// processes empty when the reply is to be dropped.
void VSystem2::strikeOff(Dispatch &dispatch)
{
    const auto entry = m_pendingReplies.find(dispatch.uid);
    if (entry == m_pendingReplies.end()) {
        // A late answer to a finished or cancelled command is dropped
        // quietly; a uid that no command of this program ever had is
        // damage (uids count from 1; a negative one was noted as the reply
        // was read).
        if (dispatch.uid == 0 || dispatch.uid > Command::uidCounter())
            dispatch.problems << QStringLiteral("uid %1 answers no command that was sent").arg(dispatch.uid);
        dispatch.processes.clear();
        return;
    }
    // Taken before the entry can be dropped at the end, so that the delivery still has the
    // command.
    dispatch.command = m_pendingCommands.value(dispatch.uid);
    // A reference into the map, so subtracting from it below changes the entry itself. It must not
    // be used after dropCommandCopy.
    ProcessSet &owing = entry->second;
    if (!owing.contains(dispatch.processes)) {
        // Processes that have answered already or were cancelled may still
        // send; ranks the command never went to are damage.
        if (dispatch.command) {
            const ProcessSet strangers = dispatch.processes.subtracted(dispatch.command->processes());
            if (!strangers.isEmpty())
                dispatch.problems << QStringLiteral("ranks %1 were not sent command \"%2\"")
                                         .arg(strangers.toString(), entry->first);
        }
        // Both the reply and the dispatch lose the ranks that owe nothing. With 1, 2 and 3 owing
        // and a reply from 0 and 1, rank 0 is cancelled out of the reply, 1 is delivered, and 2
        // and 3 stay owing.
        dispatch.response->cancel(dispatch.processes.subtracted(owing));
        dispatch.processes = dispatch.processes.intersected(owing);
        if (dispatch.processes.isEmpty())
            return;
    }
    owing.subtract(dispatch.processes);
    if (owing.isEmpty())
        dropCommandCopy(dispatch.uid);
}

void VSystem2::deliverWithProcesses(Dispatch &dispatch, const QString &message)
{
    // Receivers are tried in a fixed order: the action that waits for the uid, then the listener
    // for the namespace, then the processes. The first two return, so a reply is not handled
    // twice.
    Response *response = dispatch.response.data();
    // Done ahead of the choice of receiver, so it takes effect even if an action or a listener
    // takes the reply.
    if (dispatch.name == QLatin1String("raw output"))
        VProcess::setProcessesRunning(dispatch.processes, false);

    if (Action *action = ActionRegistry::instance().action(dispatch.uid)) {
        // The command is null here for a reply that did not go through the strike-off, such as a
        // part with more to come.
        action->addResponse(dispatch.command.get(), response);
        if (action->isComplete()) {
            action->finish(dispatch.command.get());
            delete action;
        }
        return;
    }
    if (!response->rns().isEmpty()) {
        // A reply with a namespace ends here either way: if its listener has gone, it is dropped
        // quietly and does not reach the processes.
        if (ResponseListener *listener = m_responseListeners.value(response->rns()))
            listener->responseReceived(response);
        return;
    }
    if (dispatch.name == QLatin1String("threads"))
        emit threadsResponseReceived(static_cast<ThreadsResponse *>(response));
    else if (dispatch.name == QLatin1String("tracepoints"))
        emit tracepointsMessageReceived(message);
    VProcess::receiveResponse(response);
    // Emitted after the processes have taken the reply, so that receivers see them already
    // updated.
    if (dispatch.name == QLatin1String("stop"))
        emit stopResponse(dispatch.processes, static_cast<StopResponse *>(response));
}

void VSystem2::deliverWithoutProcesses(Dispatch &dispatch)
{
    // Gets the replies that name no ranks, and "init succeeded" in either case.
    Response *response = dispatch.response.data();
    const QString &name = dispatch.name;
    if (name == QLatin1String("init started")) {
        if (auto *started = dynamic_cast<InitStartedResponse *>(response))
            masterInitStarted(started);
    } else if (name == QLatin1String("init succeeded")) {
        if (auto *succeeded = dynamic_cast<InitSucceededResponse *>(response))
            masterInit(succeeded);
    } else if (name == QLatin1String("output")) {
        emit outputReceived(response);
    } else if (name == QLatin1String("stop")) {
        // A stop without ranks can still be placed by its path, which leads to a hidden master.
        deliverHiddenStop(response);
    } else if (name == QLatin1String("connection established")) {
        connectionEstablished(response);
    } else if (name == QLatin1String("connection closed")) {
        connectionClosed(response);
    } else if (name == QLatin1String("debug output")) {
        // Nothing for the model.
    } else {
        qWarning("VSystem2: response '%s' missing 'nodes' attribute.", qPrintable(name));
    }
}

// The stop of a hidden master, such as the MPI launcher.
void VSystem2::deliverHiddenStop(Response *response)
{
    auto *stop = static_cast<StopResponse *>(response);
    VMaster *master = masterForPath(response->path());
    StatusResponse *status = stop->status();
    if (master && master->rank() < 0 && status) {
        if (status->state() == 1) {
            const QString launcher =
                master->executable().isEmpty() ? mpiVersionInfo().mpirunCommand() : master->executable();
            // State 1 is passed on as a normal exit with code 0, under the master's own executable
            // or, if that is empty, the MPI's launch command.
            mpirunExited(launcher, 0, QProcess::NormalExit);
            return;
        }
        if (status->state() == 3) {
            // In state 3 the hidden master is set going again at once, and no stop is signalled.
            master->play();
            return;
        }
    }
    // Reached when the path has no master, the master has a rank of its own, the status is absent
    // or the state is another one. A missing status is printed as state 0.
    qWarning("VSystem2: response 'stop' missing 'nodes' attribute.\npath=%s state=%d", qPrintable(response->path()),
             status ? status->state() : 0);
}

// ----------------------------------------------------------- version check

void VSystem2::checkDebuggerVersion(VMaster *master)
{
    master->checkVersion(new VersionAction(this));
}

void VSystem2::signalListResponse(Command *, Response *response)
{
    auto *list = dynamic_cast<SignalsResponse *>(response);
    if (!list)
        return;
    m_signalList = list->signalList().toVector();
    emit signalListUpdated(m_signalList);
}

void VSystem2::showVersionWarning(Response *versionResponse)
{
    auto *version = dynamic_cast<VersionResponse *>(versionResponse);
    // A version reply with a blank text has nothing to warn of.
    if (!version || version->text().trimmed().isEmpty())
        return;
    // A box of the main window, which it opens over, as the model's other
    // boxes do.
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Version Warning"), version->text(), QMessageBox::Ok,
                                ModelHooks::instance()->mainWindow());
    box->setObjectName(QStringLiteral("DebuggerVersionCheckMessageBox"));
    // The backend's words, never markup.
    box->setTextFormat(Qt::PlainText);
    box->setModal(true);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Answered, and logged, as every box of an unattended run is.
    ModelHooks::instance()->autoAnswerBox(box, QMessageBox::Ok, 500);
    // show() returns at once although the box is modal, so the dispatch of replies is not held up;
    // the box deletes itself when closed.
    box->show();
}

// ------------------------------------------------------------------ errors

void VSystem2::mpirunExited(const QString &message, int exitCode, QProcess::ExitStatus exitStatus)
{
    QString text = message;
    // A message with a semicolon is taken to have the form "code;normal;text" or "code;crash;text"
    // already. Otherwise it is built here: code 2, a crash and "mpirun" give "2;crash;mpirun", and
    // a code of -1 is written as 0.
    if (!message.contains(QLatin1Char(';'))) {
        text = QString::number(exitCode == -1 ? 0 : exitCode)
            + (exitStatus == QProcess::NormalExit ? QStringLiteral(";normal;") : QStringLiteral(";crash;")) + message;
    }
    if (!m_reportWhenMpirunExits)
        return;
    // The -1 hidden in the text still shows in the error code, 5086 instead of 5016.
    Exception exited(exitCode == -1 ? 5086 : 5016, text);
    internalException(&exited, nullptr, true);
}

// Errors of the launch context. Those whose innermost level is 5802 or
// 5803 are follow-ups of the job's end and are reported only while they
// can still tell the user something.
void VSystem2::internalLaunchException(const ExceptionBase &exception)
{
    Exception error(exception);
    ExceptionBase last;
    // An error with a single level is its own innermost one.
    if (!error.takeLastLevel(&last))
        last = error;
    const int lastCode = last.firstCode();
    if (lastCode != 5802 && lastCode != 5803) {
        internalException(&error, nullptr, true);
        return;
    }
    const bool stopping = m_shutdownProgress != nullptr;
    switch (error.firstCode()) {
    case 5016:
        // Nothing is said while the session stops or once all processes have finished. Otherwise
        // 5803 is reported in any case, and 5802 only if the MPI does not launch directly and no
        // other error is on show.
        if (!stopping && !VProcess::allFinished()
            && (lastCode == 5803 || (!mpiVersionInfo().usesDirectLaunch() && !m_exceptionBeingShown)))
            mpirunExited(error.messages().value(0));
        break;
    case 5041:
        // With 5802 it is reported only while no process has connected and no modal dialog is
        // open.
        if (lastCode == 5803 || (m_mastersByPath.isEmpty() && !QApplication::activeModalWidget()))
            internalException(&error, nullptr, true);
        break;
    case 5059:
        if (!stopping)
            internalException(&error, nullptr, true);
        break;
    // Follow-ups under any other outer code are dropped silently.
    default:
        break;
    }
}

// The tree server's standard error, on ours; a session cookie in it is
// hidden like everywhere else the session's texts are written.
void VSystem2::receiveAndForwardOutput(const QString &source, const QString &channel, const QByteArray &data,
                                       const QString &decodedData)
{
    // Wraps launch output as a reply, so that it takes the same signal as output from the
    // backends. It lives on the stack, so receivers may use the pointer only during the signal.
    OutputResponse output;
    output.setOutput(source, channel, data, decodedData);
    writeToLog(QString(), output.toString());
    emit outputReceived(&output);
}

void VSystem2::forwardStderr(const QString &text)
{
    // The cookies are hidden while this is still text, before it becomes bytes in the local
    // encoding.
    const QByteArray bytes = hideSessionCookies(text).toLocal8Bit();
    // Written by length and not through a format, so a percent sign or a zero byte in the text
    // does no harm.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// The tree server could not read its own stream: fatal for the program.
void VSystem2::receiveRawXmlException(const QString &message)
{
    runGuarded("VSystem2::receiveRawXmlException", [&] {
        QDomDocument document;
        document.setContent(message);
        auto *error = new Exception;
        // A text that is no error document becomes the message itself, so its words are not lost.
        if (!error->fromDocument(document.documentElement()))
            error->setMessages(QStringList{message});
        // Thrown as a pointer, which a handler for the class itself would not catch.
        throw error;
    });
}

void VSystem2::treeServerFinished(const QString &message)
{
    // During shutdown the end of the tree server is expected and is no error.
    if (shuttingDown())
        return;
    Exception finished(16004, message);
    internalException(&finished, nullptr, true);
}

void VSystem2::treeServerLogName(const QString &logName)
{
    m_treeServerLogName = logName;
}

// ------------------------------------------------- the launch side's answers

QString VSystem2::hostName() const
{
    // This and the queries below ask the launch system, whose answers may be missing. An empty or
    // negative value then stands in, so callers cannot tell "no" from "no answer".
    return m_launchSystem ? m_launchSystem->getHostName().valueOr(QString()) : QString();
}

SystemInfo::TargetArchitecture VSystem2::targetArchitecture() const
{
    if (!m_launchSystem)
        return SystemInfo::NoArchitecture;
    return m_launchSystem->getTargetArchitecture().valueOr(SystemInfo::NoArchitecture);
}

QString VSystem2::userConnectionDetails() const
{
    // Details stored in the session win over those of the launch system.
    if (!m_userConnectionDetails.isEmpty())
        return m_userConnectionDetails;
    return m_launchSystem ? m_launchSystem->getUserConnectionDetails().valueOr(QString()) : QString();
}

bool VSystem2::hasExperimentalProctableSupport() const
{
    return m_launchSystem ? m_launchSystem->hasExperimentalProctableSupport().valueOr(false) : false;
}

bool VSystem2::hasMpiRunProcess() const
{
    return m_launchSystem ? m_launchSystem->hasMpiRunProcess().valueOr(false) : false;
}

bool VSystem2::isQuickRestartAvailable() const
{
    return m_launchSystem ? m_launchSystem->isQuickRestartAvailable().valueOr(false) : false;
}

bool VSystem2::isQuickRestartSupported() const
{
    return m_launchSystem ? m_launchSystem->isQuickRestartSupported().valueOr(false) : false;
}

bool VSystem2::isDebugStarterProcess() const
{
    return m_launchSystem ? m_launchSystem->debugStarterProcess().valueOr(false) : false;
}

bool VSystem2::startQuickRestart()
{
    return m_launchSystem ? m_launchSystem->startQuickRestart().valueOr(false) : false;
}

bool VSystem2::hasUdaPluginLibrary(bool defaultValue) const
{
    // A value already known comes first. The default serves while there is no target, no launch
    // system or no answer; a valid but empty library name is an answer and gives false, whatever
    // the default.
    if (m_udaKnown)
        return m_udaPluginLibrary;
    if (m_targetName.isEmpty())
        return defaultValue;
    if (!m_launchSystem)
        return defaultValue;
    const Maybe<QString> library = m_launchSystem->getUdaPluginLibrary();
    return library.isValid() ? !library.value().isEmpty() : defaultValue;
}

void VSystem2::setTarget(const QString &target)
{
    // The launch side is told of the target before m_targetName is set. hasUdaPluginLibrary asks
    // it only once that name is there, so the question cannot overtake the detection.
    if (m_launchSystem) {
        m_launchSystem->decideOnTargetArchitecture(target);
        m_launchSystem->detectUdaPluginLibrary(target);
    }
    m_targetName = target;
}

void VSystem2::writeToLog(const QString &header, const QString &message)
{
    // Header and message both pass through hideSessionCookies, so callers can hand over raw text.
    if (m_launchSystem)
        m_launchSystem->writeToLog(header.isNull() ? QString() : hideSessionCookies(header),
                                   hideSessionCookies(message));
}

bool VSystem2::resetQuickRestart()
{
    Portal *portal = Portal::instance();
    SessionLaunch *launch = portal ? portal->sessionLaunch() : nullptr;
    // False when there is no portal or no session launch, just as when the reset itself says so.
    return launch && launch->resetQuickRestart();
}

MPIVersionInfo VSystem2::mpiVersionInfo() const
{
    // The sources are asked in order: the value set on the session, the launch context, then the
    // configuration. Without any of them the result is an invalid info.
    if (m_mpiVersionInfoSet)
        return m_mpiVersionInfo;
    const MPIVersionInfo far =
        m_launchContext ? m_launchContext->getMPIVersionInfo().valueOr(MPIVersionInfo()) : MPIVersionInfo();
    if (far.isValid())
        return far;
    if (KyrConfig *config = KyrConfig::instance())
        return config->mpiVersionInfo();
    return far;
}

void VSystem2::setMpiVersionInfo(const MPIVersionInfo &info)
{
    m_mpiVersionInfo = info;
    // A flag of its own, so that an info set on purpose wins even if it is not valid.
    m_mpiVersionInfoSet = true;
}

void VSystem2::quiesce()
{
    // Raised before the launch system is told, so that a message arriving in the meantime is
    // already dropped.
    m_quiescing = true;
    if (m_launchSystem)
        m_launchSystem->quiesce();
}

bool isOpenMpiSession()
{
    VSystem2 *system = VSystem2::instance();
    // False when no session exists.
    return system && system->mpiVersionInfo().familyIs(QStringLiteral("openmpi"));
}

#include "moc_vsystem2.cpp"
