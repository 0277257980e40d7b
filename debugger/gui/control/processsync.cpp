#include "debugger/gui/control/processsync.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "protocol/replies/stopresponse.h"
#include "debugger/gui/kyrmaingui.h"
#include "gui/morphable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int GroupFocus = 0;

} // namespace

ProcessSync::ProcessSync(QWidget *parent, const QString &file, int line)
    : QDialog(parent), m_file(file), m_line(line)
{
    setObjectName(QStringLiteral("ProcessSync"));
    setWindowModality(Qt::NonModal);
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
    if (m_running)
        cancel();
    restoreBreakpoints();
    if (m_blocking)
        Morphable::setBlockingOperation(false, QString());
}

QString ProcessSync::labelText() const { return m_label->text(); }

ProcessSet ProcessSync::focusSet() const
{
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
    m_groupName = current->name();
    m_syncSet = focusSet();
    if (m_syncSet.isEmpty())
        return false;
    if (VProcess::runningProcesses().intersects(m_syncSet)) {
        const QString text = Morphable::focusMode() == GroupFocus
                                 ? tr("Unable to synchronize processes.\nPlease pause the group and try again.")
                                 : tr("Unable to synchronize processes.\nPlease pause the process and try again.");
        QMessageBox::information(this, tr("Synchronize Processes"), text, QMessageBox::Ok);
        m_syncSet.clear();
        return false;
    }

    VProcess::disableBreakpointsForSync(m_syncSet);
    m_stillRunning = m_syncSet;
    m_tempBreakpoint.reset(Breakpoint::createBreakpoint(m_file, m_line, QString(), 0, false, true));
    VProcess::sendBreakpoint(m_syncSet, m_tempBreakpoint.get());

    if (VSystem2 *system = VSystem2::instance())
        connect(system, &VSystem2::stopResponse, this, &ProcessSync::checkResponse);
    if (KyrMainGUI *gui = KyrMainGUI::instance())
        connect(gui, &MainGUI::sessionTerminating, this, &ProcessSync::cancel);
    m_running = true;
    m_blocking = true;
    Morphable::setBlockingOperation(true, tr("Note: process controls are disabled while playing to a line"));
    connect(this, &QDialog::finished, this, &ProcessSync::restoreBreakpoints);

    VProcess::playProcesses(m_syncSet, false);
    show();
    return true;
}

void ProcessSync::checkResponse(const ProcessSet &pset, StopResponse *)
{
    if (!m_running)
        return;
    m_stillRunning.subtract(pset);
    if (m_stillRunning.isEmpty())
        accept();
}

void ProcessSync::cancel()
{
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
    m_running = false;
    if (m_syncSet.isEmpty())
        return;
    if (m_tempBreakpoint) {
        VProcess::deleteBreakpoint(m_syncSet, m_tempBreakpoint->id());
        m_tempBreakpoint.reset();
    }
    VProcess::enableBreakpointsAfterSync(m_syncSet);
    m_syncSet.clear();
}
