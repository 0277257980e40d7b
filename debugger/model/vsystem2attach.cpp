// What every debugger of the session is told when it joins: the "init"
// broadcast, the attach list that feeds it, the debugger starter for
// processes without a debugger, and the tree server's connection holds.

#include "debugger/model/vsystem2.h"

#include "common/envswitches.h"
#include "common/timinglog.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/launchcontext.h"
#include "debugger/model/lsystem2.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/vmaster.h"
#include "portal/portal.h"
#include "protocol/commands/command.h"

#include <QDomDocument>

#include <unistd.h>

namespace {

QString yesNoWord(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

bool interactiveRun()
{
    ArgParser *parser = ArgParser::instance();
    return !ModelHooks::instance()->isOffline() && (!parser || parser->isInteractive());
}

// The far side expands the configured core path; every ":" separates two
// files, empty names included.
QStringList coreFiles(KyrConfig *config)
{
    return config->coreFile(true).split(QLatin1Char(':'));
}

void broadcastTreeServerFlag(VSystem2 *system, const QString &name, const QString &flag, bool on)
{
    QDomDocument document;
    QDomElement command = document.createElement(QStringLiteral("command"));
    command.setAttribute(QStringLiteral("target"), QStringLiteral("treeserver"));
    command.setAttribute(QStringLiteral("name"), name);
    command.setAttribute(flag, yesNoWord(on));
    command.setAttribute(QStringLiteral("nodes"), QStringLiteral("*"));
    document.appendChild(command);
    system->broadcastMessage(document.toString(1));
}

} // namespace

void VSystem2::addInitTarget(Command &command, bool manual) const
{
    if (envSwitchEnabled("NO_INIT_TARGET") || manual || mpiVersionInfo().skipsTargetInit())
        return;
    QString target = m_targetName;
    if (isAttachMode() && !m_attachList.isEmpty() && !m_attachList.first().executable().isEmpty()) {
        if (Portal *portal = Portal::instance()) {
            const RemoteFileInfo info = portal->getFileInfo(m_attachList.first().executable());
            if (info.exists)
                target = info.filePath;
        }
    }
    command.setArgument(QStringLiteral("target"), target);
}

// "host,address,... pid [rank]"
QString VSystem2::attachText(const ProcTableEntry &entry) const
{
    QString text = entry.host();
    for (const QHostAddress &address : entry.addresses())
        text += QLatin1Char(',') + address.toString();
    text += QLatin1Char(' ') + QString::number(entry.pid());
    const int rank = m_attachRanks.value(qMakePair(entry.host(), entry.pid()), entry.index());
    if (rank != -6)
        text += QLatin1Char(' ') + QString::number(rank);
    return text;
}

void VSystem2::broadcastInit(bool firstProcess, bool manualLaunch)
{
    KyrConfig *config = KyrConfig::instance();
    const bool manual = isManualLaunch() || launchConfig().manualLaunchModeEnabled() || manualLaunch;
    Command command(QStringLiteral("init"), QStringLiteral("treeserver"));
    addInitTarget(command, manual);
    if (!(firstProcess && isDebugStarterProcess()))
        command.setArgument(QStringLiteral("openmp"), yesNoWord(m_params.openMpThreads >= 1));
    command.setArgument(QStringLiteral("use pseudo tty"),
                        manual ? QStringLiteral("auto") : yesNoWord(interactiveRun() || ::isatty(STDOUT_FILENO)));
    if (!manualLaunch) {
        if (!m_safeReturnAddress.isEmpty())
            command.setArgument(QStringLiteral("safe return address"), m_safeReturnAddress);
        if (config && config->launchConfig().coreModeEnabled())
            command.setArgument(QStringLiteral("core"), coreFiles(config));
        QString sysRoot = envString(envSwitchName("SET_SYSROOT"));
        if (sysRoot.isEmpty() && config)
            sysRoot = config->systemRoot();
        if (!sysRoot.isEmpty())
            command.setArgument(QStringLiteral("sys root"), sysRoot);
    }
    if (!m_attachList.isEmpty() && !manual) {
        QStringList attach;
        for (const ProcTableEntry &entry : qAsConst(m_attachList))
            attach << attachText(entry);
        command.setArgument(QStringLiteral("attach"), attach);
    }
    const Maybe<QString> commWorld = m_launchContext->getCommWorldStr();
    if (!commWorld.isValid())
        return;
    command.setArgument(QStringLiteral("MPI_COMM_WORLD"), commWorld.value());
    command.setArgument(QStringLiteral("can get rank"), yesNoWord(!isAttachMode()));
    if (hasConfiguredTarget() || (!firstProcess && isDebugStarterProcess())) {
        command.setArgument(QStringLiteral("job size"), uint(expectedProcessCount()));
        const QString uda = m_launchSystem->getUdaPluginLibrary().valueOr(QString());
        if (!uda.isEmpty())
            command.setArgument(QStringLiteral("uda plugin library"), uda);
    }
    command.setArgument(QStringLiteral("hidden"), uint(m_threadFilter));
    command.setArguments(m_launchSystem
                             ->getBroadcastInitParameters(firstProcess, manual, m_params, m_extraTargetEnvironment)
                             .valueOr(QVariantMap()));
    command.setArgument(QStringLiteral("silent"), config && config->isSilent());
    command.setArgument(QStringLiteral("use findarch"), config && config->launchConfig().useFindArch());
    command.setBroadcast(true);
    command.setResponseRequired(false);
    broadcastCommand(&command);
}

void VSystem2::setAttachList(AttachList list, bool needBroadcastInit)
{
    // Only an empty job grows: to one process when the list is not just
    // the extra process of a debugger starter.
    const int extra = usesDebuggerStarter() ? 1 : 0;
    const int wanted = list.size() != extra ? 1 : 0;
    const int growth = qMax(0, wanted - m_params.processCount);
    m_params.processCount += growth;
    m_expectedConnections += growth;

    m_attachList = list;
    m_attachRanks.clear();
    for (const ProcTableEntry &entry : qAsConst(m_attachList)) {
        if (entry.index() != -6)
            m_attachRanks.insert(qMakePair(entry.host(), entry.pid()), entry.index());
    }
    if (m_launchSystem->needToResolveHostNames().valueOr(false)) {
        const QString event = QStringLiteral("setAttachList: resolve host names");
        TimingLog *timing = TimingLog::instance();
        if (timing)
            timing->start(event);
        m_attachList = m_launchSystem->resolveHostNames(m_attachList).valueOr(m_attachList);
        if (timing)
            timing->finish(event);
    }
    if (needBroadcastInit)
        broadcastInit(false, false);
}

void VSystem2::beginDebuggerStarter(AttachList list)
{
    setAttachList(list, false);
    QSet<QPair<QString, int>> debugged;
    for (const QPointer<VMaster> &master : qAsConst(m_mastersByPath)) {
        if (!master)
            continue;
        for (const QString &name : master->names())
            debugged.insert(qMakePair(name, master->pid()));
    }
    AttachList remaining;
    for (const ProcTableEntry &entry : qAsConst(m_attachList)) {
        if (!debugged.contains(qMakePair(entry.host(), entry.pid())))
            remaining.append(entry);
    }
    m_attachList = remaining;
    if (m_attachList.isEmpty())
        return;
    broadcastInit(false, false);
    m_launchSystem->startDebuggerStarter(m_attachList, m_hostsWithDebuggers);
}

void VSystem2::setHoldConnections(bool hold)
{
    broadcastTreeServerFlag(this, QStringLiteral("hold connections"), QStringLiteral("hold"), hold);
}

void VSystem2::setAcceptConnections(bool accept)
{
    broadcastTreeServerFlag(this, QStringLiteral("accept connections"), QStringLiteral("accept"), accept);
}
