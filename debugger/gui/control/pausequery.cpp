/*
 * Decides whether an operation may go ahead, pausing processes first if needed. The pause methods
 * put the running ones into m_processesToPause, ask through confirm, send the pause and enter
 * waitForStop, which blocks in a dialog's event loop. Meanwhile stopResponse matches incoming
 * stops against that same set and closes the dialog, so the set must be filled before either step.
 * True means go ahead; false covers refusal, cancellation and a missing process.
 */
#include "debugger/gui/control/pausequery.h"

#include "common/errors/gui/parallelmessagebox.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "debugger/model/idlewatcher.h"
#include "gui/maingui.h"
#include "gui/messageboxes.h"
#include "gui/morphable.h"
#include "gui/morvanetoolwithlogic.h"
#include "protocol/replies/stopresponse.h"

#include <QMessageBox>
#include <QProgressDialog>

PauseQuery::PauseQuery(QWidget *parent) : m_parentWidget(parent) {}

PauseQuery::~PauseQuery()
{
    // The dialog is a child of the parent widget, which may already have destroyed it; the
    // QPointer is then null and the delete does nothing.
    delete m_progressDialog.data();
}

QProgressDialog *PauseQuery::progressDialog() const
{
    return m_progressDialog.data();
}

QString PauseQuery::processWord(bool plural)
{
    return Nomenclature::processesTerm(false, plural, false, true).toLower();
}

bool PauseQuery::pauseForFocus()
{
    const int focus = Morphable::focusMode();
    if (focus == 0)
        return pauseCurrentGroup();
    if (focus == 1 || focus == 2)
        return pauseCurrentProcess();
    qWarning("Unexpected focus mode");
    return false;
}

bool PauseQuery::pauseCurrentGroup()
{
    VProcessGroup *group = VProcessGroup::current();
    if (!group) {
        showNoProcessError();
        return false;
    }
    return pauseGroup(group);
}

bool PauseQuery::pauseGroup(VProcessGroup *group)
{
    if (!group || group->size() == 0) {
        showNoProcessError();
        return false;
    }
    // Only running members are listed and waited for: a group of {0, 1, 2} with {2, 7} running
    // gives {2}. A stopped member would send no stop to count.
    m_processesToPause = group->processes().intersected(VProcess::runningProcesses());
    if (!group->hasRunningProcesses())
        return true;
    const QString text = group == VProcessGroup::current()
        ? tr("The above %0 in the current group (%1) will be paused.").arg(processWord(true), group->name())
        : tr("The above %0 in the group %1 will be paused.").arg(processWord(true), group->name());
    if (!confirm(text))
        return false;
    group->pause();
    return waitForStop(false);
}

bool PauseQuery::pauseCurrentProcess()
{
    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = group ? group->currentProcess() : nullptr;
    if (!process) {
        showNoProcessError();
        return false;
    }
    return pauseProcess(process);
}

bool PauseQuery::pauseProcess(VProcess *process)
{
    m_processesToPause.clear();
    if (process && process->isRunning())
        m_processesToPause.add(process->rank());
    // A null or stopped process leaves the set empty and counts as paused. Past this check the
    // process cannot be null.
    if (m_processesToPause.isEmpty())
        return true;
    const QString text = process == VProcess::current() ? tr("The current %0 will be paused.").arg(processWord(false))
                                                        : tr("The %0 will be paused.").arg(processWord(false));
    if (!confirm(text))
        return false;
    process->pause();
    return waitForStop(false);
}

bool PauseQuery::confirm(const QString &text)
{
    ParallelMessageBox box(m_parentWidget.data());
    box.setMessage(text + QLatin1Char('\n'), QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.addProcessSet(m_processesToPause);
    // Nothing has been sent yet, so any answer but Ok leaves the processes running.
    return box.exec() == QMessageBox::Ok;
}

bool PauseQuery::pauseAll(bool waitForIdle)
{
    m_processesToPause.clear();
    m_processesToPause = VProcess::runningProcesses();
    if (m_processesToPause.isEmpty())
        return true;
    if (!confirm(tr("The above %0 will be paused.").arg(processWord(true))))
        return false;
    VProcess::pauseProcesses(m_processesToPause, false);
    return waitForStop(waitForIdle);
}

bool PauseQuery::waitForStopOf(const ProcessSet &processes)
{
    // The set is taken as given, without dropping stopped processes. Each member must still have a
    // stop to report, or the wait lasts until Cancel.
    m_processesToPause = processes;
    if (m_processesToPause.isEmpty())
        return true;
    return waitForStop(false);
}

bool PauseQuery::waitForStop(bool waitForIdle)
{
    // Set before exec, because stopResponse reads it while the dialog runs.
    m_waitForIdle = waitForIdle;
    m_progressDialog = new QProgressDialog(m_parentWidget.data());
    m_progressDialog->setWindowTitle(tr("Pausing Processes"));
    m_progressDialog->setLabelText(tr("Waiting for processes to stop..."));
    m_progressDialog->setMaximum(m_processesToPause.size());
    // The wait ends by accept or Cancel alone: reaching the maximum would
    // otherwise hide the dialog, ending a wait for idle as if cancelled.
    m_progressDialog->setAutoReset(false);
    m_progressDialog->setAutoClose(false);
    // Kept so that this one connection can be cut after the wait; otherwise a second wait would
    // handle each stop twice. Disconnecting an empty handle is harmless.
    QMetaObject::Connection stops;
    if (VSystem2 *system = VSystem2::instance())
        stops = connect(system, &VSystem2::stopResponse, this, &PauseQuery::stopResponse);
    MorvaneToolWithLogic *tool = waitForIdle ? MorvaneToolWithLogic::current() : nullptr;
    MainGUI *gui = tool ? tool->mainGUI() : nullptr;
    if (gui && gui->idleWatcher())
        connect(gui->idleWatcher(), &IdleWatcher::idle, m_progressDialog.data(), &QDialog::accept);
    // exec runs a nested event loop in which the stop and idle signals arrive. The result is read
    // before the dialog is deleted.
    const bool accepted = m_progressDialog->exec() == QDialog::Accepted && !m_progressDialog->wasCanceled();
    disconnect(stops);
    delete m_progressDialog.data();
    return accepted;
}

void PauseQuery::stopResponse(const ProcessSet &ranks, StopResponse *)
{
    // Foreign ranks are dropped and repeats add nothing. With {2, 3} to pause and none recorded,
    // reports of {2, 7}, {2} and {3} give sizes 1, 1 and 2, and the last one accepts. When waiting
    // for idle, the count only moves the bar.
    m_stoppedProcesses.unite(ranks.intersected(m_processesToPause));
    if (!m_progressDialog)
        return;
    m_progressDialog->setValue(m_stoppedProcesses.size());
    if (m_stoppedProcesses.size() == m_processesToPause.size() && !m_waitForIdle)
        m_progressDialog->accept();
}

void PauseQuery::showNoProcessError()
{
    informationBox(m_parentWidget.data(), tr("Error"),
                   tr("You cannot perform this operation without a current process.\n"
                      "Make sure you have a non-empty process group selected."),
                   Qt::AutoText);
}
