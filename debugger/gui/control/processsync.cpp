/*
 * Runs stopped processes to a source line behind a non-modal dialog. start disables their
 * breakpoints and sends a temporary one, and breakpointsAdded sets them going once it is in place.
 * breakpointHit accepts the dialog when all have reached the line; checkResponse rejects it when
 * all have stopped first. Closing runs restoreBreakpoints, which undoes the changes for the ranks
 * in m_syncSet. m_running tells the slots whether an outcome is still open.
 */
#include "debugger/gui/control/processsync.h"

#include "debugger/gui/breakpoints/monitors/breakpointmonitor.h"
#include "debugger/gui/control/executethreadsdialog.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"
#include "debugger/model/action.h"
#include "libs/util-gui/qqueuedmessagebox.h"
#include "gui/mainwindow.h"
#include "protocol/replies/breakpointaddedresponse.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "protocol/replies/stopresponse.h"
#include "debugger/gui/kyrmaingui.h"
#include "gui/morphable.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int GroupFocus = 0;
// focusSet takes any mode other than GroupFocus as the current process alone.
constexpr int ProcessFocus = 1;
// The logbook's message kind of a run to a line.
constexpr int RunToLineMessageKind = 6;

} // namespace

ProcessSync::ProcessSync(QWidget *parent, const QString &file, int line)
    : QDialog(parent), m_file(file), m_line(line)
{
    setObjectName(QStringLiteral("ProcessSync"));
    setWindowModality(Qt::NonModal);
    // Closing deletes the dialog, so it must live on the heap. If start returns false the dialog
    // was never closed, and it remains until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Synchronize Processes"));

    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setText(QStringLiteral("<p align=\"center\">%1</p>").arg(tr("Running to line %0...").arg(line)));
    layout->addWidget(m_label);
    auto *row = new QHBoxLayout;
    row->addItem(new QSpacerItem(61, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    row->addWidget(cancelButton);
    row->addItem(new QSpacerItem(61, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
    connect(cancelButton, &QPushButton::clicked, this, &ProcessSync::cancel);
}

ProcessSync::~ProcessSync()
{
    // Destroying the dialog in mid-run pauses the processes like Cancel. The restore below does
    // nothing if closing has already done it.
    if (m_running)
        cancel();
    restoreBreakpoints();
    // Only a started run has blocked the controls, so a dialog that failed to start must not
    // release them.
    if (!m_blocking)
        return;
    if (KyrMainGUI *gui = KyrMainGUI::instance())
        gui->setPlayToLineDone(true);
    Morphable::setBlockingOperation(false, QString());
}

QString ProcessSync::labelText() const { return m_label->text(); }

ProcessSet ProcessSync::focusSet() const
{
    // Looked up by name each time, so a group removed during the run gives null and not a dangling
    // pointer.
    VProcessGroup *group = VProcessGroup::find(m_groupName);
    if (!group)
        return ProcessSet();
    if (Morphable::focusMode() == GroupFocus)
        return group->processes();
    return group->currentProcess() ? ProcessSet(group->currentProcessRank()) : ProcessSet();
}

bool ProcessSync::start()
{
    VProcessGroup *current = VProcessGroup::current();
    if (!current)
        return false;
    // Stored first because focusSet finds the group through it.
    m_groupName = current->name();
    m_syncSet = focusSet();
    if (m_syncSet.isEmpty())
        return false;
    if (VProcess::runningProcesses().intersects(m_syncSet)) {
        const QString text = Morphable::focusMode() == GroupFocus
                                 ? tr("Unable to synchronize processes.\nPlease pause the group and try again.")
                                 : tr("Unable to synchronize processes.\nPlease pause the process and try again.");
        QMessageBox::information(this, tr("Synchronize Processes"), text, QMessageBox::Ok);
        // An empty set tells restoreBreakpoints that nothing was disabled, so the destructor will
        // not enable anything.
        m_syncSet.clear();
        return false;
    }

    // Paired with enableBreakpointsAfterSync, which needs the same ranks; m_syncSet must not
    // change in between.
    VProcess::disableBreakpointsForSync(m_syncSet);
    // Any stop shrinks this set, while only hits shrink m_toReach. Whichever empties first settles
    // the outcome.
    m_stillRunning = m_syncSet;
    m_toReach = m_syncSet;
    m_tempBreakpoint = std::make_unique<SimpleBreakpoint>(m_file, m_line, QString(), QString(),
                                                          SimpleBreakpoint::BreakpointType);
    // The monitor counts the processes that reach the line; they play once
    // the breakpoint is in place.
    m_monitor = new BreakpointMonitor(this);
    connect(m_monitor, &BreakpointMonitor::complete, this, &ProcessSync::breakpointsAdded);
    connect(m_monitor, &BreakpointMonitor::error, this, &ProcessSync::breakpointsFailed);
    Action *action = BreakpointMonitor::createAction(m_monitor);
    connect(action, &Action::newResponse, this, &ProcessSync::breakpointAddedResponse);
    VProcess::sendBreakpoint(m_syncSet, m_tempBreakpoint.get(), action);

    if (VSystem2 *system = VSystem2::instance())
        connect(system, &VSystem2::stopResponse, this, &ProcessSync::checkResponse);
    if (KyrMainGUI *gui = KyrMainGUI::instance())
        connect(gui, &MainGUI::sessionTerminating, this, &ProcessSync::cancel);
    m_running = true;
    // Stays true until the destructor, whereas m_running drops as soon as the run is settled.
    m_blocking = true;
    Morphable::setBlockingOperation(true, tr("Note: process controls are disabled while playing to a line"));
    if (KyrMainGUI *gui = KyrMainGUI::instance())
        gui->setPlayToLineDone(false);
    LogMessage message(RunToLineMessageKind,
                       tr("Run to line %1 in %2").arg(m_line).arg(QFileInfo(m_file).fileName()));
    message.setRanks(m_syncSet);
    OfflineSupport::log(&message);
    // finished follows both accept and reject, so either outcome restores the breakpoints.
    connect(this, &QDialog::finished, this, &ProcessSync::restoreBreakpoints);
    show();
    return true;
}

void ProcessSync::setActualLine(int line)
{
    m_actualLine = line;
    const QString text = line == m_line
        ? tr("Running to line %0...").arg(line)
        : tr("Running to line %0 (%1 has no code or is optimised away)...").arg(line).arg(m_line);
    m_label->setText(QStringLiteral("<p align=\"center\">%1</p>").arg(text));
}

void ProcessSync::breakpointAddedResponse(Command *, Response *response)
{
    auto *added = dynamic_cast<BreakpointAddedResponse *>(response);
    // The first usable reply wins: it stores a positive line, so later replies fail the test for
    // -1.
    if (m_actualLine == -1 && added && added->success() && added->line() > 0)
        setActualLine(added->line());
}

void ProcessSync::breakpointsAdded()
{
    // A failure in other processes has cancelled the sync already: the
    // processes that took the breakpoint stay paused with the rest.
    if (!m_running || m_finished || !m_monitor)
        return;
    // Only processes that took the breakpoint are played; any other would run past the line.
    if (Morphable::focusMode() != ProcessFocus) {
        VProcess::playProcesses(m_monitor->addedProcesses(), false);
        return;
    }
    VProcessGroup *group = VProcessGroup::find(m_groupName);
    // A stop of a thread at the line leaves the others to run to it.
    ProcessOp(MainWindow::instance(), group ? group->currentProcess() : nullptr, 0, 1, m_tempBreakpoint.get());
    // While the threads dialog is open, its result decides this one's. The unique connections keep
    // a repeated call from connecting twice.
    if (ExecuteThreadsDialog *threads = ExecuteThreadsDialog::instance()) {
        connect(threads, &QDialog::accepted, this, &QDialog::accept, Qt::UniqueConnection);
        connect(threads, &QDialog::rejected, this, &ProcessSync::rejectNoCancel, Qt::UniqueConnection);
    }
}

void ProcessSync::breakpointsFailed(const QString &error)
{
    if (!m_running)
        return;
    // Clears m_running, so further failures add no second box. Deletion is deferred to the event
    // loop, so m_line can still be read; the box belongs to the main window because this dialog is
    // closing.
    cancel();
    QQueuedMessageBox::critical(MainWindow::instance(), tr("Play To Line"),
                                tr("Could not play to line %1.\n\n%2").arg(m_line).arg(error), QMessageBox::Ok,
                                QMessageBox::Ok, nullptr, nullptr);
}

void ProcessSync::breakpointHit(ProcessSet processes, BreakpointMonitor *)
{
    if (!m_running)
        return;
    // With {0, 1, 2} to reach, hits of {0, 2} and then {1} empty the set and accept.
    m_toReach.subtract(processes);
    if (m_toReach.isEmpty() && !ExecuteThreadsDialog::instance()) {
        // Cleared before closing, or the destructor would treat the run as open and pause the
        // processes.
        m_running = false;
        accept();
    }
}

void ProcessSync::checkResponse(const ProcessSet &pset, StopResponse *)
{
    if (!m_running)
        return;
    m_stillRunning.subtract(pset);
    // Everything has stopped, so the dialog is rejected without sending a pause.
    if (m_stillRunning.isEmpty() && !ExecuteThreadsDialog::instance())
        rejectNoCancel();
}

void ProcessSync::cancel()
{
    // Once the run is settled, this only closes the dialog.
    if (m_running && KyrMainGUI::instance()) {
        if (VProcessGroup *group = VProcessGroup::find(m_groupName)) {
            if (Morphable::focusMode() == GroupFocus)
                group->pause();
            else if (VProcess *process = group->currentProcess())
                process->pause();
        }
    }
    m_running = false;
    reject();
}

void ProcessSync::rejectNoCancel()
{
    m_running = false;
    reject();
}

void ProcessSync::restoreBreakpoints()
{
    // Keeps a late breakpointsAdded from playing processes after the dialog has closed.
    m_finished = true;
    if (m_syncSet.isEmpty())
        return;
    if (m_tempBreakpoint) {
        // The id is read from the record, so the deletion is sent before the record is freed.
        VProcess::deleteBreakpoint(m_syncSet, m_tempBreakpoint->id());
        m_tempBreakpoint.reset();
    }
    // Closing may come from the monitor's own report of the last hit.
    if (m_monitor)
        m_monitor->deleteLater();
    m_monitor = nullptr;
    VProcess::enableBreakpointsAfterSync(m_syncSet);
    // Cleared last, since the calls above need the ranks; a second call then returns early.
    m_syncSet.clear();
}
