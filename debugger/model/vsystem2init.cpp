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
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "protocol/replies/initstartedresponse.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/initsucceededresponse.h"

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
        writeToLog(QString(),
                   tr("Heterogeneous clusters using nodes with different byte-orders are not fully supported."));
    }
}

void VSystem2::masterInit(InitSucceededResponse *response)
{
    if (m_startupCancelled)
        return;
    if (m_connectedProcesses == 0 && usesDebuggerStarter()) {
        emit startupMessage(QString());
        finishEvent(QStringLiteral("mpirun init succeeded"));
    }
    if (TimingLog *timing = TimingLog::instance())
        timing->start(QStringLiteral("masterInit"));
    if (!response->architecture().isEmpty())
        m_nodeHardware = response->architecture();
    if (!response->os().isEmpty())
        m_nodeOs = response->os();
    if (response->language() != 0)
        m_entryPointLanguage = languageName(response->language());

    // A job that reports more processes than planned is taken as it is.
    const QList<InitProcessEntry> &entries = response->processEntries();
    m_connectedProcesses += entries.size();
    const int extra = qMax(0, m_connectedProcesses - m_expectedConnections);
    m_params.processCount += extra;
    m_expectedConnections += extra;
    noteNodeByteOrder(response->architecture());

    for (const InitProcessEntry &entry : entries) {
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
        master->setExecutable(entry.executable);
        m_initialisedMasters.append(master);
    }
    KyrConfig *config = KyrConfig::instance();
    if (config && !response->os().isEmpty())
        config->setNodeOs(response->os());
    if (response->hasDebuggerFeatures()) {
        m_debuggerFeatures = response->debuggerFeatures();
        m_debuggerFeaturesKnown = true;
    }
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
    if (!response->debugInfo())
        m_allDebugInfo = false;
    VProcess::setLanguage(response->language());

    emit processesReady(entries.size());
    emit initCompleted(response);
    if (m_connectedProcesses >= m_expectedConnections)
        masterAllDone(response);
    if (TimingLog *timing = TimingLog::instance())
        timing->finish(QStringLiteral("masterInit"));
}

void VSystem2::masterAllDone(InitSucceededResponse *response)
{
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
        return;
    }
    setStartupComplete(true);
    cancelStartupTimeout();
    if (!m_allDebugInfo)
        warnMissingDebugInfo();
    // Debuggers that connect from now on learn the job as it is; there is
    // no tree server to tell before the session was started.
    if (m_treeServerStarted && !isManualLaunch() && !launchConfig().manualLaunchModeEnabled())
        broadcastInit(false, true);
    updateAttachListRanks();
    emit allDone();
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
    MorvaneTool *tool = MorvaneTool::current();
    return tr("Process forked.\n\nTo prevent %1 stopping your program when it forks, uncheck Control->Default "
              "Breakpoints->Stop on fork.")
        .arg(tool ? tool->productName() : QString());
}
