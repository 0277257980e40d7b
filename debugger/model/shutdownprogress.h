#pragma once

// The progress of the system model's shutdown, as the main GUI's shutdown
// dialog shows it: the stages completed, the launch side's requests to show
// the dialog and to allow terminating, the end, and (when the launch side
// does not finish in time) why the shutdown ended without it.

#include <QObject>
#include <QPointer>
#include <QString>

class LaunchContext;

class ShutdownProgress : public QObject
{
    Q_OBJECT

public:
    // `launcherName`: the command name of the job's launcher process;
    // empty when the launch has none.
    ShutdownProgress(LaunchContext *context, const QString &launcherName, QObject *parent = nullptr);

    LaunchContext *context() const { return m_launchContext.data(); }
    QString launcherName() const { return m_launcherName; }
    int lastStepCompleted() const { return m_stepsCompleted; }
    void setStepsCompleted(int step);
    void emitDone();
    // Relays the launch context's shutdownDialogShow and
    // shutdownDialogEnableTerminate.
    void forwardContextSignals();

signals:
    void done();
    void stepsCompleted(int step);
    void shutdownDialogShow();
    void shutdownDialogEnableTerminate(bool enabled);
    // The launch side did not report its end in time; the text says so.
    void timedOut(QString message);

private:
    QPointer<LaunchContext> m_launchContext;
    QString m_launcherName;
    int m_stepsCompleted = 0;
};
