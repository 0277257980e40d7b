#pragma once

// Runs one process operation (play, step into, step over, step out) while
// the user steps a process's threads together. The dialog is the single
// running instance of its class until it is destroyed, and deletes itself
// when closed.
//
// This form hands the operation to the process as a whole, with the step
// type given, and closes when it has done so; the backend's scheduler
// locking keeps the threads together.

#include "debugger/model/vmaster.h"

#include <QDialog>
#include <QPointer>

class Breakpoint;
class QLabel;
class VProcess;

class ExecuteThreadsDialog : public QDialog
{
    Q_OBJECT

public:
    enum Operation { Play = 0, StepInto = 1, StepOver = 2, StepOut = 3 };

    ExecuteThreadsDialog(QWidget *parent, VProcess *process, int operation, Breakpoint *breakpoint);
    ~ExecuteThreadsDialog() override;

    // The running dialog, or null.
    static ExecuteThreadsDialog *instance();

    void setStepType(ExecuteThreadsStepType stepType) { m_stepType = stepType; }
    ExecuteThreadsStepType stepType() const { return m_stepType; }
    int operation() const { return m_operation; }

signals:
    void launchAssistant(const QString &page);

private:
    void run();

    QPointer<VProcess> m_process;
    int m_operation = Play;
    Breakpoint *m_breakpoint = nullptr;
    ExecuteThreadsStepType m_stepType = 1;
    QLabel *m_label = nullptr;
};
