// Master initialisation: the "init started" and "init succeeded" replies of
// the backend's masters, and the end of start-up once every expected
// process has reported.

#include "debugger/model/vsystem2.h"

#include "common/envswitches.h"
#include "common/productversion.h"
#include "common/sourcelanguage.h"
#include "common/timinglog.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/model/lsystem2.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "protocol/replies/initstartedresponse.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/initsucceededresponse.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"

#include <QSet>

namespace {

void startEvent(const QString &name)
{
    if (TimingLog *timing = TimingLog::instance())
        timing->start(name);
}

void finishEvent(const QString &name)
{
    if (TimingLog *timing = TimingLog::instance())
        timing->finish(name);
}

} // namespace

bool VSystem2::hasDebuggerFeature(const QString &name) const
{
    return !m_debuggerFeaturesKnown || m_debuggerFeatures.contains(name);
}

bool VSystem2::isStarterFirstToReport() const
{
    return m_mastersByPath.size() == 1 && m_connectedProcesses == 0 && usesDebuggerStarter();
}

void VSystem2::masterInitStarted(InitStartedResponse *response)
{
    if (isStarterFirstToReport())
        finishEvent(QStringLiteral("mpirun init started"));
    emit initStarted(response);
    if (!envSwitchEnabled("IGNORE_VERSION_MISMATCH")) {
        const QString ours = versionWithProtocol(BackendProtocol);
        const QString theirs = response->backendVersion();
        if (theirs != ours) {
            // The reply is processed all the same.
            Exception mismatch(4025, ours + QLatin1Char(',')
                                         + (theirs.isEmpty() ? QStringLiteral("<3.0") : theirs));
            internalException(&mismatch, nullptr, true);
        }
    }
    if (isStarterFirstToReport())
        startEvent(QStringLiteral("mpirun init succeeded"));
}

// 1 for big-endian nodes, 2 for little-endian ones, 3 once both were seen.
void VSystem2::noteNodeByteOrder(const QString &architecture)
{
    const int order =
        (architecture == QLatin1String("ppc") || architecture == QLatin1String("ppc64")) ? 1 : 2;
    if (m_nodeByteOrder == 0) {
        m_nodeByteOrder = order;
    } else if (m_nodeByteOrder != 3 && m_nodeByteOrder != order) {
        m_nodeByteOrder = 3;
        m_byteOrderWarning =
            tr("Heterogeneous clusters using nodes with different byte-orders are not fully supported.");
        writeToLog(QString(), m_byteOrderWarning);
    }
}

bool VSystem2::needsByteSwap() const
{
    return (m_nodeByteOrder == BigEndianByteOrder || m_nodeByteOrder == LittleEndianByteOrder)
           && m_nodeByteOrder != localByteOrder();
}

void VSystem2::masterInit(InitSucceededResponse *response)
{
    if (m_startupCancelled)
        return;
    if (m_connectedProcesses == 0 && usesDebuggerStarter()) {
        emit startupMessage(QString());
        finishEvent(QStringLiteral("mpirun init succeeded"));
    }
    startEvent(QStringLiteral("masterInit"));
    describeNodes(response);

    // A job that reports more processes than planned is taken as it is.
    const QList<InitProcessEntry> &entries = response->processEntries();
    m_connectedProcesses += entries.size();
    const int extra = qMax(0, m_connectedProcesses - m_expectedConnections);
    m_params.processCount += extra;
    m_expectedConnections += extra;
    const bool starter = response->isMpiStarter();
    // The launcher's own node says nothing of the job's byte order.
    if (!(starter && usesDebuggerStarter()))
        noteNodeByteOrder(response->architecture());

    VMaster *master = fillMasters(response);
    KyrConfig *config = KyrConfig::instance();
    if (config && !response->os().isEmpty())
        config->setNodeOs(response->os());
    if (config && !response->debuggerVersion().isEmpty())
        config->setKyrDebuggerVersion(response->debuggerVersion());
    setDebuggerFeatures(response->debuggerFeatures());
    if (response->hasQueueDllName())
        emit messageQueueDllName(response->queueDllName());
    if (response->hasSafeReturnAddress() && m_safeReturnAddress.isEmpty())
        m_safeReturnAddress = response->safeReturnAddress();
    takeLauncherMaster(response, master);
    if (!response->executable().isEmpty() && m_programName.isEmpty())
        m_programName = response->executable();

    // Without an answer the launch side cannot say whether the job needs
    // its process table, and the reply is taken no further.
    const Maybe<bool> procTableNeeded = m_launchSystem->isProcTableNeeded();
    if (!procTableNeeded.isValid()) {
        finishEvent(QStringLiteral("masterInit"));
        return;
    }
    decideTarget(response);
    if (!applyExpressLaunch(response)) {
        finishEvent(QStringLiteral("masterInit"));
        return;
    }
    if (!runStartupLaunchHandler(response, master, procTableNeeded.value())) {
        finishEvent(QStringLiteral("masterInit"));
        return;
    }
    if (usesDebuggerStarter() && starter && launchConfig().expressLaunchMode())
        restartStartupTimeout(startupTimeoutMs(), QStringLiteral("masterInit"));
    for (Exception *exception : response->exceptions())
        internalException(exception, nullptr, true);
    noteDebugInfoAndThreads(response);

    {
        // The views' answer to the processes' report: often the longest step.
        const TimingLog::Scope timing(QStringLiteral("masterInit: emit signals"));
        emit processesReady(entries.size());
        emit initCompleted(response);
    }
    if (reportMissingProcTable(response, procTableNeeded.value())) {
        finishEvent(QStringLiteral("masterInit"));
        return;
    }
    if (m_connectedProcesses >= m_expectedConnections)
        masterAllDone(response);
    finishEvent(QStringLiteral("masterInit"));
}

// The nodes' architecture (with its subarchitecture), operating system
// and language, as the last reply that named them gave them.
void VSystem2::describeNodes(InitSucceededResponse *response)
{
    if (!response->architecture().isEmpty()) {
        m_nodeHardware = response->architecture();
        if (response->hasSubarchitecture())
            m_nodeHardware += QStringLiteral(", ") + response->subarchitecture();
    }
    if (!response->os().isEmpty())
        m_nodeOs = response->os();
    if (response->language() != 0)
        m_entryPointLanguage = languageName(response->language());
}

// Gives each named master what the backend found out about its process;
// the result is the last master found.
VMaster *VSystem2::fillMasters(InitSucceededResponse *response)
{
    VMaster *last = nullptr;
    for (const InitProcessEntry &entry : response->processEntries()) {
        VMaster *master = masterForPath(entry.path);
        if (!master) {
            qWarning("VSystem2: Can't find master for path '%s'", qPrintable(entry.path));
            --m_connectedProcesses;
            continue;
        }
        master->setHidden(response->hidden());
        master->setNames(entry.names);
        master->setRank(entry.rank, false);
        master->setPid(entry.pid);
        master->setMainThread(entry.extra);
        master->setArchitecture(response->architecture());
        master->setExecutable(entry.executable);
        m_initialisedMasters.append(master);
        last = master;
    }
    return last;
}

// When attaching through the MPI starter, its own debugger drives the
// launcher: a hidden master that plays itself.
// A launch handler that starts the job itself: the launcher's process table
// becomes the attach list, directly when the MPI implementation attaches
// from it, else through the debugger starter. False when the launch side
// gave no answer and the reply is taken no further.
bool VSystem2::runStartupLaunchHandler(InitSucceededResponse *response, VMaster *master, bool procTableNeeded)
{
    const Maybe<bool> handler = m_launchSystem->isStartupLaunchHandler();
    if (!handler.isValid() || !handler.value())
        return true;
    const QString event = QStringLiteral("masterInit: startup launch handler");
    startEvent(event);
    const Maybe<bool> starterNull = m_launchSystem->isDebuggerStarterNull();
    if (!starterNull.isValid()) {
        finishEvent(event);
        return false;
    }
    const bool direct = mpiVersionInfo().attachesFromProcTable();
    const AttachList procTable = response->procTable();
    auto attachDirectly = [this, &procTable] {
        m_launchSystem->writeTopologyFile(procTable);
        setAttachList(procTable, false);
        broadcastInit(false, false);
    };
    const bool starter = response->isMpiStarter();
    if (starter && usesDebuggerStarter()) {
        if (master)
            m_launcherMaster = master;
        if (procTableNeeded) {
            if (direct) {
                attachDirectly();
            } else {
                m_launchSystem->writeTopologyFile(procTable);
                beginDebuggerStarter(procTable);
            }
        }
    } else if (starter && hasExperimentalProctableSupport()) {
        attachDirectly();
    } else if (procTableNeeded && !direct && starterNull.value()) {
        m_launchSystem->writeTopologyFile(procTable);
        beginDebuggerStarter(procTable);
    }
    finishEvent(event);
    return true;
}

void VSystem2::takeLauncherMaster(InitSucceededResponse *response, VMaster *master)
{
    if (!master || !response->isMpiStarter() || !usesDebuggerStarter() || !isAttachMode())
        return;
    m_launcherMaster = master;
    master->setHidden(true);
    master->setDisposition(1);
    master->play();
}

void VSystem2::setDebuggerFeatures(const QSet<QString> &features)
{
    m_debuggerFeatures = features;
    m_debuggerFeaturesKnown = !features.isEmpty();
    static const char *const followed[] = { "watches", "scheduler locking", "catch fork/exec", "signal disposition" };
    for (const char *feature : followed) {
        const QString name = QLatin1String(feature);
        if (!features.contains(name))
            ModelHooks::instance()->debuggerFeatureMissing(name);
    }
}

void VSystem2::reportInitFailure(int code, const QString &message)
{
    Exception failure(code, message);
    internalException(&failure, nullptr, true);
}

// In express launch the MPI starter's reply is the first the session
// hears of the job: its process table gives the job's size and program.
// False when the reply is refused, which ends its processing.
bool VSystem2::applyExpressLaunch(InitSucceededResponse *response)
{
    if (!launchConfig().expressLaunchMode())
        return true;
    if (!response->isMpiStarter()) {
        if (m_connectedProcesses == 0) {
            reportInitFailure(5092, tr("first process not MPI starter"));
            return false;
        }
        return true;
    }
    const int processes = response->procTableCount();
    if (processes == 0) {
        reportInitFailure(5093, tr("empty proctable"));
        return false;
    }
    const QString executable = response->executable();
    if (executable.isEmpty()) {
        reportInitFailure(5094, tr("missing executable"));
        return false;
    }
    KyrConfig *config = KyrConfig::instance();
    if (config) {
        config->setApplicationPath(executable);
        config->setNumProcesses(processes);
    }
    m_params.processCount = processes;
    m_params.nodeCount = response->processCount();
    m_expectedConnections = processes + (usesDebuggerStarter() ? 1 : 0);
    if (m_startupHandler)
        m_startupHandler->setExpectedProcessCount(m_expectedConnections);
    setTarget(executable);
    if (Portal *portal = Portal::instance()) {
        if (!portal->getFileInfo(executable).exists)
            m_programMissing = true;
    }
    emit processCountDetermined(m_params.processCount);
    return true;
}

void VSystem2::noteDebugInfoAndThreads(InitSucceededResponse *response)
{
    // The launcher that only starts the debuggers needs no debug
    // information of its own.
    const Maybe<bool> startupLaunchHandler = m_launchSystem->isStartupLaunchHandler();
    const bool launcherOnly = startupLaunchHandler.isValid() && startupLaunchHandler.value()
        && response->isMpiStarter() && isDebugStarterProcess();
    if (!launcherOnly && !response->debugInfo())
        m_allDebugInfo = false;
    m_openMpThreads = qMax(m_openMpThreads, response->openmpThreads());
    if (m_openMpThreads > 0) {
        if (KyrConfig *config = KyrConfig::instance()) {
            config->setNumOpenMPThreads(m_openMpThreads);
            config->setOpenMPEnabled(true);
        }
    }
    VProcess::setLanguage(response->language());
}

// The first process of a job whose launch needs the process table came
// without one: start-up cannot go on.
bool VSystem2::reportMissingProcTable(InitSucceededResponse *response, bool procTableNeeded)
{
    if (m_connectedProcesses != 1 || response->hasProcTable() || !procTableNeeded)
        return false;
    reportInitFailure(isOpenMpiSession() ? 5043 : 5044, tr("Missing proc table."));
    return true;
}

void VSystem2::masterAllDone(InitSucceededResponse *response)
{
    startEvent(QStringLiteral("masterAllDone"));
    cancelStartupTimeout();
    QList<VMaster *> masters;
    const bool late = m_processesCreated;
    if (late) {
        for (const InitProcessEntry &entry : response->processEntries()) {
            if (VMaster *master = masterForPath(entry.path))
                masters.append(master);
        }
    } else {
        hidePluginRanks();
        for (const QPointer<VMaster> &master : qAsConst(m_initialisedMasters)) {
            if (master)
                masters.append(master);
        }
    }
    QSet<QString> hosts;
    for (VMaster *master : qAsConst(masters)) {
        if (!master->isHidden())
            hosts.insert(master->hostName());
    }
    m_params.nodeCount = hosts.size();
    KyrConfig *config = KyrConfig::instance();
    if (config && config->launchConfig().expressLaunchMode())
        config->setNumNodes(m_params.nodeCount);
    const ProcessRankSet ranks = makeVProcesses(masters, !response->hasProcesses());
    if (late) {
        emit extraProcessesDone(ranks);
    } else {
        setStartupComplete(true);
        if (!m_allDebugInfo)
            warnMissingDebugInfo();
        // Debuggers that connect from now on learn the job as it is; there is
        // no tree server to tell before the session was started.
        if (m_treeServerStarted && !isManualLaunch() && !launchConfig().manualLaunchModeEnabled())
            broadcastInit(false, true);
        updateAttachListRanks();
        emit allDone();
        if (TimingLog *timing = TimingLog::instance()) {
            if (timing->isOpen(QStringLiteral("start")))
                timing->finish(QStringLiteral("start"));
        }
    }
    handleFork(response, ranks);
    finishEvent(QStringLiteral("masterAllDone"));
}

// Processes that forked either go on at once (KYR_CONTINUE_ON_FORK) or stay
// stopped, and the user is told why.
void VSystem2::handleFork(InitSucceededResponse *response, const ProcessRankSet &ranks)
{
    if (!response->fork())
        return;
    if (m_continueOnFork)
        VProcess::playProcesses(ranks, true);
    else
        emit processForked(ranks, forkStopExplanation());
}

// The program is known from the backend only when the launch did not name
// it.
void VSystem2::decideTarget(InitSucceededResponse *response)
{
    const LaunchConfig launch = launchConfig();
    const bool fromBackend = launch.manualLaunchModeEnabled()
        || (launch.attachModeEnabled() && launch.application().isEmpty())
        || (m_programMissing && !response->executable().isEmpty());
    if (fromBackend)
        setTarget(response->executable());
    if (response->isMpiStarter())
        return;
    setTargetName(response->executable());
    if (KyrConfig *config = KyrConfig::instance())
        config->setTargetName(response->executable());
}

void VSystem2::warnMissingDebugInfo()
{
    Exception missing(5019, tr("Warning: debug information missing from at least one processes"));
    internalException(&missing, nullptr, true);
}

// An attach list found without ranks takes the ranks the processes were
// given, matched by host name and pid.
void VSystem2::updateAttachListRanks()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config || !isAttachMode() || m_attachList.isEmpty())
        return;
    const ProcTableEntry &first = m_attachList.first();
    if (!first.addresses().isEmpty() || first.index() != -6 || m_attachList.size() != expectedProcessCount())
        return;
    AttachList whole = config->entireJobAttachList();
    const ProcessSet all = VProcess::allProcesses();
    for (ProcTableEntry &entry : whole) {
        bool found = false;
        for (int rank : all) {
            VProcess *process = VProcess::fromRank(rank);
            if (process && process->hostName() == entry.host() && process->pid() == entry.pid()) {
                entry.setIndex(rank);
                found = true;
                break;
            }
        }
        if (!found)
            qWarning("Couldn't find %s:%d when updating process list.", qPrintable(entry.host()), entry.pid());
    }
    config->setEntireJobAttachList(whole);
}

int VSystem2::visibleProcessCount() const
{
    int count = m_params.processCount;
    if (m_trailingPluginRanks > 0)
        count -= m_trailingPluginRanks;
    return count - m_leadingPluginRanks;
}

bool VSystem2::isNoMpi() const
{
    return mpiVersionInfo().name() == QLatin1String("none");
}

QString VSystem2::forkStopExplanation()
{
    return tr("Process forked.\n\nTo prevent %1 stopping your program when it forks, uncheck Control->Default "
              "Breakpoints->Stop on fork.")
        .arg(MorvaneTool::currentProductName());
}
