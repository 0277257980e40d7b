#pragma once

// Turns the system model's traffic and the process states into a few
// notifications for the GUI: whether the job is busy (answers owed by
// paused processes) or idle, whether any process runs or all are paused,
// and the counts behind them. Recounted after every send, reply and cancel
// (VSystem2::updateIdleStatus -> updateLater). Idleness is reported only
// after the job stayed idle for the idle delay (KYR_IDLE_DELAY, 200 ms by
// default); the counts at most every 100 ms, and right before idle.

#include <QObject>
#include <QTimer>

class IdleWatcher : public QObject
{
    Q_OBJECT

public:
    explicit IdleWatcher(QObject *parent = nullptr);
    // Becomes active first (emitting active when idle was reported).
    ~IdleWatcher() override;

    bool isBusy() const { return m_busyCount > 0; }
    bool isIdle() const { return m_busyCount == 0 && m_runningCount == 0; }
    bool isActiveOrRunning() const { return !isIdle(); }
    int busyCount() const { return m_busyCount; }
    int runningCount() const { return m_runningCount; }
    int pausedCount() const { return m_pausedCount; }
    int idleDelay() const { return m_idleDelay; }
    bool isIdleReported() const { return m_idleReported; }

public slots:
    void updateLater();
    void updateNow();

signals:
    void idle();
    void active();
    void anyRunning();
    void allPaused();
    void busyCountChanged(int busyCount, int runningCount, int pausedCount);
    void notRunningIdle();

private slots:
    void myIdle();
    void emitNewBusyCount();

private:
    void becomeActive();

    QTimer m_idleTimer;
    QTimer m_countTimer;
    bool m_idleReported = false;
    bool m_runningReported = false;
    bool m_updateInProgress = false;
    int m_busyCount = 0;
    int m_runningCount = 0;
    int m_pausedCount = 0;
    int m_idleDelay = 200;
};
