/*
 * Answers the questions of the breakpoint values about groups, ranks and running processes, and
 * passes their requests on to the process model. Requests for a ProcessSet go to static functions
 * of VProcess that take the whole set, requests for a single VProcess go to that object. The link
 * keeps no state, so one shared object is enough once installForModel has put it in place; the
 * pause question and the log entries go through ModelHooks.
 */
#include "debugger/model/modelbreakpointlink.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/model/modelhooks.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

ProcessSet ModelBreakpointLink::groupProcesses(const VProcessGroup *group) const
{
    return group ? group->processes() : ProcessSet();
}

int ModelBreakpointLink::processRank(const VProcess *process) const
{
    // Without a process the rank is -1, which cannot be mistaken for rank 0.
    return process ? process->rank() : -1;
}

QString ModelBreakpointLink::groupName(const VProcessGroup *group) const
{
    return group ? group->name() : QString();
}

ProcessSet ModelBreakpointLink::finishedProcesses() const
{
    return VProcess::finishedProcesses();
}

void ModelBreakpointLink::sendToSet(const ProcessSet &set, Breakpoint *breakpoint)
{
    // Only watchpoints have a route of their own here; tracepoints go along with breakpoints,
    // whereas sendToProcess below singles out tracepoints.
    if (breakpoint->type() == SimpleBreakpoint::WatchpointType)
        VProcess::sendWatchpoint(set, breakpoint);
    else
        VProcess::sendBreakpoint(set, breakpoint);
}

void ModelBreakpointLink::sendToProcess(VProcess *process, Breakpoint *breakpoint)
{
    if (breakpoint->type() == SimpleBreakpoint::TracepointType)
        process->addTracepoint(breakpoint);
    else
        process->addBreakpoint(breakpoint);
}

void ModelBreakpointLink::deleteInSet(const ProcessSet &set, int id)
{
    VProcess::deleteBreakpoint(set, id);
}

void ModelBreakpointLink::removeFromProcess(VProcess *process, Breakpoint *breakpoint)
{
    process->removeBreakpoint(breakpoint);
}

void ModelBreakpointLink::setConditionInSet(const ProcessSet &set, const Breakpoint &breakpoint)
{
    VProcess::setCondition(set, breakpoint.id(), breakpoint.fileName(), breakpoint.line(), breakpoint.condition());
}

void ModelBreakpointLink::setConditionInProcess(VProcess *process, const Breakpoint &breakpoint)
{
    // A process whose master() yields nothing is passed over without a word to the caller.
    if (process->master())
        process->setCondition(breakpoint.id(), breakpoint.fileName(), breakpoint.line(), breakpoint.condition());
}

void ModelBreakpointLink::setHitCountLimitsInSet(const ProcessSet &set, const Breakpoint &breakpoint)
{
    VProcess::setHitCountLimits(set, breakpoint.id(), breakpoint.startAfter(), breakpoint.triggerEvery(),
                                breakpoint.stopAfter());
}

void ModelBreakpointLink::setVariablesInSet(const ProcessSet &set, const Breakpoint &breakpoint)
{
    VProcess::setVariables(set, breakpoint.id(), breakpoint.variables());
}

VProcessGroup *ModelBreakpointLink::allGroup() const
{
    return VProcessGroup::allGroup();
}

ProcessSet ModelBreakpointLink::runningProcesses(const ProcessSet &set) const
{
    return VProcess::runningProcesses().intersected(set);
}

void ModelBreakpointLink::askToPause(const ProcessSet &running, int type)
{
    // The macro only marks the words for translation; they are looked up at run time in the
    // context Breakpoint, which must be the same in both places.
    static const char *const kinds[] = {QT_TRANSLATE_NOOP("Breakpoint", "Breakpoint"),
                                        QT_TRANSLATE_NOOP("Breakpoint", "Watchpoint"),
                                        QT_TRANSLATE_NOOP("Breakpoint", "Tracepoint")};
    static const char *const words[] = {QT_TRANSLATE_NOOP("Breakpoint", "breakpoint"),
                                        QT_TRANSLATE_NOOP("Breakpoint", "watchpoint"),
                                        QT_TRANSLATE_NOOP("Breakpoint", "tracepoint")};
    // Keeps the index inside the tables: -1 becomes 0 (breakpoint) and 7 becomes 2 (tracepoint).
    const int kind = qBound(0, type, 2);
    ModelHooks *hooks = ModelHooks::instance();
    // The two values of the message go into one arg call, so a percent sign in the process text is
    // not taken for a placeholder.
    QMessageBox box(QMessageBox::Warning,
                    QCoreApplication::translate("Breakpoint", "Add %1").arg(QCoreApplication::translate("Breakpoint", kinds[kind])),
                    QCoreApplication::translate("Breakpoint", "%1 must be paused before the %2 can be added.")
                        .arg(hooks->describeProcessSet(running, 80), QCoreApplication::translate("Breakpoint", words[kind])),
                    QMessageBox::NoButton, hooks->mainWindow());
    QPushButton *pause = box.addButton(QCoreApplication::translate("Breakpoint", "Pause"), QMessageBox::DestructiveRole);
    pause->setIcon(QApplication::style()->standardIcon(QStyle::SP_MediaPause));
    box.addButton(QMessageBox::Ignore);
    box.exec();
    // Compared by button, since a custom button has no standard result code; closing the box in
    // another way does nothing. The set is the one given at the call, not a fresh look after the
    // wait.
    if (box.clickedButton() == pause)
        VProcess::pauseProcesses(running, false);
}

void ModelBreakpointLink::logEvent(int kind, const QString &text, const ProcessSet &ranks)
{
    ModelHooks::instance()->logEvent(kind, text, ranks);
}

void ModelBreakpointLink::logTracepointEvent(int kind, const QString &text, const ProcessSet &ranks,
                                             const Breakpoint &tracepoint)
{
    ModelHooks::instance()->logTracepointEvent(kind, text, ranks, tracepoint.function(), tracepoint.fileName(),
                                               tracepoint.line(), tracepoint.id());
}

void ModelBreakpointLink::installForModel()
{
    // A local static lives until the program ends, so the installed pointer stays valid, and
    // calling this again installs the same object.
    static ModelBreakpointLink link;
    BreakpointProcessLink::install(&link);
}
