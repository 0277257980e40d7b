#include "debugger/gui/breakpoints/values/breakpointmodel.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "libs/util/pathstring.h"

namespace {
BreakpointModel *g_breakpointModel = nullptr;
}

BreakpointModel::BreakpointModel(QObject *parent)
    : QObject(parent), Saveable(QStringLiteral("Breakpoints"), 1, true)
{
    g_breakpointModel = this;
}

BreakpointModel::~BreakpointModel()
{
    if (g_breakpointModel == this)
        g_breakpointModel = nullptr;
}

bool BreakpointModel::hasInstance()
{
    return g_breakpointModel != nullptr;
}

BreakpointModel *BreakpointModel::instance()
{
    return g_breakpointModel;
}

void BreakpointModel::addBreakpoint(Breakpoint *breakpoint)
{
    if (!breakpoint || m_breakpoints.contains(breakpoint))
        return;
    breakpoint->setParent(this);
    m_breakpoints.append(breakpoint);
    connect(breakpoint, &QObject::destroyed, this, [this, breakpoint] { m_breakpoints.removeAll(breakpoint); });
    emit breakpointAdded(breakpoint);
}

Breakpoint *BreakpointModel::addOrEnable(Breakpoint *breakpoint)
{
    if (!breakpoint)
        return nullptr;
    if (m_breakpoints.contains(breakpoint))
        return breakpoint;
    if (!breakpoint->isValid()) {
        delete breakpoint;
        return nullptr;
    }
    for (Breakpoint *held : qAsConst(m_breakpoints)) {
        if (held->isSameAs(breakpoint)) {
            delete breakpoint;
            if (!held->isEnabled()) {
                // Enabled again, it must also be in place where it is not.
                held->setEnabled(true);
                held->addToProcesses(true);
            }
            return held;
        }
    }
    addBreakpoint(breakpoint);
    if (breakpoint->isEnabled())
        breakpoint->addToProcesses(true);
    return breakpoint;
}

Breakpoint *BreakpointModel::breakpointById(int id) const
{
    for (Breakpoint *breakpoint : m_breakpoints) {
        if (breakpoint->id() == id)
            return breakpoint;
    }
    return nullptr;
}

QList<Breakpoint *> BreakpointModel::breakpoints() const
{
    return m_breakpoints;
}

QList<Breakpoint *> BreakpointModel::breakpointsAt(const QString &path, int line, int kind) const
{
    QList<Breakpoint *> found;
    for (Breakpoint *breakpoint : breakpointsForFile(path)) {
        if ((line < 0 || breakpoint->line() == line) && (kind == 3 || breakpoint->type() == kind))
            found.append(breakpoint);
    }
    return found;
}

QList<Breakpoint *> BreakpointModel::breakpointsForFile(const QString &path) const
{
    QList<Breakpoint *> found;
    for (Breakpoint *breakpoint : m_breakpoints) {
        if (PathString::fileNamesEqual(breakpoint->fileName(), path))
            found.append(breakpoint);
    }
    return found;
}

QList<Breakpoint *> BreakpointModel::breakpointsOfGroup(const VProcessGroup *group) const
{
    QList<Breakpoint *> found;
    for (Breakpoint *breakpoint : m_breakpoints) {
        if (group && breakpoint->group() == group)
            found.append(breakpoint);
    }
    return found;
}

QList<Breakpoint *> BreakpointModel::breakpointsOfProcess(const VProcess *process) const
{
    QList<Breakpoint *> found;
    for (Breakpoint *breakpoint : m_breakpoints) {
        if (process && breakpoint->process() == process)
            found.append(breakpoint);
    }
    return found;
}

QList<Breakpoint *> BreakpointModel::breakpointsOfThread(const VProcess *process, int threadId) const
{
    QList<Breakpoint *> found;
    for (Breakpoint *breakpoint : breakpointsOfProcess(process)) {
        if (breakpoint->thread() == threadId)
            found.append(breakpoint);
    }
    return found;
}

void BreakpointModel::removeBreakpoint(Breakpoint *breakpoint, bool removeFromProcesses, bool deleteIt)
{
    if (!breakpoint || !m_breakpoints.contains(breakpoint))
        return;
    if (removeFromProcesses)
        breakpoint->removeFromProcesses(false);
    m_breakpoints.removeAll(breakpoint);
    emit breakpointRemoved(breakpoint);
    if (deleteIt)
        breakpoint->release();
}

void BreakpointModel::clear(bool removeFromProcesses, bool deleteThem, int kind)
{
    const QList<Breakpoint *> held = m_breakpoints;
    for (Breakpoint *breakpoint : held)
        if (kind == 3 || breakpoint->type() == kind)
            removeBreakpoint(breakpoint, removeFromProcesses, deleteThem);
}

#include "moc_breakpointmodel.cpp"
