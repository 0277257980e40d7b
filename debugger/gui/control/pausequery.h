#pragma once

// Makes sure the processes an operation concerns are stopped before it
// goes ahead. When none of them runs the answer is yes at once; otherwise
// the user is asked whether they may be paused and, on consent, a progress
// dialog waits until every one of them has reported a stop.

#include "common/processset.h"

#include <QObject>
#include <QPointer>

class QProgressDialog;
class QWidget;
class StopResponse;
class VProcess;
class VProcessGroup;

class PauseQuery : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PauseQuery)

public:
    explicit PauseQuery(QWidget *parent);
    ~PauseQuery() override;

    // By the focus: the current group, or the current process.
    bool pauseForFocus();
    bool pauseCurrentGroup();
    bool pauseGroup(VProcessGroup *group);
    bool pauseCurrentProcess();
    bool pauseProcess(VProcess *process);
    // Every running process of the session. The wait ends with the last
    // stop report or, with `waitForIdle`, when the job has become idle.
    bool pauseAll(bool waitForIdle);
    // Waits, with the same progress dialog, for the given processes to
    // report a stop once a pause has been sent to them (after a question
    // asked elsewhere); true at once for an empty set.
    bool waitForStopOf(const ProcessSet &processes);

    ProcessSet processesToPause() const { return m_processesToPause; }
    ProcessSet stoppedProcesses() const { return m_stoppedProcesses; }
    // The waiting dialog while a wait runs, else null.
    QProgressDialog *progressDialog() const;

public slots:
    void stopResponse(const ProcessSet &ranks, StopResponse *response);

private:
    bool confirm(const QString &text);
    bool waitForStop(bool waitForIdle);
    void showNoProcessError();
    static QString processWord(bool plural);

    QPointer<QWidget> m_parentWidget;
    QPointer<QProgressDialog> m_progressDialog;
    ProcessSet m_processesToPause;
    ProcessSet m_stoppedProcesses;
    bool m_waitForIdle = false;
};
