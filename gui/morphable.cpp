/*
 * Keeps one process-wide session state and a registry of the living objects that follow it.
 * Setters store a value, adjust the values that depend on it and mostly queue an update through
 * scheduleMorph(); morphAll() later walks the registry and hands each object the state through
 * applyState(). Several changes made before the event loop runs therefore cost one update. Nothing
 * here is locked, so all of it relies on staying in one thread.
 */
#include "gui/morphable.h"

#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/model/vsystem2.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"
#include "gui/sessionterms.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <memory>

namespace {

// The session state; GUI thread only.
struct MorphState
{
    bool multiProcess = false;
    bool singleProcessMode = false; // used only while there is no configuration
    bool coreMode = false;
    bool watchesSupported = false;
    bool inputEnabled = false;
    int focusMode = Morphable::GroupFocus;
    bool schedulerLockingSupported = true;
    int threadFilter = Morphable::HideOpenMpControl;
    bool forkExecCatchSupported = true;
    bool blockingOperation = false;
    QString blockingMessage;
    bool cudaDebugging = false;
    bool rocmDebugging = false;
    bool signalDispositionSupported = true;
    bool stepThreadsTogether = false;

    QList<Morphable *> registry;
    // True from scheduleMorph() until morphAll() starts its walk; it keeps a second update from
    // being queued.
    bool morphPending = false;
    std::unique_ptr<MorphableProxy> proxy; // kept for the life of the process
};

MorphState &morphState()
{
    // Built on first use, so even a Morphable constructed during static initialisation finds a
    // usable registry.
    static MorphState state;
    return state;
}

int normalisedThreadFilter(int filter)
{
    // Unknown values fall back to hiding nothing: 1 and 2 stay, while 7 or -1 becomes 0.
    return (filter == Morphable::HideOpenMpControl || filter == Morphable::HideSystem) ? filter
                                                                                        : Morphable::HideNone;
}

} // namespace

bool Morphable::suppressCoreModeMorph = false;

Morphable::Morphable()
{
    // Only registers. Calling morph() here would run the empty base operations, because the
    // overrides of the derived class are not in place yet.
    morphState().registry.append(this);
}

Morphable::~Morphable()
{
    // An update walking its copy of the registry tests membership before each call, so removal
    // here keeps it from touching a destroyed object.
    morphState().registry.removeAll(this);
}

void Morphable::morph()
{
    applyState(this);
}

MorphableProxy::MorphableProxy(Function function) : m_function(function) {}

void MorphableProxy::changed()
{
    if (m_function)
        m_function();
}

// --- State --------------------------------------------------------------

bool Morphable::isMultiProcess()
{
    return morphState().multiProcess;
}

void Morphable::setMultiProcess(bool on)
{
    MorphState &s = morphState();
    // Only the flag decides about the update. From the initial state, multi-process off with the
    // group focus, setting off again moves the focus to the process but queues nothing.
    const bool changed = s.multiProcess != on;
    s.multiProcess = on;
    if (on) {
        if (KyrConfig *config = KyrConfig::instance())
            config->setSingleProcessMode(false);
        s.singleProcessMode = false;
        // A thread focus is valid with one process or many, so neither branch touches it.
        if (s.focusMode == ProcessFocus)
            s.focusMode = GroupFocus;
    } else if (s.focusMode == GroupFocus) {
        s.focusMode = ProcessFocus;
    }
    if (changed)
        scheduleMorph();
}

bool Morphable::isSingleProcessMode()
{
    // The configuration's value wins whenever there is one; the setter writes both places.
    if (KyrConfig *config = KyrConfig::instance())
        return config->singleProcessMode();
    return morphState().singleProcessMode;
}

void Morphable::setSingleProcessMode(bool on)
{
    MorphState &s = morphState();
    if (KyrConfig *config = KyrConfig::instance())
        config->setSingleProcessMode(on);
    s.singleProcessMode = on;
    // Turning the mode off changes neither the multi-process flag nor the focus; the caller sets
    // those.
    if (on) {
        s.multiProcess = false;
        if (s.focusMode == GroupFocus)
            s.focusMode = ProcessFocus;
    }
    scheduleMorph();
}

bool Morphable::isCoreMode()
{
    return morphState().coreMode;
}

void Morphable::setCoreMode(bool on)
{
    MorphState &s = morphState();
    s.coreMode = on;
    // Leaving core mode does not bring back the earlier multi-process flag or focus.
    if (on) {
        s.multiProcess = false;
        s.focusMode = ProcessFocus;
    }
    // The new state is stored in either case; the flag holds back only the update.
    if (!suppressCoreModeMorph)
        scheduleMorph();
}

void Morphable::setWatchesSupported(bool on)
{
    morphState().watchesSupported = on;
    scheduleMorph();
}

bool Morphable::areWatchesSupported()
{
    return morphState().watchesSupported;
}

bool Morphable::areWatchpointsAvailable()
{
    return morphState().watchesSupported && !morphState().coreMode;
}

bool Morphable::isInputEnabled()
{
    return morphState().inputEnabled;
}

void Morphable::setInputEnabled(bool on)
{
    morphState().inputEnabled = on;
    scheduleMorph();
}

int Morphable::focusMode()
{
    return morphState().focusMode;
}

void Morphable::setFocusMode(int mode)
{
    const LogMessage message(LogMessage::kindFromName(QStringLiteral("focus")),
                             QCoreApplication::translate("Morphable", "Focus on current %1").arg(focusTerm(mode)));
    OfflineSupport::log(&message);
    morphState().focusMode = mode;
    scheduleMorph();
}

bool Morphable::isSchedulerLockingSupported()
{
    return morphState().schedulerLockingSupported;
}

void Morphable::setSchedulerLockingSupported(bool on)
{
    MorphState &s = morphState();
    s.schedulerLockingSupported = on;
    if (!on)
        s.stepThreadsTogether = false;
    scheduleMorph();
}

int Morphable::threadFilter()
{
    return morphState().threadFilter;
}

void Morphable::setThreadFilter(int filter)
{
    MorphState &s = morphState();
    // Normalised before the comparison, so that 7 counts as 0 and returns early when 0 is already
    // stored.
    filter = normalisedThreadFilter(filter);
    if (filter == s.threadFilter)
        return;
    if (VSystem2 *system = VSystem2::instance()) {
        system->setThreadFilter(filter);
        // Read back rather than assumed, so the state shows the filter the system model reports
        // after the request.
        s.threadFilter = normalisedThreadFilter(system->threadFilter());
    } else {
        s.threadFilter = filter;
    }
    scheduleMorph();
}

void Morphable::setForkExecCatchSupported(bool on)
{
    morphState().forkExecCatchSupported = on;
    scheduleMorph();
}

bool Morphable::isBlockingOperationActive()
{
    return morphState().blockingOperation;
}

QString Morphable::blockingOperationMessage()
{
    return morphState().blockingMessage;
}

void Morphable::setBlockingOperation(bool active, const QString &message)
{
    MorphState &s = morphState();
    s.blockingOperation = active;
    s.blockingMessage = message;
    // Walks a copy, since an operation may create or destroy objects and so change the registry.
    // Unlike applyState(), this path does not wait for the main GUI.
    const QList<Morphable *> snapshot = s.registry;
    for (Morphable *object : snapshot) {
        // An operation may destroy a later object of the snapshot.
        if (s.registry.contains(object))
            object->morphBlockingOperation(active, message);
    }
}

bool Morphable::isCudaDebugging()
{
    return morphState().cudaDebugging;
}

void Morphable::setCudaDebugging(bool on)
{
    morphState().cudaDebugging = on;
    scheduleMorph();
}

bool Morphable::isRocmDebugging()
{
    return morphState().rocmDebugging;
}

void Morphable::setRocmDebugging(bool on)
{
    morphState().rocmDebugging = on;
    scheduleMorph();
}

bool Morphable::isGpuDebugging()
{
    return morphState().cudaDebugging || morphState().rocmDebugging;
}

void Morphable::setSignalDispositionSupported(bool on)
{
    morphState().signalDispositionSupported = on;
    scheduleMorph();
}

bool Morphable::areSignalDispositionsSupported()
{
    return morphState().signalDispositionSupported;
}

bool Morphable::isStepThreadsTogether()
{
    return morphState().stepThreadsTogether;
}

void Morphable::setStepThreadsTogether(bool on)
{
    morphState().stepThreadsTogether = on;
}

// --- Updates ------------------------------------------------------------

void Morphable::scheduleMorph()
{
    MorphState &s = morphState();
    if (s.morphPending)
        return;
    s.morphPending = true;
    // Created on the first request. The queued call runs in the thread the proxy was created in,
    // so the first request must come from the GUI thread.
    if (!s.proxy)
        s.proxy = std::make_unique<MorphableProxy>(&Morphable::morphAll);
    MorphableProxy *proxy = s.proxy.get();
    QMetaObject::invokeMethod(proxy, [proxy] { proxy->changed(); }, Qt::QueuedConnection);
}

void Morphable::morphAll()
{
    MorphState &s = morphState();
    // Reached with nothing pending when morphNow() has overtaken the queued call.
    if (!s.morphPending)
        return;
    // Cleared before the walk, so a setter called from inside an operation queues a fresh update
    // instead of being swallowed by this one.
    s.morphPending = false;
    const QList<Morphable *> snapshot = s.registry;
    for (Morphable *object : snapshot) {
        // The pointer may dangle by now; the lookup only compares addresses and does not
        // dereference it.
        if (s.registry.contains(object))
            applyState(object);
    }
}

void Morphable::morphNow()
{
    morphAll();
}

void Morphable::applyState(Morphable *object)
{
    MorvaneTool *tool = MorvaneTool::current();
    // An update that comes too early is dropped, not postponed: morphAll() has already cleared the
    // pending flag. Objects get the state from a later update or their own morph() call.
    if (!tool || !tool->isMainGUIReady())
        return;
    // A reference, not a copy: if one operation changes the state, the operations after it already
    // receive the new values.
    const MorphState &s = morphState();
    object->morphMultiProcess(s.multiProcess);
    // Goes through the getter because the configuration, not this structure, may hold the value.
    object->morphSingleProcessMode(isSingleProcessMode());
    object->morphCoreMode(s.coreMode);
    object->morphWatchpointsAvailable(areWatchpointsAvailable());
    object->morphInputEnabled(s.inputEnabled);
    object->morphFocusMode(s.focusMode);
    object->morphSchedulerLockingSupported(s.schedulerLockingSupported);
    object->morphThreadFilter(s.threadFilter);
    object->morphForkExecCatchSupported(s.forkExecCatchSupported);
    object->morphBlockingOperation(s.blockingOperation, s.blockingMessage);
    object->morphGpuDebugging(isGpuDebugging());
    object->morphCudaDebugging(s.cudaDebugging);
    object->morphSignalDispositionSupported(s.signalDispositionSupported);
}

QList<Morphable *> Morphable::registered()
{
    return morphState().registry;
}

bool Morphable::isMorphPending()
{
    return morphState().morphPending;
}

// --- Texts --------------------------------------------------------------

QString Morphable::focusTerm(int mode)
{
    switch (mode) {
    case GroupFocus:
        return SessionTerms::singular(SessionTerms::Group);
    case ProcessFocus:
        return SessionTerms::singular(SessionTerms::Process);
    case ThreadFocus:
        return SessionTerms::singular(SessionTerms::Thread);
    default:
        return QString();
    }
}

QString Morphable::stepThreadsTogetherToolTip()
{
    // GPU debugging is named as the reason only when scheduler locking is missing; with locking
    // supported the ordinary text appears even during GPU debugging.
    if (isSchedulerLockingSupported())
        return QCoreApplication::translate("Morphable", "Attempt to synchronise threads when stepping");
    if (isGpuDebugging()) {
        MorvaneTool *tool = MorvaneTool::current();
        return QCoreApplication::translate("Morphable",
                                           "%1 does not support per-thread stepping while GPU support is enabled")
            .arg(tool ? tool->toolName() : QString());
    }
    return QCoreApplication::translate("Morphable", "The debug interface does not support per-thread stepping");
}

// With false, multi-process goes on and a process focus becomes the group focus; the next two
// calls, both passing off, leave that alone. With true, a group focus becomes the process focus.
// The final morphNow() delivers everything in one pass, and the queued call then finds nothing
// pending. The thread filter, scheduler locking and GPU flags keep their values.
void Morphable::resetSessionState(bool singleProcess)
{
    setMultiProcess(!singleProcess);
    setSingleProcessMode(singleProcess);
    setCoreMode(false);
    setWatchesSupported(true);
    setSignalDispositionSupported(true);
    morphNow();
}

#include "moc_morphable.cpp"
