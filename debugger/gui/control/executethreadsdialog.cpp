#include "debugger/gui/control/executethreadsdialog.h"

#include "debugger/model/vprocess.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
ExecuteThreadsDialog *runningDialog = nullptr;
}

ExecuteThreadsDialog::ExecuteThreadsDialog(QWidget *parent, VProcess *process, int operation, Breakpoint *breakpoint)
    : QDialog(parent), m_process(process), m_operation(operation), m_breakpoint(breakpoint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Stepping Threads Together"));
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(tr("Running the threads of the process together..."), this);
    layout->addWidget(m_label);
    runningDialog = this;
    // The caller sets the step type right after construction.
    QTimer::singleShot(0, this, &ExecuteThreadsDialog::run);
}

ExecuteThreadsDialog::~ExecuteThreadsDialog()
{
    if (runningDialog == this)
        runningDialog = nullptr;
}

ExecuteThreadsDialog *ExecuteThreadsDialog::instance()
{
    return runningDialog;
}

void ExecuteThreadsDialog::run()
{
    if (m_process) {
        switch (m_operation) {
        case Play:
            m_process->play();
            break;
        case StepInto:
            m_process->stepinto(m_stepType);
            break;
        case StepOver:
            m_process->stepover(m_stepType);
            break;
        case StepOut:
            m_process->stepout();
            break;
        default:
            qWarning("ExecuteThreadsDialog::run : unknown operation %d", m_operation);
            break;
        }
    }
    close();
}
