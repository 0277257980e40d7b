#include "libs/util/qshutdown.h"

#include "platform/signalpipe.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>

// Deletes a finished participant from the event loop.
class QShutdownDeleter : public QObject
{
    Q_OBJECT

public:
    explicit QShutdownDeleter(QShutdown *target) : m_target(target)
    {
        QMetaObject::invokeMethod(this, &QShutdownDeleter::deleteIt, Qt::QueuedConnection);
    }

private slots:
    void deleteIt()
    {
        QShutdown *target = m_target;
        m_target = nullptr;
        if (target) {
            target->m_deleter = nullptr;
            delete target;
        }
        deleteLater();
    }

private:
    QShutdown *m_target;
};

namespace {

QShutdownGroup *sGlobalGroup = nullptr;

// The signal target and the size of its participant list, for the signal
// handler, which may only read lock-free atomics.
std::atomic<QShutdownGroup *> sSignalTarget{nullptr};
std::atomic<int> sTargetParticipants{0};
QSocketNotifier *sSignalNotifier = nullptr;

bool forwardSignal(int)
{
    return sSignalTarget.load() != nullptr && sTargetParticipants.load() > 0;
}

void deliverPendingSignals()
{
    while (const int signal = SignalPipe::takeSignal()) {
        QShutdownGroup *target = sSignalTarget.load();
        if (!target || target->isEmpty()) {
            // Nobody is left to shut down: the signal's default action
            // (restored by the one-shot handler) applies.
            ::raise(signal);
            continue;
        }
        QMetaObject::invokeMethod(target, [target, signal] { target->signalShutdown(signal); }, Qt::AutoConnection);
    }
}

} // namespace

// ---------------------------------------------------------------- QShutdown

QShutdown::QShutdown()
{
    QShutdownGroup::globalInstance()->add(this);
}

QShutdown::QShutdown(const QShutdown &other)
    : m_groups(other.m_groups),
      m_shuttingDown(other.m_shuttingDown),
      m_finished(other.m_finished),
      m_deleteWhenFinished(other.m_deleteWhenFinished)
{
    // The pending deleter belongs to the original; sharing it would delete
    // it twice.
}

QShutdown &QShutdown::operator=(const QShutdown &other)
{
    if (this != &other) {
        m_groups = other.m_groups;
        m_shuttingDown = other.m_shuttingDown;
        m_finished = other.m_finished;
        m_deleteWhenFinished = other.m_deleteWhenFinished;
    }
    return *this;
}

QShutdown::~QShutdown()
{
    m_deleteWhenFinished = false;
    if (m_shuttingDown && !m_finished)
        shutdownFinished();
    const QList<QPointer<QShutdownGroup>> groups = m_groups;
    for (const QPointer<QShutdownGroup> &group : groups) {
        if (group)
            group->participantDestroyed(this);
    }
    delete m_deleter;
    m_deleter = nullptr;
}

void QShutdown::shutdownOnce(bool autoDelete)
{
    if (m_shuttingDown)
        return;
    m_deleteWhenFinished = autoDelete;
    m_shuttingDown = true;
    shutdown(autoDelete);
}

bool QShutdown::shuttingDown() const
{
    return m_shuttingDown;
}

void QShutdown::shutdownFinished()
{
    if (m_finished)
        return;
    m_finished = true;
    const QList<QPointer<QShutdownGroup>> groups = m_groups;
    for (const QPointer<QShutdownGroup> &group : groups) {
        if (group)
            group->participantFinished(this);
    }
    if (m_deleteWhenFinished && !m_deleter)
        m_deleter = new QShutdownDeleter(this);
}

// ---------------------------------------------------------------- QShutdownGroup

QShutdownGroup::QShutdownGroup(QObject *parent)
    : QObject(parent)
{
}

QShutdownGroup::~QShutdownGroup()
{
    if (sSignalTarget.load() == this) {
        sSignalTarget.store(nullptr);
        sTargetParticipants.store(0);
    }
    // The participants stay; their group lists hold guarded pointers, so
    // they simply no longer see this group.
}

QShutdownGroup *QShutdownGroup::globalInstance()
{
    if (!sGlobalGroup)
        sGlobalGroup = new QShutdownGroup;
    return sGlobalGroup;
}

void QShutdownGroup::add(QShutdown *participant)
{
    if (!participant)
        return;
    m_participants.append(participant);
    participant->m_groups.append(this);
    participantsChanged();
}

void QShutdownGroup::remove(QShutdown *participant)
{
    if (!participant)
        return;
    for (int i = 0; i < participant->m_groups.size(); ++i) {
        if (participant->m_groups.at(i) == this) {
            participant->m_groups.removeAt(i);
            break;
        }
    }
    m_participants.removeOne(participant);
    participantsChanged();
}

bool QShutdownGroup::isEmpty() const
{
    return m_participants.isEmpty();
}

void QShutdownGroup::setExitCode(int exitCode)
{
    m_exitCode = exitCode;
}

int QShutdownGroup::exitCode() const
{
    return m_exitCode;
}

void QShutdownGroup::setSignalNumber(int signalNumber)
{
    m_signalNumber = signalNumber;
}

int QShutdownGroup::signalNumber() const
{
    return m_signalNumber;
}

void QShutdownGroup::setQuitOnShutdown(bool quit)
{
    m_quitOnShutdown = quit;
}

bool QShutdownGroup::quitOnShutdown() const
{
    return m_quitOnShutdown;
}

void QShutdownGroup::setAutoDelete(bool autoDelete)
{
    m_autoDelete = autoDelete;
}

bool QShutdownGroup::autoDelete() const
{
    return m_autoDelete;
}

void QShutdownGroup::shutdownOnce(bool autoDelete)
{
    if (m_started)
        return;
    m_started = true;
    const QList<QShutdown *> participants = m_participants;
    for (QShutdown *participant : participants)
        participant->shutdownOnce(autoDelete);
}

void QShutdownGroup::shutdownOnce()
{
    shutdownOnce(false);
}

void QShutdownGroup::errorShutdown(int exitCode)
{
    m_exitCode = exitCode;
    shutdownOnce(false);
}

void QShutdownGroup::errorShutdown()
{
    errorShutdown(1);
}

void QShutdownGroup::signalShutdown(int signalNumber)
{
    m_signalNumber = signalNumber;
    shutdownOnce(false);
}

void QShutdownGroup::participantFinished(QShutdown *participant)
{
    const int removed = m_participants.removeAll(participant);
    participantsChanged();
    if (removed == 0 || !m_participants.isEmpty())
        return;
    emit shutdownFinished();
    if (m_autoDelete)
        QMetaObject::invokeMethod(this, &QShutdownGroup::deleteAll, Qt::QueuedConnection);
    if (m_quitOnShutdown)
        QCoreApplication::exit(m_exitCode);
}

void QShutdownGroup::participantDestroyed(QShutdown *participant)
{
    participantFinished(participant);
}

void QShutdownGroup::participantsChanged()
{
    if (sSignalTarget.load() == this)
        sTargetParticipants.store(m_participants.size());
}

void QShutdownGroup::deleteAll()
{
    while (!m_participants.isEmpty()) {
        QShutdown *participant = m_participants.takeFirst();
        participantsChanged();
        delete participant;
    }
}

int QShutdownGroup::exec()
{
    QEventLoop loop;
    const int result = loop.exec();
    if (m_signalNumber != 0)
        ::raise(m_signalNumber);
    return result;
}

int QShutdownGroup::exec(QCoreApplication *application)
{
    Q_UNUSED(application);
    const int result = QCoreApplication::exec();
    if (m_signalNumber != 0)
        ::raise(m_signalNumber);
    return result;
}

void QShutdownGroup::installShutdownSignalHandler(int signal)
{
    sSignalTarget.store(this);
    sTargetParticipants.store(m_participants.size());
    SignalPipe::setForwardCheck(forwardSignal);
    if (signal == -1)
        return;
    if (!sSignalNotifier) {
        const int fd = SignalPipe::readDescriptor();
        if (fd >= 0) {
            // Lives as long as the process, like the handlers it serves.
            sSignalNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
            QObject::connect(sSignalNotifier, &QSocketNotifier::activated, [] { deliverPendingSignals(); });
        }
    }
    SignalPipe::installOneShot(signal);
}

void QShutdownGroup::installDefaultShutdownSignalHandlers()
{
    installShutdownSignalHandler(SIGINT);
    installShutdownSignalHandler(SIGTERM);
    // Stands for a signal this platform lacks; skipped.
    installShutdownSignalHandler(-1);
}

#include "qshutdown.moc"

#include "moc_qshutdown.cpp"
