#pragma once

// The driver of unattended (offline) runs: the list of offline logs every
// logbook event is offered to, whether the run is offline, the switches
// that turn single automatic actions off, dialogs that answer themselves,
// work deferred until the job is idle, resuming the job once it has been
// quiet for a while after each stop, and snapshots of the live processes.
// GUI thread only.

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

class IdleWatcher;
class LogbookEvent;
class OfflineLog;

class OfflineSupport : public QObject
{
    Q_OBJECT

public:
    // Created on first use, never destroyed before exit.
    static OfflineSupport *instance();

    // Becomes the log's parent and appends it to the logs.
    void addLog(OfflineLog *log);
    // Appends the log without changing its parent.
    void registerLog(OfflineLog *log);
    // Removes every occurrence; true when one was removed.
    bool removeLog(OfflineLog *log);
    QList<OfflineLog *> logs() const;

    // Offers the event to every log registered when the call starts, in
    // registration order. The caller keeps the event.
    static void log(const LogbookEvent *event);
    // OfflineLog::flushPending on every log.
    void flushAll();
    // OfflineLog::relogStopsOfProcess on every log (the process's thread
    // information has arrived).
    void relogStopsOfProcess(int process);

    // The run has no user: the process-wide parser says it is not
    // interactive. False while no parser is installed.
    static bool isOffline();
    // Offline, and MORVANE_OFFLINE_DISABLE_AUTO<action> is not set to a
    // non-empty value. Always false in an interactive run.
    static bool isAutoActionEnabled(const QString &action);
    // MORVANE_OFFLINE_<name>_TIMEOUT as a whole decimal number, else the
    // default.
    static int offlineTimeout(const QString &name, int defaultMs);
    // The run has no display to show its window on (start-up draws it
    // offscreen): what it would show in a box goes to the console.
    static bool isWithoutDisplay();
    static void setWithoutDisplay(bool without);
    // KYR_OFFLINE_TEST_MODE: the stream logs also keep their output.
    static bool isTestMode();
    // KYR_OFFLINE_TEST_OUTPUT_VIEW: the program-output view shows output in
    // an unattended run too.
    static bool isOutputViewTestMode();

    // Offline only: calls the named slot of the object once after the
    // delay. Nothing in an interactive run.
    static void singleShotIfOffline(QObject *object, const char *slot, int ms);
    // Offline only: after the delay the box's message is logged and the box
    // closed with the answer. Nothing in an interactive run.
    static void autoAnswerDialog(QMessageBox *box, int answer, int ms);
    // The same for a dialog that is not a message box: it is closed with
    // done(answer).
    static void autoAnswerDialog(QDialog *dialog, int answer, int ms);

    // Calls the named slot (given as for SLOT()) of the receiver once, as
    // soon as the session's job is idle and not running: at once when it
    // is not busy (or no session runs).
    static void invokeWhenNotBusy(QObject *receiver, const char *slot);

    // Offline mode has started the debugging session by itself.
    bool hasStartedSession() const { return m_startedSession; }
    void setStartedSession(bool started) { m_startedSession = started; }

    // Whether progress() resumes the job (cleared while a leak report is
    // awaited), whether it ends the session instead (after a memory error or
    // a fatal signal), and whether a snapshot is being taken.
    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool on) { m_autoPlay = on; }
    bool killRequested() const { return m_killRequested; }
    void setKillRequested(bool on) { m_killRequested = on; }
    bool snapshotInProgress() const { return m_snapshotInProgress; }
    void setSnapshotInProgress(bool on) { m_snapshotInProgress = on; }
    bool isPeriodicSnapshot() const { return m_periodicSnapshot; }

    // The running session's idle watcher; null when the session ends, which
    // also stops the progress timer.
    void setIdleWatcher(IdleWatcher *watcher);
    IdleWatcher *idleWatcher() const;
    // Offline only: after this stop, progress() runs once the job has been
    // idle and not running for 1500 ms without a change of its busy count.
    void startProgressTimer();
    QTimer *progressTimer() { return &m_progressTimer; }

    // The periodic snapshots of an unattended run.
    void setSnapshotInterval(int minutes);
    void startSnapshotTimer();
    void stopSnapshotTimer();
    QTimer *snapshotTimer() { return &m_snapshotTimer; }

signals:
    void requestKillSession();

public slots:
    // Ends the session when asked to, else plays the current group again.
    void progress();
    // Pauses the live processes for a snapshot (skipped, with a warning,
    // while another one is being taken).
    void startPeriodicSnapshot();
    void startSignalSnapshot();
    // The job runs again: the snapshot is over.
    void stopSnapshot();

private:
    OfflineSupport();
    void takeSnapshot(bool periodic);
    void disconnectProgressTimer();

    QList<QPointer<OfflineLog>> m_logs;
    QPointer<IdleWatcher> m_idleWatcher;
    QTimer m_progressTimer;
    QTimer m_snapshotTimer;
    QMetaObject::Connection m_busyConnection;
    QMetaObject::Connection m_idleConnection;
    bool m_autoPlay = true;
    bool m_killRequested = false;
    bool m_snapshotInProgress = false;
    bool m_periodicSnapshot = false;
    bool m_startedSession = false;

    Q_DISABLE_COPY(OfflineSupport)
};

// A child of the dialog it answers (see OfflineSupport::autoAnswerDialog).
class OfflineMessageBoxHandler : public QObject
{
    Q_OBJECT

public:
    OfflineMessageBoxHandler(QDialog *dialog, int answer, int ms);

public slots:
    void answer();

private:
    int m_answer = 0;

    Q_DISABLE_COPY(OfflineMessageBoxHandler)
};

// Calls a slot of its parent once, when the job is not busy (see
// OfflineSupport::invokeWhenNotBusy); deletes itself afterwards.
class OfflineNotBusyInvoke : public QObject
{
    Q_OBJECT

public:
    OfflineNotBusyInvoke(IdleWatcher *watcher, QObject *receiver, const char *slot);

signals:
    void __invoke();

public slots:
    void invoke();

private:
    bool m_done = false;

    Q_DISABLE_COPY(OfflineNotBusyInvoke)
};
