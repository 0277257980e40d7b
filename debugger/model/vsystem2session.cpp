// Requests that act on the whole job: signal dispositions, the first
// queries after process creation, pausing everything, the hidden masters
// and the thread filter.

#include "debugger/model/vsystem2.h"

#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/model/action.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "protocol/commands/command.h"

void VSystem2::signalDispositionsChanged()
{
    MorvaneTool *tool = MorvaneTool::current();
    KyrConfig *config = KyrConfig::instance();
    if (!tool || !tool->isDebugger() || !config)
        return;
    sendSignalDispositions(config->signalDispositions());
}

void VSystem2::sendSignalDispositions(const QMap<QString, QString> &dispositions)
{
    QStringList entries;
    for (auto it = dispositions.constBegin(); it != dispositions.constEnd(); ++it) {
        m_explicitDispositionSignals.removeAll(it.key());
        entries << it.key() + QLatin1Char(' ') + it.value();
    }
    for (const QString &name : qAsConst(m_explicitDispositionSignals))
        entries << name + QStringLiteral(" default");
    m_explicitDispositionSignals = dispositions.keys();

    Command command(QStringLiteral("set signal dispositions"), QStringLiteral("debugger"));
    command.setArgument(QStringLiteral("dispositions"), entries);
    command.setBroadcast(true);
    broadcastCommand(&command);
}

void VSystem2::getEntryPoint()
{
    if (instance() != this)
        return;
    VProcess *first = vprocessAt(0);
    if (!first)
        return;
    auto *action = new Action;
    connect(action, &Action::newResponse, this, &VSystem2::entryPointFound);
    Command command(QStringLiteral("get main position"), QStringLiteral("debugger"), action);
    command.setResponseRequired(true);
    command.setProcess(first->rank());
    sendCommand(&command);
}

void VSystem2::getFiles()
{
    if (instance() != this)
        return;
    for (VProcess *process : representativeProcesses())
        process->getFiles();
}

void VSystem2::pauseAll()
{
    if (shuttingDown())
        return;
    Command pause(QStringLiteral("pause"), QStringLiteral("debugger"));
    pause.setBroadcast(true);
    broadcastCommand(&pause);
}

namespace {

template <typename Step>
void forEachSessionDrivenHiddenMaster(Step step)
{
    for (VMaster *master : VMaster::hiddenSet()) {
        if (master->getDisposition() == 0)
            step(master);
    }
}

} // namespace

void VSystem2::pauseHiddenMasters()
{
    forEachSessionDrivenHiddenMaster([](VMaster *master) { master->pause(); });
}

void VSystem2::playHiddenMasters()
{
    forEachSessionDrivenHiddenMaster([](VMaster *master) { master->play(); });
}

void VSystem2::setThreadFilter(int mode)
{
    if (mode == m_threadFilter)
        return;
    Command command(QStringLiteral("threads hidden"), QStringLiteral("debugger"));
    command.setArgument(QStringLiteral("hidden"), mode);
    command.setProcesses(VProcess::allProcesses());
    sendCommand(&command);
    m_threadFilter = mode;
    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = group ? group->currentProcess() : nullptr;
    if (process && process->threadsResponse())
        process->getThreads(true);
}

ProcessSet VSystem2::focusProcesses() const
{
    if (ModelHooks::instance()->focusMode() != 0)
        return ProcessSet(currentProcessRank());
    VProcessGroup *group = VProcessGroup::current();
    return group ? group->processes() : ProcessSet();
}
