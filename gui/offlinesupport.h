#pragma once

// The driver of unattended (offline) runs: the list of offline logs every
// logbook event is offered to, whether the run is offline, the switches
// that turn single automatic actions off, and dialogs that answer
// themselves.
//
// The session-driving half (resuming the job at each stop, snapshots)
// comes with the debugger's session model. GUI thread only.

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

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

    // The run has no user: the process-wide parser says it is not
    // interactive. False while no parser is installed.
    static bool isOffline();
    // Offline, and MORVANE_OFFLINE_DISABLE_AUTO<action> is not set to a
    // non-empty value. Always false in an interactive run.
    static bool isAutoActionEnabled(const QString &action);
    // MORVANE_OFFLINE_<name>_TIMEOUT as a whole decimal number, else the
    // default.
    static int offlineTimeout(const QString &name, int defaultMs);
    // KYR_OFFLINE_TEST_MODE: the stream logs also keep their output.
    static bool isTestMode();

    // Offline only: calls the named slot of the object once after the
    // delay. Nothing in an interactive run.
    static void singleShotIfOffline(QObject *object, const char *slot, int ms);
    // Offline only: after the delay the box's message is logged and the box
    // closed with the answer. Nothing in an interactive run.
    static void autoAnswerDialog(QMessageBox *box, int answer, int ms);
    // The same for a dialog that is not a message box: it is closed with
    // done(answer).
    static void autoAnswerDialog(QDialog *dialog, int answer, int ms);

    // Offline mode has started the debugging session by itself.
    bool hasStartedSession() const { return m_startedSession; }
    void setHasStartedSession(bool started) { m_startedSession = started; }

    // Whether the unattended run may resume the job (cleared while a leak
    // report is awaited), whether it ends the session, and whether the last
    // pause was made for a snapshot.
    bool mayContinue() const { return m_mayContinue; }
    void setMayContinue(bool on) { m_mayContinue = on; }
    bool endSession() const { return m_endSession; }
    void setEndSession(bool on) { m_endSession = on; }
    bool snapshotPause() const { return m_snapshotPause; }
    void setSnapshotPause(bool on) { m_snapshotPause = on; }
    // The periodic snapshots of an unattended run, and the hooks around them.
    QTimer *snapshotTimer() { return &m_snapshotTimer; }
    void startSnapshots() {}
    void stopSnapshots() {}

signals:
    void requestKillSession();

private:
    OfflineSupport();

    bool m_mayContinue = true;
    bool m_endSession = false;
    bool m_snapshotPause = false;
    QTimer m_snapshotTimer;

    QList<QPointer<OfflineLog>> m_logs;
    bool m_startedSession = false;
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
    int m_answer;
};
