#pragma once

#include <QObject>
#include <QString>

// The progress and end state of one long job (a background task, loading a
// profile file, building its views), independent of any view. Views read
// the fields directly when they attach and follow the signals afterwards.
class ProgressObject : public QObject
{
    Q_OBJECT

public:
    ProgressObject(const QString &name, const QString &pleaseWaitText, QObject *parent = nullptr);
    ~ProgressObject() override;

    // The end-state marks carry an "is" prefix beside their signals.
    int progress = -1;  // -1: no progress known yet
    QString name;
    QString statusText;
    QString pleaseWaitText;
    QString abortReason;
    QString abortDetails;
    bool isCancelled = false;
    bool isRunning = false;
    bool isFinished = false;
    bool isAborted = false;

signals:
    void progressChanged(int progress);
    void statusTextChanged(const QString &statusText);
    void pleaseWaitTextChanged(const QString &pleaseWaitText);
    void newConsoleText(const QString &lines);
    void finished();
    void cancelled();
    void aborted();
    void running();

public slots:
    void receiveConsoleText(const QString &lines);
    // A progress outside 0..100 and null texts leave the stored values alone;
    // an empty but non-null text clears the stored one.
    void receiveProgressUpdated(int progress, const QString &statusText = QString(),
                                const QString &pleaseWaitText = QString());
    void receiveAborted(const QString &reason, const QString &details = QString());
    void receiveFinished();
    void receiveCancelled();
    void receiveRunning();
};
