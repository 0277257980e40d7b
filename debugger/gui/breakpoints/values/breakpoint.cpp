#include "debugger/gui/breakpoints/values/breakpoint.h"

#include "common/timinglog.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/values/breakpointprocesslink.h"

Breakpoint::Breakpoint(QObject *parent)
    : QObject(parent)
{
}

Breakpoint::~Breakpoint() = default;

void Breakpoint::addAddedProcesses(const ProcessSet &set)
{
    m_added.unite(set);
    m_failed.subtract(set);
}

void Breakpoint::removeAddedProcesses(const ProcessSet &set)
{
    m_added.subtract(set);
    emit scopeChanged();
}

void Breakpoint::markFailed(const ProcessSet &set)
{
    m_failed.unite(set);
    m_added.subtract(set);
}

int Breakpoint::countAnswers(int n)
{
    m_awaited = qMax(0, m_awaited - n);
    return m_awaited;
}

void Breakpoint::release()
{
    --m_holds;
    if (m_holds < 1 && m_deleteAsked)
        deleteLater();
}

void Breakpoint::deleteWhenReleased()
{
    m_deleteAsked = true;
    if (m_holds < 1)
        deleteLater();
}

ProcessSet Breakpoint::scopeProcesses() const
{
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    if (!link)
        return ProcessSet();
    if (m_group)
        return link->groupProcesses(m_group);
    return m_process ? ProcessSet(link->processRank(m_process)) : ProcessSet();
}

void Breakpoint::logAction(bool adding) const
{
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    int kind = 0;
    QString text;
    switch (type()) {
    case WatchpointType:
        kind = adding ? 19 : 21;
        text = (adding ? tr("Add watchpoint for %1") : tr("Remove watchpoint for %1")).arg(expression());
        break;
    case TracepointType:
        kind = adding ? 16 : 18;
        text = adding ? tr("Add tracepoint for %1 \nVars: %2").arg(locationText(), variables().join(QLatin1String(", ")))
                      : tr("Remove tracepoint for %1").arg(locationText());
        break;
    default:
        kind = adding ? 14 : 15;
        text = (adding ? tr("Add breakpoint for %1") : tr("Remove breakpoint for %1")).arg(locationText());
        break;
    }
    link->logEvent(kind, text, scopeProcesses());
}

void Breakpoint::sendToProcesses(bool log)
{
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    if (!link || (!m_group && !m_process))
        return;
    TimingLog *timing = TimingLog::instance();
    if (timing)
        timing->start(QStringLiteral("breakpoint_send"));
    if (log)
        logAction(true);
    const ProcessSet finished = link->finishedProcesses();
    ProcessSet targets;
    if (m_group) {
        targets = link->groupProcesses(m_group).subtracted(m_added).subtracted(finished);
    } else {
        const int rank = link->processRank(m_process);
        if (!finished.contains(rank) && !m_added.contains(rank))
            targets.add(rank);
    }
    if (!targets.isEmpty()) {
        // The add event ends when the last answer is in.
        if (timing)
            timing->start(type() == WatchpointType ? QStringLiteral("watchpoint_add") : QStringLiteral("breakpoint_add"));
        m_awaited += targets.size();
        if (m_group || type() == WatchpointType)
            link->sendToSet(targets, this);
        else
            link->sendToProcess(m_process, this);
        m_added.unite(targets);
    }
    if (timing)
        timing->finish(QStringLiteral("breakpoint_send"));
}

void Breakpoint::removeFromProcesses(bool log)
{
    if (m_awaited > 0)
        qWarning("Removed a breakpoint with pending add request: %s:%d (id %d)", qPrintable(fileName()), line(), id());
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    if (!link || (!m_group && !m_process))
        return;
    if (log)
        logAction(false);
    if (m_group) {
        if (!m_added.isEmpty())
            link->deleteInSet(m_added, id());
        m_added.clear();
        return;
    }
    const int rank = link->processRank(m_process);
    if (!m_added.contains(rank))
        return;
    if (type() == WatchpointType)
        link->deleteInSet(ProcessSet(rank), id());
    else
        link->removeFromProcess(m_process, this);
    m_added.remove(rank);
}

void Breakpoint::acceptCondition()
{
    setCommittedCondition(condition());
}

void Breakpoint::revertCondition()
{
    if (condition() != committedCondition()) {
        requestCondition(committedCondition());
        return;
    }
    setCondition(QString());
    setCommittedCondition(QString());
    emit conditionChanged();
}

void Breakpoint::requestCondition(const QString &text)
{
    setCondition(text);
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    if (link && hasAddedProcesses()) {
        if (type() == WatchpointType) {
            // A watch is set again, not edited.
            removeFromProcesses(false);
            sendToProcesses(false);
        } else if (m_group) {
            link->setConditionInSet(m_added, *this);
        } else if (m_process && m_added.contains(link->processRank(m_process))) {
            link->setConditionInProcess(m_process, *this);
        }
    }
    emit conditionChanged();
}

void Breakpoint::setPinnedAddress(bool pinned, const QString &address, const QString &type)
{
    if (pinned && isPinned()) {
        const QString storedAddress = pinAddress();
        const QString storedType = pinType();
        setPinAddress(!storedAddress.isEmpty() && storedAddress != address ? tr("<multiple addresses>") : address);
        setPinType(!storedType.isEmpty() && storedType != type ? tr("<multiple types>") : type);
    } else if (pinned) {
        setPinAddress(address);
        setPinType(type);
    }
    setPinned(pinned);
}

void Breakpoint::setResolvedLocation(const QString &file, int line)
{
    if (file == fileName() && line == m_actualLine)
        return;
    setFileName(file);
    if (this->line() <= 0)
        setLine(line);
    m_actualLine = line;
    emit locationChanged();
}

void Breakpoint::setResolvedFunction(const QString &function)
{
    if (function == m_resolvedFunction)
        return;
    m_resolvedFunction = function;
    emit locationChanged();
}

void Breakpoint::retryAsPending()
{
    m_failed.clear();
    setPending(true);
    sendToProcesses(true);
}

void Breakpoint::removeFromModel()
{
    if (BreakpointModel::hasInstance())
        BreakpointModel::instance()->removeBreakpoint(this, true, true);
}

#include "moc_breakpoint.cpp"
