#pragma once

#include "common/tasks/progressobject.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <memory>

namespace BackgroundTaskInternal {

// The task manager's record of one task: what runs, where, for whom, and how
// far it has got. Created, owned and deleted by the manager; every change is
// announced by a signal.
class BackgroundTaskHandle : public QObject
{
    Q_OBJECT

public:
    BackgroundTaskHandle(int id, int kind, bool isThreadTask, bool runsThroughPortal,
                         const QString &command, const QVariantMap &properties,
                         const QString &name, const QString &pleaseWaitText, QObject *receiver,
                         const char *finishedSlot, const char *partialResultSlot);
    ~BackgroundTaskHandle() override;

    // The receiver, or null once it has been destroyed.
    QObject *receiver() const { return m_receiver.data(); }

    void setRunning();
    void setFinished();
    void setCancelled();
    void setAborted(const QString &reason, const QString &details);
    // Stores a progress in 0..100 and non-empty texts only, but announces the
    // three values exactly as received.
    void updateProgress(int progress, const QString &statusText, const QString &pleaseWaitText);

    const char *finishedSlot() const { return m_finishedSlot.get(); }
    const char *partialResultSlot() const { return m_partialResultSlot.get(); }

    QTimer timeoutTimer;  // single-shot; started by the manager for kinds with a time-out
    int id;
    int kind;
    bool runsInProcess;
    bool isProcessTask;
    QString command;         // command line, or the task class name of a thread task
    QVariantMap properties;  // empty for a process task

private:
    std::unique_ptr<char[]> m_finishedSlot;
    std::unique_ptr<char[]> m_partialResultSlot;
    QPointer<QObject> m_receiver;

public:
    QObject *receiverAddress;  // kept for matching after the receiver is gone
    bool isCancelled = false;
    bool isRunning = false;
    bool isAborted = false;
    bool isFinished = false;
    int progress = -1;
    QString name;
    QString statusText;
    QString pleaseWaitText;
    QString abortReason;
    QString abortDetails;
    QElapsedTimer runTime;
    qint64 elapsedMs = 0;
    bool progressShown = false;
    // The progress object handed to the requester, when it asked for one.
    QPointer<ProgressObject> requesterProgress;

signals:
    void progressUpdate(int progress, const QString &statusText, const QString &pleaseWaitText);
    void cancelled();
    void aborted(const QString &reason, const QString &details);
    void finished();
    void running();
};

} // namespace BackgroundTaskInternal
