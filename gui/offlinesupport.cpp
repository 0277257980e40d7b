/*
 * Does the work of a session that has no user at hand: it passes logbook events to the registered
 * logs, answers dialogs after a delay, continues or ends the job once it has gone quiet, and
 * starts snapshots. The logs are held by guarded pointers in one shared object and are called from
 * a copy of the list. Progress needs setIdleWatcher first, then startProgressTimer for each round.
 * A snapshot blocks further ones until stopSnapshot. Small helper objects wait for an idle job or
 * a dialog's delay and are children of the object they serve.
 */
#include "gui/offlinesupport.h"

#include "common/envswitches.h"
#include "common/productinfo.h"
#include "config/argparser.h"
#include "debugger/model/idlewatcher.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/logbookevent.h"
#include "gui/offlinelog.h"

#include <QMetaObject>
#include <QTimer>

OfflineSupport *OfflineSupport::instance()
{
    static OfflineSupport *support = new OfflineSupport;
    return support;
}

OfflineSupport::OfflineSupport()
{
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setInterval(1500);
    connect(&m_progressTimer, &QTimer::timeout, this, &OfflineSupport::progress);
    connect(&m_snapshotTimer, &QTimer::timeout, this, &OfflineSupport::startPeriodicSnapshot);
}

void OfflineSupport::addLog(OfflineLog *log)
{
    if (!log)
        return;
    // The shared object becomes the log's parent and so its owner; registerLog leaves ownership as
    // it was.
    log->setParent(this);
    m_logs.append(log);
}

void OfflineSupport::registerLog(OfflineLog *log)
{
    if (log)
        m_logs.append(log);
}

bool OfflineSupport::removeLog(OfflineLog *log)
{
    bool removed = false;
    // Runs backwards so that a removal does not shift entries still to be checked; a log added
    // twice loses both entries. The log keeps its parent and is not deleted.
    for (int i = m_logs.size() - 1; i >= 0; --i) {
        if (m_logs.at(i) == log) {
            m_logs.removeAt(i);
            removed = true;
        }
    }
    return removed;
}

QList<OfflineLog *> OfflineSupport::logs() const
{
    QList<OfflineLog *> result;
    for (const QPointer<OfflineLog> &log : m_logs) {
        if (log)
            result.append(log.data());
    }
    return result;
}

void OfflineSupport::log(const LogbookEvent *event)
{
    // A log added or removed during the dispatch does not change it; one
    // destroyed by an earlier log's handler is skipped.
    const QList<QPointer<OfflineLog>> logs = instance()->m_logs;
    for (const QPointer<OfflineLog> &log : logs) {
        if (log)
            log->log(event);
    }
}

void OfflineSupport::flushAll()
{
    const QList<QPointer<OfflineLog>> all = m_logs;
    for (const QPointer<OfflineLog> &log : all) {
        if (log)
            log->flushPending();
    }
}

void OfflineSupport::relogStopsOfProcess(int process)
{
    const QList<QPointer<OfflineLog>> all = m_logs;
    for (const QPointer<OfflineLog> &log : all) {
        if (log)
            log->relogStopsOfProcess(process);
    }
}

bool OfflineSupport::isOffline()
{
    ArgParser *parser = ArgParser::instance();
    return parser && !parser->isInteractive();
}

bool OfflineSupport::isAutoActionEnabled(const QString &action)
{
    if (!isOffline())
        return false;
    const QByteArray name = QByteArray(ProductInfo::environmentPrefix) + "OFFLINE_DISABLE_AUTO" + action.toLatin1();
    // Any value but an empty one turns the action off, even "0".
    return qEnvironmentVariable(name.constData()).isEmpty();
}

int OfflineSupport::offlineTimeout(const QString &name, int defaultMs)
{
    const QByteArray variable = QByteArray(ProductInfo::environmentPrefix) + "OFFLINE_" + name.toLatin1() + "_TIMEOUT";
    bool ok = false;
    // An unset variable, or a value such as "5s", fails to parse and gives the default; "0" and
    // negative numbers parse and are returned as they are.
    const int value = qEnvironmentVariable(variable.constData()).toInt(&ok, 10);
    return ok ? value : defaultMs;
}

namespace {

bool s_withoutDisplay = false;

} // namespace

bool OfflineSupport::isWithoutDisplay()
{
    return s_withoutDisplay;
}

void OfflineSupport::setWithoutDisplay(bool without)
{
    s_withoutDisplay = without;
}

bool OfflineSupport::isTestMode()
{
    return envIsEnabled(envSwitchName("OFFLINE_TEST_MODE"));
}

bool OfflineSupport::isOutputViewTestMode()
{
    return envIsEnabled(envSwitchName("OFFLINE_TEST_OUTPUT_VIEW"));
}

void OfflineSupport::singleShotIfOffline(QObject *object, const char *slot, int ms)
{
    if (!object || !slot || !isOffline())
        return;
    // The slot is given as for SLOT(): its name runs up to the "(".
    QByteArray name(slot);
    // SLOT(answer()) arrives as "1answer()" and ends up as "answer", the bare name that
    // invokeMethod takes. The parameter list is cut off too, so the slot must be callable without
    // arguments.
    if (!name.isEmpty() && (name.at(0) == '1' || name.at(0) == '2'))
        name.remove(0, 1);
    const int paren = name.indexOf('(');
    if (paren >= 0)
        name.truncate(paren);
    QPointer<QObject> guard(object);
    QTimer::singleShot(ms, object, [guard, name]() {
        if (guard)
            QMetaObject::invokeMethod(guard.data(), name.constData());
    });
}

void OfflineSupport::autoAnswerDialog(QMessageBox *box, int answer, int ms)
{
    // The cast selects the QDialog overload; without it the function would call itself endlessly.
    autoAnswerDialog(static_cast<QDialog *>(box), answer, ms);
}

void OfflineSupport::autoAnswerDialog(QDialog *dialog, int answer, int ms)
{
    if (!dialog || !isOffline())
        return;
    new OfflineMessageBoxHandler(dialog, answer, ms);
}

void OfflineSupport::invokeWhenNotBusy(QObject *receiver, const char *slot)
{
    if (!receiver || !slot)
        return;
    new OfflineNotBusyInvoke(instance()->idleWatcher(), receiver, slot);
}

void OfflineSupport::setIdleWatcher(IdleWatcher *watcher)
{
    // Connections to the old watcher must go first, or it could still start and stop the timer.
    if (m_idleWatcher != watcher)
        disconnectProgressTimer();
    m_idleWatcher = watcher;
    if (!watcher)
        m_progressTimer.stop();
}

IdleWatcher *OfflineSupport::idleWatcher() const
{
    return m_idleWatcher.data();
}

void OfflineSupport::startProgressTimer()
{
    if (!isOffline())
        return;
    if (!m_idleWatcher) {
        qWarning("\nKyr: Requested progress timer to be started,\nKyr: but the idle watcher is null (is the session "
                 "ending?).\nKyr: Ignoring request...");
        return;
    }
    // One pair of connections serves one stop: a stop reported again while
    // the job is still quiet does not connect twice.
    disconnectProgressTimer();
    // A change of the busy count stops the timer and each idle signal restarts it, so progress
    // runs after 1500 ms of quiet. Nothing starts the timer here: the next notRunningIdle does.
    m_busyConnection = connect(m_idleWatcher.data(), &IdleWatcher::busyCountChanged, &m_progressTimer,
                               &QTimer::stop);
    m_idleConnection = connect(m_idleWatcher.data(), &IdleWatcher::notRunningIdle, &m_progressTimer,
                               QOverload<>::of(&QTimer::start));
}

void OfflineSupport::disconnectProgressTimer()
{
    disconnect(m_busyConnection);
    disconnect(m_idleConnection);
    m_busyConnection = QMetaObject::Connection();
    m_idleConnection = QMetaObject::Connection();
}

void OfflineSupport::progress()
{
    // One firing ends the round, so startProgressTimer must be called again for the next. A kill
    // request wins over automatic play, and without a current group neither happens.
    if (m_idleWatcher)
        disconnectProgressTimer();
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return;
    if (m_killRequested)
        emit requestKillSession();
    else if (m_autoPlay)
        group->play();
}

void OfflineSupport::setSnapshotInterval(int minutes)
{
    m_snapshotTimer.setInterval(minutes * 60000);
}

void OfflineSupport::startSnapshotTimer()
{
    m_snapshotTimer.start();
}

void OfflineSupport::stopSnapshotTimer()
{
    m_snapshotTimer.stop();
}

void OfflineSupport::startPeriodicSnapshot()
{
    takeSnapshot(true);
}

void OfflineSupport::startSignalSnapshot()
{
    takeSnapshot(false);
}

void OfflineSupport::stopSnapshot()
{
    m_snapshotInProgress = false;
}

void OfflineSupport::takeSnapshot(bool periodic)
{
    // A refused request is dropped, not queued. The flag stays set until stopSnapshot is called;
    // without that call every later request would be skipped too.
    if (m_snapshotInProgress) {
        if (periodic && m_periodicSnapshot)
            qWarning("Trying to log a periodic snapshot while another periodic snapshot is already\nbeing logged.  "
                     "This one will be skipped.  If periodic snapshots are taking\nlonger to log than the period "
                     "between them, then something has probably gone\nwrong!");
        else
            qWarning("Trying to log a snapshot while another is already being logged.  This one will\nbe skipped.  "
                     "At least one of the snapshots was triggered by a signal, so this\nis probably nothing to "
                     "worry about.");
        return;
    }
    m_snapshotInProgress = true;
    m_periodicSnapshot = periodic;
    // Finished processes are left out, and the first live one becomes current in the group of all
    // processes. With no live process the selection is not touched, but pauseProcesses is still
    // called, with an empty set.
    const ProcessSet live = VProcess::allProcesses().subtracted(VProcess::finishedProcesses());
    if (VProcessGroup *all = VProcessGroup::allGroup()) {
        VProcessGroup::setCurrent(all);
        if (!live.isEmpty()) {
            if (VProcess *first = VProcess::fromRank(live.first()))
                all->setCurrentProcessByIndex(first->tableIndex());
        }
    }
    VProcess::pauseProcesses(live, true);
}

OfflineNotBusyInvoke::OfflineNotBusyInvoke(IdleWatcher *watcher, QObject *receiver, const char *slot)
    : QObject(receiver)
{
    // The slot is known just by its SLOT() string, so the connection is made by text. It must come
    // before invoke, which may run right here: without a watcher, or with an idle job, the slot is
    // called before the constructor returns.
    connect(this, SIGNAL(__invoke()), receiver, slot);
    if (watcher && watcher->isBusy())
        connect(watcher, &IdleWatcher::notRunningIdle, this, &OfflineNotBusyInvoke::invoke);
    else
        invoke();
}

void OfflineNotBusyInvoke::invoke()
{
    // Once only, however often the job becomes idle before the deferred
    // deletion runs.
    if (m_done)
        return;
    m_done = true;
    emit __invoke();
    // Cuts the link to the receiver. The watcher's connection to this object lasts until deletion,
    // which is why m_done is needed.
    disconnect();
    deleteLater();
}

OfflineMessageBoxHandler::OfflineMessageBoxHandler(QDialog *dialog, int answer, int ms)
    : QObject(dialog), m_answer(answer)
{
    OfflineSupport::singleShotIfOffline(this, SLOT(answer()), ms);
}

void OfflineMessageBoxHandler::answer()
{
    QDialog *dialog = qobject_cast<QDialog *>(parent());
    if (!dialog)
        return;
    if (QMessageBox *box = qobject_cast<QMessageBox *>(dialog)) {
        // The message is built from the box and logged before done closes it. The logs are called
        // directly, so an event on the stack lives long enough.
        const LogMessage message(box);
        OfflineSupport::log(&message);
    }
    dialog->done(m_answer);
}

#include "moc_offlinesupport.cpp"
