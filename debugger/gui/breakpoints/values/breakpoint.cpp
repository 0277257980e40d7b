/*
 * Keeps a breakpoint's record in step with the processes that hold it. The scope is a group or a
 * process, perhaps narrowed to a thread; addToProcesses turns it into the ranks still to be sent
 * to, and removeFromProcesses undoes that. Both rely on m_addedTo, which is filled on sending and
 * corrected by markFailed. The setters store a value first, then pass it on through the process
 * link where the breakpoint is in place, and finally emit their signal.
 */
#include "debugger/gui/breakpoints/values/breakpoint.h"

#include "common/timinglog.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/values/breakpointprocesslink.h"

Breakpoint::Breakpoint(QObject *parent)
    : QObject(parent)
{
    connectChanged();
}

Breakpoint::Breakpoint(const QString &file, int line, const QString &function, const QString &condition, int type)
    : SimpleBreakpoint(file, line, function, condition, type)
{
    connectChanged();
    scopeFromFocus();
}

Breakpoint::~Breakpoint()
{
    // Emitted while the Breakpoint members still exist; QObject's own destroyed signal comes only
    // after they are gone.
    emit destroying();
}

void Breakpoint::connectChanged()
{
    // Listeners can follow changed alone for these six. placeChanged is not forwarded, so an edit
    // that emits only that signal does not emit changed.
    connect(this, &Breakpoint::conditionChanged, this, &Breakpoint::changed);
    connect(this, &Breakpoint::scopeChanged, this, &Breakpoint::changed);
    connect(this, &Breakpoint::locationChanged, this, &Breakpoint::changed);
    connect(this, &Breakpoint::toggled, this, &Breakpoint::changed);
    connect(this, &Breakpoint::variablesChanged, this, &Breakpoint::changed);
    connect(this, &Breakpoint::hitcountLimitChanged, this, &Breakpoint::changed);
}

QString Breakpoint::function() const
{
    const QString own = SimpleBreakpoint::function();
    return own.isEmpty() ? m_resolvedFunction : own;
}

bool Breakpoint::isAddressBreakpoint() const
{
    // Tests the record's own field, not function(), which may return a name the backend resolved.
    return SimpleBreakpoint::function().startsWith(QLatin1String("*0x"));
}

void Breakpoint::setGroup(VProcessGroup *group)
{
    m_group = group;
    m_process = nullptr;
    m_threadId = -1;
    // A breakpoint not yet in place anywhere only takes the new scope and is not sent. For one in
    // place, addToProcesses picks out the ranks that do not hold it yet.
    if (isAdded())
        addToProcesses(true);
    emit scopeChanged();
}

void Breakpoint::setProcess(VProcess *process)
{
    m_process = process;
    m_group = nullptr;
    m_threadId = -1;
    if (isAdded())
        addToProcesses(true);
    emit scopeChanged();
}

bool Breakpoint::appliesToProcess(const VProcess *process) const
{
    if (!process)
        return false;
    // The direct match needs no process link and ignores the thread, so a thread-scoped breakpoint
    // applies to its whole process.
    if (m_process == process)
        return true;
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    return m_group && link && link->groupProcesses(m_group).contains(link->processRank(process));
}

void Breakpoint::addAddedProcesses(const ProcessSet &set)
{
    // Moves the ranks from refused to added; markFailed does the reverse, so after either call
    // none of them is in both sets.
    m_addedTo.unite(set);
    m_failed.subtract(set);
}

void Breakpoint::removeProcesses(const ProcessSet &set)
{
    // Bookkeeping only: no delete request is sent to the processes.
    m_addedTo.subtract(set);
    emit scopeChanged();
}

void Breakpoint::markFailed(const ProcessSet &set)
{
    m_failed.unite(set);
    m_addedTo.subtract(set);
}

void Breakpoint::mapRanks(const QMap<int, int> &oldToNew)
{
    m_addedTo.remapRanks(oldToNew);
    m_failed.remapRanks(oldToNew);
}

int Breakpoint::responsesReceived(int n)
{
    // Never falls below zero: with 2 awaited, 3 answers leave 0, so surplus answers cannot distort
    // a later count.
    m_awaited = qMax(0, m_awaited - n);
    return m_awaited;
}

void Breakpoint::unlock()
{
    --m_lockCount;
    // After two locks and a release, the first unlock leaves the count at 1 and the second
    // deletes. deleteLater waits for the event loop, so the calling code can still finish with the
    // object.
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
    // Falls back to the plain word when terms are not wanted, no function is installed or it gives
    // an empty text. Rank 3 with thread id 7 then reads "thread 3.7".
    auto word = [withTerms](int kind, const char *plain) {
        const QString term = withTerms && s_scopeTerm ? s_scopeTerm(kind) : QString();
        return term.isEmpty() ? QString::fromLatin1(plain) : term;
    };
    if (m_threadId != -1)
        return QStringLiteral("%1 %2.%3").arg(word(2, "thread")).arg(rank).arg(m_threadId);
    return QStringLiteral("%1 %2").arg(word(1, "process")).arg(rank);
}

QString Breakpoint::processText() const
{
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    if (m_group)
        return link ? link->groupName(m_group) : QString();
    if (!m_process)
        return QString();
    const QString term = s_scopeTerm ? s_scopeTerm(1) : QString();
    return tr("%1 %2")
        .arg(term.isEmpty() ? tr("process") : term)
        .arg(link ? link->processRank(m_process) : -1);
}

QString Breakpoint::threadText() const
{
    if (m_threadId != -1) {
        const QString term = s_scopeTerm ? s_scopeTerm(2) : QString();
        return tr("%1 %2").arg(term.isEmpty() ? tr("thread") : term).arg(m_threadId);
    }
    if (m_group || m_process)
        return tr("all");
    return QString();
}

QString Breakpoint::expressionText() const
{
    if (!isPinned())
        return condition();
    // A pinned "x" of type int at 0x7ffe10 reads "*(int)0x7ffe10 (was x)".
    return QStringLiteral("*(") + pinType() + QStringLiteral(")") + pinAddress() + tr(" (was %1)").arg(condition());
}

void Breakpoint::logAction(bool adding) const
{
    // The link is used below without a null check: addToProcesses and removeFromProcesses return
    // before calling this when there is none.
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    int kind = 0;
    QString text;
    switch (type()) {
    case WatchpointType:
        kind = adding ? 19 : 21;
        text = (adding ? tr("Add watchpoint for %1") : tr("Remove watchpoint for %1")).arg(expression());
        break;
    case TracepointType:
        if (adding) {
            link->logTracepointEvent(
                16, tr("Add tracepoint for %1 \nVars: %2").arg(locationText(), variables().join(QLatin1String(", "))),
                scopeProcesses(), *this);
            return;
        }
        kind = 18;
        text = tr("Remove tracepoint for %1").arg(locationText());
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
    if (!isEnabled() || !link || (!m_group && !m_process))
        return;
    TimingLog *timing = TimingLog::instance();
    if (timing)
        timing->start(QStringLiteral("breakpoint_send"));
    if (log)
        logAction(true);
    const ProcessSet finished = link->finishedProcesses();
    ProcessSet targets;
    if (m_group) {
        // With a group of 0-7, 0 and 1 already added and 7 finished, the targets are 2-6. Earlier
        // refusals are not consulted, so a process that refused is asked again.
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
        // One answer is awaited per target, so 5 targets raise the count by 5, on top of any still
        // outstanding from an earlier send.
        m_awaited += targets.size();
        // Watchpoints go out as a set even for a single process, and removeFromProcesses deletes
        // them the same way.
        if (m_group || type() == WatchpointType)
            link->sendToSet(targets, this);
        else
            link->sendToProcess(m_process, this);
        // Counted as added before the answers are in, so a second call does not send twice; a
        // refusal must take the rank out again through markFailed.
        m_addedTo.unite(targets);
    }
    if (timing)
        timing->finish(QStringLiteral("breakpoint_send"));
}

void Breakpoint::removeFromProcesses(bool log)
{
    // Only a warning: the removal goes on and the awaited count is left as it is.
    if (m_awaited > 0)
        qWarning("Removed a breakpoint with pending add request: %s:%d (id %d)", qPrintable(fileName()), line(), id());
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    if (!link || (!m_group && !m_process))
        return;
    if (log)
        logAction(false);
    if (m_group) {
        // Deletes wherever the breakpoint is held, not just in the group's present members, so a
        // process that has since left the group is covered.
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
    // With "i > 3" confirmed and "i > 5" requested, setCondition asks the processes for "i > 3"
    // again.
    if (condition() != committedCondition()) {
        setCondition(committedCondition());
        return;
    }
    // The base class setter only changes the record, so nothing is sent to the processes here.
    SimpleBreakpoint::setCondition(QString());
    setCommittedCondition(QString());
    emit conditionChanged();
}

void Breakpoint::setCondition(const QString &text)
{
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    // Logged before the new text is stored, because the message still needs the old condition.
    if (type() == WatchpointType && link)
        link->logEvent(20, tr("Edit watchpoint: changed condition for %1 to %2").arg(condition(), text),
                       scopeProcesses());
    SimpleBreakpoint::setCondition(text);
    if (type() == WatchpointType)
        setExpression(text);
    if (link && isAdded()) {
        if (type() == WatchpointType) {
            // A watch is set again, not edited.
            removeFromProcesses(false);
            // The removal has to come first, since addToProcesses skips ranks in m_addedTo.
            // Neither step is logged, as the edit already was.
            addToProcesses(false);
        } else if (m_group) {
            link->setConditionInSet(m_addedTo, *this);
        } else if (m_process && m_addedTo.contains(link->processRank(m_process))) {
            link->setConditionInProcess(m_process, *this);
        }
    }
    emit conditionChanged();
}

void Breakpoint::setEnabled(bool on)
{
    if (on == isEnabled())
        return;
    // Stored before the send: addToProcesses returns at once while the breakpoint is disabled.
    SimpleBreakpoint::setEnabled(on);
    if (on)
        addToProcesses(true);
    else if (isAdded())
        removeFromProcesses(true);
    emit toggled(on);
}

void Breakpoint::setHitCountLimits(int startAfter, int triggerEvery, int stopAfter)
{
    // The link is handed this object rather than the numbers, so the record must hold the new
    // limits before the call.
    SimpleBreakpoint::setHitCountLimits(startAfter, triggerEvery, stopAfter);
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    if (link && isAdded())
        link->setHitCountLimitsInSet(m_addedTo, *this);
    emit hitcountLimitChanged();
}

void Breakpoint::setVariables(const QStringList &variables)
{
    SimpleBreakpoint::setVariables(variables);
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    if (link && isAdded()) {
        link->setVariablesInSet(m_addedTo, *this);
    }
    emit variablesChanged();
    if (link && isAdded() && type() == TracepointType)
        link->logTracepointEvent(
            17, tr("Edit tracepoint for %1 \nVars: %2").arg(locationText(), variables.join(QLatin1String(", "))),
            scopeProcesses(), *this);
}

void Breakpoint::setPinned(bool pinned, const QString &address, const QString &type)
{
    // Each report after the first is compared with the stored texts. If 0x10 is followed by 0x20,
    // the address becomes "<multiple addresses>", and a third report of 0x10 differs from that
    // text and leaves it so.
    if (pinned && isPinned()) {
        const QString storedAddress = pinAddress();
        const QString storedType = pinType();
        setPinAddress(!storedAddress.isEmpty() && storedAddress != address ? tr("<multiple addresses>") : address);
        setPinType(!storedType.isEmpty() && storedType != type ? tr("<multiple types>") : type);
    } else if (pinned) {
        // The first report overwrites texts left from an earlier pinning, since unpinning keeps
        // them.
        setPinAddress(address);
        setPinType(type);
    }
    // Set last, because the test above uses the old flag to tell a first report from a later one.
    setPinned(pinned);
    emit changed();
}

void Breakpoint::setActualLocation(const QString &file, int line)
{
    if (file == fileName() && line == m_actualLine)
        return;
    setFileName(file);
    // A requested line is kept: asked for 10 and placed at 12, line() stays 10 and actualLine()
    // gives 12. A breakpoint without a line, such as one on a function, takes 12 for both.
    if (this->line() <= 0)
        setLine(line);
    m_actualLine = line;
    emit locationChanged();
}

void Breakpoint::setResolvedFunction(const QString &function)
{
    // Processes that report the same function again cause no further locationChanged.
    if (function == m_resolvedFunction)
        return;
    m_resolvedFunction = function;
    emit locationChanged();
}

void Breakpoint::retryAsPending()
{
    m_failed.clear();
    // The pending flag must be set before the send, which passes on this object. Processes that
    // refused were taken out of m_addedTo by markFailed, so they are among the targets again.
    setPending(true);
    addToProcesses(true);
}

void Breakpoint::removeFromModel()
{
    // Without a model nothing happens: the breakpoint is neither taken out of its processes nor
    // deleted.
    if (BreakpointModel::hasInstance())
        BreakpointModel::instance()->removeBreakpoint(this, true, true);
}

#include "moc_breakpoint.cpp"
