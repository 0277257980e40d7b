/*
 * Each recount in updateNow takes its process sets afresh from VProcess and VSystem2, stores three
 * counts and then steers two single-shot timers. The count timer runs out undisturbed once
 * started, while the idle timer restarts with each quiet recount and is stopped once work shows
 * up. The flags m_runningReported and m_idleReported remember what was last announced, so those
 * signals go out on a change and not on each recount.
 */
#include "debugger/model/idlewatcher.h"

#include "common/envswitches.h"
#include "common/timinglog.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"

IdleWatcher::IdleWatcher(QObject *parent) : QObject(parent)
{
    m_idleTimer.setSingleShot(true);
    m_countTimer.setSingleShot(true);
    m_idleDelay = envInt(envSwitchName("IDLE_DELAY"), 200);
    connect(&m_idleTimer, &QTimer::timeout, this, &IdleWatcher::myIdle);
    connect(&m_countTimer, &QTimer::timeout, this, &IdleWatcher::emitNewBusyCount);
}

IdleWatcher::~IdleWatcher()
{
    becomeActive();
}

void IdleWatcher::updateLater()
{
    // Calls made while a recount is queued from another thread or under way are dropped; on the
    // object's own thread the AutoConnection below runs updateNow at once.
    if (m_updateInProgress)
        return;
    m_updateInProgress = true;
    QMetaObject::invokeMethod(this, &IdleWatcher::updateNow, Qt::AutoConnection);
}

void IdleWatcher::becomeActive()
{
    m_idleTimer.stop();
    if (m_idleReported) {
        m_idleReported = false;
        emit active();
    }
}

void IdleWatcher::updateNow()
{
    m_updateInProgress = true;
    const ProcessSet running = VProcess::runningProcesses();
    m_runningCount = running.size();
    ProcessSet busy;
    if (VSystem2 *system = VSystem2::instance())
        busy = system->pendingProcesses();
    // With 0, 1 and 2 pending, 1 running and 2 finished, only 0 counts as busy.
    busy.subtract(running);
    busy.subtract(VProcess::finishedProcesses());
    m_busyCount = busy.size();
    m_pausedCount = VProcess::tableCount() - m_runningCount;

    if (!m_countTimer.isActive())
        m_countTimer.start(100);

    if (!running.isEmpty()) {
        if (!m_runningReported) {
            m_runningReported = true;
            emit anyRunning();
        }
    } else if (m_runningReported) {
        m_runningReported = false;
        emit allPaused();
        if (TimingLog *timing = TimingLog::instance()) {
            timing->finish(QStringLiteral("play"));
            timing->finish(QStringLiteral("pause"));
            timing->finish(QStringLiteral("step"));
        }
    }

    if (m_busyCount > 0 || m_runningCount > 0)
        becomeActive();
    else
        m_idleTimer.start(m_idleDelay);
    m_updateInProgress = false;
}

void IdleWatcher::myIdle()
{
    if (m_idleReported)
        return;
    // Stopped first, or the same counts would go out a second time after idle.
    m_countTimer.stop();
    emitNewBusyCount();
    m_idleReported = true;
    emit idle();
}

void IdleWatcher::emitNewBusyCount()
{
    emit busyCountChanged(m_busyCount, m_runningCount, m_pausedCount);
    if (m_busyCount == 0)
        emit notRunningIdle();
}

#include "moc_idlewatcher.cpp"
