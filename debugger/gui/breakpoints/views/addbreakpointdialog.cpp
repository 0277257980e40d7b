#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

AddBreakpointDialog::AddBreakpointDialog(int type, ProjectFilesIndex *index, QWidget *parent)
    : QDialog(parent), m_type(type), m_index(index), m_location(new QLineEdit(this)), m_condition(new QLineEdit(this))
{
    static const char *const titles[] = {QT_TR_NOOP("Add Breakpoint"), QT_TR_NOOP("Add Watchpoint"),
                                         QT_TR_NOOP("Add Tracepoint")};
    setWindowTitle(tr(titles[qBound(0, type, 2)]));
    auto *layout = new QFormLayout(this);
    layout->addRow(type == SimpleBreakpoint::WatchpointType ? tr("Expression:") : tr("Location:"), m_location);
    layout->addRow(tr("Condition:"), m_condition);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void AddBreakpointDialog::setFrameScope(const QString &scope)
{
    m_frameScope = scope;
}

void AddBreakpointDialog::loadBreakpoint(Breakpoint *breakpoint)
{
    m_breakpoint = breakpoint;
    if (!breakpoint)
        return;
    if (breakpoint->type() == SimpleBreakpoint::WatchpointType) {
        m_location->setText(breakpoint->condition());
    } else {
        m_location->setText(breakpoint->function().isEmpty()
                                ? QStringLiteral("%1:%2").arg(breakpoint->fileName()).arg(breakpoint->line())
                                : breakpoint->function());
        m_condition->setText(breakpoint->condition());
    }
}

void AddBreakpointDialog::createOrModifyBreakpoint()
{
    // Building the breakpoint from the fields belongs to the dialog's full
    // form; until then accepting leaves the model unchanged.
}
