/*
 * Tracks one request from its expected answers to its completion signals. addExpectedProcesses()
 * and removeExpectedProcesses() set how many answers are due; addResponse() counts each answer,
 * raises the progress, merges, emits and calls the subclass hook last. finish() only emits, and
 * cancel() and the destructor go through VSystem2 to stop what is outstanding. A bit mask of the
 * signals that may have receivers lets addResponse() skip emissions nobody hears.
 */
#include "debugger/model/action.h"

#include "debugger/model/actionregistry.h"
#include "debugger/model/vsystem2.h"
#include "protocol/replies/progressresponse.h"

#include <QMetaMethod>
#include <QSignalBlocker>

Action::Action(QObject *parent) : QObject(parent) {}

Action::~Action()
{
    if (m_answeredCount < m_expectedCount) {
        VSystem2 *system = VSystem2::instance();
        qWarning("Internal Error: Action was deleted, but it has pending responses.%s",
                 system ? "" : " This occurred during session shutdown.");
        if (system) {
            // The cancel finishes the action, but its signals would reach
            // receivers already half destroyed (the window that owns the
            // action, or the subclass's own slots): they hear nothing more.
            const QSignalBlocker quiet(this);
            system->cancelAction(this, true);
        }
    }
    // Runs for completed actions too, and without a session: the registry holds plain pointers,
    // which would dangle once the action is gone.
    ActionRegistry::instance().remove(this);
}

void Action::handleResponse(Command *, Response *) {}

// The per-answer signals, in the order of their bits.
const QMetaMethod *Action::perAnswerSignals()
{
    // mergedResponse is both a getter and a signal, so the cast picks the signal. Entry i belongs
    // to bit 1 << i and must stay in step with ListenedSignal.
    static const QMetaMethod methods[] = {
        QMetaMethod::fromSignal(&Action::newResponse),
        QMetaMethod::fromSignal(static_cast<void (Action::*)(Command *, Response *)>(&Action::mergedResponse)),
        QMetaMethod::fromSignal(&Action::progressChanged)};
    return methods;
}

unsigned Action::listenedBit(const QMetaMethod &signal)
{
    // A disconnection of every signal names none.
    if (!signal.isValid())
        return EveryListened;
    for (int i = 0; i < PerAnswerSignalCount; ++i) {
        if (signal == perAnswerSignals()[i])
            return 1u << i;
    }
    return 0;
}

void Action::connectNotify(const QMetaMethod &signal)
{
    QObject::connectNotify(signal);
    // Qt calls this in the thread that makes the connection, which need not be the action's own,
    // hence the atomic. Other signals give 0 and change nothing.
    m_listened.fetch_or(listenedBit(signal), std::memory_order_relaxed);
}

void Action::disconnectNotify(const QMetaMethod &signal)
{
    QObject::disconnectNotify(signal);
    if (listenedBit(signal) != 0)
        m_recheckListeners.store(true, std::memory_order_relaxed);
}

void Action::recheckListeners()
{
    // Cleared before the scan, so a disconnection reported during it raises the flag again for the
    // next answer.
    m_recheckListeners.store(false, std::memory_order_relaxed);
    unsigned listened = 0;
    for (int i = 0; i < PerAnswerSignalCount; ++i) {
        if (isSignalConnected(perAnswerSignals()[i]))
            listened |= 1u << i;
    }
    m_listened.store(listened, std::memory_order_relaxed);
}

void Action::addExpectedProcesses(const ProcessSet &processes)
{
    m_expected.unite(processes);
    // Three commands to process 4 alone leave the set at one process but the count at 3. Commands
    // to {0,1} and then {1,2} give a count of 3 as well, here from the three distinct processes.
    if (m_expected.size() == 1)
        ++m_expectedCount;
    else
        m_expectedCount = m_expected.size();
}

void Action::removeExpectedProcesses(const ProcessSet &processes)
{
    if (!processes.isEmpty())
        m_processesRemoved = true;
    if (m_expected.size() == 1) {
        m_expectedCount = 0;
        m_expected.clear();
    } else {
        m_expected.subtract(processes);
        m_expectedCount = m_expected.size();
    }
}

void Action::addResponse(Command *command, Response *response)
{
    if (Q_UNLIKELY(m_recheckListeners.load(std::memory_order_relaxed)))
        recheckListeners();
    // Progress reports return early: they are neither counted as answers nor merged, and
    // handleResponse() does not see them.
    if (response->name() == QLatin1String("progress")) {
        // A progress report for an action that expects no answers has
        // nothing to be a fraction of.
        auto *progress = dynamic_cast<ProgressResponse *>(response);
        if (!progress || m_expectedCount <= 0)
            return;
        // A report of 1 with 4 answers expected adds 0.25.
        m_progress += double(progress->progress()) / m_expectedCount;
        emit progressChanged(m_progress);
        return;
    }
    // An answer with more to follow is merged and emitted like the others but not counted, so the
    // action stays incomplete until the last part. One answer covering 8 processes counts as 8.
    if (!response->more())
        m_answeredCount += response->processes().size();
    if (m_expectedCount > 0) {
        const double fraction = double(m_answeredCount) / double(m_expectedCount);
        // The progress never falls here: if reports have brought it to 0.6, 2 of 4 answers give
        // 0.5 and leave it alone.
        if (fraction > m_progress) {
            m_progress = fraction;
            if (listens(ProgressListened))
                emit progressChanged(m_progress);
        }
    }
    if (m_merged) {
        // Merged before any signal goes out, so receivers of both signals find this answer already
        // included.
        m_merged->merge(command, response);
        if (listens(MergedResponseListened))
            emit mergedResponse(command, m_merged.data());
    }
    if (listens(NewResponseListened))
        emit newResponse(command, response);
    handleResponse(command, response);
}

void Action::finish(Command *command)
{
    // An action that expects no answers still gives its mergedResponse receivers one emission. The
    // pointer is null when no merged response was set, so they must accept that.
    if (m_expectedCount == 0)
        emit mergedResponse(command, m_merged.data());
    if (m_merged)
        emit completeMergedResponse(command, m_merged.data());
    emit actionCompleted();
}

void Action::setMergedResponse(Response *response)
{
    // The pointer shares ownership by reference count; the action's reference goes when another
    // response is set or the action is reset.
    m_merged = QExplicitlySharedDataPointer<Response>(response);
}

void Action::reset()
{
    // The listener bits are left alone, because a reset keeps the signal connections.
    m_expected.clear();
    m_answeredCount = 0;
    m_expectedCount = 0;
    m_progress = 0.0;
    m_merged.reset();
    m_processesRemoved = false;
}

void Action::cancel()
{
    // The cancel finishes the action, which hands the merged response to receivers, so the reset
    // must come after it.
    if (VSystem2 *system = VSystem2::instance())
        system->cancelAction(this, true);
    reset();
}

#include "moc_action.cpp"
