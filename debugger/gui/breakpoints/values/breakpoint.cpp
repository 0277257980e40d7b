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
    m_addedTo.unite(set);
    m_failed.subtract(set);
}

void Breakpoint::removeProcesses(const ProcessSet &set)
{
    m_addedTo.subtract(set);
    emit scopeChanged();
}

void Breakpoint::markFailed(const ProcessSet &set)
{
    m_failed.unite(set);
    m_addedTo.subtract(set);
}

int Breakpoint::responsesReceived(int n)
{
    m_awaited = qMax(0, m_awaited - n);
    return m_awaited;
}

void Breakpoint::unlock()
{
    --m_lockCount;
    if (m_lockCount < 1 && m_pendingDelete)
        deleteLater();
}

void Breakpoint::release()
{
    m_pendingDelete = true;
    if (m_lockCount < 1)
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

QString Breakpoint::scopeText(bool withTerms) const
{
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    if (m_group)
        return link ? link->groupName(m_group) : QString();
    if (!m_process)
        return QString();
    const int rank = link ? link->processRank(m_process) : -1;
    auto word = [withTerms](int kind, const char *plain) {
        const QString term = withTerms && s_scopeTerm ? s_scopeTerm(kind) : QString();
        return term.isEmpty() ? QString::fromLatin1(plain) : term;
    };
    if (m_threadId != -1)
        return QStringLiteral("%1 %2.%3").arg(word(2, "thread")).arg(rank).arg(m_threadId);
    return QStringLiteral("%1 %2").arg(word(1, "process")).arg(rank);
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

void Breakpoint::addToProcesses(bool log)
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
        targets = link->groupProcesses(m_group).subtracted(m_addedTo).subtracted(finished);
    } else {
        const int rank = link->processRank(m_process);
        if (!finished.contains(rank) && !m_addedTo.contains(rank))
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
        m_addedTo.unite(targets);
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
        if (!m_addedTo.isEmpty())
            link->deleteInSet(m_addedTo, id());
        m_addedTo.clear();
        return;
    }
    const int rank = link->processRank(m_process);
    if (!m_addedTo.contains(rank))
        return;
    if (type() == WatchpointType)
        link->deleteInSet(ProcessSet(rank), id());
    else
        link->removeFromProcess(m_process, this);
    m_addedTo.remove(rank);
}

void Breakpoint::commitCondition()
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
    if (link && isAdded()) {
        if (type() == WatchpointType) {
            // A watch is set again, not edited.
            removeFromProcesses(false);
            addToProcesses(false);
        } else if (m_group) {
            link->setConditionInSet(m_addedTo, *this);
        } else if (m_process && m_addedTo.contains(link->processRank(m_process))) {
            link->setConditionInProcess(m_process, *this);
        }
    }
    emit conditionChanged();
}

void Breakpoint::setPinned(bool pinned, const QString &address, const QString &type)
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

void Breakpoint::setActualLocation(const QString &file, int line)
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
    addToProcesses(true);
}

void Breakpoint::removeFromModel()
{
    if (BreakpointModel::hasInstance())
        BreakpointModel::instance()->removeBreakpoint(this, true, true);
}

#include "moc_breakpoint.cpp"
