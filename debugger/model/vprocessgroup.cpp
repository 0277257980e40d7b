#include "debugger/model/vprocessgroup.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocesslistener.h"
#include "libs/util/pathstring.h"
#include "protocol/replies/stackresponse.h"

#include <QVector>

namespace {

const int groupKind = 10;
const int selectKind = 11;

QVector<VProcessGroup *> &groups()
{
    static QVector<VProcessGroup *> list;
    return list;
}

VProcessGroup *s_current = nullptr;

QString groupsTerm()
{
    return ModelHooks::instance()->groupsTerm();
}

QString processesTerm(const ProcessRankSet &ranks)
{
    return ModelHooks::instance()->processesTerm(ranks.size() > 1);
}

} // namespace

VProcessGroup::VProcessGroup(const QString &name, const QColor &color)
{
    groups().append(this);
    setName(name);
    m_color = color;
    if (groups().size() == 1)
        setCurrent(this);
    m_currentIndex = -1;
}

VProcessGroup::~VProcessGroup()
{
    for (Breakpoint *breakpoint : breakpoints()) {
        BreakpointModel::instance()->removeBreakpoint(breakpoint, true, true);
        // It may outlive the group until it is unlocked.
        breakpoint->setGroup(nullptr);
    }
    groups().removeAll(this);
    if (!groups().isEmpty())
        log(groupKind, tr("Delete %1 %2").arg(groupsTerm(), m_name));
    if (s_current == this) {
        s_current = nullptr;
        setCurrent(groups().isEmpty() ? nullptr : groups().first());
    }
}

int VProcessGroup::count()
{
    return groups().size();
}

VProcessGroup *VProcessGroup::at(int index)
{
    return index >= 0 && index < groups().size() ? groups().at(index) : nullptr;
}

int VProcessGroup::indexOf(const VProcessGroup *group)
{
    return groups().indexOf(const_cast<VProcessGroup *>(group));
}

VProcessGroup *VProcessGroup::find(const QString &name)
{
    for (VProcessGroup *group : groups()) {
        if (group->name() == name)
            return group;
    }
    return nullptr;
}

VProcessGroup *VProcessGroup::current()
{
    return s_current;
}

void VProcessGroup::setCurrent(VProcessGroup *group)
{
    VProcessGroup *previous = s_current;
    s_current = group;
    if (group && group != previous)
        group->log(selectKind, tr("Select %1 %2").arg(groupsTerm(), group->name()));
}

void VProcessGroup::deleteAll()
{
    while (!groups().isEmpty())
        delete groups().last();
}

QString VProcessGroup::uniqueName(const QString &executable)
{
    for (VProcessGroup *group : groups()) {
        if (group->executable() == executable)
            return group->name();
    }
    const QString base = PathString::fileNameOf(executable);
    const auto isFree = [](const QString &name) {
        VProcessGroup *named = find(name);
        return !named || named->executable().isNull();
    };
    if (isFree(base))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(base).arg(n);
        if (isFree(candidate))
            return candidate;
    }
}

VProcess *VProcessGroup::currentProcess() const
{
    return vprocessAt(m_currentIndex);
}

int VProcessGroup::currentProcessRank() const
{
    if (m_processes.isEmpty())
        return -6;
    VProcess *process = vprocessAt(m_currentIndex);
    return process ? process->rank() : -6;
}

bool VProcessGroup::containsProcess(const VProcess *process) const
{
    return process && m_processes.contains(process->rank());
}

int VProcessGroup::runningCount() const
{
    return VProcess::runningCount(m_processes);
}

int VProcessGroup::pausedCount() const
{
    return VProcess::pausedCount(m_processes);
}

int VProcessGroup::finishedCount() const
{
    return VProcess::finishedCount(m_processes);
}

void VProcessGroup::log(int kind, const QString &text) const
{
    ModelHooks::instance()->logEvent(kind, text, ProcessSet());
}

void VProcessGroup::addProcesses(const ProcessRankSet &ranks)
{
    if (this != allGroup() && !ranks.isEmpty()) {
        if (m_processes.isEmpty())
            log(groupKind, tr("Create %1 %2 with %3 %4")
                               .arg(groupsTerm(), m_name, processesTerm(ranks), ranks.toString()));
        else
            log(groupKind,
                tr("Add %3 %4 to %1 %2").arg(groupsTerm(), m_name, processesTerm(ranks), ranks.toString()));
    }
    m_processes.unite(ranks);
    // The new members get the group's breakpoints.
    for (Breakpoint *breakpoint : breakpoints())
        breakpoint->addToProcesses(true);
}

void VProcessGroup::removeProcesses(const ProcessRankSet &ranks)
{
    if (this == s_current && ranks.contains(currentProcessRank()))
        m_currentIndex = -1;
    for (Breakpoint *breakpoint : ranks.isEmpty() ? QList<Breakpoint *>() : breakpoints()) {
        VProcess::deleteBreakpoint(ranks, breakpoint->id());
        // Sent again should the ranks come back.
        breakpoint->removeProcesses(ranks);
    }
    if (!ranks.isEmpty())
        log(groupKind,
            tr("Remove %3 %4 from %1 %2").arg(groupsTerm(), m_name, processesTerm(ranks), ranks.toString()));
    m_processes.subtract(ranks);
}

void VProcessGroup::setName(const QString &name)
{
    const QString old = m_name;
    m_name = name;
    if (!old.isNull() && old != name)
        log(groupKind, tr("Rename %1 %2 to %3").arg(groupsTerm(), old, name));
}

void VProcessGroup::play()
{
    VProcess::playProcesses(m_processes, true);
    emit played(this);
}

void VProcessGroup::pause()
{
    VProcess::pauseProcesses(m_processes, false);
}

void VProcessGroup::step(Step kind, ExecuteThreadsStepType stepType)
{
    VProcessListener *listener = VProcess::listener();
    if (!listener)
        return;
    int depth = listener->getStackDepthOfCurrentFrame();
    if (depth == -1) {
        VProcess *process = VProcess::current();
        StackResponse *stack = process ? process->currentStack() : nullptr;
        if (!stack)
            return;
        depth = stack->frameVector().size() - process->currentFrame() - 1;
    }
    switch (kind) {
    case StepInto:
        VProcess::stepIntoProcesses(m_processes, stepType, depth);
        break;
    case StepOver:
        VProcess::stepOverProcesses(m_processes, stepType, depth);
        break;
    case StepOut:
        VProcess::stepOutProcesses(m_processes, depth);
        break;
    }
    emit played(this);
}

void VProcessGroup::stepinto(ExecuteThreadsStepType stepType)
{
    step(StepInto, stepType);
}

void VProcessGroup::stepover(ExecuteThreadsStepType stepType)
{
    step(StepOver, stepType);
}

void VProcessGroup::stepout()
{
    step(StepOut, 1);
}

void VProcessGroup::sendCommand(const QString &cmd)
{
    pause();
    VProcess::sendRawInput(m_processes, cmd, nullptr);
    emit played(this);
}

void VProcessGroup::sendToTarget(const QString &cmd)
{
    VProcess::sendToTargetProcesses(m_processes, cmd);
}

void VProcessGroup::sendSignal(int signum)
{
    VProcess::sendSignalToProcesses(m_processes, signum);
}

void VProcessGroup::setThreadMode(ThreadMode mode)
{
    VProcess::setThreadModeForProcesses(m_processes, mode);
}

void VProcessGroup::syncProcs()
{
    VProcess *process = currentProcess();
    if (!process)
        return;
    const int depth = process->currentFrameDepth();
    if (depth == -1)
        return;
    const ProcessRankSet paused = VProcess::pausedSubset(m_processes);
    VProcess::setDepthForProcesses(paused, depth);
    if (paused.size() < size())
        qWarning("%s", qPrintable(tr("Can't synchronize stack frames - not all the processes are paused.")));
}

QList<Breakpoint *> VProcessGroup::breakpoints() const
{
    if (!BreakpointModel::hasInstance())
        return {};
    return BreakpointModel::instance()->breakpointsOfGroup(this);
}

#include "moc_vprocessgroup.cpp"
