/*
 * Owns the session's breakpoints and answers lookups by id, kind, place and scope. A list keeps
 * them in insertion order; a map by id and two hashes by line and by place speed up searches.
 * Inserting connects a breakpoint's signals, which the notify slots pass on with the breakpoint as
 * argument, while a change of place marks the hashes stale. A lookup by place gets candidates from
 * candidatesAt, which rebuilds stale hashes first, and then compares the full paths. Removal
 * undoes these steps before the breakpoint is released or handed back.
 */
#include "debugger/gui/breakpoints/values/breakpointmodel.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointprocesslink.h"
#include "libs/util/pathstring.h"

namespace {

// Not owned: the constructor sets it and the destructor clears it.
BreakpointModel *g_breakpointModel = nullptr;

// The result is a new list in the order of the input, so it stays usable after the model or its
// hashes change.
template<typename Test>
QList<Breakpoint *> select(const QList<Breakpoint *> &all, const Test &test)
{
    QList<Breakpoint *> found;
    for (Breakpoint *breakpoint : all) {
        if (test(breakpoint))
            found.append(breakpoint);
    }
    return found;
}

// Line and kind are compared exactly: a negative line or kind 3 is no wildcard here, unlike in
// breakpointsAt. The path comparison comes last, so it runs just for breakpoints that pass the
// simple tests.
bool enabledAtPlace(const Breakpoint *breakpoint, const QString &file, int line, int kind)
{
    return breakpoint->isEnabled() && breakpoint->type() == kind && breakpoint->line() == line
        && PathString::fileNamesEqual(breakpoint->fileName(), file);
}

} // namespace

BreakpointModel::BreakpointModel(QObject *parent)
    : QObject(parent), Saveable(QStringLiteral("Breakpoints"), 1, true)
{
    // The model constructed last becomes the global one.
    g_breakpointModel = this;
}

BreakpointModel::~BreakpointModel()
{
    // If a newer model has taken over the pointer, it must stay in place when this one goes.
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

// The argument may be deleted in here, so callers must carry on with the returned pointer and drop
// their own.
Breakpoint *BreakpointModel::addBreakpoint(Breakpoint *breakpoint)
{
    if (!breakpoint)
        return nullptr;
    // Tested before validity and equality, because a breakpoint already held would otherwise be
    // deleted when invalid or match itself below.
    if (m_breakpoints.contains(breakpoint))
        return breakpoint;
    if (!breakpoint->isValid()) {
        delete breakpoint;
        return nullptr;
    }
    for (Breakpoint *held : qAsConst(m_breakpoints)) {
        if (held->isSameAs(breakpoint)) {
            delete breakpoint;
            // isSameAs ignores the enabled state, so the equal one may be disabled; adding it
            // again switches it on.
            held->setEnabled(true);
            return held;
        }
    }
    insertBreakpoint(breakpoint, true);
    return breakpoint;
}

// Does no validity or equality check, which is left to addBreakpoint; just null and a pointer
// already held are turned away.
void BreakpointModel::insertBreakpoint(Breakpoint *breakpoint, bool send)
{
    if (!breakpoint || m_breakpoints.contains(breakpoint))
        return;
    // The model owns what it holds; a breakpoint deleted elsewhere leaves.
    breakpoint->setParent(this);
    connect(breakpoint, &Breakpoint::conditionChanged, this, &BreakpointModel::notifyConditionChanged);
    connect(breakpoint, &Breakpoint::scopeChanged, this, &BreakpointModel::notifyScopeChanged);
    connect(breakpoint, &Breakpoint::locationChanged, this, &BreakpointModel::notifyLocationChanged);
    connect(breakpoint, &Breakpoint::changed, this, &BreakpointModel::notifyChanged);
    connect(breakpoint, &Breakpoint::toggled, this, &BreakpointModel::notifyToggled);
    connect(breakpoint, &Breakpoint::variablesChanged, this, &BreakpointModel::notifyVariablesChanged);
    // The hashes are keyed by line and file name. After a change the old keys are unknown, so the
    // entry can't be moved and the hashes are rebuilt at the next lookup.
    connect(breakpoint, &Breakpoint::placeChanged, this, [this] { m_indexStale = true; });
    // When destroyed is emitted the Breakpoint part is already gone. The captured pointer serves
    // as a mere address, and false tells forget not to read through it.
    connect(breakpoint, &QObject::destroyed, this, [this, breakpoint] { forget(breakpoint, false); });
    m_byId.insert(breakpoint->id(), breakpoint);
    m_breakpoints.append(breakpoint);
    // Stale hashes need no entry now, since the rebuild walks m_breakpoints, which already holds
    // this one.
    if (!m_indexStale)
        index(breakpoint);
    // The breakpoint is stored and connected by now, so signals it emits while being sent find it
    // in the model.
    if (send)
        breakpoint->addToProcesses(true);
    emit breakpointAdded(breakpoint);
    askToPause(breakpoint);
}

// Runs after sending because it relies on isAdded and addedTo. Without a process link, or when no
// process has the breakpoint, nothing is asked.
void BreakpointModel::askToPause(const Breakpoint *breakpoint)
{
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    if (!link || !breakpoint->isAdded())
        return;
    const ProcessSet running = link->runningProcesses(breakpoint->addedTo());
    if (!running.isEmpty())
        link->askToPause(running, breakpoint->type());
}

// Passing a breakpoint that isn't held does nothing, so a second removal is harmless while the
// pointer is still alive.
void BreakpointModel::removeBreakpoint(Breakpoint *breakpoint, bool fromProcesses, bool deleteIt)
{
    if (!breakpoint || !m_breakpoints.contains(breakpoint))
        return;
    if (fromProcesses)
        breakpoint->removeFromProcesses(breakpoint->isEnabled());
    // The record still exists here, so its own line and file name serve to find its hash entries.
    forget(breakpoint, true);
    // Cuts the destroyed connection as well; otherwise releasing the breakpoint would call forget
    // again and mark the hashes stale for nothing.
    disconnect(breakpoint, nullptr, this, nullptr);
    // Receivers get a pointer that is still readable, though the model no longer lists it. Without
    // deleteIt, the caller owns the breakpoint afterwards.
    emit breakpointRemoved(breakpoint);
    if (deleteIt)
        breakpoint->release();
    else
        breakpoint->setParent(nullptr);
}

void BreakpointModel::forget(Breakpoint *breakpoint, bool alive)
{
    // Searches by pointer and not by id, since the id can't be read once the breakpoint is
    // destroyed.
    for (auto it = m_byId.begin(); it != m_byId.end();)
        it = it.value() == breakpoint ? m_byId.erase(it) : std::next(it);
    m_breakpoints.removeAll(breakpoint);
    if (!alive)
        m_indexStale = true; // its record is gone with it, place included
    else if (!m_indexStale)
        unindex(breakpoint);
}

QString BreakpointModel::placeName(const QString &file)
{
    // Once cleaned, "src/a.c" gives "a.c" and "src/lib/" gives "lib", because separators at the
    // end are skipped. Slash and backslash both separate, on any platform.
    const QString path = PathString::cleanPath(file);
    auto separator = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    int end = path.size();
    while (end > 0 && separator(path.at(end - 1)))
        --end;
    if (end == 0) {
        // Only separators: the root is the one part ("//" when doubled).
        if (path.isEmpty())
            return QString();
        return path.left(path.size() >= 2 && path.at(0) == path.at(1) ? 2 : 1);
    }
    int start = end;
    while (start > 0 && !separator(path.at(start - 1)))
        --start;
    const QString last = path.mid(start, end - start);
    // What ".." leads to can't be told from the text, so the empty name sends the search to the
    // whole line.
    return last == QLatin1String("..") ? QString() : last;
}

// Const because lookups rebuild the hashes, which are mutable. It appends, so it must be called in
// model order for the lists to keep that order.
void BreakpointModel::index(Breakpoint *breakpoint) const
{
    m_byLine[breakpoint->line()].append(breakpoint);
    const QString name = placeName(breakpoint->fileName());
    m_byPlace[qMakePair(name, breakpoint->line())].append(breakpoint);
    if (name.isEmpty())
        ++m_anyFileCount;
}

// Needs the same line and file name the breakpoint was indexed under, which holds as long as the
// hashes aren't stale.
void BreakpointModel::unindex(Breakpoint *breakpoint)
{
    auto drop = [breakpoint](auto &hash, const auto &key) {
        const auto it = hash.find(key);
        if (it == hash.end())
            return;
        it.value().removeAll(breakpoint);
        // Emptied lists are erased, so finding a key in m_byPlace means at least one breakpoint is
        // there.
        if (it.value().isEmpty())
            hash.erase(it);
    };
    drop(m_byLine, breakpoint->line());
    const QString name = placeName(breakpoint->fileName());
    drop(m_byPlace, qMakePair(name, breakpoint->line()));
    if (name.isEmpty())
        --m_anyFileCount;
}

const QList<Breakpoint *> &BreakpointModel::candidatesAt(const QString &file, int line) const
{
    if (m_indexStale) {
        // Everything is dropped before any entry is read, because stale lists may still contain
        // pointers to destroyed breakpoints.
        m_byLine.clear();
        m_byPlace.clear();
        m_anyFileCount = 0;
        for (Breakpoint *breakpoint : m_breakpoints)
            index(breakpoint);
        m_indexStale = false;
    }
    static const QList<Breakpoint *> none;
    // A breakpoint whose file can match any file is on the line's list only.
    if (m_anyFileCount > 0 && m_byPlace.contains(qMakePair(QString(), line))) {
        // Taking the line's whole list, instead of joining two place lists, keeps the model order
        // and avoids duplicates.
        const auto it = m_byLine.constFind(line);
        return it == m_byLine.constEnd() ? none : it.value();
    }
    if (file != m_lastFile) {
        m_lastFile = file;
        m_lastPlaceName = placeName(file);
    }
    // A file that can match any file is looked for on the whole line.
    if (m_lastPlaceName.isEmpty()) {
        const auto it = m_byLine.constFind(line);
        return it == m_byLine.constEnd() ? none : it.value();
    }
    const auto it = m_byPlace.constFind(qMakePair(m_lastPlaceName, line));
    return it == m_byPlace.constEnd() ? none : it.value();
}

void BreakpointModel::clear(bool fromProcesses, bool deleteThem, int kind)
{
    // removeBreakpoint changes m_breakpoints, so the loop walks a copy.
    const QList<Breakpoint *> held = m_breakpoints;
    for (Breakpoint *breakpoint : held) {
        if (kind == 3 || breakpoint->type() == kind)
            removeBreakpoint(breakpoint, fromProcesses, deleteThem);
    }
    if (kind == 0 || kind == 3)
        m_loadedBreakpoints = 0;
    if (kind == 1 || kind == 3)
        m_loadedWatchpoints = 0;
    if (kind == 2 || kind == 3)
        m_loadedTracepoints = 0;
}

// Gives null for an id the model doesn't hold.
Breakpoint *BreakpointModel::breakpointById(int id) const
{
    return m_byId.value(id, nullptr);
}

QList<Breakpoint *> BreakpointModel::breakpointsOfType(int kind) const
{
    return select(m_breakpoints, [kind](const Breakpoint *b) { return b->type() == kind; });
}

QList<Breakpoint *> BreakpointModel::breakpointsAt(const QString &file, int line, int kind) const
{
    // The hashes can't serve a negative line, so that case scans the whole list. Otherwise the
    // candidates merely share line and last path part, and the path test still decides.
    return select(line < 0 ? m_breakpoints : candidatesAt(file, line), [&](const Breakpoint *b) {
        return (line < 0 || b->line() == line) && (kind == 3 || b->type() == kind)
            && PathString::fileNamesEqual(b->fileName(), file);
    });
}

QList<Breakpoint *> BreakpointModel::breakpointsInFile(const QString &file) const
{
    return select(m_breakpoints, [&](const Breakpoint *b) { return PathString::fileNamesEqual(b->fileName(), file); });
}

QList<Breakpoint *> BreakpointModel::enabledAt(const QString &file, int line) const
{
    return select(line < 0 ? m_breakpoints : candidatesAt(file, line), [&](const Breakpoint *b) {
        return b->isEnabled() && (line < 0 || b->line() == line) && PathString::fileNamesEqual(b->fileName(), file);
    });
}

QList<Breakpoint *> BreakpointModel::enabledAtForProcess(const VProcess *process, const QString &file, int line,
                                                         int kind) const
{
    return select(candidatesAt(file, line), [&](const Breakpoint *b) {
        // Matching the process isn't enough: the breakpoint must also be scoped to a process.
        return b->isProcessScoped() && b->process() == process && enabledAtPlace(b, file, line, kind);
    });
}

QList<Breakpoint *> BreakpointModel::enabledAtForThread(const VProcess *process, int thread, const QString &file,
                                                        int line, int kind) const
{
    return select(candidatesAt(file, line), [&](const Breakpoint *b) {
        return b->process() == process && b->thread() == thread && enabledAtPlace(b, file, line, kind);
    });
}

QList<Breakpoint *> BreakpointModel::enabledAtForGroup(const VProcessGroup *group, const QString &file, int line,
                                                       int kind) const
{
    return select(candidatesAt(file, line), [&](const Breakpoint *b) {
        // The null test keeps a null group from matching breakpoints that have no group.
        return group && b->group() == group && enabledAtPlace(b, file, line, kind);
    });
}

QList<Breakpoint *> BreakpointModel::enabledAtForFocus(const QString &file, int line, int kind) const
{
    // The focus is checked last, just for enabled breakpoints already known to be at the place.
    return select(candidatesAt(file, line),
                  [&](const Breakpoint *b) { return enabledAtPlace(b, file, line, kind) && b->appliesToFocus(); });
}

QList<Breakpoint *> BreakpointModel::breakpointsForProcess(const VProcess *process) const
{
    // Asks whether the scope covers the process, so it can find more than breakpointsOfProcess,
    // which compares the breakpoint's own process pointer.
    return select(m_breakpoints, [process](const Breakpoint *b) { return b->appliesToProcess(process); });
}

QList<Breakpoint *> BreakpointModel::breakpointsOfGroup(const VProcessGroup *group) const
{
    return select(m_breakpoints, [group](const Breakpoint *b) { return group && b->group() == group; });
}

QList<Breakpoint *> BreakpointModel::breakpointsOfProcess(const VProcess *process) const
{
    return select(m_breakpoints, [process](const Breakpoint *b) { return process && b->process() == process; });
}

QList<Breakpoint *> BreakpointModel::breakpointsOfThread(const VProcess *process, int threadId) const
{
    return select(m_breakpoints, [&](const Breakpoint *b) {
        return process && b->process() == process && b->thread() == threadId;
    });
}

QString BreakpointModel::describeBreakpoint(int id) const
{
    // Asks the registry of SimpleBreakpoint and not m_byId, so the id need not belong to a
    // breakpoint of this model.
    const SimpleBreakpoint *record = SimpleBreakpoint::byId(id);
    return record ? record->description() : QString::number(id);
}

void BreakpointModel::fileSaved(const QString &file)
{
    for (Breakpoint *breakpoint : qAsConst(m_breakpoints)) {
        // The name is compared as an exact string, so it must be spelled as the breakpoint has it.
        if (breakpoint->fileName() == file)
            breakpoint->setSavedLine(breakpoint->editedLine());
    }
}

void BreakpointModel::numProcsChanged(int oldCount, int)
{
    // A count rising from 0 leaves the breakpoints as they are.
    if (oldCount == 0)
        return;
    BreakpointProcessLink *link = BreakpointProcessLink::instance();
    const QList<Breakpoint *> held = m_breakpoints;
    for (Breakpoint *breakpoint : held) {
        breakpoint->setPending(true);
        // Going from 1 to 4 processes, a breakpoint scoped to the single process is widened to the
        // group of all; going from 4 to 8 it keeps its process. The group must be set before
        // sending, so that the new scope decides where it goes.
        if (oldCount == 1 && breakpoint->isProcessScoped() && link && link->allGroup())
            breakpoint->setGroup(link->allGroup());
        breakpoint->addToProcesses(true);
    }
}

// sender() is set just while a slot runs because of a signal. A notify slot called directly gets
// null here and emits nothing.
Breakpoint *BreakpointModel::sendingBreakpoint() const
{
    return qobject_cast<Breakpoint *>(sender());
}

// This and the following slots add the breakpoint to a signal that doesn't carry it, so views can
// connect to the model once instead of to single breakpoints.
void BreakpointModel::notifyConditionChanged()
{
    if (Breakpoint *breakpoint = sendingBreakpoint())
        emit breakpointConditionChanged(breakpoint);
}

void BreakpointModel::notifyScopeChanged()
{
    if (Breakpoint *breakpoint = sendingBreakpoint())
        emit breakpointScopeChanged(breakpoint);
}

void BreakpointModel::notifyLocationChanged()
{
    if (Breakpoint *breakpoint = sendingBreakpoint())
        emit breakpointLocationChanged(breakpoint);
}

// The new state is passed through from the signal and not read again from the breakpoint.
void BreakpointModel::notifyToggled(bool enabled)
{
    if (Breakpoint *breakpoint = sendingBreakpoint())
        emit breakpointToggled(breakpoint, enabled);
}

void BreakpointModel::notifyChanged()
{
    if (Breakpoint *breakpoint = sendingBreakpoint())
        emit breakpointChanged(breakpoint);
}

void BreakpointModel::notifyVariablesChanged()
{
    if (Breakpoint *breakpoint = sendingBreakpoint())
        emit breakpointVariablesChanged(breakpoint);
}

#include "moc_breakpointmodel.cpp"
