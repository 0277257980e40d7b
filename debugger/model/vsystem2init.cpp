// Master initialisation: the "init started" and "init succeeded" replies of
// the backend's masters, and the end of start-up once every expected
// process has reported.

#include "debugger/model/vsystem2.h"

#include "common/sourcelanguage.h"
#include "common/timinglog.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "protocol/replies/initstartedresponse.h"
#include "protocol/replies/initsucceededresponse.h"

bool VSystem2::hasDebuggerFeature(const QString &name) const
{
    return !m_debuggerFeaturesKnown || m_debuggerFeatures.contains(name);
}

void VSystem2::masterInitStarted(InitStartedResponse *response)
{
    emit initStarted(response);
}

void VSystem2::masterInit(InitSucceededResponse *response)
{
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
    if (response->hasDebuggerFeatures()) {
        m_debuggerFeatures = response->debuggerFeatures();
        m_debuggerFeaturesKnown = true;
    }
    if (!response->executable().isEmpty() && m_programName.isEmpty())
        m_programName = response->executable();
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
    const ProcessRankSet ranks = makeVProcesses(masters, !response->hasProcesses());
    if (late) {
        emit extraProcessesDone(ranks);
        return;
    }
    setStartupComplete(true);
    cancelStartupTimeout();
    emit allDone();
}
